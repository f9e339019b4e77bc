#pragma once
// The weapon controller's presentation: the aiming pose and zoom, recoil on the camera pivot,
// spent shells and muzzle flashes from the object pool, the camera shake and field-of-view kick
// of each shot, and the weapon's animations. Internal to the weapon room. Main thread only.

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

private:
    void Aim(float dt);
    void StopAim(float dt);
    void Recoil(float dt);
    void AdvanceRecoil();
    void AddFOV(float delta);

    WeaponController& c_;
};

}  // namespace game
