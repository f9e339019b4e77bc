/*
 * Answers the questions of the ads, the analytics, the template preloader and the build-number
 * interface by reading the data manager and the UI manager at the moment of each call. The
 * adapters hold no copy of the data, so a profile or configuration that arrives later is seen by
 * the next call. Each adapter is built once, on the first request for it, and shared from then on.
 * The profile view does no checking of its own, so callers have to ask the link for it and respect
 * a null answer.
 */
#include "app/ProfileLinks.h"

#include "game/content/GameConfig.h"
#include "game/persistence/DataManager.h"
#include "game/ui/UIManager.h"

namespace app {

namespace {

// The items as they are when the preloader asks: the run-time catalog once the profile is loaded.
class RunTimeCatalog final : public game::TemplateCatalog {
public:
    std::vector<game::TemplateRequest> Items() const override {
        std::vector<game::TemplateRequest> out;
        // Before the catalog exists the answer is an empty list, which is the same as having
        // nothing to preload.
        if (!game::DataManager::ItemsInGameAsset) return out;
        for (const auto& item : game::DataManager::ItemsInGameAsset->list)
            if (item) out.push_back({item->category, item->name.value_or(""), item->templatePath.value_or("")});
        return out;
    }
};

// The live profile as the ads and analytics see it; only handed out while the profile exists.
class LiveProfile final : public game::ProfileView {
public:
    int32_t TotalWin() const override { return U().TotalWin(); }
    int64_t TotalPlay() const override { return U().TotalPlay(); }
    int32_t Session() const override { return U().Session(); }
    bool isVIP() const override { return U().isVIP(); }
    bool isRemovedAds() const override { return U().isRemovedAds(); }
    int64_t TotalAdInterstitial() const override { return U().TotalAdInterstitial(); }
    void SetTotalAdInterstitial(int64_t value) override { U().SetTotalAdInterstitial(value); }
    int64_t TotalAdRewarded() const override { return U().TotalAdRewarded(); }
    void SetTotalAdRewarded(int64_t value) override { U().SetTotalAdRewarded(value); }
    int32_t totalCoin() const override { return U().totalCoin(); }
    int32_t totalStar() const override { return U().totalStar(); }

private:
    // Requires a profile: the reference is taken without a check, because the link tests for one
    // before it hands out the view. Fetch the view again instead of keeping it across a point
    // where the profile could go away.
    static game::UserData& U() { return *game::DataManager::UserData(); }
};

class DataManagerAdsLink final : public game::AdsDataLink {
public:
    // The view is a member of the link, so the pointer lives as long as the link does; only the
    // null test depends on the profile.
    game::ProfileView* UserData() override { return game::DataManager::UserData() ? &live_ : nullptr; }
    std::string GameConfigJson() override {
        game::GameConfig* config = game::DataManager::GameConfig();
        // An empty JSON object keeps the result parseable when there is no configuration.
        return config ? config->ToJson().dump() : std::string("{}");
    }
    std::optional<game::AdsGameConfig> GameConfig() override {
        game::GameConfig* config = game::DataManager::GameConfig();
        if (!config) return std::nullopt;
        return AdsFieldsOf(*config);
    }
    void Save() override { game::DataManager::Save(); }

private:
    LiveProfile live_;
};

class UIBuildInfo final : public game::BuildInfo {
public:
    int32_t BundleVersion() const override {
        // The instance is tested first, so the UI manager is only asked once it exists.
        return game::UIManager::instance ? game::UIManager::BundleVersion() : game::DataManager::kDefaultBuildNumber;
    }
};

}  // namespace

// Returns a snapshot: later changes to the configuration do not reach a struct already handed out.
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

std::shared_ptr<game::AdsDataLink> DataManagerLink() {
    static const auto link = std::make_shared<DataManagerAdsLink>();
    return link;
}

std::shared_ptr<const game::BuildInfo> UIManagerBuildInfo() {
    static const auto info = std::make_shared<const UIBuildInfo>();
    return info;
}

std::shared_ptr<const game::TemplateCatalog> DataManagerCatalog() {
    static const auto catalog = std::make_shared<const RunTimeCatalog>();
    return catalog;
}

}  // namespace app
