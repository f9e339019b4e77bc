#pragma once
// The four-armed crosshair of the current weapon: the arms spread with the player's movement
// and with each shot, settle back to the weapon's rest size, hide while aiming when the weapon
// asks, and a hit marker (from its pool) pops up when a shot hits an enemy. Main thread only.

#include <memory>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "game/content/WeaponSO.h"
#include "game/weapons/WeaponAssets.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Image;
}

namespace game {

class PlayerController;
class WeaponController;

class Crosshair : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> playerGO;
    engine::Ref<engine::GameObject> container;
    engine::ui::Image* rectTop = nullptr;
    engine::ui::Image* rectBot = nullptr;
    engine::ui::Image* rectLeft = nullptr;
    engine::ui::Image* rectRight = nullptr;
    float defaultSpread = 10;
    float walkSpread = 0, runSpread = 0, jumpSpread = 0;
    float crouchSpread = 0;  // no crouching yet
    engine::Color defaultColor = engine::Color::White();
    engine::Color enemySpottedColor = engine::Color::White();
    float resizeSpeed = 3;
    float spread = 10;
    CrosshairParts parts{true, true, true, true};
    engine::TemplatePtr hitMakerGO;
    // The weapons' pictures (arm sprites); without them the arms keep theirs.
    std::shared_ptr<const WeaponAssets> assets;

    void ResetCrosshair() { spread = defaultSpread; }
    void Resize(float size);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Draws the arms after the frame's changes.
    void LateUpdate() override;

private:
    void OnWeaponChange(const engine::Any& payload);
    void OnCrosshairResize(const engine::Any& payload);
    void OnHit(const engine::Any& payload);

    engine::Ref<engine::Component> player_;
    engine::Ref<engine::Component> weapon_;
};

// The hit marker's component: the sound it makes.
class Hitmarker : public engine::Behaviour {
public:
    std::string crosshairSoundEffect;
};

}  // namespace game
