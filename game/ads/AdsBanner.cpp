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
    if (rect) SetRect(rect);
    AdsManager::AdsBannerAreaList.push_back(engine::Ref<AdsBannerArea>(this));
}

void AdsBannerArea::SetRect(BannerAreaRect r) {
    rect = std::move(r);
    if (!rect || recorded_) return;
    anchorMin = rect.anchorMin();
    anchorMax = rect.anchorMax();
    recorded_ = true;
}

void AdsBannerArea::OnEnable() { AdsManager::UpdateBannerArea(); }

void AdsBannerArea::OnDestroy() {
    auto& list = AdsManager::AdsBannerAreaList;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const engine::Ref<AdsBannerArea>& r) { return !r || r.Get() == this; }),
               list.end());
}

void AdsBannerArea::SetArea(float newAnchor, BannerPos bannerPos) {
    try {
        if (AdsManager::Settings().useBanner == AdMediation::NONE) return;
    } catch (const std::exception& e) {
        Debug::LogError(e.what());
        return;
    }
    if (!rect) {
        Debug::LogError(gameObject()->name() + " AdsBannerArea rectTransform NULL");
        return;
    }
    switch (bannerPos) {
        case BannerPos::BOTTOM:
            rect.setAnchorMin(Vector2(anchorMin.x, anchorMin.y + newAnchor));
            break;
        case BannerPos::TOP:
            rect.setAnchorMax(Vector2(anchorMax.x, anchorMax.y - newAnchor));
            break;
        default:
            rect.setAnchorMin(anchorMin);
            rect.setAnchorMax(anchorMax);
            break;
    }
}

// --- banner placeholder -----------------------------------------------------------------------

void AdsBannerObj::SetActive(bool active) { gameObject()->SetActive(active); }

void AdsBannerObj::Fit(Vector2 parent) {
    widthControlsHeight = parent.x > parent.y;
    referenceWidth = widthControlsHeight ? 480.0f : 320.0f;
    scaleDelta = parent.x / referenceWidth;
}

void AdsBannerObj::Start() {
    if (!parentSize) return;
    if (auto size = parentSize()) Fit(*size);
}

// --- app-open ad ----------------------------------------------------------------------------------

void AdOpen::Awake() {
    if (instance && instance.Get() != this) {
        // The first component stays the instance; the duplicate goes.
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    idTierIndex = 0;
}

void AdOpen::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

void AdOpen::DOInit(std::function<void()>) {
    if (!instance) throw std::runtime_error("[ADOPEN] AdOpen object is missing: add one to the core scene");
}

// --- in-game advertising -------------------------------------------------------------------------

void AdvertyHelper::Awake() {
    try {
        if (instance && instance.Get() != this) {
            Destroy(gameObject());
            return;
        }
        instance = this;
        DontDestroyOnLoad(gameObject());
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
    IsHideAdInGame = value;
    OnHideAdInGameChanged(value);
}

void AdvertyHelper::Start() {
    if (autoInit) StartCoroutine(DOInit());
}

void AdvertyHelper::OnDestroy() {
    if (subscribed_) GameStateManager::OnStateChanged.Remove(StateDelegate::Bind<&AdvertyHelper::OnGameStateChanged>(this));
    if (instance.Get() == this) instance.Reset();
}

engine::Task<> AdvertyHelper::DOInit() {
    if (!instance || IsInit) co_return;
    while (autoInit && (!ProfileLink::UserData() || GameStateManager::CurrentState() == GameState::None))
        co_await engine::NextFrame();
    if (!AdsDataLink::gameConfig || !AdsDataLink::gameConfig() || AdsDataLink::gameConfig()->adUseInPlay) {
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
void AdvertyGO::OnHideChanged(bool) { Destroy(gameObject()); }

}  // namespace game
