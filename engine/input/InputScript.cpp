// Input timelines: builders, JSON reading and writing.
#include "engine/input/InputScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Builds, reads and writes timelines of input events held in one list ordered by frame. The
// builder methods and Parse both insert through Add, which is what keeps that order. Parse hands
// each array element to ReadEntry, which checks it and fills one event, and a single bad entry
// rejects the whole timeline. LoadFile puts file reading and logging around Parse, and ToJson
// writes the same keys that ReadEntry looks for. A phase name's place in this table is its
// TouchPhase value in both directions, so the table and the enum must keep the same order.
constexpr std::string_view kPhaseNames[] = {"began", "moved", "stationary", "ended", "canceled"};

// A value outside the table is written as "moved" instead of reading past its end; a negative one
// becomes a huge size_t and takes the same way out.
std::string PhaseName(TouchPhase p) {
    const auto i = static_cast<size_t>(p);
    return i < std::size(kPhaseNames) ? std::string(kPhaseNames[i]) : "moved";
}

// Writes out only on success, so a field that is refused keeps its default. Whole numbers pass as
// well as fractions.
bool ReadNumber(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

// The size is tested before j[0] and j[1] are read. If only the second number is bad, out.x has
// already changed, which is harmless because the callers then reject the entry.
bool ReadVector(const Json& j, Vector2& out) {
    return j.is_array() && j.size() == 2 && ReadNumber(j[0], out.x) && ReadNumber(j[1], out.y);
}

// The limit is exclusive. The value is compared as 64 bits before it is narrowed: 4294967296 cut
// down to an int first would become 0 and pass as a valid index. A fraction such as 1.0 is
// refused.
bool ReadIndex(const Json& j, int limit, int& out) {
    if (!j.is_number_integer()) return false;
    const auto v = j.get<int64_t>();
    if (v < 0 || v >= limit) return false;
    out = static_cast<int>(v);
    return true;
}

// The floats widen to double in JSON, so 0.1f is written as 0.10000000149011612 and narrows back
// to exactly the same float when read.
Json Pair(Vector2 v) { return Json::array({v.x, v.y}); }

// One entry of the timeline; an empty string when it is fine, else what is wrong.
std::string ReadEntry(const Json& j, InputEvent& e) {
    if (!j.is_object()) return "not an object";
    // Each contains test must come before its [], because indexing a const JSON object with a
    // missing key is undefined. The upper bound of 2^30 makes the cast to int below fit.
    if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<int64_t>() < 0 ||
        j["frame"].get<int64_t>() > (int64_t{1} << 30))
        return "\"frame\" must be a whole number >= 0";
    e.frame = static_cast<int>(j["frame"].get<int64_t>());

    // The first key found in this order decides the kind of event and the others are ignored: an
    // entry with both "touch" and "key" is a touch.
    if (j.contains("touch")) {
        e.kind = InputEvent::Kind::Touch;
        if (!ReadIndex(j["touch"], Input::kMaxTouches, e.index)) return "\"touch\" must be a slot 0..9";
        const std::string phase = j.value("phase", std::string());
        auto it = std::find(std::begin(kPhaseNames), std::end(kPhaseNames), phase);
        if (it == std::end(kPhaseNames)) return "unknown touch phase \"" + phase + "\"";
        // The offset in the table becomes the enum value, so "ended" gives 3.
        e.phase = static_cast<TouchPhase>(it - std::begin(kPhaseNames));
        const bool hasX = j.contains("x"), hasY = j.contains("y");
        // One coordinate is enough to set hasValue, which makes a lone "x" or "y" an error below
        // instead of a touch that quietly keeps its old position.
        e.hasValue = hasX || hasY;
        if (e.hasValue && !(hasX && hasY && ReadNumber(j["x"], e.value.x) && ReadNumber(j["y"], e.value.y)))
            return "touch needs numbers \"x\" and \"y\"";
        if (!e.hasValue && (e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved))
            return "touch " + phase + " needs \"x\" and \"y\"";
        return {};
    }
    if (j.contains("key")) {
        e.kind = InputEvent::Kind::Key;
        // A key that is not a string falls back to an empty name, since get would throw on the
        // wrong type.
        const std::string name = j["key"].is_string() ? j["key"].get<std::string>() : std::string();
        e.key = KeyCodeFromName(name);
        if (e.key == KeyCode::None) return "unknown key \"" + name + "\"";
        if (!j.contains("down") || !j["down"].is_boolean()) return "key needs \"down\": true or false";
        e.down = j["down"].get<bool>();
        return {};
    }
    if (j.contains("pointer")) {
        e.kind = InputEvent::Kind::PointerMove;
        e.addDelta = true;
        return ReadVector(j["pointer"], e.value) ? std::string() : "\"pointer\" must be [x, y]";
    }
    if (j.contains("mouseDelta")) {
        e.kind = InputEvent::Kind::MouseDelta;
        return ReadVector(j["mouseDelta"], e.value) ? std::string() : "\"mouseDelta\" must be [x, y]";
    }
    if (j.contains("mouseButton")) {
        e.kind = InputEvent::Kind::MouseButton;
        if (!ReadIndex(j["mouseButton"], kMouseButtonCount, e.index)) return "\"mouseButton\" must be 0..4";
        if (!j.contains("down") || !j["down"].is_boolean()) return "mouseButton needs \"down\": true or false";
        e.down = j["down"].get<bool>();
        return {};
    }
    if (j.contains("scroll")) {
        e.kind = InputEvent::Kind::Scroll;
        return ReadVector(j["scroll"], e.value) ? std::string() : "\"scroll\" must be [x, y]";
    }
    if (j.contains("pad")) {
        if (!ReadIndex(j["pad"], Input::kMaxGamepads, e.index)) return "\"pad\" must be 0..3";
        // "connected": false ends the entry here and any sticks or buttons beside it are not read.
        // With true, the entry goes on as an ordinary pad event, which is valid even when it names
        // no field.
        if (j.contains("connected")) {
            if (!j["connected"].is_boolean()) return "\"connected\" must be true or false";
            if (!j["connected"].get<bool>()) {
                e.kind = InputEvent::Kind::PadDisconnect;
                return {};
            }
        }
        e.kind = InputEvent::Kind::Pad;
        if (j.contains("leftStick")) {
            if (!ReadVector(j["leftStick"], e.pad.leftStick)) return "\"leftStick\" must be [x, y]";
            // The flag tells a stick that was given as [0, 0] from one that was not mentioned.
            e.padFields |= InputEvent::kLeftStick;
        }
        if (j.contains("rightStick")) {
            if (!ReadVector(j["rightStick"], e.pad.rightStick)) return "\"rightStick\" must be [x, y]";
            e.padFields |= InputEvent::kRightStick;
        }
        if (j.contains("leftTrigger")) {
            if (!ReadNumber(j["leftTrigger"], e.pad.leftTrigger)) return "\"leftTrigger\" must be a number";
            e.padFields |= InputEvent::kLeftTrigger;
        }
        if (j.contains("rightTrigger")) {
            if (!ReadNumber(j["rightTrigger"], e.pad.rightTrigger)) return "\"rightTrigger\" must be a number";
            e.padFields |= InputEvent::kRightTrigger;
        }
        if (j.contains("buttons")) {
            if (!j["buttons"].is_object()) return "\"buttons\" must be an object";
            for (const auto& [name, down] : j["buttons"].items()) {
                const GamepadButton b = GamepadButtonFromName(name);
                // Count serves as the "no such button" result, so it must never reach the shift
                // below.
                if (b == GamepadButton::Count) return "unknown pad button \"" + name + "\"";
                if (!down.is_boolean()) return "pad button \"" + name + "\" must be true or false";
                // The mask says which buttons the entry mentions and the pad state says whether
                // they are down. {"A": true, "Start": false} sets two mask bits but only one
                // pressed button.
                e.padButtonMask |= 1u << static_cast<unsigned>(b);
                e.pad.SetButton(b, down.get<bool>());
            }
        }
        return {};
    }
    return "no touch, key, pointer, mouseDelta, mouseButton, scroll or pad";
}

}  // namespace

InputScript& InputScript::Add(const InputEvent& event) {
    // Sorted by frame; a frame's events keep their order.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.frame,
                               [](int frame, const InputEvent& e) { return frame < e.frame; });
    // upper_bound lands after the events of the same frame: adding frame 5 to 0, 5, 5, 9 inserts
    // at index 3. With lower_bound it would go in at index 1 and reverse the order within the
    // frame.
    events_.insert(at, event);
    return *this;
}

InputScript& InputScript::Touch(int frame, int slot, TouchPhase phase, Vector2 position) {
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.frame = frame;
    e.index = slot;
    e.phase = phase;
    e.value = position;
    return Add(e);
}

// With hasValue off, no position is carried, and ToJson leaves out "x" and "y".
InputScript& InputScript::TouchEnd(int frame, int slot, TouchPhase phase) {
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.frame = frame;
    e.index = slot;
    e.phase = phase;
    e.hasValue = false;
    return Add(e);
}

InputScript& InputScript::Key(int frame, KeyCode key, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.frame = frame;
    e.key = key;
    e.down = down;
    return Add(e);
}

// Sets addDelta just as ReadEntry does for "pointer", so a timeline built in code compares equal
// to the same one read from JSON.
InputScript& InputScript::Pointer(int frame, Vector2 position) {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerMove;
    e.frame = frame;
    e.value = position;
    e.addDelta = true;
    return Add(e);
}

InputScript& InputScript::MouseDelta(int frame, Vector2 delta) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseDelta;
    e.frame = frame;
    e.value = delta;
    return Add(e);
}

// The button is stored as given; the 0..4 range test is in ReadEntry, so callers of the builder
// must keep to that range themselves.
InputScript& InputScript::MouseButton(int frame, int button, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseButton;
    e.frame = frame;
    e.index = button;
    e.down = down;
    return Add(e);
}

InputScript& InputScript::Scroll(int frame, Vector2 steps) {
    InputEvent e;
    e.kind = InputEvent::Kind::Scroll;
    e.frame = frame;
    e.value = steps;
    return Add(e);
}

// Only the chosen stick is filled and flagged. To move both sticks in one frame, add two events.
InputScript& InputScript::PadStick(int frame, int pad, GamepadStick stick, Vector2 value) {
    InputEvent e;
    e.kind = InputEvent::Kind::Pad;
    e.frame = frame;
    e.index = pad;
    if (stick == GamepadStick::Left) {
        e.pad.leftStick = value;
        e.padFields = InputEvent::kLeftStick;
    } else {
        e.pad.rightStick = value;
        e.padFields = InputEvent::kRightStick;
    }
    return Add(e);
}

InputScript& InputScript::PadTrigger(int frame, int pad, GamepadTrigger trigger, float value) {
    InputEvent e;
    e.kind = InputEvent::Kind::Pad;
    e.frame = frame;
    e.index = pad;
    if (trigger == GamepadTrigger::Left) {
        e.pad.leftTrigger = value;
        e.padFields = InputEvent::kLeftTrigger;
    } else {
        e.pad.rightTrigger = value;
        e.padFields = InputEvent::kRightTrigger;
    }
    return Add(e);
}

// Both the mask bit and the state are needed: a release has its bit set in the mask while the
// button in the pad state is up. The button must be a real one, not Count.
InputScript& InputScript::PadButton(int frame, int pad, GamepadButton button, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::Pad;
    e.frame = frame;
    e.index = pad;
    e.padButtonMask = 1u << static_cast<unsigned>(button);
    e.pad.SetButton(button, down);
    return Add(e);
}

InputScript& InputScript::PadDisconnect(int frame, int pad) {
    InputEvent e;
    e.kind = InputEvent::Kind::PadDisconnect;
    e.frame = frame;
    e.index = pad;
    return Add(e);
}

// All or nothing: the first bad entry gives nullopt and sets error, which is left alone on
// success. An empty array is a valid, empty script.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {
        error = std::string("not JSON: ") + e.what();
        return std::nullopt;
    }
    if (!root.is_array()) {
        error = "a timeline is an array of entries";
        return std::nullopt;
    }
    InputScript script;
    for (size_t i = 0; i < root.size(); ++i) {
        InputEvent e;
        std::string why = ReadEntry(root[i], e);
        if (!why.empty()) {
            // Entries are counted from 1 in messages, so root[3] is reported as "entry 4".
            error = "entry " + std::to_string(i + 1) + ": " + why;
            return std::nullopt;
        }
        script.Add(e);
    }
    return script;
}

std::optional<InputScript> InputScript::LoadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Catches a file that did not open. An empty file gets past this, because inserting an empty
    // buffer marks text as failed and not in; Parse then reports it as not being JSON.
    if (!in) {
        Debug::LogError("[Input] Cannot read input script " + path.string());
        return std::nullopt;
    }
    std::string error;
    auto script = Parse(text.str(), error);
    if (!script) Debug::LogError("[Input] Bad input script " + path.string() + ": " + error);
    return script;
}

// Writes only the fields an event sets, in the form ReadEntry accepts.
std::string InputScript::ToJson() const {
    Json out = Json::array();
    for (const InputEvent& e : events_) {
        Json j{{"frame", e.frame}};
        switch (e.kind) {
            case InputEvent::Kind::Touch:
                j["touch"] = e.index;
                j["phase"] = PhaseName(e.phase);
                if (e.hasValue) {
                    j["x"] = e.value.x;
                    j["y"] = e.value.y;
                }
                break;
            case InputEvent::Kind::Key:
                j["key"] = std::string(KeyCodeName(e.key));
                j["down"] = e.down;
                break;
            case InputEvent::Kind::PointerMove: j["pointer"] = Pair(e.value); break;
            case InputEvent::Kind::MouseDelta: j["mouseDelta"] = Pair(e.value); break;
            case InputEvent::Kind::MouseButton:
                j["mouseButton"] = e.index;
                j["down"] = e.down;
                break;
            case InputEvent::Kind::Scroll: j["scroll"] = Pair(e.value); break;
            case InputEvent::Kind::Pad: {
                j["pad"] = e.index;
                // Tests the flags and not the values, so a stick returning to the centre is still
                // written.
                if (e.padFields & InputEvent::kLeftStick) j["leftStick"] = Pair(e.pad.leftStick);
                if (e.padFields & InputEvent::kRightStick) j["rightStick"] = Pair(e.pad.rightStick);
                if (e.padFields & InputEvent::kLeftTrigger) j["leftTrigger"] = e.pad.leftTrigger;
                if (e.padFields & InputEvent::kRightTrigger) j["rightTrigger"] = e.pad.rightTrigger;
                if (e.padButtonMask) {
                    Json buttons = Json::object();
                    // Walks the mask bit by bit and writes the state of each button it names, so
                    // releases come out as false and unmentioned buttons stay absent.
                    for (unsigned b = 0; b < static_cast<unsigned>(GamepadButton::Count); ++b)
                        if ((e.padButtonMask >> b) & 1u)
                            buttons[std::string(GamepadButtonName(static_cast<GamepadButton>(b)))] =
                                e.pad.Button(static_cast<GamepadButton>(b));
                    j["buttons"] = buttons;
                }
                break;
            }
            case InputEvent::Kind::PadDisconnect:
                j["pad"] = e.index;
                j["connected"] = false;
                break;
        }
        out.push_back(std::move(j));
    }
    return out.dump(1);
}

}  // namespace engine
