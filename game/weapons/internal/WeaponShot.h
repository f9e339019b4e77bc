#pragma once
// The weapon controller's shot and damage: the hitscan ray with its spread and penetration, the
// projectile's aim point, the spawn and buff requests of Spawner and Booster shots, and each
// damaging hit: the impact mark, OnImpact for the effects, the distance reduction and OnHit.
// The OnHit record is kept and posted again while no listener holds on to it, so a hit
// allocates nothing. Internal to the weapon room. Main thread only.

#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "game/core/MessageDamage.h"

namespace engine {
class Transform;
}

namespace game {

class WeaponController;

class WeaponShot {
public:
    explicit WeaponShot(WeaponController& controller);

    void Hitscan();
    void Projectile();
    // Where shots come from: the virtual camera, else the camera, else the controller.
    engine::Transform* ShotTransform() const;

private:
    void DamagingHit(const engine::RaycastHit& h, float damage);
    // The record for the next OnHit, at its defaults.
    const std::shared_ptr<MessageDamage>& NextDamage();

    WeaponController& c_;
    std::shared_ptr<MessageDamage> damage_;
};

}  // namespace game
