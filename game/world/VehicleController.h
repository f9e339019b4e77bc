#pragma once
// The root of a vehicle: it ties the driving kit, the physics sphere and the vehicle's own
// camera together, and knows where the door and the driver's seat are. On OnSwitchControl only
// the driven vehicle's camera (and its driver figure) shows. A figure the vehicle runs into is
// sent an OnHit. VehicleInteract reports the player entering and leaving its zone.
// Main thread only.

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/world/VehicleControlType.h"

namespace engine {
class Collider;
class SphereCollider;
class VehicleBehaviour;
class VirtualCamera;
struct VehicleKnock;
}  // namespace engine

namespace game {

class VehicleController : public engine::Behaviour {
public:
    // Authored (Config finds the first three among the children).
    engine::Ref<engine::VehicleBehaviour> vehicle;
    engine::Ref<engine::SphereCollider> col;
    engine::Ref<engine::VirtualCamera> cam;
    engine::Ref<engine::Transform> tfDoor;
    engine::Ref<engine::Transform> tfSit;
    VehicleControlType vct = VehicleControlType::Car;
    // Shown with the camera while this vehicle is driven (the player's own body is hidden).
    engine::Ref<engine::GameObject> driver;
    // Damage of a knock per metre a second of closing speed.
    float knockDamagePerSpeed = 6;

    engine::VehicleBehaviour* Vehicle() const { return vehicle.Get(); }
    engine::Transform* TfDoor() const { return tfDoor.Get(); }
    engine::Transform* TfSit() const { return tfSit.Get(); }
    VehicleControlType VCT() const { return vct; }

    // The controller an OnSwitchControl (or interaction) payload names; null for none or a
    // payload of any other type.
    static VehicleController* FromPayload(const engine::Any& payload);

    // Authoring step: finds the kit, the sphere collider and the virtual camera among the
    // children, then sets the local heights from the sphere's radius r: the kit's transform r,
    // its first child (the model) -r, the collider's transform r.
    void Config();

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnSwitchControl(const engine::Any& payload);
    void OnKnock(const engine::VehicleKnock& knock);
};

// On the trigger volume around a vehicle.
class VehicleInteract : public engine::Behaviour {
public:
    engine::Ref<VehicleController> vehicle;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game
