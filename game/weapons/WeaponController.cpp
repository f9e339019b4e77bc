#include "game/weapons/WeaponController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "game/core/MessageDamage.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/core/MessageImpact.h"
#include "game/core/ObjectPool.h"
#include "game/player/InputManager.h"
#include "game/player/MotionEffects.h"

namespace game {

using engine::Vector3;

namespace {

engine::GameObject* ObjectOf(const engine::Any& payload) {
    if (const auto* p = engine::any_cast<engine::GameObject*>(&payload)) return *p;
    if (const auto* p = engine::any_cast<engine::Ref<engine::GameObject>>(&payload)) return p->Get();
    return nullptr;
}

}  // namespace

WeaponUpdateView ToWeaponUpdateView(const MessageWeapon& m) {
    WeaponUpdateView v;
    v.slot = m.slot;
    v.isInUse = m.isInUse;
    if (m.so) {
        v.infiniteBullets = m.so->infiniteBullets;
        if (const WeaponIdentification* id = m.id.Get(); id && id->assets && !m.so->icon.empty())
            v.icon = id->assets->Sprite(m.so->icon);
    }
    if (auto* id = m.id.Get()) {
        v.magazineSize = id->magazineSize;
        v.bulletsLeftInMagazine = id->bulletsLeftInMagazine;
        v.totalBullets = id->totalBullets;
        v.instance = id->gameObject();
    }
    return v;
}

std::optional<WeaponUpdateView> ReadWeaponUpdate(const engine::Any& payload) {
    if (const auto* m = engine::any_cast<MessageWeapon>(&payload)) return ToWeaponUpdateView(*m);
    if (const auto* v = engine::any_cast<WeaponUpdateView>(&payload)) return *v;
    return std::nullopt;
}

std::optional<WeaponUpdateView> WeaponController::ReadUpdate(const engine::Any& payload) const {
    if (const auto* m = engine::any_cast<MessageWeapon>(&payload)) return ToWeaponUpdateView(*m);
    return std::nullopt;
}

MessageWeapon WeaponController::currentMessageWeapon() const {
    return MessageWeapon{weaponSO_, weaponID_, true, currentWeaponIndex};
}

std::optional<float> WeaponController::MovementSpeedWhileAiming() const {
    if (weaponSO_ && weaponSO_->setMovementSpeedWhileAiming) return weaponSO_->movementSpeedWhileAiming;
    return std::nullopt;
}

float WeaponController::DistanceFactor(const game::WeaponSO& so, float distance) {
    if (!so.applyDamageReductionBasedOnDistance || distance <= so.minimumDistanceToApplyDamageReduction) return 1;
    return so.minimumDistanceToApplyDamageReduction / distance * so.damageReductionMultiplier;
}

const std::string* WeaponController::ImpactMarkFor(const game::WeaponSO& so, int layer) {
    const auto& b = so.bulletHoleImpact;
    switch (layer) {
        case 7:
        case 10: return &b.grassImpact;
        case 11: return &b.metalImpact;
        case 12: return &b.mudImpact;
        case 13: return &b.woodImpact;
        default: return nullptr;
    }
}

std::pair<int, int> WeaponController::Reloaded(const game::WeaponSO& so, int magazineSize, int magazine, int reserve) {
    if (!so.limitedMagazines) return {magazineSize, reserve};
    // A magazine below zero owes its deficit to the reserve; neither count goes negative.
    const int pooled = std::max(0, reserve + magazine);
    const int mag = std::clamp(pooled, 0, std::max(0, magazineSize));
    return {mag, pooled - mag};
}

void WeaponController::Start() {
    canShoot_ = true;
    if (mainCM) mainCM->lens.fieldOfView = kDefaultFOV;
    defaultHitLayer = hitLayer;
}

void WeaponController::OnEnable() {
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::OnWeaponPickup, EventCallback::Bind<&WeaponController::OnWeaponPickup>(this));
    bus->RegisterListener(EventID::OnDeath, EventCallback::Bind<&WeaponController::OnDeath>(this));
    GameStateManager::OnStateChanged.Add(
        decltype(GameStateManager::OnStateChanged)::DelegateType::Bind<&WeaponController::OnStateChanged>(this));
}

void WeaponController::OnDisable() {
    if (auto* bus = EventDispatcher::Current()) {
        bus->RemoveListener(EventID::OnWeaponPickup, EventCallback::Bind<&WeaponController::OnWeaponPickup>(this));
        bus->RemoveListener(EventID::OnDeath, EventCallback::Bind<&WeaponController::OnDeath>(this));
    }
    GameStateManager::OnStateChanged.Remove(
        decltype(GameStateManager::OnStateChanged)::DelegateType::Bind<&WeaponController::OnStateChanged>(this));
    // Routines stop with the object; nothing may be left half done.
    reloading_ = false;
    selectingWeapon = false;
    canShoot_ = true;
}

void WeaponController::OnStateChanged(GameState current, GameState last, const engine::Any&) {
    if (current == GameState::Play && last == GameState::Ready) StartGame();
}

void WeaponController::OnDeath(const engine::Any& payload) {
    auto* go = ObjectOf(payload);
    if (go && go->CompareTag("Player") && weaponHolder) weaponHolder->gameObject()->SetActive(false);
}

void WeaponController::OnWeaponPickup(const engine::Any& payload) {
    if (const auto* p = engine::any_cast<WeaponPickup>(&payload)) PickUp(p->second, p->first);
}

WeaponIdentification* WeaponController::CreateInstance(const std::shared_ptr<const game::WeaponSO>& so) {
    engine::Transform* parent = weaponHolder ? weaponHolder.Get() : transform();
    engine::TemplatePtr tmpl = assets ? assets->Template(so->weaponObject) : nullptr;
    engine::GameObject* go = nullptr;
    if (tmpl) {
        go = engine::Object::Instantiate(*tmpl, parent);
    } else {
        engine::Debug::LogWarning("[WeaponController] no weapon template \"" + so->weaponObject + "\"");
        go = engine::GameObject::Create(so->weaponObject.empty() ? "Weapon" : so->weaponObject, parent);
    }
    auto* id = go->GetComponentInChildren<WeaponIdentification>(true);
    if (!id) id = go->AddComponent<WeaponIdentification>();
    if (!id->weapon) id->weapon = so;
    id->assets = assets;
    return id;
}

void WeaponController::StartGame() {
    CancelReload();
    if (weaponHolder) weaponHolder->gameObject()->SetActive(true);
    std::vector<engine::Ref<WeaponIdentification>> previous = std::move(inventory);
    inventory.clear();
    if (initialWeapons.empty()) return;
    for (const auto& so : initialWeapons) {
        if (!so) continue;
        WeaponIdentification* id = nullptr;
        for (auto& old : previous)
            if (old && old->weapon && old->weapon->weaponObject == so->weaponObject) {
                id = old.Get();
                old = nullptr;
                break;
            }
        if (!id) id = CreateInstance(so);
        inventory.emplace_back(id);
        id->InitAmmo();
    }
    // Picked-up weapons live until the next game start.
    for (auto& old : previous)
        if (old) engine::Object::Destroy(old->gameObject());
    currentWeaponIndex = -1;
    SelectWeapon(0);
}

void WeaponController::SelectWeapon(int index) {
    if (reloading_ || index < 0 || index >= static_cast<int>(inventory.size()) || index == currentWeaponIndex) return;
    weaponSO_ = nullptr;
    canShoot_ = false;
    selectingWeapon = true;
    currentWeaponIndex = index;
    for (int i = 0; i < static_cast<int>(inventory.size()); ++i) {
        WeaponIdentification* id = inventory[static_cast<size_t>(i)].Get();
        if (!id) continue;
        id->gameObject()->SetActive(false);
        if (id->anim) id->anim->SetEnabled(false);
        if (i == index) {
            ChangeWeapon(i);
            Unholster(id);
        }
        PostUpdate(MessageWeapon{id->weapon, id, i == index, i});
    }
}

void WeaponController::ChangeWeapon(int slot) {
    WeaponIdentification* id = inventory[static_cast<size_t>(slot)].Get();
    weaponSO_ = id->weapon;
    weaponID_ = id;
    hitLayer = weaponSO_ && weaponSO_->isOverrideHitLayer ? weaponSO_->overrideHitLayer : defaultHitLayer;
    EventDispatcherExtension::PostEvent(this, EventID::OnWeaponChange, weaponSO_);
}

void WeaponController::Unholster(WeaponIdentification* instance) {
    canShoot_ = true;
    firePoint = instance->FirePoint;
    instance->gameObject()->SetActive(true);
    if (instance->anim) instance->anim->SetEnabled(true);
    instance->PlayAnim("Unholster");
    if (selectTask_) selectTask_.Stop();
    selectTask_ = StartCoroutine(SelectionDone());
}

engine::Task<> WeaponController::SelectionDone() {
    co_await engine::WaitForSeconds(kSelectTime);
    selectingWeapon = false;
}

void WeaponController::CancelReload() {
    if (reloadTask_) reloadTask_.Stop();
    reloadTask_ = {};
    if (reloading_) {
        reloading_ = false;
        canShoot_ = true;
    }
}

void WeaponController::PickUp(const std::shared_ptr<const game::WeaponSO>& definition, int slot) {
    if (!definition || slot < 0) return;
    // A selection cannot be made during a reload: end it first.
    CancelReload();
    if (slot >= static_cast<int>(inventory.size())) {
        slot = static_cast<int>(inventory.size());
        inventory.emplace_back();
    }
    auto& held = inventory[static_cast<size_t>(slot)];
    if (!held || held->weapon != definition) {
        if (held) engine::Object::Destroy(held->gameObject());
        WeaponIdentification* id = CreateInstance(definition);
        held = id;
        weaponID_ = id;
        Unholster(id);
        id->InitAmmo();
        currentWeaponIndex = -1;
        SelectWeapon(slot);
        return;
    }
    WeaponIdentification* id = held.Get();
    if (definition->shootStyle != ShootStyle::Spawner && definition->shootStyle != ShootStyle::Booster) {
        // Credit the slot's own instance, which need not be the one in hand.
        id->totalBullets += definition->magazineSize * definition->totalMagazines;
        PostUpdate(MessageWeapon{id->weapon, id, slot == currentWeaponIndex, slot});
        return;
    }
    Unholster(id);
    id->InitAmmo();
}

void WeaponController::PickUpDev(int n) {
    if (n >= 0 && n < static_cast<int>(allWeapons.size())) PickUp(allWeapons[static_cast<size_t>(n)], 1);
}

void WeaponController::PostUpdate(const MessageWeapon& m) {
    EventDispatcherExtension::PostEvent(this, EventID::OnUIWeaponUpdate, m);
}

void WeaponController::Update() {
    if (!weaponSO_) return;
    const float dt = engine::Time::deltaTime();
    aimingSpeed = weaponSO_->aimingSpeed;
    if (isAiming_ && mainCM)
        mainCM->lens.fieldOfView = engine::Mathf::Lerp(mainCM->lens.fieldOfView, weaponSO_->aimingFOV,
                                                       std::clamp(aimingSpeed * dt, 0.0f, 1.0f));
    Recoil(dt);
    if (!InputManager::shooting) holding = false;
    if (InputManager::aiming && weaponSO_->allowAim) Aim(dt);
    else if (!InputManager::aiming) StopAim(dt);

    if (canShoot_ && !reloading_ && !selectingWeapon) Trigger();
    if (!weaponSO_ || weaponSO_->shootStyle == ShootStyle::Melee) return;

    WeaponIdentification* id = weaponID_.Get();
    if (!id || id->totalBullets <= 0 || reloading_) return;
    const bool empty = autoReload && id->bulletsLeftInMagazine <= 0;
    const bool asked = InputManager::reloading && id->bulletsLeftInMagazine < id->magazineSize;
    if (empty || asked) reloadTask_ = StartCoroutine(ReloadRoutine());
}

void WeaponController::Trigger() {
    const float dt = engine::Time::deltaTime();
    const bool on = InputManager::shooting;
    switch (weaponSO_->shootMethod) {
        case ShootingMethod::Press:
            if (on && !holding) {
                holding = true;
                Shoot();
            }
            break;
        case ShootingMethod::PressAndHold:
            if (on) Shoot();
            break;
        case ShootingMethod::HoldAndRelease:
            if (on) {
                holding = true;
                holdProgress += dt * weaponSO_->holdProgressSpeed;
            } else {
                if (holdProgress >= 100) Shoot();
                holdProgress = 0;
            }
            break;
        case ShootingMethod::HoldUntilReady:
            if (on) {
                holdProgress += dt * weaponSO_->holdProgressSpeed;
                if (holdProgress >= 100) {
                    holdProgress = 0;
                    Shoot();
                }
            } else {
                holdProgress = 0;
            }
            break;
    }
}

void WeaponController::Shoot() {
    const auto& so = *weaponSO_;
    switch (so.shootStyle) {
        case ShootStyle::Hitscan:
        case ShootStyle::Projectile: {
            StartCoroutine(Cooldown(so.fireRate));
            bulletsPerFire = so.bulletsPerFire;
            WeaponIdentification* id = weaponID_.Get();
            // What a trigger spends is the ammunition cost, not the pellet count; nothing is
            // spent with infinite bullets.
            if (id && !so.infiniteBullets && id->bulletsLeftInMagazine < so.ammoCostPerFire && id->totalBullets <= 0) {
                engine::Debug::Log("Out of ammo");
                return;
            }
            for (size_t i = 0; i < firePoint.size(); ++i) StartCoroutine(ShootingRoutine(false));
            break;
        }
        case ShootStyle::Spawner:
        case ShootStyle::Booster:
            StartCoroutine(Cooldown(so.fireRate));
            StartCoroutine(SpawnerRoutine());
            break;
        case ShootStyle::Melee:
            StartCoroutine(Cooldown(so.fireRate));
            StartCoroutine(ShootingRoutine(true));
            break;
        case ShootStyle::Custom: break;
    }
}

engine::Task<> WeaponController::Cooldown(float seconds) {
    canShoot_ = false;
    co_await engine::WaitForSeconds(seconds);
    canShoot_ = true;
}

void WeaponController::AddFOV(float delta) {
    if (mainCM) mainCM->lens.fieldOfView += delta;
}

engine::Task<> WeaponController::ShootingRoutine(bool melee) {
    auto so = weaponSO_;
    engine::Ref<WeaponIdentification> id = weaponID_;
    if (!so || !id) co_return;
    if (!so->infiniteBullets) {
        id->bulletsLeftInMagazine -= so->ammoCostPerFire;
        if (id->bulletsLeftInMagazine <= 0 && id->totalBullets <= 0) id->bulletsLeftInMagazine = 0;
    }
    if (so->showBulletShells && !melee && !so->bulletGraphics.empty() && assets) {
        if (auto shell = assets->Template(so->bulletGraphics)) {
            engine::Transform* cam = ShotTransform();
            for (auto& fp : firePoint) {
                if (!fp) continue;
                auto* go = ObjectPool::SpawnInWorld(shell, nullptr, fp->position(), cam->rotation());
                if (auto* rb = go->GetComponent<engine::Rigidbody>()) {
                    // A reused shell still carries the spin and speed it was recycled with.
                    rb->SetVelocity(Vector3(0));
                    rb->SetAngularVelocity(Vector3(0));
                    rb->AddTorque(cam->right() * static_cast<float>(engine::Random::Range(-15, 15)),
                                  engine::ForceMode::Impulse);
                    rb->AddForce(cam->right() * 5.0f, engine::ForceMode::Impulse);
                    rb->AddForce(cam->up() * 5.0f, engine::ForceMode::Impulse);
                }
            }
        }
    }
    PostUpdate(MessageWeapon{so, id, true, currentWeaponIndex});
    if (melee) {
        if (so->camShakeAmount > 0) CameraShake::ShootShake(so->camShakeAmount);
        if (so->applyFOVEffectOnShooting) AddFOV(-so->FOVValueToSubstract);
        co_return;
    }
    const int shots = bulletsPerFire;
    for (int i = 0; i < shots && !reloading_; ++i) {
        if (weaponSO_ != so) co_return;  // put away mid-burst
        if (so->shootStyle == ShootStyle::Projectile) ProjectileShot();
        else HitscanShot();
        if (so->camShakeAmount > 0) CameraShake::ShootShake(so->camShakeAmount);
        if (so->applyFOVEffectOnShooting) AddFOV(-(isAiming_ ? so->AimingFOVValueToSubstract : so->FOVValueToSubstract));
        if (!so->muzzleVFX.empty() && assets) {
            engine::Transform* parent = so->shootStyle == ShootStyle::Projectile ? ShotTransform() : mainCMFollow.Get();
            if (auto vfx = assets->Template(so->muzzleVFX))
                for (auto& fp : firePoint)
                    if (fp)
                        ObjectPool::SpawnInWorld(vfx, parent, fp->position(),
                                                 parent ? parent->rotation() : engine::Quaternions::identity);
        }
        if (id) id->PlayAnim("Shot");
        AdvanceRecoil();
        co_await engine::WaitForSeconds(so->timeBetweenShots);
    }
}

engine::Task<> WeaponController::SpawnerRoutine() {
    if (reloading_) co_return;
    HitscanShot();
    if (!weaponSO_->muzzleVFX.empty() && assets)
        if (auto vfx = assets->Template(weaponSO_->muzzleVFX))
            for (auto& fp : firePoint)
                if (fp)
                    ObjectPool::SpawnInWorld(vfx, mainCMFollow.Get(), fp->position(),
                                             mainCMFollow ? mainCMFollow->rotation() : engine::Quaternions::identity);
    if (weaponID_) weaponID_->PlayAnim("Shot");
    AdvanceRecoil();
}

engine::Task<> WeaponController::ReloadRoutine() {
    reloading_ = true;
    canShoot_ = false;
    engine::Ref<WeaponIdentification> id = weaponID_;
    auto so = weaponSO_;
    if (id) id->PlayAnim("Reload");
    co_await engine::WaitForSeconds(so ? so->reloadTime : 0);
    if (id && so) {
        auto [mag, reserve] = Reloaded(*so, id->magazineSize, id->bulletsLeftInMagazine, id->totalBullets);
        id->bulletsLeftInMagazine = mag;
        id->totalBullets = reserve;
    }
    reloading_ = false;
    canShoot_ = true;
    PostUpdate(currentMessageWeapon());
}

engine::Transform* WeaponController::ShotTransform() const {
    if (mainCM) return mainCM->transform();
    if (mainCamera) return mainCamera->transform();
    return transform();
}

Vector3 WeaponController::ShotOrigin() const { return ShotTransform()->position(); }

void WeaponController::HitscanShot() {
    const auto so = weaponSO_;
    if (so->crosshairResize > 0)
        EventDispatcherExtension::PostEvent(this, EventID::OnCrosshairResize, so->crosshairResize * 40);
    engine::Transform* cam = mainCamera ? mainCamera->transform() : ShotTransform();
    const float rx = engine::Random::Range(-so->spreadAmount, so->spreadAmount);
    const float ry = engine::Random::Range(-so->spreadAmount, so->spreadAmount);
    // The offset is in the camera's frame: right and up of the view, whatever the yaw.
    const Vector3 dir = cam->forward() + cam->TransformDirection(Vector3(rx, ry, 0));
    engine::RaycastHit h;
    if (!engine::Physics::Raycast(ShotOrigin(), dir, h, static_cast<float>(so->bulletRange), hitLayer.value,
                                  engine::QueryTriggerInteraction::UseGlobal))
        return;
    hit = h;
    if (so->shootStyle == ShootStyle::Booster || so->shootStyle == ShootStyle::Spawner) {
        const Vector3 origin = !firePoint.empty() && firePoint[0] ? firePoint[0]->position() : ShotOrigin();
        if (so->shootStyle == ShootStyle::Booster) {
            MessageBuffByHit m{h.collider ? h.collider->gameObject() : nullptr, origin, h.point, so};
            EventDispatcherExtension::PostEvent(this, EventID::OnBuffByHit, m);
        } else {
            EventDispatcherExtension::PostEvent(this, EventID::OnSpawnByHit, std::pair<Vector3, Vector3>(origin, h.point));
        }
        return;
    }
    engine::Transform* first = h.transform;
    DamagingHit(h, so->damagePerBullet);
    if (so->penetrationAmount > 0) {
        engine::RaycastHit h2;
        if (engine::Physics::Raycast(h.point, dir, h2, so->penetrationAmount, hitLayer.value) && h2.transform != first)
            DamagingHit(h2, so->damagePerBullet * so->penetrationDamageReduction);
    }
}

void WeaponController::ProjectileShot() {
    const auto so = weaponSO_;
    if (so->crosshairResize > 0)
        EventDispatcherExtension::PostEvent(this, EventID::OnCrosshairResize, so->crosshairResize * 100);
    // No projectile is launched yet; the aim point is where one would head. The player's own
    // body never counts as the target.
    engine::Transform* cam = mainCamera ? mainCamera->transform() : ShotTransform();
    const Vector3 origin = cam->position(), dir = cam->forward();
    engine::RaycastHit h;
    const bool found = engine::Physics::Raycast(origin, dir, h, engine::Physics::Infinity, hitLayer.value);
    projectileAimPoint = found && h.collider && !h.collider->gameObject()->CompareTag("Player")
                             ? h.point
                             : origin + dir * kProjectileAimDistance;
}

void WeaponController::DamagingHit(const engine::RaycastHit& h, float damage) {
    if (!h.collider) return;
    engine::GameObject* victim = h.collider->gameObject();
    const int layer = victim->layer();
    if (const std::string* mark = ImpactMarkFor(*weaponSO_, layer); mark && !mark->empty() && assets)
        if (auto tmpl = assets->Template(*mark))
            ObjectPool::SpawnInWorld(tmpl, h.transform, h.point,
                                     engine::Quaternions::LookRotation(h.normal, engine::Vectors::up));
    EventDispatcherExtension::PostEvent(this, EventID::OnImpact, MessageImpact{layer, h.point, h.normal});
    const Vector3 target = h.collider->transform()->position();
    const float f = DistanceFactor(*weaponSO_, glm::length(target - transform()->position()));
    auto msg = std::make_shared<MessageDamage>();
    msg->victim = victim;
    msg->damage = f * damage;
    msg->attackPosition = h.point;
    msg->attackNormal = h.normal;
    EventDispatcherExtension::PostEvent(this, EventID::OnHit, msg);
}

void WeaponController::Aim(float dt) {
    isAiming_ = true;
    if (weaponSO_->applyBulletSpread) spread = weaponSO_->aimSpreadAmount;
    if (!weaponHolder) return;
    const float t = std::clamp(weaponSO_->aimingSpeed * dt, 0.0f, 1.0f);
    weaponHolder->SetLocalPosition(engine::Vector::Lerp(weaponHolder->localPosition(), weaponSO_->aimingPosition, t));
    weaponHolder->SetLocalRotation(
        engine::Quaternions::Slerp(weaponHolder->localRotation(), engine::Quaternions::Euler(weaponSO_->aimingRotation), t));
}

void WeaponController::StopAim(float dt) {
    if (weaponSO_ && weaponSO_->applyBulletSpread) spread = weaponSO_->spreadAmount;
    isAiming_ = false;
    if (!weaponHolder) return;
    const float t = std::clamp(aimingSpeed * dt, 0.0f, 1.0f);
    weaponHolder->SetLocalPosition(engine::Vector::Lerp(weaponHolder->localPosition(), Vector3(0, 0, 0), t));
    weaponHolder->SetLocalRotation(engine::Quaternions::Slerp(weaponHolder->localRotation(), engine::Quaternions::identity, t));
}

void WeaponController::Recoil(float dt) {
    if (!cameraPivot) return;
    const auto& so = weaponSO_;
    auto toward = [&](const engine::Quaternion& target, float t) {
        cameraPivot->SetLocalRotation(engine::Quaternions::Slerp(cameraPivot->localRotation(), target, t));
    };
    if (so && !so->applyRecoil) {
        toward(engine::Quaternions::identity, dt * 3);
        return;
    }
    const float relax = so ? so->recoilRelaxSpeed * 3 : 10;
    if (!InputManager::shooting || reloading_) {
        toward(engine::Quaternions::identity, relax * dt);
        evaluationProgress = evaluationProgressX = 0;
        return;
    }
    if (!so) return;
    const bool aimed = so->applyDifferentRecoilOnAiming && isAiming_;
    const float xa = aimed ? so->xRecoilAmountOnAiming : so->xRecoilAmount;
    const float ya = aimed ? so->yRecoilAmountOnAiming : so->yRecoilAmount;
    const Vector3 euler(-(ya * so->recoilY.Evaluate(evaluationProgress)),
                        -(xa * so->recoilX.Evaluate(evaluationProgressX)), 0);
    toward(engine::Quaternions::Euler(euler), dt * 10);
}

void WeaponController::AdvanceRecoil() {
    if (!weaponSO_ || !weaponSO_->applyRecoil) return;
    // A weapon without a magazine has no sweep to follow.
    const float step = weaponSO_->magazineSize > 0 ? 1.0f / static_cast<float>(weaponSO_->magazineSize) : 0.0f;
    evaluationProgress += step;
    evaluationProgressX += step;
}

}  // namespace game
