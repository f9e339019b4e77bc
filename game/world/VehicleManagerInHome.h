#pragma once
// Parent of the home area's vehicles: turns the driving keys, the pad and the on-screen vehicle
// buttons into the kit's control calls for the vehicle the player drives, only in the game
// state Idle (in any other state the vehicles stand still). OnSwitchControl says which vehicle
// that is. Main thread only.

#include <vector>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"

namespace engine {
class VehicleBehaviour;
}

namespace game {

class VehicleManagerInHome : public engine::Behaviour {
public:
    using KeyCode = engine::KeyCode;
    // The default driving keys (the controls table reads them too). The strafe keys are unbound.
    static constexpr KeyCode kAccelerate = KeyCode::W;
    static constexpr KeyCode kBrake = KeyCode::S;
    static constexpr KeyCode kSteerLeft = KeyCode::A;
    static constexpr KeyCode kSteerRight = KeyCode::D;
    static constexpr KeyCode kBoost = KeyCode::Space;
    static constexpr KeyCode kOneShotBoost = KeyCode::B;
    // The pad drives the same way: right trigger, left trigger, left stick across, A, B.
    static constexpr float kPadPress = 0.35f;  // trigger or stick deflection that counts as held

    std::vector<engine::Ref<engine::VehicleBehaviour>> allVehicles;
    engine::Ref<engine::VehicleBehaviour> currentVehicle;

    KeyCode accelerate = kAccelerate;
    KeyCode brake = kBrake;
    KeyCode steerLeft = kSteerLeft;
    KeyCode steerRight = kSteerRight;
    KeyCode strafeLeft = KeyCode::None;
    KeyCode strafeRight = KeyCode::None;
    KeyCode boost = kBoost;
    KeyCode oneShotBoost = kOneShotBoost;
    float boostLength = 1;
    // Whether the first gamepad drives beside the keys.
    bool usePad = true;

    // Authoring step: every kit below this object.
    void EditorConfig();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnSwitchControl(const engine::Any& payload);
    void OnAccelerator(const engine::Any&);
    void OnBrake(const engine::Any&);
    void OnLeft(const engine::Any&);
    void OnRight(const engine::Any&);
    // The vehicle to steer now: the current one, in Idle only.
    engine::VehicleBehaviour* Steered() const;
};

}  // namespace game
