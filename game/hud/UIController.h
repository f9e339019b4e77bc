#pragma once
// The in-play controls panel: joystick, buttons and the aim and sprint toggles write the shared
// input state; health and shield bars, the hurt overlay, the weapon slots, the ammo labels and
// the reload label follow the player. Main thread only.

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "game/core/Singletons.h"
#include "game/player/ControlsToggles.h"

namespace engine::ui {
class Image;
class Text;
class OnScreenButton;
}  // namespace engine::ui

namespace game {

class UIToggle;
class UISlider;
struct WeaponUpdateView;

// One weapon slot widget as the panel drives it; the weapon selection widget implements it.
class IWeaponSlot {
public:
    virtual ~IWeaponSlot() = default;
    // Shows the index and calls onClick when the slot is clicked.
    virtual void SetSlot(int index, std::function<void()> onClick) = 0;
    virtual void SetIcon(const engine::SpritePtr& icon) = 0;
    virtual void SetAmmo(int bullets, int reserve) = 0;
    virtual void SetSelected(bool inUse) = 0;
};

class UIController : public Singleton<UIController>, public ControlsToggles {
public:

    UIToggle* tgAim = nullptr;
    UIToggle* tgSprint = nullptr;
    std::vector<IWeaponSlot*> uiWeapons;  // slot i for weapon index i; widgets under the panel
    engine::ui::Image* imgHurt = nullptr;
    UISlider* sldHealth = nullptr;
    UISlider* sldShield = nullptr;
    engine::ui::Text* txtLow = nullptr;
    engine::ui::Text* txtOut = nullptr;
    engine::ui::Text* txtReload = nullptr;  // shown while the weapon in hand reloads
    // Optional: buttons whose held state is re-read every frame (a held jump button jumps
    // again after each landing although the player clears the flag in the air).
    engine::ui::OnScreenButton* btnJump = nullptr;
    engine::ui::OnScreenButton* btnShoot = nullptr;
    engine::ui::OnScreenButton* btnReload = nullptr;

    static constexpr float kBarTime = 0.025f;
    static constexpr float kHurtFadeTime = 1.0f;

    void Ins_OnMoveEvent(engine::Vector2 v);
    void Ins_OnLookEvent(engine::Vector2) {}
    void Ins_OnJumpEvent(bool held);
    void Ins_OnShootEvent(bool held);
    void Ins_OnReloadEvent(bool held);
    void Ins_OnKillAll();

    // ControlsToggles (the input manager's desktop keys): the panel's toggles.
    bool TurnAimToggle(bool on) override;
    bool TurnSprintToggle(bool on) override;

    // Shown counts of a weapon update: 99 and 99 for infinite bullets.
    static std::pair<int, int> ShownAmmo(const WeaponUpdateView& w);
    static bool LowAmmo(int reserve, int magazineSize);
    // The low-ammo label: a low reserve, or an empty magazine waiting for a reload the player
    // must ask for (one that runs shows the reload label instead).
    static bool ShowsLowAmmo(const WeaponUpdateView& w);
    static bool OutOfAmmo(int bullets, int reserve) { return reserve <= 0 && bullets <= 0; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnWeaponUpdate(const engine::Any& payload);
    void OnHit(const engine::Any& payload);
    void OnPlayerStat(const engine::Any& payload);
    void FollowButtons();
    bool jumpHeld_ = false, shootHeld_ = false, reloadHeld_ = false;
};

}  // namespace game
