// Reading a weapon definition from its authored JSON.

#include "game/content/WeaponSO.h"

#include <cstdint>
#include <limits>
#include <string>

#include "game/content/AssetReader.h"

namespace game {

namespace {
// Turns an authored JSON object into a WeaponSO. Load fetches the object by asset name, wraps it
// in an AssetReader and hands that to Read, which overwrites the defaults of a new weapon key by
// key. Real-valued limits travel with the reader call, while counts take the stricter path through
// ReadCount. A refused count costs only that field, so the weapon still loads; only an asset that
// yields no object gives nullptr.
constexpr double kNoBound = std::numeric_limits<double>::max();

// A count the weapon does arithmetic with: out of its bounds it is refused whole (a clamped
// magazine of a billion rounds is no more what the author meant than the default).
void ReadCount(AssetReader& r, std::string_view key, int32_t& out, int32_t min, int32_t max) {
    const auto it = r.object().find(key);
    // Presence is noted separately because a default may itself be out of bounds: totalMagazines
    // starts at 0 with a minimum of 1, so without this test a missing key would be warned about as
    // a bad value.
    const bool given = it != r.object().end();
    int32_t value = out;
    // Reads into a copy seeded with the default, so the field is untouched until the range test
    // has passed. The test below looks at the raw JSON number again, since the copy alone cannot
    // show whether the reader refused it.
    r.Read(key, value);
    // Absent, or refused by Read already (not an integer, or beyond 32 bits).
    if (!given || !it->is_number_integer() ||
        (it->is_number_unsigned() ? it->get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                                  : it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX))
        return;
    // Both ends are allowed: a magazineSize of 10000 is accepted, while 10001 or -1 is warned
    // about and the field keeps its earlier value.
    if (value < min || value > max) {
        r.Warn(key, "is outside " + std::to_string(min) + " to " + std::to_string(max));
        return;
    }
    out = value;
}
}  // namespace

// Fills the weapon in place, so it is meant for a freshly constructed one: a count that is absent
// or refused keeps whatever the object already held.
void WeaponSO::Read(AssetReader& r) {
    r.Read("_name", _name);
    r.Read("weaponObject", weaponObject);
    r.Read("icon", icon);
    r.Read("iconPickup", iconPickup);
    r.Read("shootStyle", shootStyle);
    r.Read("fireRate", fireRate);
    r.Read("penetrationAmount", penetrationAmount, 0, 10);
    r.Read("penetrationDamageReduction", penetrationDamageReduction, 0, 1);
    r.Read("shootMethod", shootMethod);
    r.Read("holdProgressSpeed", holdProgressSpeed);
    r.Read("buffStyle", buffStyle);
    ReadCount(r, "bulletRange", bulletRange, 0, kMaxBulletRange);
    ReadCount(r, "bulletsPerFire", bulletsPerFire, 0, kMaxBulletsPerFire);
    r.Read("timeBetweenShots", timeBetweenShots);
    // Capped by the general magazine limit, not by this weapon's own magazineSize, which is read
    // later; the two are not compared here.
    ReadCount(r, "ammoCostPerFire", ammoCostPerFire, 0, kMaxMagazineSize);
    r.Read("applyBulletSpread", applyBulletSpread);
    r.Read("spreadAmount", spreadAmount, 0, 2);
    r.Read("aimSpreadAmount", aimSpreadAmount, 0, 2);
    r.Read("applyRecoil", applyRecoil);
    r.Read("recoilX", recoilX);
    r.Read("recoilY", recoilY);
    r.Read("xRecoilAmount", xRecoilAmount);
    r.Read("yRecoilAmount", yRecoilAmount);
    r.Read("recoilRelaxSpeed", recoilRelaxSpeed);
    r.Read("applyDifferentRecoilOnAiming", applyDifferentRecoilOnAiming);
    r.Read("xRecoilAmountOnAiming", xRecoilAmountOnAiming);
    r.Read("yRecoilAmountOnAiming", yRecoilAmountOnAiming);
    r.Read("projectile", projectile);
    r.Read("projectileUsesGravity", projectileUsesGravity);
    r.Read("speed", speed);
    r.Read("bulletDuration", bulletDuration);
    r.Read("hurtsPlayer", hurtsPlayer);
    r.Read("explosionOnHit", explosionOnHit);
    r.Read("explosionRadius", explosionRadius);
    // Only the lower end matters here; kNoBound fills the upper argument with the largest double.
    r.Read("explosionForce", explosionForce, 0, kNoBound);
    r.Read("attackRate", attackRate, 0, 6);
    r.Read("attackRange", attackRange, 0, 5);
    r.Read("continuousFire", continuousFire);
    r.Read("infiniteBullets", infiniteBullets);
    ReadCount(r, "magazineSize", magazineSize, 0, kMaxMagazineSize);
    r.Read("limitedMagazines", limitedMagazines);
    // At the limits 10000 rounds times 100 magazines is 1,000,000, well within int32_t. An absent
    // or refused value leaves the default 0, below the minimum given here.
    ReadCount(r, "totalMagazines", totalMagazines, 1, kMaxTotalMagazines);
    r.Read("autoReload", autoReload);
    r.Read("dontShowMagazine", dontShowMagazine);
    r.Read("damagePerBullet", damagePerBullet);
    r.Read("damagePerHit", damagePerHit, 0, 1000);
    r.Read("criticalDamageMultiplier", criticalDamageMultiplier, 1, 2);
    r.Read("applyDamageReductionBasedOnDistance", applyDamageReductionBasedOnDistance);
    r.Read("minimumDistanceToApplyDamageReduction", minimumDistanceToApplyDamageReduction, 0, kNoBound);
    r.Read("damageReductionMultiplier", damageReductionMultiplier, 0.1, 1);
    r.Read("reloadStyle", reloadStyle);
    r.Read("reloadTime", reloadTime);
    r.Read("allowAim", allowAim);
    r.Read("aimingPosition", aimingPosition);
    r.Read("aimingRotation", aimingRotation);
    r.Read("aimingSpeed", aimingSpeed, 1, 50);
    r.Read("aimingFOV", aimingFOV, 1, 179);
    r.Read("setMovementSpeedWhileAiming", setMovementSpeedWhileAiming);
    r.Read("movementSpeedWhileAiming", movementSpeedWhileAiming, 0.1, kNoBound);
    r.Read("applyWeight", applyWeight);
    r.Read("weightMultiplier", weightMultiplier, 1, 3);
    r.Read("isOverrideHitLayer", isOverrideHitLayer);
    r.Read("overrideHitLayer", overrideHitLayer);
    r.Read("useProceduralShot", useProceduralShot);
    std::optional<std::string> pattern;
    r.Read("proceduralShotPattern", pattern);
    // Only the presence of a name counts: ProceduralShotSO has no fields, so an empty object
    // stands for any pattern and the name is dropped. Each weapon gets its own object, so test the
    // pointer for null rather than comparing it between weapons.
    if (pattern && !pattern->empty()) proceduralShotPattern = std::make_shared<ProceduralShotSO>();
    r.Read("camShakeAmount", camShakeAmount, 0, kNoBound);
    r.Read("applyFOVEffectOnShooting", applyFOVEffectOnShooting);
    r.Read("FOVValueToSubstract", FOVValueToSubstract, 0, 180);
    r.Read("AimingFOVValueToSubstract", AimingFOVValueToSubstract, 0, 180);
    r.Read("showBulletShells", showBulletShells);
    r.Read("bulletGraphics", bulletGraphics);
    // The nested keys are read through b, not r, and the reference capture lets the lambda write
    // straight into this weapon's member.
    r.Record("bulletHoleImpact", [&](AssetReader& b) {
        b.Read("defaultImpact", bulletHoleImpact.defaultImpact);
        b.Read("groundImpact", bulletHoleImpact.groundImpact);
        b.Read("grassImpact", bulletHoleImpact.grassImpact);
        b.Read("enemyImpact", bulletHoleImpact.enemyImpact);
        b.Read("metalImpact", bulletHoleImpact.metalImpact);
        b.Read("mudImpact", bulletHoleImpact.mudImpact);
        b.Read("woodImpact", bulletHoleImpact.woodImpact);
    });
    r.Read("muzzleVFX", muzzleVFX);
    r.Read("explosionVFX", explosionVFX);
    r.Record("audioSFX", [&](AssetReader& a) {
        a.Read("firing", audioSFX.firing);
        a.Read("holster", audioSFX.holster);
        a.Read("unholster", audioSFX.unholster);
        a.Read("reload", audioSFX.reload);
        a.Read("emptyMag", audioSFX.emptyMag);
    });
    r.Read("pitchVariationFiringSFX", pitchVariationFiringSFX, 0, 0.2);
    r.Read("crosshairSprite", crosshairSprite);
    r.Record("crosshairParts", [&](AssetReader& c) {
        c.Read("topPart", crosshairParts.topPart);
        c.Read("downPart", crosshairParts.downPart);
        c.Read("leftPart", crosshairParts.leftPart);
        c.Read("rightPart", crosshairParts.rightPart);
    });
    r.Read("crosshairDefaultSize", crosshairDefaultSize);
    r.Read("crosshairResize", crosshairResize);
    r.Read("removeCrosshairOnAiming", removeCrosshairOnAiming);
}

// Each call builds a separate weapon, with no cache here, so a caller wanting one shared
// definition must keep the pointer.
std::shared_ptr<WeaponSO> WeaponSO::Load(std::string_view assetName) {
    auto json = AssetReader::LoadObject(assetName);
    if (!json) return nullptr;
    auto weapon = std::make_shared<WeaponSO>();
    AssetReader r(std::string(assetName), *json);
    weapon->Read(r);
    r.Finish();
    return weapon;
}

}  // namespace game
