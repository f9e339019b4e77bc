// WeaponShot: hitscan and projectile rays, spawn and buff requests, damaging hits.

#include "game/weapons/internal/WeaponShot.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "game/core/EventDispatcher.h"
#include "game/core/MessageImpact.h"
#include "game/core/ObjectPool.h"
#include "game/weapons/WeaponController.h"

namespace game {

using engine::Vector3;

// Turns each shot into a ray from the view and passes what it strikes on through the event
// dispatcher. Hitscan ends in one spawn or buff request, or in DamagingHit, which may run a second
// time for a target behind the first. Projectile deals no damage and only leaves an aim point on
// the controller. The weapon, cameras and layers are read from the controller at each call, so a
// weapon must be in hand before either method runs.
WeaponShot::WeaponShot(WeaponController& controller) : c_(controller) {}

engine::Transform* WeaponShot::ShotTransform() const {
    if (c_.mainCM) return c_.mainCM->transform();
    if (c_.mainCamera) return c_.mainCamera->transform();
    return c_.transform();
}

void WeaponShot::Hitscan() {
    const auto so = c_.weaponSO_;
    // Posted before the ray is cast, so a miss widens the crosshair too. A resize of 0.5 posts 20
    // here and 50 from Projectile.
    if (so->crosshairResize > 0)
        EventDispatcherExtension::PostEvent(&c_, EventID::OnCrosshairResize, so->crosshairResize * 40);
    // The direction comes from the main camera, while the ray starts at ShotTransform, which
    // prefers the virtual camera. Without a main camera both come from the same transform.
    engine::Transform* cam = c_.mainCamera ? c_.mainCamera->transform() : ShotTransform();
    // The two offsets are drawn independently, so the spread fills a square, not a circle. With
    // 0.1 a shot strays up to about 5.7 degrees along one axis and about 8 in a corner.
    const float rx = engine::Random::Range(-so->spreadAmount, so->spreadAmount);
    const float ry = engine::Random::Range(-so->spreadAmount, so->spreadAmount);
    // The offset is in the camera's frame: right and up of the view, whatever the yaw.
    const Vector3 dir = cam->forward() + cam->TransformDirection(Vector3(rx, ry, 0));
    engine::RaycastHit h;
    if (!engine::Physics::Raycast(ShotTransform()->position(), dir, h, static_cast<float>(so->bulletRange),
                                  c_.hitLayer.value, engine::QueryTriggerInteraction::UseGlobal))
        return;
    // Set only on a hit: after a miss the controller still holds the previous one.
    c_.hit = h;
    if (so->shootStyle == ShootStyle::Booster || so->shootStyle == ShootStyle::Spawner) {
        // The request starts at the first fire point, not at the camera the ray came from. An
        // empty list or a null first entry falls back to the ray's start.
        const Vector3 origin =
            !c_.firePoint.empty() && c_.firePoint[0] ? c_.firePoint[0]->position() : ShotTransform()->position();
        if (so->shootStyle == ShootStyle::Booster) {
            MessageBuffByHit m{h.collider ? h.collider->gameObject() : nullptr, origin, h.point, so};
            EventDispatcherExtension::PostEvent(&c_, EventID::OnBuffByHit, m);
        } else {
            EventDispatcherExtension::PostEvent(&c_, EventID::OnSpawnByHit, std::pair<Vector3, Vector3>(origin, h.point));
        }
        return;
    }
    // Remembered so that the second ray cannot damage the same transform twice.
    engine::Transform* first = h.transform;
    DamagingHit(h, so->damagePerBullet);
    // The second ray goes on from the impact point in the same direction, for penetrationAmount at
    // most, and only its nearest hit counts. The reduction is the share of damage kept: 40 with
    // 0.25 leaves 10, before the distance factor.
    if (so->penetrationAmount > 0) {
        engine::RaycastHit h2;
        if (engine::Physics::Raycast(h.point, dir, h2, so->penetrationAmount, c_.hitLayer.value) && h2.transform != first)
            DamagingHit(h2, so->damagePerBullet * so->penetrationDamageReduction);
    }
}

void WeaponShot::Projectile() {
    const auto so = c_.weaponSO_;
    if (so->crosshairResize > 0)
        EventDispatcherExtension::PostEvent(&c_, EventID::OnCrosshairResize, so->crosshairResize * 100);
    // No projectile is launched yet; the aim point is where one would head. The player's own
    // body never counts as the target.
    engine::Transform* cam = c_.mainCamera ? c_.mainCamera->transform() : ShotTransform();
    const Vector3 origin = cam->position(), dir = cam->forward();
    engine::RaycastHit h;
    const bool found = engine::Physics::Raycast(origin, dir, h, engine::Physics::Infinity, c_.hitLayer.value);
    // A hit on the player is treated like a miss: the point is set at the fixed distance ahead,
    // not on whatever stands behind the player.
    c_.projectileAimPoint = found && h.collider && !h.collider->gameObject()->CompareTag("Player")
                                ? h.point
                                : origin + dir * WeaponController::kProjectileAimDistance;
}

// A use count of 1 means that only this object holds the record, so it can be reset and reused.
// Fill and post the result before calling again, since the next call may clear that same record.
const std::shared_ptr<MessageDamage>& WeaponShot::NextDamage() {
    // A listener that kept the last record keeps it; the next hit gets a new one.
    if (!damage_ || damage_.use_count() > 1)
        damage_ = std::make_shared<MessageDamage>();
    else
        *damage_ = MessageDamage{};
    return damage_;
}

// A hit without a collider does nothing at all. Otherwise the order is impact mark, OnImpact, then
// OnHit.
void WeaponShot::DamagingHit(const engine::RaycastHit& h, float damage) {
    if (!h.collider) return;
    engine::GameObject* victim = h.collider->gameObject();
    const int layer = victim->layer();
    const WeaponSO& so = *c_.weaponSO_;
    // A missing mark name, asset store or template skips the mark only; the events and the damage
    // still follow.
    if (const std::string* mark = WeaponController::ImpactMarkFor(so, layer); mark && !mark->empty() && c_.assets)
        if (auto tmpl = c_.assets->Template(*mark))
            ObjectPool::SpawnInWorld(tmpl, h.transform, h.point,
                                     engine::Quaternions::LookRotation(h.normal, engine::Vectors::up));
    EventDispatcherExtension::PostEvent(&c_, EventID::OnImpact, MessageImpact{layer, h.point, h.normal});
    // Distance runs from the controller to the origin of the struck collider's transform, not to
    // the impact point. A factor of 0.5 turns 20 damage into 10.
    const Vector3 target = h.collider->transform()->position();
    const float f = WeaponController::DistanceFactor(so, glm::length(target - c_.transform()->position()));
    const std::shared_ptr<MessageDamage>& msg = NextDamage();
    msg->victim = victim;
    msg->damage = f * damage;
    msg->attackPosition = h.point;
    msg->attackNormal = h.normal;
    EventDispatcherExtension::PostEvent(&c_, EventID::OnHit, msg);
}

}  // namespace game
