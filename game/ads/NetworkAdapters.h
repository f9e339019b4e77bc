#pragma once
// One adapter per ad network: AdMob, ironSource and AppLovin MAX. No network SDK is attached:
// with nothing behind them their init and load steps are empty and their shows fail at once;
// with the ad-network simulator attached they load and show from it. The ads manager uses
// them for banners, the AdMob backup start and its readiness logs, and, with the simulator,
// for its shows. Keys and unit ids come from the settings asset and are never logged.
// Main thread only.

#include <string>

#include "engine/async/Task.h"
#include "game/ads/AdsBase.h"

namespace game {

class AdmobHelper : public AdsBase<AdmobHelper> {
public:
    // A placeholder, not an empty string: a test with empty() does not tell an unset key from a
    // real one.
    static inline std::string appKey = "UnSupport";
    static inline bool IsInit = false;
    static inline AdEvent StatusAdInter = AdEvent::Offer;
    static inline std::string bannerAdUnitId;
    static inline BannerPos bannerPos = BannerPos::BOTTOM;
    static inline bool tryLoadBanner = false;
    static inline std::string lastPlacementBannerMediumRectangle = "default";
    // These two ids belong to the instance, unlike bannerAdUnitId, so the reset hook drops the
    // instance reference but does not clear them.
    std::string adRewardUnitId;
    std::string adInterUnitId;

    AdmobHelper() { mediation = AdMediation::ADMOD; }

    // onInitDone is null by default, and calling an empty std::function throws
    // std::bad_function_call.
    static engine::Task<> DOInit(bool isDebug, std::function<void()> onInitDone = nullptr, bool loadOnInitDone = false);
    static void InitInter();
    static void InitReward();
    static engine::Task<> WaitToShowInterstitial(float timeOut);
    static void ShowInterstitial(AdCallback onSuccess, std::string placementName, std::string itemName);
    static void ShowRewarded(AdCallback onSuccess, std::string placementName, std::string itemName = {});
    static void InitBanner(BannerPos pos);
    // The banner calls from here to HideBannerMediumRectangle compile to nothing, so calling them
    // leaves tryLoadBanner and the last placement as they were.
    static void LoadBanner() {}
    static void ShowBanner() {}
    static void HideBanner() {}
    static void DestroyBanner() {}
    static void ShowBannerMediumRectangle(std::string placementName) {}
    static void HideBannerMediumRectangle() {}

    // AdMob is the one adapter of the three that overrides the rewarded set-up step.
    void RewardInit() override;
    // Default arguments of a virtual function come from the static type of the call: a call
    // through the base uses the base's default, not this one.
    void InterOnLoadFailed(const std::string& obj = {}) override;
    void InterOnShowFailed(const std::string& obj = {}) override;
    void RewardOnLoadFailed(const std::string& obj) override;
    void RewardOnShowFailed(const std::string& obj) override;

    void Awake() override;

private:
    static inline engine::ResetHook resetAdmob_{[] {
        appKey = "UnSupport";
        IsInit = false;
        StatusAdInter = AdEvent::Offer;
        bannerAdUnitId.clear();
        bannerPos = BannerPos::BOTTOM;
        tryLoadBanner = false;
        lastPlacementBannerMediumRectangle = "default";
    }};
};

class IronHelper : public AdsBase<IronHelper> {
public:
    static inline std::string appKey = "UnSupport";
    // Starts true, unlike the flag of the same name in MaxHelper, so the reset below has to
    // restore true and not false.
    static inline bool BannerIsInit = true;
    static inline BannerPos bannerPos = BannerPos::BOTTOM;
    static inline bool tryLoadBanner = false;

    IronHelper() { mediation = AdMediation::IRON; }

    // Network start; with the simulator attached it initialises and loads both formats.
    static void Init(bool isDebug);
    static void ShowInterstitial(AdCallback onSuccess, std::string placementName, std::string itemName);
    static void ShowRewarded(AdCallback onSuccess, std::string placementName, std::string itemName = {});
    static void InitBanner(BannerPos pos);
    static void LoadBanner() {}
    static void ShowBanner() {}
    static void HideBanner() {}
    static void DestroyBanner() {}

    void InterOnLoadFailed(const std::string& obj = {}) override;
    void InterOnShowFailed(const std::string& obj = {}) override;
    void RewardOnLoadFailed(const std::string& obj) override;
    void RewardOnShowFailed(const std::string& obj) override;

    void Awake() override;

private:
    static inline engine::ResetHook resetIron_{[] {
        appKey = "UnSupport";
        BannerIsInit = true;
        bannerPos = BannerPos::BOTTOM;
        tryLoadBanner = false;
    }};
};

class MaxHelper : public AdsBase<MaxHelper> {
public:
    static inline bool fixBannerSmallSize = false;
    static inline bool BannerIsInit = false;
    static inline BannerPos bannerPos = BannerPos::BOTTOM;
    static inline bool tryLoadBanner = false;
    static inline AdEvent StatusOpen = AdEvent::Offer;
    static inline int openCountMax = 3;
    static inline int openCountTry = 0;
    static inline std::string lastPlacement = "default";
    static inline bool AppOpenIsInit = false;

    MaxHelper() { mediation = AdMediation::MAX; }

    // The configured key and unit ids (from the settings asset).
    static std::string SDK_KEY();
    // The ids are returned by value, so a caller owns its copy.
    static std::string interId();
    static std::string rewardId();
    static std::string bannerId();
    static std::string appOpenId();

    static void Init(bool isDebug);
    static void InitAdOpen() {}
    // Constant false: a caller that asks this first takes its "not ready" path each time.
    static bool OpenIsReady() { return false; }
    static void ShowOpenAdIfAvailable(std::string placement = "default");
    static void ShowInterstitial(AdCallback onSuccess, std::string placementName, std::string itemName);
    static void ShowRewarded(AdCallback onSuccess, std::string placementName, std::string itemName = {});
    static void InitBanner(BannerPos pos);
    static void LoadBanner();
    static void ShowBanner() {}
    static void HideBanner() {}
    static void DestroyBanner();

    void InterOnLoadFailed(const std::string& obj = {}) override;
    void InterOnShowFailed(const std::string& obj = {}) override;
    void RewardOnLoadFailed(const std::string& obj) override;
    void RewardOnShowFailed(const std::string& obj) override;

    void Awake() override;

private:
    static bool CheckBannerId();
    static inline engine::ResetHook resetMax_{[] {
        BannerIsInit = false;
        bannerPos = BannerPos::BOTTOM;
        tryLoadBanner = false;
        StatusOpen = AdEvent::Offer;
        openCountTry = 0;
        lastPlacement = "default";
        AppOpenIsInit = false;
    }};
};

}  // namespace game
