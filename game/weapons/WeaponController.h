#pragma once
// The player's weapons: the inventory of weapon instances under the holder, selection and
// unholstering, the trigger by shooting method, hitscan rays and their damage, spawn and buff
// requests, ammunition and reloads, the aiming pose and zoom, recoil on the camera pivot.
// Impacts are announced on the bus (OnImpact) for the effects. Everything is timed in game
// time. Inside, the controller keeps the inventory and the selection and hands the rest to
// three parts (game/weapons/internal/): trigger and ammunition, shot and damage, presentation.
// A steady firing frame allocates nothing. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/core/GameState.h"
#include "game/player/WeaponLink.h"
#include "game/weapons/WeaponAssets.h"
#include "game/weapons/WeaponIdentification.h"
#include "game/weapons/internal/WeaponPresentation.h"
#include "game/weapons/internal/WeaponShot.h"
#include "game/weapons/internal/WeaponTrigger.h"
#include "game/content/WeaponSO.h"
#include "game/content/WeaponSound.h"

namespace engine {
class Camera;
class VirtualCamera;
class GameObject;
}  // namespace engine

namespace game {

// Payload of OnUIWeaponUpdate.
struct MessageWeapon {
    std::shared_ptr<const WeaponSO> so;
    engine::Ref<WeaponIdentification> id;
    bool isInUse = false;
    int slot = 0;
    // The weapon in hand is reloading: posted when a reload starts, cleared by the update
    // that ends or cancels it.
    bool reloading = false;
};

// Payload of OnBuffByHit.
struct MessageBuffByHit {
    engine::Ref<engine::GameObject> target;
    engine::Vector3 origin{0, 0, 0};  // first fire point
    engine::Vector3 point{0, 0, 0};
    std::shared_ptr<const WeaponSO> weapon;
};

// Payload of OnWeaponPickup: slot, definition.
using WeaponPickup = std::pair<int, std::shared_ptr<const WeaponSO>>;

// The view of a weapon update the player side reads.
WeaponUpdateView ToWeaponUpdateView(const MessageWeapon& m);
// An OnUIWeaponUpdate payload, a MessageWeapon or a posted WeaponUpdateView, as that view.
std::optional<WeaponUpdateView> ReadWeaponUpdate(const engine::Any& payload);

class WeaponController : public engine::Behaviour, public IPlayerWeapon {
public:
    static constexpr float kDefaultFOV = 60;
    static constexpr float kSelectTime = 0.5f;

    // Weapon, shell, flash and impact-mark templates and the weapons' pictures (handed on to
    // every instance made here); without them a weapon gets a bare instance.
    std::shared_ptr<const WeaponAssets> assets;

    std::vector<std::shared_ptr<const game::WeaponSO>> allWeapons;
    std::vector<std::shared_ptr<const game::WeaponSO>> initialWeapons;
    engine::Ref<engine::Camera> mainCamera;      // shot direction (mainCM when unset)
    engine::Ref<engine::VirtualCamera> mainCM;  // shot origin, zoom
    engine::Ref<engine::Transform> mainCMFollow;
    engine::Ref<engine::Transform> cameraPivot;
    engine::Ref<engine::Transform> weaponHolder;
    // Every weapon reloads as soon as its magazine is empty. Unset, each definition decides
    // (`WeaponSO::autoReload`, on unless the weapon says otherwise).
    bool autoReload = false;
    bool alternateAiming = false;
    engine::LayerMask hitLayer{engine::Physics::DefaultRaycastLayers};

    // Run-time state, readable for the HUD and tests.
    std::vector<engine::Ref<WeaponIdentification>> inventory;
    int currentWeaponIndex = -1;
    engine::LayerMask defaultHitLayer{engine::Physics::DefaultRaycastLayers};
    std::vector<engine::Ref<engine::Transform>> firePoint;
    float spread = 0;
    int bulletsPerFire = 0;
    bool selectingWeapon = false;
    engine::RaycastHit hit;
    float aimingSpeed = 2;
    float evaluationProgress = 0, evaluationProgressX = 0;
    bool holding = false;
    // Where a projectile shot heads: the first hit through the screen centre, or 50 m out.
    engine::Vector3 projectileAimPoint{0, 0, 0};
    static constexpr float kProjectileAimDistance = 50;
    float holdProgress = 0;

    bool Reloading() const { return reloading_; }
    void SetReloading(bool v) { reloading_ = v; }
    bool CanShoot() const { return canShoot_; }
    bool isAiming() const override { return isAiming_; }
    void SetIsAiming(bool v) { isAiming_ = v; }
    const std::shared_ptr<const game::WeaponSO>& WeaponSO() const { return weaponSO_; }
    WeaponIdentification* WeaponID() const { return weaponID_.Get(); }
    MessageWeapon currentMessageWeapon() const;

    void SelectWeapon(int index) override;
    void PickUp(const std::shared_ptr<const game::WeaponSO>& definition, int slot);
    void EnableShoot() { canShoot_ = true; }
    void FinishedSelection() { selectingWeapon = false; }
    // Development commands: allWeapons entry n into slot 1.
    void PickUpDev(int n);

    // IPlayerWeapon (and isAiming above)
    bool IsAimingWithDefinition() const override { return isAiming_ && weaponSO_; }
    std::optional<float> MovementSpeedWhileAiming() const override;
    int CurrentWeaponIndex() const override { return currentWeaponIndex; }
    int WeaponCount() const override { return static_cast<int>(inventory.size()); }
    std::optional<WeaponUpdateView> ReadUpdate(const engine::Any& payload) const override;

    // Damage after the distance reduction of `so` at `distance` metres.
    static float DistanceFactor(const game::WeaponSO& so, float distance);
    // The impact-mark address for a surface layer; null for layers without marks.
    static const std::string* ImpactMarkFor(const game::WeaponSO& so, int layer);
    // Magazine and reserve after a reload: never more rounds in the magazine than it held
    // and the reserve together. With limited magazines the reserve pays for them.
    static std::pair<int, int> Reloaded(const game::WeaponSO& so, int magazineSize, int magazine, int reserve);
    // Whether the weapon in hand reloads by itself when emptied.
    bool AutoReloads() const { return autoReload || (weaponSO_ && weaponSO_->autoReload); }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // The waits of the trigger, reload and selection that are due this frame.
    void LateUpdate() override;

private:
    friend class WeaponTrigger;
    friend class WeaponShot;
    friend class WeaponPresentation;

    void OnStateChanged(GameState current, GameState last, const engine::Any& data);
    void OnWeaponPickup(const engine::Any& payload);
    void OnDeath(const engine::Any& payload);
    void OnReborn(const engine::Any& payload);
    void StartGame();
    void ChangeWeapon(int slot);
    void Unholster(WeaponIdentification* instance);
    WeaponIdentification* CreateInstance(const std::shared_ptr<const game::WeaponSO>& so);
    void PostUpdate(const MessageWeapon& m);
    // Announces a sound of `so` (its audioSFX field of `kind`) for the audio room to play.
    void PostSound(WeaponSoundKind kind, const std::shared_ptr<const game::WeaponSO>& so);

    std::shared_ptr<const game::WeaponSO> weaponSO_;
    engine::Ref<WeaponIdentification> weaponID_;
    bool canShoot_ = false;
    bool reloading_ = false;
    bool isAiming_ = false;
    WeaponTrigger trigger_{*this};
    WeaponShot shot_{*this};
    WeaponPresentation presentation_{*this};
};

}  // namespace game
