// Vehicle roots: the driven vehicle's camera, knocks as hits, and the interaction zone.
#include "game/world/VehicleController.h"

#include <memory>

#include "engine/physics/Collider.h"
#include "engine/render/VirtualCamera.h"
#include "engine/vehicles/VehicleBehaviour.h"
#include "game/core/MessageDamage.h"
#include "game/core/EventDispatcher.h"

namespace game {

using engine::Any;

// Answers OnSwitchControl by showing or hiding this vehicle's camera and driver figure, turns
// knocks into damage messages, and reports the player crossing the trigger zone. FromPayload
// unwraps the event payloads, so the empty one posted on getting out reads as no vehicle driven.
// The kit reference has to be set before OnEnable, by Config or by hand, or knocks are not
// subscribed to. Both subscriptions last from OnEnable to OnDisable.
VehicleController* VehicleController::FromPayload(const Any& payload) {
    if (const auto* r = engine::any_cast<engine::Ref<VehicleController>>(&payload)) return r->Get();
    if (const auto* p = engine::any_cast<VehicleController*>(&payload)) return *p;
    return nullptr;
}

void VehicleController::Config() {
    vehicle = gameObject()->GetComponentInChildren<engine::VehicleBehaviour>(true);
    col = gameObject()->GetComponentInChildren<engine::SphereCollider>(true);
    cam = gameObject()->GetComponentInChildren<engine::VirtualCamera>(true);
    // The heights below derive from the sphere's radius, so without a sphere they keep their
    // authored values.
    if (!col) return;
    const float r = col->radius();
    auto setHeight = [](engine::Transform* t, float y) {
        engine::Vector3 p = t->localPosition();
        p.y = y;
        t->SetLocalPosition(p);
    };
    if (engine::VehicleBehaviour* v = vehicle.Get()) {
        setHeight(v->transform(), r);
        // The two offsets cancel: with r = 0.5 the kit rises to 0.5 and the model drops to -0.5
        // inside it, so without scale or tilt the model's origin stays level with the kit's
        // parent.
        if (v->transform()->childCount() > 0) setHeight(v->transform()->GetChild(0), -r);
    }
    setHeight(col->transform(), r);
}

void VehicleController::OnEnable() {
    if (auto* bus = EventDispatcher::Current())
        bus->RegisterListener(EventID::OnSwitchControl, EventCallback::Bind<&VehicleController::OnSwitchControl>(this));
    if (engine::VehicleBehaviour* v = vehicle.Get())
        v->onKnock.Add(engine::Event<const engine::VehicleKnock&>::DelegateType::Bind<&VehicleController::OnKnock>(this));
}

void VehicleController::OnDisable() {
    if (auto* bus = EventDispatcher::Current())
        bus->RemoveListener(EventID::OnSwitchControl, EventCallback::Bind<&VehicleController::OnSwitchControl>(this));
    if (engine::VehicleBehaviour* v = vehicle.Get())
        v->onKnock.Remove(engine::Event<const engine::VehicleKnock&>::DelegateType::Bind<&VehicleController::OnKnock>(this));
}

// Each listening controller gets the same event and compares the named vehicle with its own
// object, so one post turns the new vehicle on and the previous one off. An empty payload turns
// this one off as well.
void VehicleController::OnSwitchControl(const Any& payload) {
    const VehicleController* driven = FromPayload(payload);
    const bool mine = driven && driven->gameObject() == gameObject();
    if (engine::VirtualCamera* c = cam.Get()) c->gameObject()->SetActive(mine);
    if (engine::GameObject* d = driver.Get()) d->SetActive(mine);
}

// A hit with a world point, as a weapon's would be: figures take it as any other.
void VehicleController::OnKnock(const engine::VehicleKnock& knock) {
    if (!knock.other || knock.other->CompareTag("Player")) return;
    auto msg = std::make_shared<MessageDamage>();
    msg->victim = knock.other;
    // At the default of 6 per m/s, a knock at 10 m/s deals 60 damage.
    msg->damage = knock.speed * knockDamagePerSpeed;
    msg->attackPosition = knock.point;
    // The normal points back against the knock's velocity, as if the struck surface faced the
    // blow.
    msg->attackNormal = engine::Vector::Normalized(-knock.velocity);
    EventDispatcherExtension::PostEvent(this, EventID::OnHit, msg);
}

void VehicleInteract::OnTriggerEnter(engine::Collider& other) {
    // The reference is posted as a Ref, which is one of the two payload forms FromPayload accepts.
    if (!other.CompareTag("Player") || !vehicle) return;
    EventDispatcherExtension::PostEvent(this, EventID::OnVehicleInteractEnter, vehicle);
}

void VehicleInteract::OnTriggerExit(engine::Collider& other) {
    if (!other.CompareTag("Player") || !vehicle) return;
    EventDispatcherExtension::PostEvent(this, EventID::OnVehicleInteractExit, vehicle);
}

}  // namespace game
