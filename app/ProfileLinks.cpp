/*
 * Supplies the ads code with two callbacks, one that copies the ads fields out of the live
 * configuration and one that saves the profile, so that code needs no direct call to the data
 * manager.
 */
#include "app/ProfileLinks.h"

#include "game/content/GameConfig.h"
#include "game/persistence/DataManager.h"

namespace app {

game::AdsGameConfig AdsFieldsOf(game::GameConfig& config) {
    game::AdsGameConfig ads;
    ads.timeToWaitOpenAd = config.timeToWaitOpenAd();
    ads.timePlayToShowOpenAd = config.timePlayToShowOpenAd();
    ads.timePlayToShowAd = config.timePlayToShowAd();
    ads.timePlayToShowAdReduce = config.timePlayToShowAdReduce();
    ads.adShowFromLevel = config.adShowFromLevel();
    ads.adUseBackup = config.adUseBackup;
    ads.adUseOpenBackup = config.adUseOpenBackup;
    ads.adUseInPlay = config.adUseInPlay;
    ads.forceInterToReward = config.forceInterToReward;
    ads.forceRewardToInter = config.forceRewardToInter;
    ads.forceInterEverywhere = config.forceInterEverywhere;
    return ads;
}

void InstallAdsDataLink() {
    // The configuration is looked up on each call and not captured here, so the link can be
    // installed before a profile is loaded.
    game::AdsDataLink::gameConfig = []() -> std::optional<game::AdsGameConfig> {
        game::GameConfig* config = game::DataManager::GameConfig();
        if (!config) return std::nullopt;
        return AdsFieldsOf(*config);
    };
    game::AdsDataLink::save = [] { game::DataManager::Save(); };
}

}  // namespace app
