/*
 * Connects each ad network's entry points to a common show path and reports failures to
 * AdsManager. Static calls reach the live component through instance, which Awake registers; until
 * then the initialisers and banner calls that test it do nothing. Show requests are handed to
 * ShowThroughInstance with the ad type. When a load or show fails, the adapter's override reports
 * it under the placement and item names held for that format and also runs the base handler. Unit
 * ids come from AdsManager::Settings, and the logs carry only a placeholder for them.
 */
#include "game/ads/NetworkAdapters.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace game {

using engine::Debug;

namespace {

// The failure handlers report the names of their own ad type.
template <class A>
void LogFailureEvent(A& adapter, AdType type, AdEvent event) {
    // Any type other than Inter takes the reward names, so this fits only those two formats. The
    // names are read through A, which lets one template serve every adapter class.
    const bool inter = type == AdType::Inter;
    AdsManager::LogEvent(type, event,
                         AdsManager::ParamsBase(inter ? A::interPlacemenetName : A::rewardPlacementName,
                                                inter ? A::interItemName : A::rewardItemName, adapter.mediation));
}

// A failed interstitial show goes out under a fixed event name instead of a type and event pair.
template <class A>
void LogShowError(A& adapter) {
    AdsManager::LogEvent("ad_Intershow_error",
                         AdsManager::ParamsBase(A::interPlacemenetName, A::interItemName, adapter.mediation));
}

// Tells an empty network from a missing connection: a failed load while offline gives
// LoadNoInternet, the same failure while online gives LoadNotAvaiable.
AdEvent LoadFailureEvent() { return AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable : AdEvent::LoadNoInternet; }

bool SettingsNotShowAds() { return AdsManager::IsNotShowAds(); }

}  // namespace

// --- AdMob ------------------------------------------------------------------------------------

void AdmobHelper::Awake() {
    this->RegisterInstance();
    TAG = "ADMOB ";
}

engine::Task<> AdmobHelper::DOInit(bool isDebug, std::function<void()> onInitDone, bool loadOnInitDone) {
    // No network to start; the completion callback is not called.
    co_await engine::NextFrame();
}

void AdmobHelper::InitInter() {
    if (instance) instance->InterInit();
}

void AdmobHelper::InitReward() {
    if (instance) instance->RewardInit();
}

// Completes after one frame, whatever timeOut is.
engine::Task<> AdmobHelper::WaitToShowInterstitial(float timeOut) { co_await engine::NextFrame(); }

void AdmobHelper::RewardInit() {
    // Settings() throws when the asset cannot be read. Catching that here reduces it to a log
    // line, leaves adRewardUnitId as it was and still lets the base initialisation below run.
    try {
        const AdsSettings& s = AdsManager::Settings();
        // The unit is chosen anew on each call. Without a manager TestForceBackup() is false, so
        // the regular unit is taken.
        adRewardUnitId = AdsManager::TestForceBackup() ? s.admobTestRewardedUnitId : s.admobAndroidRewaredUnitId;
        Debug::Log(TAG + "RewardInit " + (AdsManager::TestForceBackup() ? "test unit " : "unit ") +
                   KeyPlaceholder(adRewardUnitId));
    } catch (const std::exception& e) {
        Debug::LogError(TAG + "RewardInit " + e.what());
    }
    AdsBase::RewardInit();
}

void AdmobHelper::ShowInterstitial(AdCallback onSuccess, std::string placementName, std::string itemName) {
    ShowThroughInstance(AdType::Inter, std::move(onSuccess), std::move(placementName), std::move(itemName), false, false);
}

void AdmobHelper::ShowRewarded(AdCallback onSuccess, std::string placementName, std::string itemName) {
    ShowThroughInstance(AdType::Reward, std::move(onSuccess), std::move(placementName), std::move(itemName), false, false);
}

void AdmobHelper::InitBanner(BannerPos pos) {
    if (!instance) return;
    try {
        // An id that is already set is kept, so later changes to the settings are not picked up
        // here until the reset hook clears it. While it is empty, each call reads the setting
        // again.
        if (bannerAdUnitId.empty()) bannerAdUnitId = AdsManager::Settings().admobAndroidBannerUnitId;
    } catch (const std::exception& e) {
        Debug::LogError(TAG + "InitBanner " + e.what());
    }
    // The position is stored even when the id is empty or could not be read; the log line then
    // shows "<not set>".
    bannerPos = pos;
    Debug::Log(TAG + "InitBanner " + KeyPlaceholder(bannerAdUnitId) +
               " IsNotShowAds: " + (SettingsNotShowAds() ? "True" : "False"));
}

void AdmobHelper::InterOnLoadFailed(const std::string& obj) {
    // Connectivity is asked once and the answer stored, so StatusAdInter and the reported status
    // cannot differ.
    StatusAdInter = LoadFailureEvent();
    AdsManager::SetStatus(AdType::Inter, StatusAdInter, interPlacemenetName, interItemName, mediation);
    AdsBase::InterOnLoadFailed(obj);
}

// AdMob reports its failures through SetStatus, while the ironSource and MAX handlers call
// LogEvent.
void AdmobHelper::InterOnShowFailed(const std::string& obj) {
    AdsManager::SetStatus(AdType::Inter, AdEvent::ShowFailed, interPlacemenetName, interItemName, mediation);
    AdsBase::InterOnShowFailed(obj);
}

void AdmobHelper::RewardOnLoadFailed(const std::string& obj) {
    AdsManager::SetStatus(AdType::Reward, LoadFailureEvent(), rewardPlacementName, rewardItemName, mediation);
    AdsBase::RewardOnLoadFailed(obj);
}

void AdmobHelper::RewardOnShowFailed(const std::string& obj) {
    AdsManager::SetStatus(AdType::Reward, AdEvent::ShowFailed, rewardPlacementName, rewardItemName, mediation);
    AdsBase::RewardOnShowFailed(obj);
}

// --- ironSource -------------------------------------------------------------------------------

void IronHelper::Awake() {
    this->RegisterInstance();
    TAG = "IRON ";
}

void IronHelper::Init(bool isDebug) {
    // Without the simulator there is no network to start, so both formats stay untouched. Each
    // format has its own flag, so a repeated call skips one that is already initialised and can
    // still start the other.
    if (!instance || !AdNetworkSimulator::Active()) return;
    if (!IsInitInter) instance->InterInit();
    if (!IsInitReward) instance->RewardInit();
}

void IronHelper::ShowInterstitial(AdCallback onSuccess, std::string placementName, std::string itemName) {
    ShowThroughInstance(AdType::Inter, std::move(onSuccess), std::move(placementName), std::move(itemName), false, false);
}

void IronHelper::ShowRewarded(AdCallback onSuccess, std::string placementName, std::string itemName) {
    ShowThroughInstance(AdType::Reward, std::move(onSuccess), std::move(placementName), std::move(itemName), false, false);
}

void IronHelper::InitBanner(BannerPos pos) {
    if (!instance) return;
    bannerPos = pos;
    // appKey is the configured key or the "UnSupport" marker; neither is printed.
    Debug::Log(TAG + "InitBanner " + KeyPlaceholder(appKey == "UnSupport" ? std::string() : appKey) +
               " IsNotShowAds: " + (SettingsNotShowAds() ? "True" : "False"));
}

// The event is LoadNotAvaiable even when offline; connectivity is not asked here, unlike in the
// AdMob handlers.
void IronHelper::InterOnLoadFailed(const std::string& obj) {
    LogFailureEvent(*this, AdType::Inter, AdEvent::LoadNotAvaiable);
    AdsBase::InterOnLoadFailed(obj);
}

void IronHelper::InterOnShowFailed(const std::string& obj) {
    LogShowError(*this);
    AdsBase::InterOnShowFailed(obj);
}

void IronHelper::RewardOnLoadFailed(const std::string& obj) {
    // The base handler runs before the event is logged, the reverse of the other failure handlers
    // here. The logged names are therefore those in place after the base has finished.
    AdsBase::RewardOnLoadFailed(obj);
    LogFailureEvent(*this, AdType::Reward, AdEvent::LoadNotAvaiable);
}

void IronHelper::RewardOnShowFailed(const std::string& obj) {
    LogFailureEvent(*this, AdType::Reward, AdEvent::ShowFailed);
    AdsBase::RewardOnShowFailed(obj);
}

// --- AppLovin MAX -----------------------------------------------------------------------------

namespace {
// Takes a pointer to member so that one function serves every string setting. An unreadable asset
// gives an empty string, the same as an id that was never configured, so callers need only one
// test.
std::string SettingOrEmpty(std::string AdsSettings::*field) {
    try {
        return AdsManager::Settings().*field;
    } catch (const std::exception&) {
        return {};
    }
}
}  // namespace

// These getters read the settings on each call and keep no copy, so settings replaced through
// AdsSettings::Use take effect at the next call.
std::string MaxHelper::SDK_KEY() { return SettingOrEmpty(&AdsSettings::maxSdkKey); }
std::string MaxHelper::interId() { return SettingOrEmpty(&AdsSettings::maxAndroidInterUnitId); }
std::string MaxHelper::rewardId() { return SettingOrEmpty(&AdsSettings::maxAndroidRewaredUnitId); }
std::string MaxHelper::bannerId() { return SettingOrEmpty(&AdsSettings::maxAndroidBannerUnitId); }
std::string MaxHelper::appOpenId() { return SettingOrEmpty(&AdsSettings::maxAndroidOpenUnitId); }

void MaxHelper::Awake() {
    this->RegisterInstance();
    TAG = "MAX ";
}

void MaxHelper::Init(bool isDebug) {
    if (!instance || !AdNetworkSimulator::Active()) return;
    if (!IsInitInter) instance->InterInit();
    if (!IsInitReward) instance->RewardInit();
}

void MaxHelper::ShowOpenAdIfAvailable(std::string placement) {
    // With the backup switched off in the game configuration, lastPlacement and openCountTry keep
    // their earlier values.
    if (!AdsManager::GameConfig().adUseOpenBackup) return;
    lastPlacement = std::move(placement);
    openCountTry = 0;
    if (!AppOpenIsInit) Debug::Log(TAG + "ShowAdIfAvailable: AppOpenIsInit: False --> return");
    if (!AdsManager::IsTimeToShowAdOpen()) Debug::Log(TAG + "ShowAdIfAvailable: IsTimeToShowAdOpen: False --> return");
    const AdEvent last = AdsManager::LastAdEvent;
    if (last == AdEvent::ShowStart || last == AdEvent::Show || last == AdEvent::Close || last == AdEvent::ShowSuccess)
        Debug::Log(TAG + "ShowAdIfAvailable: LastAdEvent: " + NameOf(last) + " --> return");
}

// MAX passes true for both trailing flags, where AdMob and ironSource pass false.
void MaxHelper::ShowInterstitial(AdCallback onSuccess, std::string placementName, std::string itemName) {
    ShowThroughInstance(AdType::Inter, std::move(onSuccess), std::move(placementName), std::move(itemName), true, true);
}

void MaxHelper::ShowRewarded(AdCallback onSuccess, std::string placementName, std::string itemName) {
    ShowThroughInstance(AdType::Reward, std::move(onSuccess), std::move(placementName), std::move(itemName), true, true);
}

bool MaxHelper::CheckBannerId() {
    // This catches both an unset id and an unreadable asset, since bannerId() returns an empty
    // string for either.
    if (bannerId().empty()) {
        Debug::LogError(TAG + "Banner Id is NULL or EMPTY");
        return false;
    }
    return true;
}

void MaxHelper::InitBanner(BannerPos pos) {
    if (!instance) return;
    // The id is checked before the position is stored, so a missing id leaves bannerPos unchanged.
    // The other two adapters store the position whatever their key or id.
    if (!CheckBannerId()) return;
    bannerPos = pos;
    Debug::Log(TAG + "InitBanner " + KeyPlaceholder(bannerId()) + " " + NameOf(pos));
}

// The result is not needed: with no SDK attached, the one effect of loading or destroying a banner
// is the error line for an empty id.
void MaxHelper::LoadBanner() { CheckBannerId(); }
void MaxHelper::DestroyBanner() { CheckBannerId(); }

void MaxHelper::InterOnLoadFailed(const std::string& obj) {
    LogFailureEvent(*this, AdType::Inter, AdEvent::LoadNotAvaiable);
    AdsBase::InterOnLoadFailed(obj);
}

// Interstitial show failures use the fixed event name from LogShowError, whereas rewarded ones
// below are logged as Reward with ShowFailed. Analytics therefore receives the two formats in
// different shapes.
void MaxHelper::InterOnShowFailed(const std::string& obj) {
    LogShowError(*this);
    AdsBase::InterOnShowFailed(obj);
}

void MaxHelper::RewardOnLoadFailed(const std::string& obj) {
    LogFailureEvent(*this, AdType::Reward, AdEvent::LoadNotAvaiable);
    AdsBase::RewardOnLoadFailed(obj);
}

void MaxHelper::RewardOnShowFailed(const std::string& obj) {
    LogFailureEvent(*this, AdType::Reward, AdEvent::ShowFailed);
    AdsBase::RewardOnShowFailed(obj);
}

}  // namespace game
