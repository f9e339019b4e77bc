// Driving input for the home area's vehicles.
#include "game/world/VehicleManagerInHome.h"

#include "engine/vehicles/VehicleBehaviour.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/world/VehicleController.h"

namespace game {

using engine::Any;
using engine::Input;

// Routes driving input to one kit. OnSwitchControl sets currentVehicle from the allVehicles list,
// which EditorConfig fills beforehand. Input then comes by two paths, button events from the bus
// and keys or pad polled in Update, and both go through Steered, which yields no vehicle outside
// Idle. The button handlers and Update make the same control calls, so touch, keys and pad can be
// used side by side.
void VehicleManagerInHome::EditorConfig() {
    // Cleared first, so running the step again does not list a kit twice.
    allVehicles.clear();
    for (engine::VehicleBehaviour* v : gameObject()->GetComponentsInChildren<engine::VehicleBehaviour>(true))
        allVehicles.emplace_back(v);
}

void VehicleManagerInHome::OnEnable() {
    auto* bus = EventDispatcher::Current();
    // Without a bus there are no button events and no vehicle is picked up from OnSwitchControl.
    if (!bus) return;
    bus->RegisterListener(EventID::OnSwitchControl, EventCallback::Bind<&VehicleManagerInHome::OnSwitchControl>(this));
    bus->RegisterListener(EventID::OnBtnVehicleAccelerator, EventCallback::Bind<&VehicleManagerInHome::OnAccelerator>(this));
    bus->RegisterListener(EventID::OnBtnVehicleBrake, EventCallback::Bind<&VehicleManagerInHome::OnBrake>(this));
    bus->RegisterListener(EventID::OnBtnVehicleLeft, EventCallback::Bind<&VehicleManagerInHome::OnLeft>(this));
    bus->RegisterListener(EventID::OnBtnVehicleRight, EventCallback::Bind<&VehicleManagerInHome::OnRight>(this));
}

void VehicleManagerInHome::OnDisable() {
    auto* bus = EventDispatcher::Current();
    if (!bus) return;
    // Each removal binds the same method and object as its registration; a listener added in
    // OnEnable needs its counterpart here.
    bus->RemoveListener(EventID::OnSwitchControl, EventCallback::Bind<&VehicleManagerInHome::OnSwitchControl>(this));
    bus->RemoveListener(EventID::OnBtnVehicleAccelerator, EventCallback::Bind<&VehicleManagerInHome::OnAccelerator>(this));
    bus->RemoveListener(EventID::OnBtnVehicleBrake, EventCallback::Bind<&VehicleManagerInHome::OnBrake>(this));
    bus->RemoveListener(EventID::OnBtnVehicleLeft, EventCallback::Bind<&VehicleManagerInHome::OnLeft>(this));
    bus->RemoveListener(EventID::OnBtnVehicleRight, EventCallback::Bind<&VehicleManagerInHome::OnRight>(this));
}

void VehicleManagerInHome::OnSwitchControl(const Any& payload) {
    const VehicleController* controller = VehicleController::FromPayload(payload);
    engine::VehicleBehaviour* wanted = controller ? controller->Vehicle() : nullptr;
    // Covers both the empty payload posted on getting out and a controller without a kit: in
    // either case input stops reaching the previous vehicle.
    if (!wanted) {
        currentVehicle.Reset();
        return;
    }
    // Only a vehicle of this area; another leaves the current one as it was.
    for (const auto& v : allVehicles)
        if (v && v->gameObject() == wanted->gameObject()) {
            currentVehicle = v;
            return;
        }
}

// The state is checked at each call rather than stored, so control stops as soon as the game
// leaves Idle and resumes with the same vehicle on return.
engine::VehicleBehaviour* VehicleManagerInHome::Steered() const {
    engine::VehicleBehaviour* v = currentVehicle.Get();
    return v && GameStateManager::CurrentState() == GameState::Idle ? v : nullptr;
}

// UIVehicleButton posts this each frame while the button is held, so one call here stands for one
// frame of throttle, like a held key in Update.
void VehicleManagerInHome::OnAccelerator(const Any&) {
    if (auto* v = Steered()) v->ControlAcceleration();
}
void VehicleManagerInHome::OnBrake(const Any&) {
    if (auto* v = Steered()) v->ControlBrake();
}
void VehicleManagerInHome::OnLeft(const Any&) {
    // Negative is left and positive is right, the same signs Update uses for turning and strafing.
    if (auto* v = Steered()) v->ControlTurning(-1);
}
void VehicleManagerInHome::OnRight(const Any&) {
    if (auto* v = Steered()) v->ControlTurning(1);
}

void VehicleManagerInHome::Update() {
    engine::VehicleBehaviour* v = Steered();
    if (!v) return;
    // An unbound key (None) is never held.
    auto held = [](KeyCode k) { return k != KeyCode::None && Input::GetKey(k); };
    auto down = [](KeyCode k) { return k != KeyCode::None && Input::GetKeyDown(k); };
    auto up = [](KeyCode k) { return k != KeyCode::None && Input::GetKeyUp(k); };
    using engine::GamepadButton;
    const bool pad = usePad;
    // With the pad off the stick reads as 0, which lies inside the threshold, so the steering
    // tests below need no check of their own.
    const float steer = pad ? Input::GetGamepadStick(engine::GamepadStick::Left).x : 0.0f;
    if (held(accelerate) || (pad && Input::GetGamepadTrigger(engine::GamepadTrigger::Right) > kPadPress))
        v->ControlAcceleration();
    if (held(brake) || (pad && Input::GetGamepadTrigger(engine::GamepadTrigger::Left) > kPadPress)) v->ControlBrake();
    // The stick acts as a switch: at -0.5 it passes -0.35 and steers a full -1, just as the key
    // does, while at -0.2 it does nothing.
    if (held(steerLeft) || steer < -kPadPress) v->ControlTurning(-1);
    if (held(steerRight) || steer > kPadPress) v->ControlTurning(1);
    if (held(strafeLeft)) v->ControlStrafing(-1);
    if (held(strafeRight)) v->ControlStrafing(1);
    // Boost works on edges, starting on the press and stopping on the release, unlike the controls
    // above, which are repeated each frame while held.
    if (down(boost) || (pad && Input::GetGamepadButtonDown(GamepadButton::A))) v->Boost();
    if (up(boost) || (pad && Input::GetGamepadButtonUp(GamepadButton::A))) v->StopBoost();
    // Called each frame while held, with boostLength passed along each time.
    if (held(oneShotBoost) || (pad && Input::GetGamepadButton(GamepadButton::B))) v->OneShotBoost(boostLength);
}

}  // namespace game
