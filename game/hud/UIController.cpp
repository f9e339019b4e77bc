// The in-play controls panel.
#include "game/hud/UIController.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/UITweens.h"
#include "game/core/MessageDamage.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/player/InputManager.h"
#include "game/player/WeaponLink.h"
#include "game/weapons/WeaponController.h"
#include "game/ui/Settings.h"

namespace game {

void UIController::Ins_OnMoveEvent(engine::Vector2 v) { InputManager::MoveInput(v); }
void UIController::Ins_OnJumpEvent(bool held) { InputManager::JumpInput(held); }
void UIController::Ins_OnShootEvent(bool held) { InputManager::ShotInput(held); }
void UIController::Ins_OnReloadEvent(bool held) { InputManager::ReloadInput(held); }
void UIController::Ins_OnKillAll() { EventDispatcherExtension::PostEvent(this, EventID::OnUIKillAll); }

// Changes the toggle rather than the input flag, because Update copies the toggle into
// InputManager on each frame of play and would overwrite a flag set directly. Returns false when
// the panel has no such toggle.
bool UIController::TurnAimToggle(bool on) {
    if (!tgAim) return false;
    tgAim->SetIsOn(on);
    return true;
}

bool UIController::TurnSprintToggle(bool on) {
    if (!tgSprint) return false;
    tgSprint->SetIsOn(on);
    return true;
}

std::pair<int, int> UIController::ShownAmmo(const WeaponUpdateView& w) {
    if (w.infiniteBullets) return {99, 99};
    return {w.bulletsLeftInMagazine, w.totalBullets};
}

bool UIController::LowAmmo(int reserve, int magazineSize) {
    // A magazine of 30 gives a threshold of 3, so a reserve of 1 or 2 is low and 3 is not. With
    // fewer than 20 rounds the threshold is 1, which no positive reserve is below, so this test
    // stays false.
    const int threshold = std::max(1, static_cast<int>(std::floor(magazineSize * 0.1f)));
    return reserve > 0 && reserve < threshold;
}

bool UIController::ShowsLowAmmo(const WeaponUpdateView& w) {
    if (w.infiniteBullets) return false;
    // Both conditions need a reserve above zero, which keeps this label from showing together with
    // the out-of-ammo label placed at the same spot.
    return LowAmmo(w.totalBullets, w.magazineSize) || (w.bulletsLeftInMagazine <= 0 && w.totalBullets > 0 && !w.reloading);
}

namespace {

// Accepts a missing label, and calls SetActive only when the state really changes.
void Show(engine::ui::Text* text, bool visible) {
    if (text && text->gameObject()->activeSelf() != visible) text->gameObject()->SetActive(visible);
}

}  // namespace

// Puts the widgets in their starting state before the listeners are registered, so an update that
// arrives later is not overwritten by these defaults.
void UIController::OnEnable() {
    for (size_t i = 0; i < uiWeapons.size(); ++i) {
        IWeaponSlot* slot = uiWeapons[i];
        if (!slot) continue;
        const int index = static_cast<int>(i);
        // The index is captured by value, since the callback runs long after this loop has ended.
        slot->SetSlot(index, [index] { InputManager::WeaponInput(index); });
        // Starting numbers only; the first weapon update for the slot replaces them.
        slot->SetAmmo(15, 30);
        slot->SetSelected(index == 0);
    }
    if (imgHurt) {
        // A fade left from before the panel was disabled would otherwise keep changing the alpha
        // set below.
        engine::Tweens::Kill(imgHurt);
        imgHurt->SetAlpha(0);
    }
    if (sldHealth) sldHealth->SetValue(1);
    if (sldShield) sldShield->SetValue(1);
    Show(txtLow, false);
    Show(txtOut, false);
    Show(txtReload, false);
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::OnUIWeaponUpdate, EventCallback::Bind<&UIController::OnWeaponUpdate>(this));
    bus->RegisterListener(EventID::OnHit, EventCallback::Bind<&UIController::OnHit>(this));
    bus->RegisterListener(EventID::OnUIPlayerStatUpdate, EventCallback::Bind<&UIController::OnPlayerStat>(this));
}

void UIController::OnDisable() {
    // Uses Current() and checks it, so disabling the panel without a dispatcher does nothing.
    if (auto* bus = EventDispatcher::Current()) {
        bus->RemoveListener(EventID::OnUIWeaponUpdate, EventCallback::Bind<&UIController::OnWeaponUpdate>(this));
        bus->RemoveListener(EventID::OnHit, EventCallback::Bind<&UIController::OnHit>(this));
        bus->RemoveListener(EventID::OnUIPlayerStatUpdate, EventCallback::Bind<&UIController::OnPlayerStat>(this));
    }
}

void UIController::Update() {
    // Buttons are passed on in every game state, while the toggles below are copied only during
    // play. Outside play the aiming and sprinting flags are not written here.
    FollowButtons();
    if (GameStateManager::CurrentState() != GameState::Play) return;
    if (tgAim) InputManager::aiming = tgAim->isOn();
    if (tgSprint) InputManager::sprinting = tgSprint->isOn();
}

// A held button is written every frame, a released one once, so the desktop pass still owns
// the flags while the on-screen buttons are idle.
void UIController::FollowButtons() {
    auto follow = [this](engine::ui::OnScreenButton* b, bool& last, void (UIController::*handler)(bool)) {
        if (!b) return;
        const bool held = b->isHeld();
        // `last` lets the release through once: frames held, held, released, idle call the handler
        // with true, true, false and then not at all.
        if (held || last) (this->*handler)(held);
        last = held;
    };
    follow(btnJump, jumpHeld_, &UIController::Ins_OnJumpEvent);
    follow(btnShoot, shootHeld_, &UIController::Ins_OnShootEvent);
    follow(btnReload, reloadHeld_, &UIController::Ins_OnReloadEvent);
}

void UIController::OnWeaponUpdate(const engine::Any& payload) {
    const auto view = ReadWeaponUpdate(payload);
    // The slot number comes from the event, so it is checked against the list before it is used as
    // an index. A payload that can't be read is ignored.
    if (!view || view->slot < 0 || view->slot >= static_cast<int>(uiWeapons.size())) return;
    const auto [bullets, reserve] = ShownAmmo(*view);
    // An empty slot entry skips only the widget; the labels below still follow the weapon.
    if (IWeaponSlot* slot = uiWeapons[static_cast<size_t>(view->slot)]) {
        slot->SetIcon(view->icon);
        slot->SetAmmo(bullets, reserve);
        slot->SetSelected(view->isInUse);
    }
    // A selection posts every slot; only the weapon in hand speaks for the labels.
    if (!view->isInUse) return;
    Show(txtLow, ShowsLowAmmo(*view));
    // Uses the shown counts, so a weapon with infinite bullets counts as 99 and 99 and is never
    // out of ammo.
    Show(txtOut, OutOfAmmo(bullets, reserve));
    Show(txtReload, view->reloading);
}

void UIController::OnHit(const engine::Any& payload) {
    const MessageDamage* msg = AsMessageDamage(payload);
    if (!msg || !imgHurt) return;
    engine::GameObject* victim = msg->victim.Get();
    // Hits are posted for other victims too, and only those on the player may flash the overlay.
    if (!victim || !victim->CompareTag("Player")) return;
    // Stops the fade of an earlier hit before starting again from full, so two fades don't work on
    // the same alpha.
    engine::Tweens::Kill(imgHurt);
    imgHurt->SetAlpha(1);
    engine::ui::UITweens::DOFade(imgHurt, 0, kHurtFadeTime);
}

void UIController::OnPlayerStat(const engine::Any& payload) {
    // The order within the pair matters: shield first, health second. Both are ratios, matching
    // the full value of 1 set in OnEnable.
    const auto* ratios = engine::any_cast<std::pair<float, float>>(&payload);
    if (!ratios) return;
    if (sldShield) sldShield->SetValueAnimation(ratios->first, kBarTime);
    if (sldHealth) sldHealth->SetValueAnimation(ratios->second, kBarTime);
}

}  // namespace game
