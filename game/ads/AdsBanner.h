#pragma once
// The screen-side parts of advertising: areas that make room for a banner, banner
// placeholders, the app-open ad component and the in-game advertising component with its
// placements. No network is attached to any of them: the app-open component never shows an
// ad and in-game placements remove themselves. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "engine/async/Task.h"
#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsTypes.h"
#include "game/core/GameState.h"
#include "game/core/Singletons.h"

namespace game {

class AdsBannerArea : public engine::Behaviour {
public:
    // The layout rectangle; taken from the object at creation when unset.
    engine::Ref<engine::ui::RectTransform> rectTransform;
    // The authored anchors, recorded at creation.
    engine::Vector2 anchorMin{0, 0};
    engine::Vector2 anchorMax{0, 0};

    // newAnchor: the banner's height as a share of the UI height.
    void SetArea(float newAnchor, BannerPos bannerPos);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
};

class AdsBannerObj : public engine::Behaviour {
public:
    engine::Ref<engine::ui::AspectRatioFitter> aspectRatioFitter;
    engine::Ref<engine::ui::RectTransform> rectTransform;
    float scaleDelta = 1;
    // The reference width that goes with the fitter's mode: 480 when the width controls the
    // height (a wide parent), else 320.
    float referenceWidth = 320;

    void SetActive(bool active);
    // Sets the fitter's mode and the scale for a parent of this size.
    void Fit(engine::Vector2 parent);

    void Awake() override;
    void Start() override;
};

class AdOpen : public Singleton<AdOpen, Duplicate::DestroysItself> {
public:
    AdMediation mediation = AdMediation::APPOPEN;
    bool useAdmobTestAdUnitId = false;

    static inline std::string TAG = "ADOPEN ";
    static inline std::string adUnitId;
    static inline std::string placementName = "app_open";
    static inline bool IsInit = false;
    static inline int idTierIndex = 0;
    static inline AdEvent Status = AdEvent::Offer;

    // Logs the missing object without an instance; the callback is not called.
    static void DOInit(std::function<void()> callback);
    static bool IsReady() { return false; }
    static void Load(bool reset, std::function<void()> callback) {}
    static void ShowOpenAdIfAvailable(std::string placement) {}
    static void Show(std::string placement = "app_open") {}

    void Awake() override;

private:
    static inline engine::ResetHook reset_{[] {
        adUnitId.clear();
        placementName = "app_open";
        IsInit = false;
        idTierIndex = 0;
        Status = AdEvent::Offer;
    }};
};

class AdvertyHelper : public Singleton<AdvertyHelper, Duplicate::DestroysItself> {
public:
    bool autoInit = false;
    std::string androidKey;
    std::string iphoneKey;
    bool isLazyLoadAllowed = true;
    // The developer toggle that hides in-game ads; nullopt when there is none.
    std::optional<bool> hideAdInGameToggle;

    static inline bool IsHideAdInGame = false;
    static inline engine::Event<bool> OnHideAdInGameChanged;
    static inline std::string apiKey = "YOUR_KEY";
    static inline std::string TAG = "[ADVERTY] ";
    static inline bool IsInit = false;

    engine::Task<> DOInit();
    void OnGameStateChanged(GameState current, GameState last, const engine::Any& data);
    void UpdateCamera() {}
    // The developer toggle changed.
    void OnToggleChanged(bool value);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool subscribed_ = false;
    static inline engine::ResetHook reset_{[] {
        IsHideAdInGame = false;
        OnHideAdInGameChanged.Clear();
        apiKey = "YOUR_KEY";
        IsInit = false;
    }};
};

class AdvertyGO : public engine::Behaviour {
public:
    bool destroyIfDontUse = true;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnHideChanged(bool hide);
};

}  // namespace game
