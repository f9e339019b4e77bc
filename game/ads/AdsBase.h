#pragma once
// The network-independent life cycle of an interstitial and a rewarded video, shared by the
// adapters: the pending callback, the current ad event, pausing the game while an ad covers
// it, reporting each step to the ads manager, reloading after a close and retrying failed
// loads. With no network attached the init and load steps are empty; with the simulator
// attached they load from it and its answers arrive in the handlers below.
// Every show that starts ends in exactly one callback. Main thread only.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdNetworkSimulator.h"
#include "game/ads/AdsLinks.h"
#include "game/ads/AdsManager.h"
#include "game/core/Singletons.h"

namespace game {

template <class T>
class AdsBase : public Singleton<T> {
public:
    static constexpr float kRetryDelaySeconds = 15;

    static inline std::string TAG = "[ADS] ";
    static inline std::string interPlacemenetName = "DefaultInterstitial";
    static inline std::string interItemName = "Default";
    static inline bool IsInitInter = false;
    static inline int interCountMax = 3;
    static inline int interCountTry = 0;
    static inline std::string rewardPlacementName = "DefaultRewardedVideo";
    static inline std::string rewardItemName = "Default";
    static inline bool IsInitReward = false;
    static inline int rewardCountMax = 3;
    static inline int rewardCountTry = 0;

    AdMediation mediation = AdMediation::NONE;
    AdCallback onInterShowSuccess;
    AdCallback onRewardShowSuccess;
    AdEvent interEvent = AdEvent::Load;
    AdEvent rewardEvent = AdEvent::Load;

    AdsBase() { (void)&reset_; }

    // Network steps. With the simulator attached: init marks the format initialised and
    // loads; load asks the simulator.
    virtual void RewardInit() {
        if (!AdNetworkSimulator::Active()) return;
        IsInitReward = true;
        RewardLoad();
    }
    virtual void RewardLoad() { SimLoad(SimAdFormat::Rewarded); }
    virtual void RewardOnReady(bool avaiable) {}
    virtual void RewardOnLoadFailed(const std::string& obj) { BaseLoadFailed(AdType::Reward); }
    virtual void RewardOnShowFailed(const std::string& obj) { BaseShowFailed(AdType::Reward); }
    virtual void RewardOnClose() { BaseClose(AdType::Reward, "RewardOnClose: "); }
    virtual void RewardOnClick() { BaseClick("RewardOnClick"); }
    virtual void RewardOnShowSuscess(const std::string& obj) { BaseSuccess(AdType::Reward, "RewardOnShowSuscess"); }
    virtual void InterInit() {
        if (!AdNetworkSimulator::Active()) return;
        IsInitInter = true;
        InterLoad();
    }
    virtual void InterLoad() { SimLoad(SimAdFormat::Interstitial); }
    virtual void InterOnReady() {}
    virtual void InterOnLoadFailed(const std::string& obj = {}) { BaseLoadFailed(AdType::Inter); }
    virtual void InterOnShowFailed(const std::string& obj = {}) { BaseShowFailed(AdType::Inter); }
    virtual void InterOnShowSuscess() { BaseSuccess(AdType::Inter, "InterOnShowSuscess"); }
    virtual void InterOnClose() { BaseClose(AdType::Inter, "InterOnClose "); }
    virtual void InterOnClicked() { BaseClick("InterOnClicked"); }

    // Show start: the game pauses and the caller's callback waits for the outcome.
    void InterShow(AdCallback status) { ShowStart(AdType::Inter, std::move(status)); }
    void RewardShow(AdCallback status) { ShowStart(AdType::Reward, std::move(status)); }

    bool InterIsReady() const {
        return AdNetworkSimulator::Active() && AdNetworkSimulator::instance->IsReady(SimAdFormat::Interstitial);
    }
    bool RewardIsReady() const {
        return AdNetworkSimulator::Active() && AdNetworkSimulator::instance->IsReady(SimAdFormat::Rewarded);
    }
    bool PausedByThisAd() const { return pausedByAd_; }

protected:
    // The adapters' static ShowInterstitial/ShowRewarded: stores the caller's names and shows
    // through the live adapter; without one it logs and does nothing, and a failure inside is
    // reported as a failed show. `initFirst` starts a format not yet initialised before the
    // names are stored, else after.
    static void ShowThroughInstance(AdType type, AdCallback onSuccess, std::string placementName,
                                    std::string itemName, bool initFirst, bool initReward) {
        T* self = T::instance.Get();
        if (!self) {
            engine::Debug::LogError(TAG + "instance NULL");
            return;
        }
        const bool inter = type == AdType::Inter;
        auto init = [&] {
            if (inter && !IsInitInter) self->InterInit();
            if (!inter && initReward && !IsInitReward) self->RewardInit();
        };
        try {
            if (initFirst) init();
            (inter ? interPlacemenetName : rewardPlacementName) = std::move(placementName);
            (inter ? interItemName : rewardItemName) = std::move(itemName);
            if (!initFirst) init();
            self->ShowOrFail(type, std::move(onSuccess));
        } catch (const std::exception& e) {
            if (inter)
                self->InterOnShowFailed();
            else
                self->RewardOnShowFailed("");
            engine::Debug::LogError(TAG + e.what());
        }
    }

    // The adapters' show entry points, once the names are stored: with the simulator, show
    // a loaded ad (or say none is ready and load one); with no network, fail at once.
    void ShowOrFail(AdType type, AdCallback onSuccess) {
        const bool inter = type == AdType::Inter;
        if (!AdNetworkSimulator::Active()) {
            if (onSuccess) onSuccess(AdEvent::ShowFailed, type);
            return;
        }
        if (!(inter ? InterIsReady() : RewardIsReady())) {
            if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, type);
            if (inter)
                InterLoad();
            else
                RewardLoad();
            return;
        }
        ShowStart(type, std::move(onSuccess));
        engine::Ref<T> self(static_cast<T*>(this));
        SimNetworkCallbacks cb;
        if (inter) {
            cb.onDisplayed = [self] { if (self) self->InterOnShowSuscess(); };
            cb.onShowFailed = [self](const std::string& e) { if (self) self->InterOnShowFailed(e); };
            cb.onClicked = [self] { if (self) self->InterOnClicked(); };
            cb.onClosed = [self] { if (self) self->InterOnClose(); };
        } else {
            cb.onRewarded = [self] { if (self) self->RewardOnShowSuscess(""); };
            cb.onShowFailed = [self](const std::string& e) { if (self) self->RewardOnShowFailed(e); };
            cb.onClicked = [self] { if (self) self->RewardOnClick(); };
            cb.onClosed = [self] { if (self) self->RewardOnClose(); };
        }
        AdNetworkSimulator::instance->Show(inter ? SimAdFormat::Interstitial : SimAdFormat::Rewarded, std::move(cb));
    }

    const std::string& Placement(AdType type) const { return type == AdType::Inter ? interPlacemenetName : rewardPlacementName; }
    const std::string& Item(AdType type) const { return type == AdType::Inter ? interItemName : rewardItemName; }

private:
    AdCallback& Pending(AdType type) { return type == AdType::Inter ? onInterShowSuccess : onRewardShowSuccess; }
    AdEvent& Event(AdType type) { return type == AdType::Inter ? interEvent : rewardEvent; }

    // Calls the pending callback once; it is cleared first, so a throwing callback is never
    // called again.
    void Answer(AdType type, AdEvent event) {
        AdCallback cb = std::move(Pending(type));
        Pending(type) = nullptr;
        if (!cb) return;
        try {
            cb(event, type);
        } catch (const std::exception& e) {
            engine::Debug::LogError(TAG + "callback: " + e.what());
        }
    }

    void PauseForAd() {
        if (pausedByAd_) return;
        pausedByAd_ = true;
        AdsManager::PauseApp(true);
    }
    // Only a pause this adapter made is undone.
    void UndoAdPause() {
        if (!pausedByAd_) return;
        pausedByAd_ = false;
        AdsManager::PauseApp(false);
    }

    void ShowStart(AdType type, AdCallback status) {
        PauseForAd();
        Event(type) = AdEvent::ShowStart;
        (type == AdType::Inter ? interCountTry : rewardCountTry) = 0;
        Pending(type) = std::move(status);
        AdsManager::SetStatus(type, AdEvent::ShowStart, Placement(type), Item(type), mediation);
    }

    void BaseSuccess(AdType type, const char* line) {
        Event(type) = AdEvent::ShowSuccess;
        AdsManager::SetStatus(type, AdEvent::ShowSuccess, Placement(type), Item(type), mediation);
        Answer(type, AdEvent::ShowSuccess);
        engine::Debug::Log(TAG + line);
    }

    void BaseClose(AdType type, const char* line) {
        try {
            engine::Debug::Log(TAG + line + NameOf(Event(type)));
            UndoAdPause();
            // A close without success (a rewarded ad closed early) still answers the caller,
            // with Close, so nobody waits for an outcome that never comes.
            Answer(type, Event(type) == AdEvent::ShowSuccess ? AdEvent::ShowSuccess : AdEvent::Close);
            AdsManager::SetStatus(type, AdEvent::Close, Placement(type), Item(type), mediation);
            Event(type) = AdEvent::Load;
            if (type == AdType::Inter)
                InterLoad();
            else
                RewardLoad();
        } catch (const std::exception& e) {
            engine::Debug::LogError(TAG + e.what());
            Answer(type, AdEvent::Exception);
        }
    }

    void BaseClick(const char* where) {
        AdsDataLink::adInterOrRewardClicked = true;
        engine::Debug::Log(std::string("check back in ") + where + " AdsBase and set adInterOrRewardClicked to  True");
    }

    void BaseLoadFailed(AdType type) {
        UndoAdPause();
        Answer(type, AdEvent::LoadNotAvaiable);
        int& tries = type == AdType::Inter ? interCountTry : rewardCountTry;
        const int max = type == AdType::Inter ? interCountMax : rewardCountMax;
        if (tries < max) {
            ++tries;
            engine::Ref<T> self(static_cast<T*>(this));
            engine::Tweens::DelayedCall(
                kRetryDelaySeconds,
                [self, type] {
                    if (!self) return;
                    if (type == AdType::Inter)
                        self->InterLoad();
                    else
                        self->RewardLoad();
                },
                true)
                ->SetLink(this->gameObject());
        }
    }

    void BaseShowFailed(AdType type) {
        UndoAdPause();
        Answer(type, AdEvent::ShowFailed);
        if (type == AdType::Inter)
            InterLoad();
        else
            RewardLoad();
    }

    void SimLoad(SimAdFormat format) {
        if (!AdNetworkSimulator::Active()) return;
        engine::Ref<T> self(static_cast<T*>(this));
        SimNetworkCallbacks cb;
        if (format == SimAdFormat::Interstitial) {
            cb.onLoaded = [self] { if (self) self->InterOnReady(); };
            cb.onLoadFailed = [self](const std::string& e) { if (self) self->InterOnLoadFailed(e); };
        } else {
            cb.onLoaded = [self] { if (self) self->RewardOnReady(true); };
            cb.onLoadFailed = [self](const std::string& e) { if (self) self->RewardOnLoadFailed(e); };
        }
        AdNetworkSimulator::instance->Load(format, std::move(cb));
    }

    bool pausedByAd_ = false;

    static inline engine::ResetHook reset_{[] {
        TAG = "[ADS] ";
        interPlacemenetName = "DefaultInterstitial";
        interItemName = "Default";
        IsInitInter = false;
        interCountMax = 3;
        interCountTry = 0;
        rewardPlacementName = "DefaultRewardedVideo";
        rewardItemName = "Default";
        IsInitReward = false;
        rewardCountMax = 3;
        rewardCountTry = 0;
    }};
};

}  // namespace game
