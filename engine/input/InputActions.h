#pragma once
// Desktop bindings: named actions in named maps, bound to keys, mouse buttons, gamepad buttons,
// sticks and triggers, read from a JSON asset (assets/input/PlayerActions.json):
//
//   {"name": "PlayerActions", "maps": [{"name": "OnFoot", "actions": [
//     {"name": "Movement", "type": "Value", "initialStateCheck": true, "bindings": [
//        {"composite": "WSAD", "up": "W", "down": "S", "left": "A", "right": "D"},
//        {"gamepadStick": "Left"}]},
//     {"name": "Firing", "type": "Button", "bindings": [{"mouseButton": 0}, {"key": "Return"}]}]}]}
//
// A binding is one of {"key": name}, {"mouseButton": 0..4}, {"gamepadButton": name},
// {"gamepadStick": "Left"|"Right"}, {"gamepadTrigger": "Left"|"Right"} or a 2D composite of four
// keys; pad bindings take an optional "pad" (0..3, default: any pad). Actions read the frame's
// input snapshot, so every reader in a frame sees the same values. A bad binding is logged with
// the file and action and skipped; a missing or malformed file is logged and gives an asset with
// no maps, whose look-ups return null. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

enum class InputActionType : uint8_t { Button, Value };

// Device masks for reads that count only some of an action's bindings (a mouse the game does
// not hold, say).
struct InputDevices {
    static constexpr uint8_t Keyboard = 1;  // keys and key composites
    static constexpr uint8_t Mouse = 2;
    static constexpr uint8_t Gamepad = 4;
    static constexpr uint8_t All = Keyboard | Mouse | Gamepad;
};

struct InputBinding {
    enum class Kind : uint8_t { Key, MouseButton, GamepadButton, GamepadStick, GamepadTrigger, Composite };
    Kind kind = Kind::Key;
    KeyCode key = KeyCode::None;
    int mouseButton = 0;
    GamepadButton padButton = GamepadButton::A;
    GamepadStick stick = GamepadStick::Left;
    GamepadTrigger trigger = GamepadTrigger::Left;
    int pad = -1;  // -1: any pad
    // Composite: its name ("WSAD", "Arrows") and its four keys.
    std::string composite;
    KeyCode up = KeyCode::None, down = KeyCode::None, left = KeyCode::None, right = KeyCode::None;
};

class InputAction {
public:
    // A value past this reads as pressed (a half-pulled trigger, a stick half way).
    static constexpr float kPressPoint = 0.5f;

    const std::string& name() const { return name_; }
    InputActionType type() const { return type_; }
    bool initialStateCheck() const { return initialStateCheck_; }
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    // Its map is enabled; a disabled action reads zero and never pressed.
    bool enabled() const;

    // The strongest of its bindings this frame: a stick or composite as it stands (composites
    // normalised, so diagonals are not faster), a key or button as (1, 0), a trigger as (v, 0).
    Vector2 ReadVector2() const;
    // The strongest binding's magnitude, 0..1.
    float ReadFloat() const;
    // `devices`: the bindings counted (InputDevices).
    bool IsPressed(uint8_t devices = InputDevices::All) const;
    bool WasPressedThisFrame(uint8_t devices = InputDevices::All) const;
    bool WasReleasedThisFrame(uint8_t devices = InputDevices::All) const;

private:
    friend class InputActionAsset;
    std::string name_;
    InputActionType type_ = InputActionType::Button;
    bool initialStateCheck_ = false;
    std::vector<InputBinding> bindings_;
    std::shared_ptr<bool> enabled_;
};

class InputActionMap {
public:
    const std::string& name() const { return name_; }
    const std::vector<InputAction>& actions() const { return actions_; }
    // Null for an unknown name.
    const InputAction* FindAction(std::string_view name) const;
    void Enable() { *enabled_ = true; }
    void Disable() { *enabled_ = false; }
    bool enabled() const { return *enabled_; }

private:
    friend class InputActionAsset;
    std::string name_;
    std::vector<InputAction> actions_;
    // Shared with its actions (and with copies of the asset), so they see Enable and Disable.
    // Maps start enabled.
    std::shared_ptr<bool> enabled_ = std::make_shared<bool>(true);
};

class InputActionAsset {
public:
    // A resource by name ("input/PlayerActions").
    static InputActionAsset Load(std::string_view resourceName);
    // `source` names the text in log lines.
    static InputActionAsset Parse(std::string_view json, std::string_view source);

    const std::string& name() const { return name_; }
    const std::vector<InputActionMap>& maps() const { return maps_; }
    InputActionMap* FindActionMap(std::string_view name);
    const InputActionMap* FindActionMap(std::string_view name) const;
    // "OnFoot/Firing", or a bare action name searched in every map. Null when unknown.
    const InputAction* FindAction(std::string_view path) const;

private:
    std::string name_;
    std::vector<InputActionMap> maps_;
};

}  // namespace engine
