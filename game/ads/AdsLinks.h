#pragma once
// Where the ads reach the rest of the game: the profile's owner as an AdsDataLink (the profile,
// the configuration's ads fields, saving after a watched ad), handed to AdsSetup::Build when the
// app puts the game together. Without one the ads keep working on their own defaults.

#include <optional>

#include "game/analytics/ProfileLink.h"
#include "game/core/AdClick.h"

namespace game {

// The configuration fields the ads act on, with the defaults of a fresh configuration.
struct AdsGameConfig {
    float timeToWaitOpenAd = 5;
    int timePlayToShowOpenAd = 15;
    int timePlayToShowAd = 15;
    int timePlayToShowAdReduce = 0;
    int adShowFromLevel = 1;
    bool adUseBackup = false;
    bool adUseOpenBackup = false;
    bool adUseInPlay = false;
    bool forceInterToReward = false;
    bool forceRewardToInter = false;
    bool forceInterEverywhere = false;
};

class AdsDataLink : public ProfileLink {
public:
    // The configuration's ads fields, or nullopt while there is none.
    virtual std::optional<AdsGameConfig> GameConfig() = 0;
    // Writes the profile (DataManager.Save).
    virtual void Save() = 0;

    // An ad was clicked in this run (read by the app-open pacing): the game's one flag.
    static inline bool& adInterOrRewardClicked = AdClick::adInterOrRewardClicked;
};

}  // namespace game
