#pragma once
// Weapon pickups lying in the level. ItemController shows a weapon (its model under `pivot`, its
// pickup picture, a particle effect) inside a trigger; the player walking into it takes the weapon
// into slot 1 (OnWeaponPickup) and the pickup hides, to come back `timeToAutoActive` seconds of
// game time later. Anything not tagged "Player" passes through. PickupConfig lays a group of
// pickups out on a circle. Main thread only.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/content/WeaponSO.h"
#include "game/weapons/WeaponAssets.h"

namespace game {

class ItemController : public engine::Behaviour {
public:
    std::shared_ptr<const WeaponSO> weaponSO;
    float timeToAutoActive = 20;
    engine::Ref<engine::SpriteRenderer> sprIcon;
    engine::Ref<engine::SphereCollider> col;
    engine::Ref<engine::GameObject> pivot;
    engine::Ref<engine::GameObject> particle;
    float elapsed = 0;
    // Where the pickup picture (the weapon's iconPickup) comes from; handed over when the level is
    // built. Without it, or without a picture at that address, the icon keeps what it shows.
    std::shared_ptr<const WeaponAssets> assets;
    // Degrees a second the shown weapon turns about the vertical, so it reads as something to take.
    float spinSpeed = 90;

    // Shows or hides the weapon, its effect and its trigger; the hidden time starts again.
    void SetActive(bool active);
    bool IsShown() const { return shown_; }

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void LateUpdate() override;

private:
    bool shown_ = false;
};

class PickupConfig : public engine::Behaviour {
public:
    float radius = 10;
    // Puts the n children evenly on a circle of `radius` around this object: child k at
    // (cos t, 0, sin t) x radius, t = 360 / n x k degrees.
    void EditorConfig();
};

}  // namespace game
