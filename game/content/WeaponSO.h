#pragma once
// A weapon definition (data asset): how it fires, its ammunition, damage, spread, recoil,
// aiming pose, camera effects, crosshair look and the templates of its effects. Every field
// starts at the default of a new asset; the authored JSON under assets/weapons/ overrides
// them, clamped to the authored bounds noted beside the fields; a count (rounds, magazines,
// pellets, range) outside its bounds is logged and keeps its default. Sprites, sound clips and
// templates are named by their asset address. Main thread only.

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/LayerMask.h"
#include "engine/tween/AnimationCurve.h"
#include "game/core/StringExtend.h"
#include "game/core/WeaponType.h"

namespace game {

class AssetReader;

enum class ShootStyle : int32_t { Hitscan = 0, Projectile = 1, Melee = 2, Custom = 3, Spawner = 4, Booster = 5 };
enum class ShootingMethod : int32_t { Press = 0, PressAndHold = 1, HoldAndRelease = 2, HoldUntilReady = 3 };
enum class ReloadingStyle : int32_t { defaultReload = 0, overheat = 1 };
// What a booster hit does to a zombie.
enum class BuffStyle : int32_t { None = 0, MinScale = 1, MaxScale = 2, Resurrection = 3, Immortality = 4, Death = 5 };
enum class AmmoStyle : int32_t {
    pistolRounds = 0, smgRounds = 1, shotgunShells = 2, rifleBullets = 3, sniperBullets = 4, rockets = 5
};

struct AudioClips {
    std::string firing, holster, unholster, reload, emptyMag;
};

// Impact-mark templates by surface.
struct BulletHoleImpact {
    std::string defaultImpact, groundImpact, grassImpact, enemyImpact, metalImpact, mudImpact, woodImpact;
};

// Which of the four crosshair arms are drawn.
struct CrosshairParts {
    bool topPart = false;
    bool downPart = false;
    bool leftPart = false;
    bool rightPart = false;
};

// A shot pattern asset; it has no fields.
struct ProceduralShotSO {};

class WeaponSO {
public:
    // Bounds of the counts a definition may give: every product of them (magazine x magazines,
    // cost x fire points) stays far inside a 32-bit integer.
    static constexpr int32_t kMaxMagazineSize = 10000;
    static constexpr int32_t kMaxTotalMagazines = 100;
    static constexpr int32_t kMaxBulletsPerFire = 100;
    static constexpr int32_t kMaxBulletRange = 100000;

    std::optional<std::string> _name;  // shown on the weapon instance's label
    std::string weaponObject;          // template of the weapon instance (a WeaponIdentification)
    std::string icon;
    std::string iconPickup;
    ShootStyle shootStyle = ShootStyle::Hitscan;
    float fireRate = 0;                    // seconds of cooldown after each trigger
    float penetrationAmount = 0;           // metres, 0..10; 0 disables the penetration ray
    float penetrationDamageReduction = 0;  // 0..1
    ShootingMethod shootMethod = ShootingMethod::Press;
    float holdProgressSpeed = 0;  // percent per second
    BuffStyle buffStyle = BuffStyle::None;
    int32_t bulletRange = 0;  // metres, 0..kMaxBulletRange
    int32_t bulletsPerFire = 0;  // 0..kMaxBulletsPerFire
    float timeBetweenShots = 0;
    int32_t ammoCostPerFire = 0;  // 0..kMaxMagazineSize
    bool applyBulletSpread = false;
    float spreadAmount = 0;     // 0..2
    float aimSpreadAmount = 0;  // 0..2
    bool applyRecoil = false;
    engine::AnimationCurve recoilX;  // yaw recoil over the magazine
    engine::AnimationCurve recoilY;  // pitch recoil over the magazine
    float xRecoilAmount = 0;         // degrees
    float yRecoilAmount = 0;
    float recoilRelaxSpeed = 0;
    bool applyDifferentRecoilOnAiming = false;
    float xRecoilAmountOnAiming = 0;
    float yRecoilAmountOnAiming = 0;
    std::string projectile;  // a Bullet template
    bool projectileUsesGravity = false;
    float speed = 0;
    float bulletDuration = 0;
    bool hurtsPlayer = false;
    bool explosionOnHit = false;
    float explosionRadius = 0;
    float explosionForce = 0;  // 0 or more
    float attackRate = 0;      // 0..6
    float attackRange = 0;     // 0..5
    bool continuousFire = false;
    bool infiniteBullets = false;  // nothing is spent; the slot shows 99 and 99
    int32_t magazineSize = 0;  // 0..kMaxMagazineSize
    bool limitedMagazines = false;
    int32_t totalMagazines = 0;  // 1..kMaxTotalMagazines
    // A firearm reloads by itself once its magazine is empty, unless it says otherwise.
    bool autoReload = true;
    bool dontShowMagazine = false;
    float damagePerBullet = 0;
    float damagePerHit = 0;              // 0..1000
    float criticalDamageMultiplier = 0;  // 1..2
    bool applyDamageReductionBasedOnDistance = false;
    float minimumDistanceToApplyDamageReduction = 0;  // metres, 0 or more
    float damageReductionMultiplier = 0;              // 0.1..1
    ReloadingStyle reloadStyle = ReloadingStyle::defaultReload;
    float reloadTime = 0;
    bool allowAim = false;
    glm::vec3 aimingPosition{-1.5f, 0.5f, 0};
    glm::vec3 aimingRotation{0, 0, 0};  // Euler degrees
    float aimingSpeed = 0;              // 1..50
    float aimingFOV = 0;                // degrees, 1..179
    bool setMovementSpeedWhileAiming = false;
    float movementSpeedWhileAiming = 0;  // m/s, 0.1 or more
    bool applyWeight = false;
    float weightMultiplier = 1;  // 1..3
    bool isOverrideHitLayer = false;
    engine::LayerMask overrideHitLayer;
    bool useProceduralShot = false;
    std::shared_ptr<const ProceduralShotSO> proceduralShotPattern;
    float camShakeAmount = 0;  // 0 or more; 0 disables
    bool applyFOVEffectOnShooting = false;
    float FOVValueToSubstract = 0;        // degrees, 0..180
    float AimingFOVValueToSubstract = 0;  // degrees, 0..180
    bool showBulletShells = false;
    std::string bulletGraphics;
    BulletHoleImpact bulletHoleImpact;
    std::string muzzleVFX;
    std::string explosionVFX;
    AudioClips audioSFX;
    float pitchVariationFiringSFX = 0;  // 0..0.2
    std::string crosshairSprite;
    CrosshairParts crosshairParts;
    float crosshairDefaultSize = 0;
    float crosshairResize = 0;  // crosshair kick per shot
    bool removeCrosshairOnAiming = false;

    // Fields from an authored object; `proceduralShotPattern` is a name of a pattern asset
    // ("" or null for none).
    void Read(AssetReader& r);
    // The asset named `assetName` (e.g. "weapons/pistol"); a missing or malformed asset is
    // logged and gives nullptr.
    static std::shared_ptr<WeaponSO> Load(std::string_view assetName);
};

template <>
struct EnumInfo<ShootStyle> {
    static constexpr std::string_view name = "ShootStyle";
    static constexpr std::pair<std::string_view, ShootStyle> values[] = {
        {"Hitscan", ShootStyle::Hitscan}, {"Projectile", ShootStyle::Projectile}, {"Melee", ShootStyle::Melee},
        {"Custom", ShootStyle::Custom},   {"Spawner", ShootStyle::Spawner},       {"Booster", ShootStyle::Booster}};
};
template <>
struct EnumInfo<ShootingMethod> {
    static constexpr std::string_view name = "ShootingMethod";
    static constexpr std::pair<std::string_view, ShootingMethod> values[] = {
        {"Press", ShootingMethod::Press},
        {"PressAndHold", ShootingMethod::PressAndHold},
        {"HoldAndRelease", ShootingMethod::HoldAndRelease},
        {"HoldUntilReady", ShootingMethod::HoldUntilReady}};
};
template <>
struct EnumInfo<ReloadingStyle> {
    static constexpr std::string_view name = "ReloadingStyle";
    static constexpr std::pair<std::string_view, ReloadingStyle> values[] = {
        {"defaultReload", ReloadingStyle::defaultReload}, {"overheat", ReloadingStyle::overheat}};
};
template <>
struct EnumInfo<BuffStyle> {
    static constexpr std::string_view name = "BuffStyle";
    static constexpr std::pair<std::string_view, BuffStyle> values[] = {
        {"None", BuffStyle::None},         {"MinScale", BuffStyle::MinScale},
        {"MaxScale", BuffStyle::MaxScale}, {"Resurrection", BuffStyle::Resurrection},
        {"Immortality", BuffStyle::Immortality}, {"Death", BuffStyle::Death}};
};
template <>
struct EnumInfo<AmmoStyle> {
    static constexpr std::string_view name = "AmmoStyle";
    static constexpr std::pair<std::string_view, AmmoStyle> values[] = {
        {"pistolRounds", AmmoStyle::pistolRounds},   {"smgRounds", AmmoStyle::smgRounds},
        {"shotgunShells", AmmoStyle::shotgunShells}, {"rifleBullets", AmmoStyle::rifleBullets},
        {"sniperBullets", AmmoStyle::sniperBullets}, {"rockets", AmmoStyle::rockets}};
};
template <>
struct EnumInfo<WeaponType> {
    static constexpr std::string_view name = "WeaponType";
    static constexpr std::pair<std::string_view, WeaponType> values[] = {
        {"None", WeaponType::None},     {"Fist", WeaponType::Fist},     {"Bat", WeaponType::Bat},
        {"Sword", WeaponType::Sword},   {"Pistol", WeaponType::Pistol}, {"Rifle", WeaponType::Rifle},
        {"RPG", WeaponType::RPG},       {"Grenade", WeaponType::Grenade}};
};

}  // namespace game
