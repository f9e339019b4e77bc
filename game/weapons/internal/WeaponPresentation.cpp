// WeaponPresentation: aiming pose and zoom, recoil, shells, muzzle flashes, shake and kick.

#include "game/weapons/internal/WeaponPresentation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/VirtualCamera.h"
#include "game/core/ObjectPool.h"
#include "game/player/InputManager.h"
#include "game/player/MotionEffects.h"
#include "game/weapons/WeaponController.h"

namespace game {

using engine::Vector3;

WeaponPresentation::WeaponPresentation(WeaponController& controller) : c_(controller) {}

// Needs a selected definition; the controller's Update returns earlier without one.
void WeaponPresentation::Update(float dt) {
    const WeaponSO& so = *c_.weaponSO_;
    c_.aimingSpeed = so.aimingSpeed;
    // isAiming_ is still the previous frame's value here, as Aim and StopAim run further down.
    // Each frame closes a share of the remaining gap: speed 2 at 1/60 s closes 1/30 of it, and the
    // clamp stops a long frame from overshooting.
    if (c_.isAiming_ && c_.mainCM)
        c_.mainCM->lens.fieldOfView = engine::Mathf::Lerp(c_.mainCM->lens.fieldOfView, so.aimingFOV,
                                                          std::clamp(c_.aimingSpeed * dt, 0.0f, 1.0f));
    Recoil(dt);
    if (InputManager::aiming && so.allowAim) Aim(dt);
    else if (!InputManager::aiming) StopAim(dt);
    ReloadMotion();
}

// Rises from 0 to 1 over the first kReloadEase of the reload, stays at 1, and falls back to 0 over
// the last. Halfway through the rise, smooth(0.5) = 0.25 * 2 = 0.5.
float WeaponPresentation::ReloadDepth(float progress) {
    const float p = std::clamp(progress, 0.0f, 1.0f);
    auto smooth = [](float x) { return x * x * (3 - 2 * x); };
    if (p < kReloadEase) return smooth(p / kReloadEase);
    if (p > 1 - kReloadEase) return smooth((1 - p) / kReloadEase);
    return 1;
}

void WeaponPresentation::BeginReload(WeaponIdentification* instance, float seconds) {
    // Puts back a weapon still in its reload motion, so that the rest pose recorded below is never
    // a lowered one.
    EndReload();
    if (!instance) return;
    // The weapon's own transform, under the holder: the holder belongs to the aiming pose and
    // the bob.
    engine::Transform* t = instance->transform();
    reloading_ = t;
    restPosition_ = t->localPosition();
    restRotation_ = t->localRotation();
    reloadStart_ = engine::Time::timeAsDouble();
    reloadTime_ = seconds;
}

// Harmless when no reload motion is running. If the transform no longer exists, only the reference
// is dropped.
void WeaponPresentation::EndReload() {
    if (engine::Transform* t = reloading_.Get()) {
        t->SetLocalPosition(restPosition_);
        t->SetLocalRotation(restRotation_);
    }
    reloading_ = nullptr;
}

void WeaponPresentation::ReloadMotion() {
    engine::Transform* t = reloading_.Get();
    if (!t) return;
    // The pose is worked out from the start time and the rest pose, not added up frame by frame,
    // so it cannot drift. Past the end, or with no reload time, the depth is 0 and the weapon sits
    // at rest until EndReload.
    const float progress =
        reloadTime_ > 0 ? static_cast<float>((engine::Time::timeAsDouble() - reloadStart_) / reloadTime_) : 1.0f;
    const float d = ReloadDepth(progress);
    t->SetLocalPosition(restPosition_ + kReloadOffset * d);
    t->SetLocalRotation(restRotation_ * engine::Quaternions::Euler(kReloadTilt * d));
}

namespace {

// How long one instance of an effect stays out of its pool; 0 when it does not say.
float LifetimeOf(const engine::TemplatePtr& tmpl) {
    // Reads an existing instance, idle ones first and then those in use, so WarmPools makes one
    // before asking.
    std::vector<engine::GameObject*> found = ObjectPool::GetPooled(tmpl);
    if (found.empty()) ObjectPool::GetSpawned(tmpl, &found);
    if (found.empty()) return 0;
    engine::GameObject* go = found.front();
    if (auto* timer = go->GetComponentInChildren<AutoDestroy>(true)) return timer->timeToDestroy;
    // A looping system has no end and falls through to 0. Otherwise a particle born at the very
    // end still lives its own time: duration 1 and lifetime 0.5 give 1.5 s.
    if (auto* ps = go->GetComponentInChildren<engine::ParticleSystem>(true); ps && !ps->main.loop)
        return ps->main.duration + ps->main.startLifetime;
    return 0;
}

}  // namespace

void WeaponPresentation::WarmPools(const WeaponSO& so, int firePoints) {
    if (!c_.assets || firePoints < 1) return;
    // At most one trigger a frame; a frame is taken as 1/60 s.
    const double triggersPerSecond = 1.0 / std::max(static_cast<double>(so.fireRate), 1.0 / 60);
    // Two fire points with 3 bullets per fire make 6 shots a trigger. Each of them flashes at both
    // points, so the flashes below are counted as 12.
    const int shots = firePoints * std::max(1, so.bulletsPerFire);
    auto warm = [&](const std::string& address, int perTrigger) {
        if (address.empty() || perTrigger < 1) return;
        engine::TemplatePtr tmpl = c_.assets->Template(address);
        if (!tmpl) return;
        // LifetimeOf needs an instance to read. When the effect states no lifetime, the pool stays
        // at this one.
        ObjectPool::WarmPool(tmpl, 1);
        const float life = LifetimeOf(tmpl);
        if (life <= 0) return;
        // What lives at once, and one trigger more for the frame an old one and a new one share.
        const double alive = std::ceil(life * triggersPerSecond) * perTrigger + perTrigger;
        // A fireRate of 0.1 s is 10 triggers a second. An effect that lives 1.5 s and appears
        // twice a trigger needs 15 * 2 + 2 = 32 instances, up to kMaxWarmed.
        ObjectPool::WarmPool(tmpl, static_cast<int>(std::min<double>(alive, kMaxWarmed)));
    };
    // Each fire point's shooting throws a shell, and each shot flashes, at every fire point.
    if (so.showBulletShells) warm(so.bulletGraphics, firePoints * firePoints);
    warm(so.muzzleVFX, shots * firePoints);
    // Which surface will be hit is not known beforehand, so each of the four mark pools is warmed
    // for all the marks of a trigger.
    if (so.shootStyle == ShootStyle::Hitscan) {
        // A penetrating ray may mark a second surface.
        const int marks = shots * (so.penetrationAmount > 0 ? 2 : 1);
        const auto& b = so.bulletHoleImpact;
        for (const std::string* mark : {&b.grassImpact, &b.metalImpact, &b.mudImpact, &b.woodImpact}) warm(*mark, marks);
    }
}

void WeaponPresentation::ThrowShells(const WeaponSO& so) {
    if (!c_.assets) return;
    auto shell = c_.assets->Template(so.bulletGraphics);
    if (!shell) return;
    // Shells start at the fire points but turn and fly by the axes of the shot transform, so they
    // leave to its right and upwards however the weapon is posed.
    engine::Transform* cam = c_.shot_.ShotTransform();
    for (auto& fp : c_.firePoint) {
        if (!fp) continue;
        auto* go = ObjectPool::SpawnInWorld(shell, nullptr, fp->position(), cam->rotation());
        if (auto* rb = go->GetComponent<engine::Rigidbody>()) {
            // A reused shell still carries the spin and speed it was recycled with.
            rb->SetVelocity(Vector3(0));
            rb->SetAngularVelocity(Vector3(0));
            // Only the spin is random; the two pushes are the same for every shell.
            rb->AddTorque(cam->right() * static_cast<float>(engine::Random::Range(-15, 15)), engine::ForceMode::Impulse);
            rb->AddForce(cam->right() * 5.0f, engine::ForceMode::Impulse);
            rb->AddForce(cam->up() * 5.0f, engine::ForceMode::Impulse);
        }
    }
}

// Gives the shake and the zoom kick without the flash, animation and recoil step of AfterShot, and
// uses the unaimed zoom value even while aiming.
void WeaponPresentation::Swing(const WeaponSO& so) {
    if (so.camShakeAmount > 0) CameraShake::ShootShake(so.camShakeAmount);
    if (so.applyFOVEffectOnShooting) AddFOV(-so.FOVValueToSubstract);
}

void WeaponPresentation::AfterShot(const WeaponSO& so, WeaponIdentification* id, engine::Transform* flashParent,
                                   bool kick) {
    // kick governs only the shake and the zoom; the flash, the animation and the recoil step
    // follow in any case.
    if (kick) {
        if (so.camShakeAmount > 0) CameraShake::ShootShake(so.camShakeAmount);
        if (so.applyFOVEffectOnShooting)
            AddFOV(-(c_.isAiming_ ? so.AimingFOVValueToSubstract : so.FOVValueToSubstract));
    }
    MuzzleFlashes(so, flashParent);
    if (id) id->PlayAnim("Shot");
    AdvanceRecoil();
}

void WeaponPresentation::MuzzleFlashes(const WeaponSO& so, engine::Transform* parent) {
    if (so.muzzleVFX.empty() || !c_.assets) return;
    auto vfx = c_.assets->Template(so.muzzleVFX);
    if (!vfx) return;
    for (auto& fp : c_.firePoint)
        if (fp)
            ObjectPool::SpawnInWorld(vfx, parent, fp->position(), parent ? parent->rotation() : engine::Quaternions::identity);
}

// Adds to the current field of view, so kicks from quick shots pile up. While aiming, the Lerp in
// Update draws the view back to aimingFOV.
void WeaponPresentation::AddFOV(float delta) {
    if (c_.mainCM) c_.mainCM->lens.fieldOfView += delta;
}

void WeaponPresentation::Aim(float dt) {
    const WeaponSO& so = *c_.weaponSO_;
    c_.isAiming_ = true;
    // Set before the holder is looked up, so aiming narrows the spread even without a holder to
    // move.
    if (so.applyBulletSpread) c_.spread = so.aimSpreadAmount;
    engine::Transform* holder = c_.weaponHolder.Get();
    if (!holder) return;
    // A share of the remaining way, so the pose slows down as it arrives: speed 8 at 0.05 s covers
    // 0.4 of it.
    const float t = std::clamp(so.aimingSpeed * dt, 0.0f, 1.0f);
    holder->SetLocalPosition(engine::Vector::Lerp(holder->localPosition(), so.aimingPosition, t));
    holder->SetLocalRotation(
        engine::Quaternions::Slerp(holder->localRotation(), engine::Quaternions::Euler(so.aimingRotation), t));
}

// The holder's rest pose is its local origin without rotation. This runs each frame the aim button
// is up, and so also gives the spread of a newly selected weapon its unaimed value.
void WeaponPresentation::StopAim(float dt) {
    if (c_.weaponSO_ && c_.weaponSO_->applyBulletSpread) c_.spread = c_.weaponSO_->spreadAmount;
    c_.isAiming_ = false;
    engine::Transform* holder = c_.weaponHolder.Get();
    if (!holder) return;
    const float t = std::clamp(c_.aimingSpeed * dt, 0.0f, 1.0f);
    holder->SetLocalPosition(engine::Vector::Lerp(holder->localPosition(), Vector3(0, 0, 0), t));
    holder->SetLocalRotation(engine::Quaternions::Slerp(holder->localRotation(), engine::Quaternions::identity, t));
}

void WeaponPresentation::Recoil(float dt) {
    engine::Transform* pivot = c_.cameraPivot.Get();
    if (!pivot) return;
    const auto& so = c_.weaponSO_;
    auto toward = [&](const engine::Quaternion& target, float t) {
        pivot->SetLocalRotation(engine::Quaternions::Slerp(pivot->localRotation(), target, t));
    };
    // A weapon without recoil still eases the pivot back, as an earlier weapon may have left it
    // turned.
    if (so && !so->applyRecoil) {
        toward(engine::Quaternions::identity, dt * 3);
        return;
    }
    const float relax = so ? so->recoilRelaxSpeed * 3 : 10;
    if (!InputManager::shooting || c_.reloading_) {
        toward(engine::Quaternions::identity, relax * dt);
        // The next burst starts again at the beginning of the recoil curves.
        c_.evaluationProgress = c_.evaluationProgressX = 0;
        return;
    }
    if (!so) return;
    const bool aimed = so->applyDifferentRecoilOnAiming && c_.isAiming_;
    const float xa = aimed ? so->xRecoilAmountOnAiming : so->xRecoilAmount;
    const float ya = aimed ? so->yRecoilAmountOnAiming : so->yRecoilAmount;
    // The y amount turns the pivot about its X axis and the x amount about its Y axis. An amount
    // of 2 where the curve reads 0.5 gives -1. The result is a target to ease towards, not a turn
    // added each frame, so holding the trigger does not build it up.
    const Vector3 euler(-(ya * so->recoilY.Evaluate(c_.evaluationProgress)),
                        -(xa * so->recoilX.Evaluate(c_.evaluationProgressX)), 0);
    toward(engine::Quaternions::Euler(euler), dt * 10);
}

// Each shot moves the curves on by one round's share of the definition's magazine: with a size of
// 25 the step is 0.04, and 25 shots sweep from 0 to 1.
void WeaponPresentation::AdvanceRecoil() {
    if (!c_.weaponSO_ || !c_.weaponSO_->applyRecoil) return;
    // A weapon without a magazine has no sweep to follow.
    const float step = c_.weaponSO_->magazineSize > 0 ? 1.0f / static_cast<float>(c_.weaponSO_->magazineSize) : 0.0f;
    c_.evaluationProgress += step;
    c_.evaluationProgressX += step;
}

}  // namespace game
