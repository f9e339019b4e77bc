/*
 * Fits the screen to a banner and manages the components for app-open and in-game ads. Banner
 * areas add themselves to the manager's list on creation, and SetArea then moves one edge of their
 * rectangle away from the banner. Placeholders pick their fitter mode and scale from the parent's
 * size. The in-game helper keeps a shared hide flag and announces its changes through an event
 * that placements listen to until they are destroyed.
 */
#include "game/ads/AdsBanner.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ads/AdsManager.h"
#include "game/core/GameStateManager.h"

namespace game {

using engine::Debug;
using engine::Vector2;

// --- banner area --------------------------------------------------------------------------------

void AdsBannerArea::Awake() {
    if (!rectTransform) rectTransform = gameObject()->GetComponent<engine::ui::RectTransform>();
    if (rectTransform) {
        // SetArea offsets from these recorded anchors, not the current ones, so repeated calls do
        // not add up.
        anchorMin = rectTransform->anchorMin();
        anchorMax = rectTransform->anchorMax();
    }
    AdsManager::AdsBannerAreaList.push_back(engine::Ref<AdsBannerArea>(this));
}

void AdsBannerArea::OnEnable() { AdsManager::UpdateBannerArea(); }

void AdsBannerArea::OnDestroy() {
    auto& list = AdsManager::AdsBannerAreaList;
    // Drops references whose area is already gone along with this one.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const engine::Ref<AdsBannerArea>& r) { return !r || r.Get() == this; }),
               list.end());
}

void AdsBannerArea::SetArea(float newAnchor, BannerPos bannerPos) {
    try {
        // With no banner network, or when reading the settings throws, the anchors stay as they
        // are.
        if (AdsManager::Settings().useBanner == AdMediation::NONE) return;
    } catch (const std::exception& e) {
        Debug::LogError(e.what());
        return;
    }
    if (!rectTransform) rectTransform = gameObject()->GetComponent<engine::ui::RectTransform>();
    engine::ui::RectTransform* rect = rectTransform.Get();
    if (!rect) {
        Debug::LogError(gameObject()->name() + " AdsBannerArea rectTransform NULL");
        return;
    }
    // Bottom raises the lower edge and top lowers the upper one, each leaving the other edge
    // alone: with authored anchors 0 to 1 and a share of 0.1, the area spans 0.1 to 1 or 0 to 0.9.
    // The remaining values restore both.
    switch (bannerPos) {
        case BannerPos::BOTTOM:
            rect->SetAnchorMin(Vector2(anchorMin.x, anchorMin.y + newAnchor));
            break;
        case BannerPos::TOP:
            rect->SetAnchorMax(Vector2(anchorMax.x, anchorMax.y - newAnchor));
            break;
        default:
            rect->SetAnchorMin(anchorMin);
            rect->SetAnchorMax(anchorMax);
            break;
    }
}

// --- banner placeholder -----------------------------------------------------------------------

void AdsBannerObj::Awake() {
    if (!aspectRatioFitter) aspectRatioFitter = gameObject()->GetComponent<engine::ui::AspectRatioFitter>();
    if (!rectTransform) rectTransform = gameObject()->GetComponent<engine::ui::RectTransform>();
}

void AdsBannerObj::SetActive(bool active) { gameObject()->SetActive(active); }

void AdsBannerObj::Fit(Vector2 parent) {
    // A 1920x1080 parent is wide and gets a scale of 1920 / 480 = 4; 1080x1920 gets 1080 / 320 =
    // 3.375. A square parent counts as not wide.
    const bool wide = parent.x > parent.y;
    referenceWidth = wide ? 480.0f : 320.0f;
    if (aspectRatioFitter)
        aspectRatioFitter->aspectMode = wide ? engine::ui::AspectRatioFitter::AspectMode::WidthControlsHeight
                                             : engine::ui::AspectRatioFitter::AspectMode::HeightControlsWidth;
    scaleDelta = parent.x / referenceWidth;
}

void AdsBannerObj::Start() {
    engine::Transform* parent = transform()->parent();
    // Without a parent rectangle or a fitter there is nothing to measure or set, so the default
    // scale and reference width stay.
    if (!parent || !aspectRatioFitter) return;
    auto* parentRect = parent->gameObject()->GetComponent<engine::ui::RectTransform>();
    if (!parentRect) return;
    const engine::Rect r = parentRect->rect();
    Fit(Vector2(r.width, r.height));
}

// --- app-open ad ----------------------------------------------------------------------------------

void AdOpen::Awake() {
    if (!RegisterInstance()) return;  // the first component stays the instance; the duplicate goes
    DontDestroyOnLoad(gameObject());
    idTierIndex = 0;
}

void AdOpen::DOInit(std::function<void()>) {
    if (!instance) engine::Debug::LogError("[ADOPEN] AdOpen object is missing: add one to the core scene");
}

// --- in-game advertising -------------------------------------------------------------------------

void AdvertyHelper::Awake() {
    try {
        if (!RegisterInstance()) return;  // the first stays; the duplicate goes
        DontDestroyOnLoad(gameObject());
        // The flag is static and the toggle belongs to this component, so the toggle takes the
        // flag's value here. Listeners are told even though nothing has changed.
        if (hideAdInGameToggle) {
            *hideAdInGameToggle = IsHideAdInGame;
            OnHideAdInGameChanged(IsHideAdInGame);
        }
    } catch (const std::exception& e) {
        Debug::LogError(TAG + "Exception: " + e.what());
    }
}

void AdvertyHelper::OnToggleChanged(bool value) {
    if (!hideAdInGameToggle) return;
    *hideAdInGameToggle = value;
    // Stored before the event is raised, so a listener that reads the flag sees the new value.
    IsHideAdInGame = value;
    OnHideAdInGameChanged(value);
}

void AdvertyHelper::Start() {
    if (autoInit) StartCoroutine(DOInit());
}

void AdvertyHelper::OnDestroy() {
    // Only a helper that got as far as subscribing in DOInit has something to remove.
    if (subscribed_) GameStateManager::OnStateChanged.Remove(StateDelegate::Bind<&AdvertyHelper::OnGameStateChanged>(this));
}

engine::Task<> AdvertyHelper::DOInit() {
    if (!instance || IsInit) co_return;
    // Looks the link up on each call, since it may be null at first and appear while the loop
    // below waits.
    auto linkedProfile = [] { return AdsManager::DataLink() ? AdsManager::DataLink()->UserData() : nullptr; };
    // Checked once a frame until user data exists and the game has a state. Clearing autoInit ends
    // the wait, and a call made with it off does not wait at all.
    while (autoInit && (!linkedProfile() || GameStateManager::CurrentState() == GameState::None))
        co_await engine::NextFrame();
    const auto config = AdsManager::DataLink() ? AdsManager::DataLink()->GameConfig() : std::nullopt;
    // A missing config counts as permission; only a config with adUseInPlay off prevents the
    // subscription.
    if (!config || config->adUseInPlay) {
        GameStateManager::OnStateChanged.Add(StateDelegate::Bind<&AdvertyHelper::OnGameStateChanged>(this));
        subscribed_ = true;
    }
}

void AdvertyHelper::OnGameStateChanged(GameState, GameState, const engine::Any&) {}

// --- in-game placement -------------------------------------------------------------------------

void AdvertyGO::Awake() {
    AdvertyHelper::OnHideAdInGameChanged.Add(engine::Delegate<bool>::Bind<&AdvertyGO::OnHideChanged>(this));
}

void AdvertyGO::OnDestroy() {
    AdvertyHelper::OnHideAdInGameChanged.Remove(engine::Delegate<bool>::Bind<&AdvertyGO::OnHideChanged>(this));
}

// No in-game ad network is attached, so a placement has nothing to show.
void AdvertyGO::OnEnable() { Destroy(gameObject()); }
// The value does not matter: turning hiding off removes the placement just as turning it on does.
void AdvertyGO::OnHideChanged(bool) { Destroy(gameObject()); }

}  // namespace game
