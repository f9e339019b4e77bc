// Actions evaluated on the input snapshot, and their JSON table.
#include "engine/input/InputActions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/input/internal/InputState.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// A negative pad means any pad, so one pad holding the button is enough. A pad number of
// kMaxGamepads or more matches no slot and reads as not held.
bool PadHeld(const InputSnapshot& s, int pad, GamepadButton b) {
    for (int p = 0; p < Input::kMaxGamepads; ++p)
        if ((pad < 0 || pad == p) && s.pads[static_cast<size_t>(p)].Button(b)) return true;
    return false;
}

// The strongest reading among the pads the binding accepts.
Vector2 PadVector(const InputSnapshot& s, const InputBinding& b) {
    // The winning pad's vector is taken whole, axes are not mixed between pads: with pad 0 at
    // (0.3, 0) and pad 1 at (0, -0.8) the result is (0, -0.8). On a tie the lower pad stays,
    // because the comparison is strict.
    Vector2 best{0, 0};
    for (int p = 0; p < Input::kMaxGamepads; ++p) {
        if (b.pad >= 0 && b.pad != p) continue;
        const GamepadState& pad = s.pads[static_cast<size_t>(p)];
        // A trigger goes into x with y at 0, so its length is its pull and it can be compared and
        // thresholded just like a stick.
        const Vector2 v = b.kind == InputBinding::Kind::GamepadStick
                              ? (b.stick == GamepadStick::Left ? pad.leftStick : pad.rightStick)
                              : Vector2{b.trigger == GamepadTrigger::Left ? pad.leftTrigger : pad.rightTrigger, 0};
        if (glm::length(v) > glm::length(best)) best = v;
    }
    return best;
}

// Brings every kind of binding to a vector whose length is its strength: keys and buttons give 0
// or 1, sticks and triggers anything between. Strongest and Pressed rely on this to compare unlike
// devices.
Vector2 BindingValue(const InputSnapshot& s, const InputBinding& b) {
    auto key = [&](KeyCode k) { return k != KeyCode::None && s.held[static_cast<size_t>(k)] ? 1.0f : 0.0f; };
    switch (b.kind) {
        case InputBinding::Kind::Key: return {key(b.key), 0};
        case InputBinding::Kind::MouseButton: return {static_cast<float>((s.buttonsHeld >> b.mouseButton) & 1u), 0};
        case InputBinding::Kind::GamepadButton: return {PadHeld(s, b.pad, b.padButton) ? 1.0f : 0.0f, 0};
        case InputBinding::Kind::GamepadStick:
        case InputBinding::Kind::GamepadTrigger: return PadVector(s, b);
        case InputBinding::Kind::Composite: {
            // Opposite keys cancel out: left and right together give x = 0.
            Vector2 v{key(b.right) - key(b.left), key(b.up) - key(b.down)};
            const float len = glm::length(v);
            // Keeps diagonals no stronger than a single key: up and right give (1, 1), length
            // 1.41, which becomes about (0.71, 0.71). Dividing only above 1 also keeps a zero
            // vector away from the division.
            return len > 1.0f ? v / len : v;
        }
    }
    return {0, 0};
}

// The result is tested as a bit against a device mask. A composite counts as keyboard because its
// four parts are keys.
uint8_t DeviceOf(const InputBinding& b) {
    switch (b.kind) {
        case InputBinding::Kind::Key:
        case InputBinding::Kind::Composite: return InputDevices::Keyboard;
        case InputBinding::Kind::MouseButton: return InputDevices::Mouse;
        case InputBinding::Kind::GamepadButton:
        case InputBinding::Kind::GamepadStick:
        case InputBinding::Kind::GamepadTrigger: return InputDevices::Gamepad;
    }
    return 0;
}

// Bindings of one action compete and are not added up: a key at 1 beats a stick at 0.4. On a tie
// the earlier binding in the list wins; with no matching binding the result is zero.
Vector2 Strongest(const InputSnapshot& s, const std::vector<InputBinding>& bindings,
                  uint8_t devices = InputDevices::All) {
    Vector2 best{0, 0};
    for (const InputBinding& b : bindings) {
        if (!(DeviceOf(b) & devices)) continue;
        const Vector2 v = BindingValue(s, b);
        if (glm::length(v) > glm::length(best)) best = v;
    }
    return best;
}

// Takes the snapshot as a parameter so that the same test can run on the current and the previous
// frame, which is how the edges below are found. A value exactly at the press point counts as
// pressed.
bool Pressed(const InputSnapshot& s, const std::vector<InputBinding>& bindings, uint8_t devices) {
    return glm::length(Strongest(s, bindings, devices)) >= InputAction::kPressPoint;
}

KeyCode KeyField(const Json& j, const char* field, std::string& why) {
    // A missing or non-string field becomes an empty name and is then reported like an unknown
    // key. The contains test must come first, since reading an absent field of a const object is
    // undefined.
    const std::string name = j.contains(field) && j[field].is_string() ? j[field].get<std::string>() : std::string();
    const KeyCode k = KeyCodeFromName(name);
    // Only the first problem is kept: a composite with both "up" and "left" wrong reports "up".
    if (k == KeyCode::None && why.empty()) why = std::string("unknown key \"") + name + "\" for \"" + field + "\"";
    return k;
}

// Empty `why` when the binding is good.
InputBinding ReadBinding(const Json& j, std::string& why) {
    // The binding may come back half filled, so the caller must look at `why` before using it.
    // When several kinds are given, the first in the chain below wins: an object with both
    // "composite" and "key" is read as a composite.
    InputBinding b;
    if (!j.is_object()) {
        why = "not an object";
        return b;
    }
    if (j.contains("pad")) {
        // The range is checked in 64 bits before narrowing, so 4294967296 is refused and cannot
        // wrap to pad 0.
        if (!j["pad"].is_number_integer() || j["pad"].get<int64_t>() < 0 || j["pad"].get<int64_t>() >= Input::kMaxGamepads)
            why = "\"pad\" must be 0..3";
        else
            b.pad = static_cast<int>(j["pad"].get<int64_t>());
    }
    // The field must exist when this is called. The match is case-sensitive, unlike key and
    // gamepad button names.
    auto side = [&](const char* field, bool& left) {
        const std::string v = j[field].is_string() ? j[field].get<std::string>() : std::string();
        if (v != "Left" && v != "Right") why = std::string("\"") + field + "\" must be \"Left\" or \"Right\"";
        left = v == "Left";
    };
    if (j.contains("composite")) {
        b.kind = InputBinding::Kind::Composite;
        b.composite = j["composite"].is_string() ? j["composite"].get<std::string>() : std::string();
        // All four directions are required; one missing key rejects the whole composite.
        b.up = KeyField(j, "up", why);
        b.down = KeyField(j, "down", why);
        b.left = KeyField(j, "left", why);
        b.right = KeyField(j, "right", why);
    } else if (j.contains("key")) {
        b.kind = InputBinding::Kind::Key;
        b.key = KeyField(j, "key", why);
    } else if (j.contains("mouseButton")) {
        b.kind = InputBinding::Kind::MouseButton;
        const Json& m = j["mouseButton"];
        if (!m.is_number_integer() || m.get<int64_t>() < 0 || m.get<int64_t>() >= kMouseButtonCount)
            why = "\"mouseButton\" must be 0..4";
        else
            b.mouseButton = static_cast<int>(m.get<int64_t>());
    } else if (j.contains("gamepadButton")) {
        b.kind = InputBinding::Kind::GamepadButton;
        const std::string name = j["gamepadButton"].is_string() ? j["gamepadButton"].get<std::string>() : std::string();
        b.padButton = GamepadButtonFromName(name);
        if (b.padButton == GamepadButton::Count) why = "unknown gamepad button \"" + name + "\"";
    } else if (j.contains("gamepadStick")) {
        b.kind = InputBinding::Kind::GamepadStick;
        bool left = true;
        side("gamepadStick", left);
        b.stick = left ? GamepadStick::Left : GamepadStick::Right;
    } else if (j.contains("gamepadTrigger")) {
        b.kind = InputBinding::Kind::GamepadTrigger;
        bool left = true;
        side("gamepadTrigger", left);
        b.trigger = left ? GamepadTrigger::Left : GamepadTrigger::Right;
    } else {
        why = "no key, mouseButton, gamepadButton, gamepadStick, gamepadTrigger or composite";
    }
    return b;
}

// Testing for an object first lets array entries of any type be passed in: a bare number yields an
// empty name, and the caller skips it.
std::string StringField(const Json& j, const char* field) {
    return j.is_object() && j.contains(field) && j[field].is_string() ? j[field].get<std::string>() : std::string();
}

}  // namespace

// An action without a flag of its own counts as enabled.
bool InputAction::enabled() const { return !enabled_ || *enabled_; }

Vector2 InputAction::ReadVector2() const { return enabled() ? Strongest(CurrentSnapshot(), bindings_) : Vector2{0, 0}; }
// The direction is lost: a stick at (-0.6, 0) reads 0.6. The cap is for sticks, whose corner (1,
// 1) has length 1.41.
float InputAction::ReadFloat() const { return std::min(glm::length(ReadVector2()), 1.0f); }
bool InputAction::IsPressed(uint8_t devices) const { return enabled() && Pressed(CurrentSnapshot(), bindings_, devices); }
// The edge belongs to the action as a whole: while one binding is held, pressing a second accepted
// one is no new press. Enabling an action whose key was already held last frame gives no press
// either.
bool InputAction::WasPressedThisFrame(uint8_t devices) const {
    return enabled() && Pressed(CurrentSnapshot(), bindings_, devices) && !Pressed(PreviousSnapshot(), bindings_, devices);
}
// An action disabled while held reports no release, since enabled() is asked first.
bool InputAction::WasReleasedThisFrame(uint8_t devices) const {
    return enabled() && !Pressed(CurrentSnapshot(), bindings_, devices) && Pressed(PreviousSnapshot(), bindings_, devices);
}

// Names match exactly, and the first of two equal names is found. The pointer leads into the map's
// own list and lasts only as long as that list is unchanged.
const InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (const InputAction& a : actions_)
        if (a.name() == name) return &a;
    return nullptr;
}

InputActionAsset InputActionAsset::Load(std::string_view resourceName) {
    auto text = Resources::LoadText(resourceName);
    if (!text) return {};  // logged by Resources
    return Parse(*text, resourceName);
}

// A fault in the file as a whole returns an empty asset; a bad map, action or binding is logged
// and left out while the rest is kept.
InputActionAsset InputActionAsset::Parse(std::string_view text, std::string_view source) {
    const std::string where = "[Input] " + std::string(source) + ": ";
    InputActionAsset asset;
    Json root;
    try {
        // Only this call is guarded against JSON exceptions, so everything read later has its type
        // tested first.
        root = Json::parse(text);
    } catch (const Json::exception& e) {
        Debug::LogError(where + "not JSON: " + e.what());
        return asset;
    }
    if (!root.is_object() || !root.contains("maps") || !root["maps"].is_array()) {
        Debug::LogError(where + "no \"maps\" array");
        return asset;
    }
    asset.name_ = StringField(root, "name");
    for (const Json& jm : root["maps"]) {
        InputActionMap map;
        map.name_ = StringField(jm, "name");
        if (map.name_.empty()) {
            Debug::LogError(where + "a map without a \"name\" is skipped");
            continue;
        }
        const Json* actions = jm.contains("actions") && jm["actions"].is_array() ? &jm["actions"] : nullptr;
        if (!actions) Debug::LogWarning(where + "map \"" + map.name_ + "\" has no \"actions\" array");
        // The conditional makes a temporary array, which the loop keeps alive until it ends;
        // nothing may hold a reference to `ja` afterwards.
        for (const Json& ja : actions ? *actions : Json::array()) {
            InputAction action;
            action.name_ = StringField(ja, "name");
            if (action.name_.empty()) {
                Debug::LogError(where + "an action without a \"name\" in map \"" + map.name_ + "\" is skipped");
                continue;
            }
            const std::string type = StringField(ja, "type");
            if (type == "Value")
                action.type_ = InputActionType::Value;
            else if (!type.empty() && type != "Button")
                Debug::LogError(where + "action \"" + action.name_ + "\": unknown type \"" + type + "\", Button used");
            if (ja.contains("initialStateCheck") && ja["initialStateCheck"].is_boolean())
                action.initialStateCheck_ = ja["initialStateCheck"].get<bool>();
            const Json* bindings = ja.contains("bindings") && ja["bindings"].is_array() ? &ja["bindings"] : nullptr;
            for (size_t i = 0; bindings && i < bindings->size(); ++i) {
                // Must start empty for each binding, or one bad entry would reject all those after
                // it.
                std::string why;
                InputBinding b = ReadBinding((*bindings)[i], why);
                if (!why.empty()) {
                    Debug::LogError(where + "action \"" + action.name_ + "\" binding " + std::to_string(i + 1) + ": " +
                                    why + "; skipped");
                    continue;
                }
                action.bindings_.push_back(std::move(b));
            }
            // Hands the map's flag to the action, which is what InputAction::enabled() reads.
            action.enabled_ = map.enabled_;
            map.actions_.push_back(std::move(action));
        }
        asset.maps_.push_back(std::move(map));
    }
    return asset;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) {
    for (InputActionMap& m : maps_)
        if (m.name() == name) return &m;
    return nullptr;
}

const InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
    return const_cast<InputActionAsset*>(this)->FindActionMap(name);
}

// "Player/Jump" looks for "Jump" in map "Player" only, with no fallback to other maps. Only the
// first slash splits, so "A/B/C" asks map "A" for "B/C".
const InputAction* InputActionAsset::FindAction(std::string_view path) const {
    const auto slash = path.find('/');
    if (slash != std::string_view::npos) {
        const InputActionMap* m = FindActionMap(path.substr(0, slash));
        return m ? m->FindAction(path.substr(slash + 1)) : nullptr;
    }
    // Without a slash the maps are searched in file order, so an action name used in two maps
    // needs its path to reach the second.
    for (const InputActionMap& m : maps_)
        if (const InputAction* a = m.FindAction(path)) return a;
    return nullptr;
}

}  // namespace engine
