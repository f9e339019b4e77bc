#pragma once
// Where the ads reach the rest of the game. Each link is installed by its owner when the game
// is put together; until then the ads keep working on their own defaults:
//   AdsDataLink  - the data manager: configuration, saving the profile, the clicked flag
// The profile itself comes through ProfileLink (game/analytics/ProfileLink.h).

#include <functional>
#include <optional>
#include <string>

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

struct AdsDataLink {
    // The data manager's configuration, or nullopt while it has none.
    static inline std::function<std::optional<AdsGameConfig>()> gameConfig;
    // DataManager.Save.
    static inline std::function<void()> save;
    // Set when an interstitial or rewarded ad was clicked in this run (read by the app-open
    // pacing). Kept here for the data manager to read or mirror.
    static inline bool adInterOrRewardClicked = false;
};

}  // namespace game
