#pragma once
// The single entry point for advertising: interstitials, rewarded videos and banners. Owns
// the pacing rules, counts shown ads, records every ad state change, reports it to analytics,
// shows notices and fades the audio while an ad covers the game.
// With nothing attached a permitted show completes at once; with the ad-network simulator
// attached (AdNetworkSimulator) the show goes through the default network's adapter and
// answers later, on the main thread.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsLinks.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/AdsTypes.h"
#include "game/analytics/FirebaseManager.h"
#include "game/analytics/ProfileLink.h"
#include "game/core/Singletons.h"

namespace engine {
class Template;
}

namespace game {

class AdsBannerArea;

class AdsManager : public Singleton<AdsManager, Duplicate::DestroysItself> {
public:
    // Authored fields.
    std::vector<AdMediation> adsNetWork{AdMediation::IRON};
    bool loadBackupOnInitDone = false;
    bool testForceBackup = false;
    std::string testDeviceId;
    float bannerHeight = 68;
    // The developer switch that hides all ads (optional).
    engine::Ref<engine::ui::Toggle> removeAdsToggle;
    // The UI rectangle the banner share refers to; unset: the UI root.
    engine::Ref<engine::ui::RectTransform> parentTransform;
    // The profile's owner (handed over by AdsSetup::Build); unset: the ads' own defaults.
    std::shared_ptr<AdsDataLink> dataLink;

    static inline std::vector<engine::Ref<AdsBannerArea>> AdsBannerAreaList;
    static inline int totalInterSuccess = 0;
    static inline int totalRewardSuccess = 0;
    static inline int totalSuccess = 0;
    static inline bool IsInit = false;
    static inline bool isTimeToShowAds = true;
    static inline bool isTimeToShowAdOpen = true;
    static inline bool interToReward = false;
    static inline bool rewardToInter = false;
    static inline AdEvent LastAdEvent = AdEvent::Load;
    static inline AdType LastAdType = AdType::Inter;
    static inline AdMediation LastMediation = AdMediation::NONE;
    static inline engine::Event<AdType, AdEvent, std::string, std::string> OnStateChanged;
    // The template CheckInstance instantiates when the scenes hold no manager.
    static inline std::shared_ptr<engine::Template> managerTemplate;

    // The pacing clock: seconds on the real-time clock since start-up (monotonic, so a change
    // of the wall clock or time zone cannot block or release ads). Starts ten minutes back.
    static double Now();
    static double LastTimeShowAd() { return lastTimeShowAd_; }
    static void SetLastTimeShowAd(double seconds) { lastTimeShowAd_ = seconds; }

    static void ShowInterstitial(AdCallback onSuccess, std::string placementName, std::string itemName = "default",
                                 bool forceToShow = false);
    // Instance operation for a button: only when the configuration forces interstitials everywhere.
    void ShowInterstitial(std::string item);
    static void ShowVideoReward(AdCallback onSuccess, std::string placementName, std::string itemName = "default");
    static void SetStatus(AdType adType, AdEvent adEvent, std::string placementName = "default",
                          std::string itemName = "default", AdMediation mediation = AdMediation::NONE);
    static void ShowNotice(AdEvent adEvent);

    static bool IsTimeToShowAds();
    static bool IsTimeToShowAdOpen();
    static bool IsNotShowAds();
    static bool RewardIsReady() { return true; }
    static bool InterIsReady() { return true; }
    static bool IsConnected();
    static std::string InternetStatus();

    static const AdsSettings& Settings() { return AdsSettings::Instance(); }
    static std::vector<AdMediation> AdsNetwork();
    static AdMediation DefaultMediation();
    static BannerPos BannerPosition() { return Settings().bannerPosition; }
    static inline bool IsDebug = false;
    static bool LoadBackupOnInitDone() { return instance && instance->loadBackupOnInitDone; }
    static bool TestForceBackup() { return instance && instance->testForceBackup; }
    static std::string TestDeviceId() { return instance ? instance->testDeviceId : std::string(); }

    // The linked profile and configuration when there are (refreshing the caches), else the
    // cached ones.
    static ProfileView* UserData();
    static const AdsGameConfig& GameConfig();
    // The manager's link to the profile's owner; null without a manager or a link.
    static AdsDataLink* DataLink() { return instance ? instance->dataLink.get() : nullptr; }

    static engine::Task<> DOInit();
    // Makes a manager from managerTemplate when there is none; logs the missing object when
    // none can be made.
    static void CheckInstance();

    static void InitBanner(BannerPos pos);
    static void ShowBanner();
    static void HideBanner();
    static void DestroyBanner();
    static void ShowBannerMediumRectangle(std::string placementName, engine::Vector2 customPosition = {0, 0});
    static void HideBannerMediumRectangle();
    static void UpdateBannerArea();

    static FirebaseParams ParamsBase(std::string placementName = "default", std::string itemName = "default",
                                     AdMediation mediation = AdMediation::NONE);
    static void LogEvent(const std::string& eventName, const std::optional<FirebaseParams>& parameters = std::nullopt);
    static void LogEvent(AdType adType, AdEvent adEvent, const FirebaseParams& parameters);
    static void LogImpressionData(AdMediation mediation, const void* data = nullptr, std::string adUnitId = {});
    static std::string RegexString(std::string_view value);
    static void LogAppsFlyer(AdType, AdEvent, const std::string&, const std::string&) {}

    // Pausing for an ad: the time scale goes to 0 and comes back to what it was, and only a
    // pause made here is undone.
    static void PauseApp(bool pause);
    static bool IsPausedByAd() { return pausedByAd_; }
    static void SetVolumeFade(float endValue, float duration);

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(const std::exception& e);

    void TestInterstitial();
    void TestVideoReward();
    static void ShowAdOpen();

    // Profile notifications, to be subscribed to UserData.OnVIPChanged and OnRemovedAdsChanged.
    static void UserData_OnVIPChanged(bool isVip);
    static void UserData_OnRemovedAdsChanged(bool isRemovedAds);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    void OnRemoveAdsToggle(bool) { UpdateBannerArea(); }
    static void ShowThroughNetwork(AdType type, AdCallback onSuccess, const std::string& placementName,
                                   const std::string& itemName);
    static void StartNetworks();
    static bool TimeRule(int seconds, bool withTotal);

    static inline double lastTimeShowAd_ = -600;
    static inline bool pausedByAd_ = false;
    static inline float timeScaleBeforeAd_ = 1;
    static inline FreshProfile cachedProfile_;
    static inline AdsGameConfig cachedConfig_;
    static void ResetStatics();
    static inline engine::ResetHook reset_{[] { ResetStatics(); }};
};

}  // namespace game
