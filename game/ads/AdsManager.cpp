/*
 * Decides when the game may show an ad, sends the request to an ad network's adapter, and records
 * what came of it. A show method first starts initialisation, then checks the player's state and
 * the pacing, then hands the caller's callback to the adapter of the first listed network; with no
 * simulator attached it reports success at once. Outcomes go through SetStatus, which moves the
 * shared pacing clock and counters that the next time check reads, saves the profile, tells
 * subscribers and sends analytics. Banners follow their own network setting and are laid out again
 * when the player's ad rights change.
 */
#include "game/ads/AdsManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/Network.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdsBanner.h"
#include "game/ads/NetworkAdapters.h"
#include "game/analytics/AppsflyerHelper.h"
#include "game/ui/Toasts.h"
#include "game/ui/UIAnimation.h"

namespace game {

using engine::Debug;

namespace {

constexpr const char* kMissing = "[AdsManager] AdsManager object is missing: add one to the core scene";
// Gives the volume tween an identity, so that a new fade can find and end the one still running.
constexpr const char* kVolumeFadeId = "SetVolumeFade";

std::string TrueFalse(bool v) { return v ? "True" : "False"; }

// Changes only the ASCII letters A to Z. Other bytes stay as they are, so multi-byte UTF-8
// characters in a placement or item name are not damaged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A number as the runtime prints it by default: shortest form, no trailing zeros.
std::string Plain(double value) {
    // Fifteen significant digits hide binary rounding noise: 2.001 / 2 comes out as 1.0005.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

// Rounds to the given number of decimals and keeps trailing zeros, so 15 with one decimal gives
// "15.0".
std::string Fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// Calls the caller's callback; an exception from it is logged and goes no further, so the
// bookkeeping after it still runs and the callback is never called a second time.
void Answer(const AdCallback& onSuccess, AdEvent event, AdType type) {
    // An empty callback is allowed, so callers that don't care about the outcome may pass none.
    if (!onSuccess) return;
    try {
        onSuccess(event, type);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("[AdsManager] callback for ") + NameOf(type) + " " + NameOf(event) +
                        " threw: " + e.what());
    }
}

}  // namespace

// Puts the static state back to its starting values, because statics outlive any single manager
// object. It also drops the OnStateChanged subscribers and the registered banner areas, so both
// have to register again afterwards. The instance pointer is not touched here.
void AdsManager::ResetStatics() {
    AdsBannerAreaList.clear();
    totalInterSuccess = totalRewardSuccess = totalSuccess = 0;
    IsInit = false;
    isTimeToShowAds = isTimeToShowAdOpen = true;
    interToReward = rewardToInter = false;
    LastAdEvent = AdEvent::Load;
    LastAdType = AdType::Inter;
    LastMediation = AdMediation::NONE;
    OnStateChanged.Clear();
    IsDebug = false;
    // A last show far in the past lets the first ad through: at clock reading 10 the gap is 610
    // seconds, well over the default limit of 15.
    lastTimeShowAd_ = -600;
    pausedByAd_ = false;
    timeScaleBeforeAd_ = 1;
    cachedProfile_ = FreshProfile{};
    cachedConfig_ = AdsGameConfig{};
    AdsDataLink::adInterOrRewardClicked = false;
}

// The pacing runs on real time, not on scaled game time, so it keeps counting while PauseApp holds
// the time scale at 0.
double AdsManager::Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

// --- data --------------------------------------------------------------------------------------

ProfileView* AdsManager::UserData() {
    // Falls back to a profile held in memory when there is no link or the link has no profile yet,
    // so the result is never null. Counts written to that fallback are not carried over to the
    // real profile here.
    if (AdsDataLink* link = DataLink())
        if (ProfileView* p = link->UserData()) return p;
    return &cachedProfile_;
}

// Refreshes the cached copy whenever the link has a configuration and otherwise returns the last
// one seen, or the defaults if there was none. The reference points at the shared cache, so a
// later call can change the values behind a reference a caller still holds.
const AdsGameConfig& AdsManager::GameConfig() {
    if (AdsDataLink* link = DataLink())
        if (auto config = link->GameConfig()) cachedConfig_ = *config;
    return cachedConfig_;
}

std::vector<AdMediation> AdsManager::AdsNetwork() { return instance ? instance->adsNetWork : std::vector<AdMediation>{}; }

// The first entry of the manager's list is the network used for interstitials and rewarded ads; an
// empty list or no manager gives NONE.
AdMediation AdsManager::DefaultMediation() {
    auto networks = AdsNetwork();
    return networks.empty() ? AdMediation::NONE : networks.front();
}

// --- pacing --------------------------------------------------------------------------------------

bool AdsManager::IsNotShowAds() {
    // The toggle can only add a reason to hide ads. When it is off the profile still decides, so a
    // VIP or a player with ads removed sees none either way.
    if (instance && instance->removeAdsToggle) {
        if (instance->removeAdsToggle->isOn()) return true;
    }
    ProfileView* user = UserData();
    return user && (user->isVIP() || user->isRemovedAds());
}

// Compares the limit with the whole seconds since the last recorded ad, and the limit itself
// counts as reached. With a limit of 15, a gap of 14.96 floors to 14 and answers False, although
// the log rounds it to "15.0"; a gap of 15.0 answers True.
bool AdsManager::TimeRule(int limit, bool withTotal) {
    const double s = Now() - lastTimeShowAd_;
    const bool answer = limit <= std::floor(s);
    std::string line = "[AdsManager] isTimeToShowAds:  " + TrueFalse(answer) + " - totalTimePlay: " + Fixed(s, 1) +
                       " - timePlayToShowAds: " + std::to_string(limit);
    if (withTotal) line += " - totalSuccess: " + std::to_string(totalSuccess);
    Log(line);
    return answer;
}

// The answer is also kept in the static isTimeToShowAds. It is set to false first, so a player
// without ads leaves false behind and the time rule is not consulted.
bool AdsManager::IsTimeToShowAds() {
    ProfileView* user = UserData();
    if (!user) return isTimeToShowAds;
    const AdsGameConfig& config = GameConfig();
    isTimeToShowAds = false;
    if (IsNotShowAds()) {
        Log("isVIP: " + TrueFalse(user->isVIP()) + " isRemovedAds: " + TrueFalse(user->isRemovedAds()));
        return isTimeToShowAds;
    }
    isTimeToShowAds = TimeRule(config.timePlayToShowAd, true);
    return isTimeToShowAds;
}

bool AdsManager::IsTimeToShowAdOpen() {
    ProfileView* user = UserData();
    if (!user) return isTimeToShowAdOpen;
    const AdsGameConfig& config = GameConfig();
    isTimeToShowAdOpen = false;
    if (IsNotShowAds()) {
        Log("isVIP: " + TrueFalse(user->isVIP()) + " isRemovedAds: " + TrueFalse(user->isRemovedAds()));
        return false;
    }
    // A click on an ad lets the app-open ad through before the last-ad and time tests, but not
    // before the VIP and removed-ads test above.
    if (AdsDataLink::adInterOrRewardClicked) return true;
    // Holds the app-open ad back while the last recorded event is a full-screen ad that started,
    // succeeded or closed, however long ago that was. An interstitial whose last event is Close
    // blocks it until SetStatus records something else, such as Load; only then does the time
    // limit decide.
    const bool coveringType = LastAdType == AdType::Reward || LastAdType == AdType::Inter || LastAdType == AdType::AppOpen;
    const bool coveringEvent =
        LastAdEvent == AdEvent::ShowStart || LastAdEvent == AdEvent::ShowSuccess || LastAdEvent == AdEvent::Close;
    if (coveringType && coveringEvent) {
        LogWarning("[AdsManager] is " + NameOf(LastAdType) + " is " + NameOf(LastAdEvent) + " --> return");
        return false;
    }
    isTimeToShowAdOpen = TimeRule(config.timePlayToShowOpenAd, false);
    return isTimeToShowAdOpen;
}

bool AdsManager::IsConnected() { return engine::Network::Reachability() != engine::NetworkReachability::NotReachable; }

std::string AdsManager::InternetStatus() {
    switch (engine::Network::Reachability()) {
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return "Carrier";
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return "Wifi";
        case engine::NetworkReachability::NotReachable: break;
    }
    return "None";
}

// --- shows ---------------------------------------------------------------------------------------

void AdsManager::ShowInterstitial(AdCallback onSuccess, std::string placementName, std::string itemName, bool forceToShow) {
    if (!instance) {
        LogError(kMissing);
        Answer(onSuccess, AdEvent::ShowNotAvailable, AdType::Inter);
        return;
    }
    try {
        // Started on each show, since DOInit ends at once when the networks are already up. The
        // show itself does not wait for it.
        instance->StartCoroutine(DOInit());
        interToReward = GameConfig().forceInterToReward;
        const bool admobReady = AdmobHelper::instance && AdmobHelper::instance->InterIsReady();
        const std::string lastEvent = NameOf(LastAdEvent);
        const bool isTime = IsTimeToShowAds();
        Log("[AdsManager] ShowInterstitial IRON False MAX False ADMOB " + TrueFalse(admobReady) + " LastAdEvent " +
            lastEvent + " IsTime " + TrueFalse(isTime) + " TotalSuccess " + std::to_string(totalSuccess) + " ");

        ProfileView* user = UserData();
        const AdsGameConfig& config = GameConfig();
        // Compares wins, not the time: with the default adShowFromLevel of 1, a player with 0 wins
        // gets no interstitial and one with 1 win passes. This test comes before forceToShow is
        // looked at, so forcing does not skip it.
        if (user->TotalWin() < config.adShowFromLevel) {
            LogWarning("[AdsManager] adShowFromLevel " + std::to_string(user->TotalWin()) + "/" +
                       std::to_string(config.adShowFromLevel) + " --> return");
            return;
        }

        // forceToShow overrides the time rule only. A VIP or a player who removed ads still gets
        // ShowNotTime, as the second half of the condition applies to both cases.
        if ((forceToShow || IsTimeToShowAds()) && !IsNotShowAds()) {
            const double ratio = Settings().ratioInterPerReward;
            if (ratio > 0) {
                // Trades an interstitial for a rewarded ad once interstitials outweigh rewards by
                // the set ratio. The added 1 avoids dividing by zero before the first reward. With
                // a ratio of 2 and one reward, 3 interstitials give 3.001 / 2 = 1.5005 and an
                // interstitial is shown, while 4 give 2.0005 and a rewarded ad takes its place. A
                // ratio of 0 or less turns this off.
                const double quotient = (totalInterSuccess + 0.001) / (totalRewardSuccess + 1.0);
                if (quotient >= ratio) {
                    Log("[AdsManager] ShowInterstitial RatioInterPerReward " + Plain(quotient) + "/" + Plain(ratio));
                    // From here the request is a rewarded one, so answers given by ShowVideoReward
                    // carry AdType::Reward although the caller asked for an interstitial.
                    ShowVideoReward(std::move(onSuccess), placementName, itemName);
                    return;
                }
            }
            SetStatus(AdType::Inter, AdEvent::Show, placementName, itemName, DefaultMediation());
            if (AdNetworkSimulator::Active()) {
                ShowThroughNetwork(AdType::Inter, std::move(onSuccess), placementName, itemName);
                return;
            }
            // The callback runs before the success is recorded, so if it reads totalSuccess or the
            // profile's counts it sees the values from before this ad. Answer catches standard
            // exceptions, which keeps a throwing callback from skipping the SetStatus that
            // follows.
            Answer(onSuccess, AdEvent::ShowSuccess, AdType::Inter);
            SetStatus(AdType::Inter, AdEvent::ShowSuccess, placementName, itemName, DefaultMediation());
        } else {
            Answer(onSuccess, AdEvent::ShowNotTime, AdType::Inter);
        }
    } catch (const std::exception& e) {
        LogException(e);
        Answer(onSuccess, AdEvent::ShowFailed, AdType::Inter);
    }
}

void AdsManager::ShowInterstitial(std::string item) {
    // Active only when the configuration forces interstitials everywhere. It passes false for
    // forceToShow, so the pacing still applies, and the empty callback drops the result.
    if (GameConfig().forceInterEverywhere) ShowInterstitial([](AdEvent, AdType) {}, "forceInterEverywhere", std::move(item), false);
}

void AdsManager::ShowVideoReward(AdCallback onSuccess, std::string placementName, std::string itemName) {
    if (!instance) {
        LogError(kMissing);
        Answer(onSuccess, AdEvent::ShowNotAvailable, AdType::Reward);
        return;
    }
    try {
        instance->StartCoroutine(DOInit());
        const bool admobReady = AdmobHelper::instance && AdmobHelper::instance->RewardIsReady();
        const std::string lastEvent = NameOf(LastAdEvent);
        // Only feeds the log line: a rewarded ad is not held back by the time rule, VIP or removed
        // ads. The call still refreshes the static isTimeToShowAds.
        const bool isTime = IsTimeToShowAds();
        Log("[AdsManager] ShowVideoReward IRON False MAX False ADMOB " + TrueFalse(admobReady) + " LastAdEvent " +
            lastEvent + " IsTime " + TrueFalse(isTime));
        rewardToInter = GameConfig().forceRewardToInter;

        SetStatus(AdType::Reward, AdEvent::Show, placementName, itemName, DefaultMediation());
        if (AdNetworkSimulator::Active()) {
            ShowThroughNetwork(AdType::Reward, std::move(onSuccess), placementName, itemName);
            return;
        }
        Answer(onSuccess, AdEvent::ShowSuccess, AdType::Reward);
        SetStatus(AdType::Reward, AdEvent::ShowSuccess, placementName, itemName, DefaultMediation());
    } catch (const std::exception& e) {
        LogException(e);
        Answer(onSuccess, AdEvent::Exception, AdType::Reward);
    }
}

// With the simulator attached the default network's adapter shows the ad and answers later.
void AdsManager::ShowThroughNetwork(AdType type, AdCallback onSuccess, const std::string& placementName,
                                    const std::string& itemName) {
    // The callback is moved only inside a branch that returns. When the network has no live
    // adapter, the switch is left with the callback intact, so the answer at the end still reaches
    // the caller.
    const bool inter = type == AdType::Inter;
    switch (DefaultMediation()) {
        case AdMediation::IRON:
            if (IronHelper::instance) {
                inter ? IronHelper::ShowInterstitial(std::move(onSuccess), placementName, itemName)
                      : IronHelper::ShowRewarded(std::move(onSuccess), placementName, itemName);
                return;
            }
            break;
        case AdMediation::MAX:
            if (MaxHelper::instance) {
                inter ? MaxHelper::ShowInterstitial(std::move(onSuccess), placementName, itemName)
                      : MaxHelper::ShowRewarded(std::move(onSuccess), placementName, itemName);
                return;
            }
            break;
        case AdMediation::ADMOD:
            if (AdmobHelper::instance) {
                inter ? AdmobHelper::ShowInterstitial(std::move(onSuccess), placementName, itemName)
                      : AdmobHelper::ShowRewarded(std::move(onSuccess), placementName, itemName);
                return;
            }
            break;
        default:
            break;
    }
    LogError("[AdsManager] no adapter for " + NameOf(DefaultMediation()));
    Answer(onSuccess, AdEvent::ShowNotAvailable, type);
}

void AdsManager::SetStatus(AdType adType, AdEvent adEvent, std::string placementName, std::string itemName,
                           AdMediation mediation) {
    // Records one ad event in a fixed order: counters and profile, then the Last fields, then
    // subscribers, then analytics. Subscribers therefore already see the new state. A standard
    // exception on the way is logged and ends the remaining steps.
    if (!instance) return;
    ProfileView* user = UserData();
    if (!user) return;
    try {
        // Banner events skip the shared state. Otherwise a banner loading in the background would
        // overwrite LastAdEvent and LastAdType, which IsTimeToShowAdOpen uses to tell whether a
        // full-screen ad was last on screen.
        if (adType != AdType::Banner) {
            if (adEvent == AdEvent::ShowSuccess && (adType == AdType::Reward || adType == AdType::Inter)) {
                // The counters go up before ParamsBase and Save, so both the event and the saved
                // profile include this ad: the third success of a run is sent with in_session "3".
                lastTimeShowAd_ = Now();
                ++totalSuccess;
                if (adType == AdType::Reward) {
                    ++totalRewardSuccess;
                    user->SetTotalAdRewarded(user->TotalAdRewarded() + 1);
                } else {
                    ++totalInterSuccess;
                    user->SetTotalAdInterstitial(user->TotalAdInterstitial() + 1);
                }
                LogEvent("ad_success", ParamsBase(placementName, itemName, mediation));
                if (AdsDataLink* link = DataLink()) link->Save();
                ShowNotice(AdEvent::ShowSuccess);
            } else if (adEvent == AdEvent::Close) {
                // Closing restarts the pacing clock, so the gap is measured from the end of the
                // ad. With success at 100, close at 130 and a limit of 15, the next interstitial
                // is due at 145, not 115.
                lastTimeShowAd_ = Now();
            } else if (adType == AdType::Reward &&
                       (adEvent == AdEvent::ShowNoInternet || adEvent == AdEvent::ShowNotAvailable)) {
                ShowNotice(adEvent);
            } else if (adType == AdType::Reward && adEvent == AdEvent::ShowStart) {
                ShowNotice(AdEvent::ShowStart);
            } else if (adEvent == AdEvent::LoadNotAvaiable) {
                // Starts AdMob as a backup when another network has nothing to load. This needs
                // adUseBackup, ADMOD in the manager's network list, and a format that is not set
                // up yet; the interstitial and rewarded formats are started separately, each on
                // its own failure.
                auto networks = AdsNetwork();
                const bool hasAdmob = std::find(networks.begin(), networks.end(), AdMediation::ADMOD) != networks.end();
                if (mediation != AdMediation::ADMOD && GameConfig().adUseBackup && hasAdmob) {
                    if (adType == AdType::Inter && !AdmobHelper::IsInitInter)
                        instance->StartCoroutine(AdmobHelper::DOInit(IsDebug, &AdmobHelper::InitInter));
                    else if (adType == AdType::Reward && !AdmobHelper::IsInitReward)
                        instance->StartCoroutine(AdmobHelper::DOInit(IsDebug, &AdmobHelper::InitReward));
                }
            }
            LastAdEvent = adEvent;
            LastAdType = adType;
            LastMediation = mediation;
            if (adEvent == AdEvent::Load) Log(NameOf(mediation) + " " + NameOf(adType) + " Load");
        }
        // Banner events join here too, so subscribers and analytics get them even though the
        // shared state above was left alone.
        if (!OnStateChanged.Empty()) OnStateChanged(adType, adEvent, placementName, itemName);
        LogEvent(adType, adEvent, ParamsBase(placementName, itemName, mediation));
    } catch (const std::exception& e) {
        LogException(e);
    }
}

// Start and success are only logged; the three failures listed become a toast for the player, and
// other events do nothing.
void AdsManager::ShowNotice(AdEvent adEvent) {
    try {
        std::string toast;
        switch (adEvent) {
            case AdEvent::ShowStart: Log("Time to show ADs!"); return;
            case AdEvent::ShowSuccess: Log("Show Ads success!"); return;
            case AdEvent::ShowNoInternet: toast = "Please check your internet connection...!"; break;
            case AdEvent::ShowNotAvailable: toast = "Video not ready, please try again...!"; break;
            case AdEvent::Exception: toast = "Something wrong, please try again...!"; break;
            default: return;
        }
        UIToast::ShowNotice(toast);
    } catch (const std::exception& e) {
        LogException(e);
    }
}

// --- analytics -----------------------------------------------------------------------------------

FirebaseParams AdsManager::ParamsBase(std::string placementName, std::string itemName, AdMediation mediation) {
    // Mixes two ranges of counting: in_session is this run's successes, while ad_interstitial,
    // ad_rewarded and total come from the profile. With 4 interstitials and 3 rewards in the
    // profile, total is "7". Call it after the counters change, as the values are read at once.
    ProfileView* user = UserData();
    const int64_t inter = user ? user->TotalAdInterstitial() : 0;
    const int64_t reward = user ? user->TotalAdRewarded() : 0;
    return FirebaseParams{
        {"internet", InternetStatus()},
        {"in_session", std::to_string(totalSuccess)},
        {"session", std::to_string(user ? user->Session() : 0)},
        {"ad_interstitial", std::to_string(inter)},
        {"ad_rewarded", std::to_string(reward)},
        {"ad_platform", NameOf(mediation)},
        {"placement", Lower(std::move(placementName))},
        {"item", Lower(std::move(itemName))},
        {"total", std::to_string(reward + inter)},
    };
}

// Parameters that are passed in replace the base set; they are not merged with it. Without them
// the event gets ParamsBase with its default arguments.
void AdsManager::LogEvent(const std::string& eventName, const std::optional<FirebaseParams>& parameters) {
    FirebaseManager::LogEvent(eventName, parameters ? parameters : std::optional<FirebaseParams>(ParamsBase()));
}

void AdsManager::LogEvent(AdType adType, AdEvent adEvent, const FirebaseParams& parameters) {
    LogEvent("ad_" + Lower(NameOf(adType)) + "_" + Lower(NameOf(adEvent)), parameters);
}

void AdsManager::LogImpressionData(AdMediation mediation, const void*, std::string) {
    try {
        // Nothing is sent until Firebase is initialised, and such an impression is not queued for
        // later. The log line below is written either way.
        if (FirebaseManager::AnalyticStatus() == FirebaseStatus::Initialized) {
            const std::vector<engine::AnalyticsParameter> params{
                engine::AnalyticsParameter::String("is_connected", RegexString(InternetStatus())),
                engine::AnalyticsParameter::String("ad_platform", RegexString(NameOf(mediation))),
                engine::AnalyticsParameter::String("ad_source", ""),
                engine::AnalyticsParameter::String("ad_unit_name", ""),
                engine::AnalyticsParameter::String("ad_format", ""),
                engine::AnalyticsParameter::Double("value", 0.0),
                engine::AnalyticsParameter::String("currency", "USD"),
                engine::AnalyticsParameter::String("country", ""),
                engine::AnalyticsParameter::Double("lifetime_revenue", 0.0),
            };
            engine::AnalyticsSink::LogEvent("ad_impression", params);
            engine::AnalyticsSink::LogEvent("paid_ad_impression", params);
        }
        Log("--------> ad_impression " + NameOf(mediation) + "    " + Fixed(0.0, 5) + " USD");
    } catch (const std::exception& e) {
        LogException(e);
    }
}

// The split must come first, because it finds word borders by their capitals and lowercasing
// removes them.
std::string AdsManager::RegexString(std::string_view value) { return LowerInvariant(SplitCapitals(value)); }

// --- initialisation --------------------------------------------------------------------------------

void AdsManager::CheckInstance() {
    if (instance) return;
    if (managerTemplate) {
        engine::GameObject* go = engine::Object::Instantiate(*managerTemplate);
        if (go) {
            if (auto* m = go->GetComponent<AdsManager>()) instance = m;
        }
    }
    if (!instance) LogError(kMissing);
}

// Brings the networks up once, after the end of the frame and the tracking-permission check have
// passed. It may be started many times; runs after the first success end at once.
engine::Task<> AdsManager::DOInit() {
    CheckInstance();
    if (!instance || IsInit) co_return;
    co_await engine::WaitForEndOfFrame();
    co_await ATTHelper::DOCheckATT();
    // Tested again because several runs can be waiting together: two shows in one frame both pass
    // the first test, and the one that resumes first sets IsInit. The manager is also checked
    // again, as it may have been destroyed during the wait.
    if (IsInit) co_return;
    if (instance) {
        IsInit = true;
        StartNetworks();
    } else {
        LogError(kMissing);
    }
}

// Only the simulator can stand behind a network: start the default one so it loads.
void AdsManager::StartNetworks() {
    if (!AdNetworkSimulator::Active()) return;
    switch (DefaultMediation()) {
        case AdMediation::IRON: IronHelper::Init(IsDebug); break;
        case AdMediation::MAX: MaxHelper::Init(IsDebug); break;
        case AdMediation::ADMOD:
            AdmobHelper::InitInter();
            AdmobHelper::InitReward();
            break;
        default: break;
    }
}

void AdsManager::Awake() {
    try {
        if (!RegisterInstance()) return;  // the first manager stays; this duplicate goes
        // Only the registered manager gets this far, so one object survives scene changes and
        // serves the static state.
        DontDestroyOnLoad(gameObject());
    } catch (const std::exception& e) {
        LogError(std::string("[AdsManager] Exception: ") + e.what());
    }
}

void AdsManager::Start() {
    // A duplicate that Awake turned away must not attach itself to the toggle.
    if (instance.Get() != this) return;
    if (removeAdsToggle) {
        auto listener = engine::Delegate<bool>::Bind<&AdsManager::OnRemoveAdsToggle>(this);
        // Removing before adding keeps a single subscription, so one change of the toggle gives
        // one call.
        removeAdsToggle->onValueChanged.RemoveListener(listener);
        removeAdsToggle->onValueChanged.AddListener(listener);
    }
    UpdateBannerArea();
}

// The listener holds a plain pointer to this manager. If it stayed on the toggle, a later change
// would call into a destroyed object. Binding the same method and object again gives the value to
// remove.
void AdsManager::OnDestroy() {
    if (removeAdsToggle)
        removeAdsToggle->onValueChanged.RemoveListener(engine::Delegate<bool>::Bind<&AdsManager::OnRemoveAdsToggle>(this));
}

void AdsManager::OnApplicationPause(bool paused) { Log("OnApplicationPause " + TrueFalse(paused)); }
void AdsManager::OnApplicationFocus(bool focused) { Log("OnApplicationFocus " + TrueFalse(focused)); }

// The new value is ignored, since UpdateBannerArea asks the profile afresh and also weighs the
// toggle and removed ads.
void AdsManager::UserData_OnVIPChanged(bool) {
    Log("UserData_OnVIPChanged");
    UpdateBannerArea();
}

void AdsManager::UserData_OnRemovedAdsChanged(bool) {
    Log("OnRemovedAdsChanged");
    UpdateBannerArea();
}

// --- banners -------------------------------------------------------------------------------------

void AdsManager::InitBanner(BannerPos pos) {
    if (!instance) {
        LogError(kMissing);
        return;
    }
    // Banners follow the useBanner setting, not DefaultMediation, so they can come from a
    // different network than the full-screen ads. NONE does nothing.
    switch (Settings().useBanner) {
        case AdMediation::IRON: IronHelper::InitBanner(pos); break;
        case AdMediation::MAX: MaxHelper::InitBanner(pos); break;
        case AdMediation::ADMOD: AdmobHelper::InitBanner(pos); break;
        default: break;
    }
}

void AdsManager::ShowBanner() {
    switch (Settings().useBanner) {
        case AdMediation::IRON: IronHelper::ShowBanner(); break;
        case AdMediation::MAX: MaxHelper::ShowBanner(); break;
        case AdMediation::ADMOD: AdmobHelper::ShowBanner(); break;
        default: break;
    }
}

void AdsManager::HideBanner() {
    switch (Settings().useBanner) {
        case AdMediation::IRON: IronHelper::HideBanner(); break;
        case AdMediation::MAX: MaxHelper::HideBanner(); break;
        case AdMediation::ADMOD: AdmobHelper::HideBanner(); break;
        default: break;
    }
}

void AdsManager::DestroyBanner() {
    switch (Settings().useBanner) {
        case AdMediation::IRON: IronHelper::DestroyBanner(); break;
        case AdMediation::MAX: MaxHelper::DestroyBanner(); break;
        case AdMediation::ADMOD: AdmobHelper::DestroyBanner(); break;
        default: break;
    }
}

void AdsManager::ShowBannerMediumRectangle(std::string placementName, engine::Vector2) {
    // Goes to AdMob whatever useBanner says, and the vector argument is not used.
    AdmobHelper::ShowBannerMediumRectangle(std::move(placementName));
}

void AdsManager::HideBannerMediumRectangle() { AdmobHelper::HideBannerMediumRectangle(); }

// Brings the banner objects and the reserved screen space in line with the player's current ad
// rights. Call it after anything that changes the result of IsNotShowAds.
void AdsManager::UpdateBannerArea() {
    if (!instance) return;
    try {
        const AdsSettings* settings = nullptr;
        try {
            settings = &Settings();
        } catch (const std::exception& e) {
            // Without the settings asset there is no banner to make room for.
            LogError(std::string(e.what()) + " --> banner layout skipped");
            return;
        }
        if (settings->useBanner == AdMediation::NONE) return;
        const bool hide = IsNotShowAds();
        // Passing true includes inactive objects; without it, banners hidden by an earlier call
        // would not be found and could not be shown again.
        for (AdsBannerObj* obj : engine::Object::FindObjectsOfType<AdsBannerObj>(true)) obj->SetActive(!hide);
        engine::ui::RectTransform* parent = instance->parentTransform.Get();
        if (!parent) parent = UIAnimManager::RootRectTransform.Get();
        if (parent) {
            const float height = parent->rect().height;
            // Written as a negated test so that NaN is caught along with zero and negative
            // heights, before the height is used as a divisor.
            if (!(height > 0)) {
                LogWarning("[AdsManager] UpdateBannerArea: the UI root has no height yet --> skipped");
            } else {
                // The banner's part of the UI height: 150 on a root of 1500 gives 0.1.
                const float share = instance->bannerHeight / height;
                const BannerPos pos = hide ? BannerPos::NONE : settings->bannerPosition;
                // Loops over a copy, so an area that adds or removes itself from the list during
                // SetArea does not invalidate the iteration.
                auto areas = AdsBannerAreaList;
                for (auto& area : areas)
                    if (area) area->SetArea(share, pos);
            }
        }
        // Stands outside the layout block, so the banner is destroyed even when there was no
        // usable UI root to lay out.
        if (hide) DestroyBanner();
    } catch (const std::exception& e) {
        LogException(e);
    }
}

// --- pause and audio -------------------------------------------------------------------------------

void AdsManager::PauseApp(bool pause) {
    if (pause) {
        // A second pause must not get through: it would store the already zero time scale as the
        // one to restore, and the game would stay frozen after the ad.
        if (pausedByAd_) return;
        pausedByAd_ = true;
        timeScaleBeforeAd_ = engine::Time::timeScale();
        SetVolumeFade(0, 0.25f);
        engine::Time::SetTimeScale(0);
    } else {
        // Only the pause made here is undone, back to the time scale from before the ad.
        if (!pausedByAd_) return;
        pausedByAd_ = false;
        engine::Time::SetTimeScale(timeScaleBeforeAd_);
        SetVolumeFade(1, 1);
    }
}

void AdsManager::SetVolumeFade(float endValue, float duration) {
    // Passing true completes the old fade first, so the new one starts from its end value and the
    // two never pull at the volume together. SetUpdate(true) below makes the fade ignore the time
    // scale; otherwise the fade-out would stop as soon as PauseApp sets the scale to 0.
    engine::Tweens::Kill(kVolumeFadeId, true);
    engine::Tweens::To<float>([] { return engine::AudioListener::volume(); },
                              [](float v) { engine::AudioListener::SetVolume(v); }, endValue, duration)
        ->SetId(kVolumeFadeId)
        ->SetUpdate(true);
}

// --- logs and developer tests ----------------------------------------------------------------------

void AdsManager::Log(std::string_view message) { Debug::Log(message); }
void AdsManager::LogWarning(std::string_view message) { Debug::LogWarning(message); }
void AdsManager::LogError(std::string_view message) { Debug::LogError(message); }
void AdsManager::LogException(const std::exception& e) { Debug::LogError(std::string("[AdsManager] Exception: ") + e.what()); }

void AdsManager::TestInterstitial() {
    // Moves the last show back 180 seconds so that time limits up to that length are met. The win
    // count, the reward ratio and removed ads still apply to the test.
    lastTimeShowAd_ = Now() - 180;
    ShowInterstitial([](AdEvent e, AdType) { LogWarning("Test Interstitial: " + NameOf(e)); }, "default", "default");
}

void AdsManager::TestVideoReward() {
    lastTimeShowAd_ = Now() - 60;
    ShowVideoReward([](AdEvent e, AdType) { Log("Test VideoReward: " + NameOf(e)); }, "default", "default");
}

void AdsManager::ShowAdOpen() {
    const float wait = GameConfig().timeToWaitOpenAd;
    char buf[32];
    // %g drops trailing zeros, so the default wait is logged as 5, not 5.000000.
    std::snprintf(buf, sizeof buf, "%g", wait);
    const std::string status = NameOf(MaxHelper::StatusOpen);
    Log(std::string("ADOPEN WaitToShow: ") + buf + " is " + status);
    if (wait > 0) Log("ADOPEN WaitToShow: " + status + " IsReady False");
}

}  // namespace game
