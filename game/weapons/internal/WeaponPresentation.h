#pragma once
// The weapon controller's presentation: the aiming pose and zoom, recoil on the camera pivot,
// spent shells and muzzle flashes from the object pool, the camera shake and field-of-view kick
// of each shot, the weapon's animations and its reload motion (the weapon dips and tilts away
// through the reload and comes back). Internal to the weapon room. Main thread only.

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace game {

class WeaponController;
class WeaponIdentification;
class WeaponSO;

class WeaponPresentation {
public:
    explicit WeaponPresentation(WeaponController& controller);

    // The frame's zoom towards the aiming field of view, recoil and aiming pose.
    void Update(float dt);
    // Shells thrown from every fire point, each from its pool with the shot's rotation.
    void ThrowShells(const WeaponSO& so);
    // What the player feels of a melee swing: shake and field-of-view kick.
    void Swing(const WeaponSO& so);
    // What follows one shot: shake, kick, muzzle flashes under `flashParent`, "Shot", recoil.
    void AfterShot(const WeaponSO& so, WeaponIdentification* id, engine::Transform* flashParent, bool kick);
    // The flashes at every fire point, under `parent` (kept in the world when there is none).
    void MuzzleFlashes(const WeaponSO& so, engine::Transform* parent);
    // Fills the pools of the weapon's shells, flashes and impact marks with what its fire rate
    // keeps alive at once (an effect lives as its AutoDestroy or its particles say), so that
    // steady firing makes no new effect. At a game start or a pickup, not in a steady frame.
    void WarmPools(const WeaponSO& so, int firePoints);
    // The most instances warmed for one effect.
    static constexpr int kMaxWarmed = 512;
    // The reload motion of `instance` over `seconds` of game time, from its pose now.
    void BeginReload(WeaponIdentification* instance, float seconds);
    // Puts the reloading weapon back in its pose (the reload ended or was cut short).
    void EndReload();

    // How far the weapon goes at the bottom of the reload: down and back (metres), muzzle
    // down and rolled inward (degrees).
    static constexpr engine::Vector3 kReloadOffset{0, -0.12f, -0.06f};
    static constexpr engine::Vector3 kReloadTilt{28, 0, 18};
    // The share of the reload spent going down, and coming back up.
    static constexpr float kReloadEase = 0.25f;
    // The depth of the motion at `progress` (0..1 of the reload): 0 at both ends, 1 between.
    static float ReloadDepth(float progress);

private:
    void Aim(float dt);
    void StopAim(float dt);
    void Recoil(float dt);
    void AdvanceRecoil();
    void AddFOV(float delta);
    void ReloadMotion();

    WeaponController& c_;
    engine::Ref<engine::Transform> reloading_;
    engine::Vector3 restPosition_{0, 0, 0};
    engine::Quaternion restRotation_{1, 0, 0, 0};
    double reloadStart_ = 0;
    float reloadTime_ = 0;
};

}  // namespace game
