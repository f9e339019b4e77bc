// WeaponTrigger: shooting methods, cooldowns, ammunition, bursts, reloads and the selection wait.

#include "game/weapons/internal/WeaponTrigger.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/player/InputManager.h"
#include "game/weapons/WeaponController.h"

namespace game {

WeaponTrigger::WeaponTrigger(WeaponController& controller) : c_(controller) {
    // A burst per fire point, a reload and a selection: room enough for steady firing.
    waits_.reserve(16);
    due_.reserve(16);
}

WeaponTrigger::Wait& WeaponTrigger::Add(Kind kind, float seconds) {
    auto free = std::find_if(waits_.begin(), waits_.end(), [](const Wait& w) { return !w.live; });
    Wait& w = free != waits_.end() ? *free : waits_.emplace_back();
    w = Wait{};
    w.kind = kind;
    w.live = true;
    w.seq = nextSeq_++;
    w.timer.Start(seconds);
    return w;
}

void WeaponTrigger::Drop(Kind kind) {
    for (Wait& w : waits_)
        if (w.live && w.kind == kind) w = Wait{};
}

void WeaponTrigger::Stop() {
    for (Wait& w : waits_) w = Wait{};
    cooldown_.Stop();
    c_.presentation_.EndReload();
}

void WeaponTrigger::EndCooldown() {
    if (!cooldown_.Due()) return;
    cooldown_.Stop();
    c_.canShoot_ = true;
    cooldownEndedFrame_ = engine::Time::frameCount();
    cooldownLate_ = std::max(0.0, engine::Time::timeAsDouble() - cooldown_.until);
}

void WeaponTrigger::StartCooldown(float seconds) {
    c_.canShoot_ = false;
    // A trigger pulled in the frame its cooldown ended was late by the part of the frame after
    // that end: the next cooldown is that much shorter, so held fire keeps the rate on average.
    // A trigger pulled later (released meanwhile) banks nothing.
    const double carry = cooldownEndedFrame_ == engine::Time::frameCount()
                             ? std::min(cooldownLate_, static_cast<double>(std::max(0.0f, seconds)))
                             : 0.0;
    cooldown_.Start(static_cast<float>(seconds - carry));
}

void WeaponTrigger::Pull(float dt) {
    const WeaponSO& so = *c_.weaponSO_;
    const bool on = InputManager::shooting;
    switch (so.shootMethod) {
        case ShootingMethod::Press:
            if (on && !c_.holding) {
                c_.holding = true;
                Shoot();
            }
            break;
        case ShootingMethod::PressAndHold:
            if (on) Shoot();
            break;
        case ShootingMethod::HoldAndRelease:
            if (on) {
                c_.holding = true;
                c_.holdProgress += dt * so.holdProgressSpeed;
            } else {
                if (c_.holdProgress >= 100) Shoot();
                c_.holdProgress = 0;
            }
            break;
        case ShootingMethod::HoldUntilReady:
            if (on) {
                c_.holdProgress += dt * so.holdProgressSpeed;
                if (c_.holdProgress >= 100) {
                    c_.holdProgress = 0;
                    Shoot();
                }
            } else {
                c_.holdProgress = 0;
            }
            break;
    }
}

void WeaponTrigger::Shoot() {
    const auto& so = *c_.weaponSO_;
    auto cooldown = [&] { StartCooldown(so.fireRate); };
    switch (so.shootStyle) {
        case ShootStyle::Hitscan:
        case ShootStyle::Projectile: {
            cooldown();
            c_.bulletsPerFire = so.bulletsPerFire;
            WeaponIdentification* id = c_.weaponID_.Get();
            // What a trigger spends is the ammunition cost, not the pellet count; nothing is
            // spent with infinite bullets. A magazine that cannot pay fires nothing, whatever
            // the reserve holds: only a reload turns reserve into rounds.
            if (id && !so.infiniteBullets && id->bulletsLeftInMagazine < so.ammoCostPerFire) {
                if (id->totalBullets <= 0) engine::Debug::Log("Out of ammo");
                c_.PostSound(WeaponSoundKind::EmptyMag, c_.weaponSO_);
                return;
            }
            for (size_t i = 0; i < c_.firePoint.size(); ++i) Fire(false);
            break;
        }
        case ShootStyle::Spawner:
        case ShootStyle::Booster:
            cooldown();
            SpawnerShot();
            break;
        case ShootStyle::Melee:
            cooldown();
            Fire(true);
            break;
        case ShootStyle::Custom: break;
    }
}

// One shooting of a fire point (melee: the swing): spend, throw the shells, report the
// ammunition, then the first shot now and the rest of the burst one per timeBetweenShots.
void WeaponTrigger::Fire(bool melee) {
    std::shared_ptr<const WeaponSO> so = c_.weaponSO_;
    engine::Ref<WeaponIdentification> id = c_.weaponID_;
    if (!so || !id) return;
    if (!so->infiniteBullets) {
        // Another fire point of the same trigger may have taken the last rounds: this one
        // fires nothing then. A swing needs no rounds; it spends what there is.
        if (id->bulletsLeftInMagazine >= so->ammoCostPerFire)
            id->bulletsLeftInMagazine -= so->ammoCostPerFire;
        else if (!melee)
            return;
        else
            id->bulletsLeftInMagazine = 0;
    }
    if (so->showBulletShells && !melee && !so->bulletGraphics.empty()) c_.presentation_.ThrowShells(*so);
    c_.PostUpdate(MessageWeapon{so, id, true, c_.currentWeaponIndex});
    if (melee) {
        c_.PostSound(WeaponSoundKind::Firing, so);
        c_.presentation_.Swing(*so);
        return;
    }
    const int shots = c_.bulletsPerFire;
    if (shots <= 0 || c_.reloading_) return;
    ShotOf(*so, id.Get());
    // The wait after a last shot changes nothing; a controller stopped by the shot waits no more.
    if (shots == 1 || !c_.gameObject()->activeInHierarchy()) return;
    Wait& burst = Add(Kind::Burst, so->timeBetweenShots);
    burst.so = std::move(so);
    burst.id = id;
    burst.fired = 1;
    burst.shots = shots;
}

void WeaponTrigger::ShotOf(const WeaponSO& so, WeaponIdentification* id) {
    c_.PostSound(WeaponSoundKind::Firing, c_.weaponSO_);
    const bool projectile = so.shootStyle == ShootStyle::Projectile;
    if (projectile)
        c_.shot_.Projectile();
    else
        c_.shot_.Hitscan();
    c_.presentation_.AfterShot(so, id, projectile ? c_.shot_.ShotTransform() : c_.mainCMFollow.Get(), true);
}

// Spawner and Booster: one request a trigger, no ammunition spent, no update posted.
void WeaponTrigger::SpawnerShot() {
    if (c_.reloading_) return;
    c_.PostSound(WeaponSoundKind::Firing, c_.weaponSO_);
    c_.shot_.Hitscan();
    c_.presentation_.AfterShot(*c_.weaponSO_, c_.weaponID_.Get(), c_.mainCMFollow.Get(), false);
}

void WeaponTrigger::StartReload() {
    std::shared_ptr<const WeaponSO> so = c_.weaponSO_;
    engine::Ref<WeaponIdentification> id = c_.weaponID_;
    c_.reloading_ = true;
    c_.canShoot_ = false;
    c_.PostSound(WeaponSoundKind::Reload, so);
    const float seconds = so ? so->reloadTime : 0;
    if (id) id->PlayAnim("Reload");
    c_.presentation_.BeginReload(id.Get(), seconds);
    Wait& w = Add(Kind::Reload, seconds);
    w.so = std::move(so);
    w.id = id;
    // The HUD shows the reload while it runs; the counts change when it completes.
    c_.PostUpdate(c_.currentMessageWeapon());
}

void WeaponTrigger::CancelReload() {
    Drop(Kind::Reload);
    c_.presentation_.EndReload();
    if (c_.reloading_) {
        c_.reloading_ = false;
        c_.canShoot_ = true;
        c_.PostUpdate(c_.currentMessageWeapon());
    }
}

void WeaponTrigger::StartSelection() {
    Drop(Kind::Selection);
    Add(Kind::Selection, WeaponController::kSelectTime);
}

void WeaponTrigger::LateUpdate() {
    due_.clear();
    for (size_t i = 0; i < waits_.size(); ++i)
        if (waits_[i].live && waits_[i].timer.Due()) due_.push_back(i);
    if (due_.empty()) return;
    std::sort(due_.begin(), due_.end(), [this](size_t a, size_t b) { return waits_[a].seq < waits_[b].seq; });
    for (size_t i : due_)
        if (waits_[i].live) Finish(i);
}

// What a wait does when it ends. What it calls may add waits (moving the storage) or stop them
// all, so the wait is looked up again by index and sequence afterwards.
void WeaponTrigger::Finish(size_t index) {
    Wait& w = waits_[index];
    switch (w.kind) {
        case Kind::Selection:
            c_.selectingWeapon = false;
            break;
        case Kind::Reload:
            if (w.id && w.so) {
                auto [mag, reserve] =
                    WeaponController::Reloaded(*w.so, w.id->magazineSize, w.id->bulletsLeftInMagazine, w.id->totalBullets);
                w.id->bulletsLeftInMagazine = mag;
                w.id->totalBullets = reserve;
            }
            c_.presentation_.EndReload();
            c_.reloading_ = false;
            c_.canShoot_ = true;
            w = Wait{};
            c_.PostUpdate(c_.currentMessageWeapon());
            return;
        case Kind::Burst: {
            // A reload or a weapon put away mid-burst ends it.
            if (c_.reloading_ || c_.weaponSO_ != w.so) break;
            const unsigned seq = w.seq;
            std::shared_ptr<const WeaponSO> so = w.so;
            ShotOf(*so, w.id.Get());
            Wait& after = waits_[index];
            if (!after.live || after.seq != seq) return;  // stopped meanwhile
            if (++after.fired < after.shots) {
                after.seq = nextSeq_++;
                after.timer.Start(so->timeBetweenShots);
                return;
            }
            after = Wait{};
            return;
        }
    }
    w = Wait{};
}

}  // namespace game
