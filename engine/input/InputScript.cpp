// Input timelines: builders, JSON reading and writing.
#include "engine/input/InputScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/platform/Files.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// The order must match TouchPhase's enumerators: PhaseName indexes this table with the enum value,
// and ReadEntry turns a found position back into the enum.
constexpr std::string_view kPhaseNames[] = {"began", "moved", "stationary", "ended", "canceled"};

// A value outside the table is written as "moved", so ToJson still produces a phase that ReadEntry
// accepts.
std::string PhaseName(TouchPhase p) {
    const auto i = static_cast<size_t>(p);
    return i < std::size(kPhaseNames) ? std::string(kPhaseNames[i]) : "moved";
}

// Takes whole numbers as well as fractions. `out` is written only on success, so a caller's
// default survives a refusal.
bool ReadNumber(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

// The array and size tests must come first: indexing a const JSON array past its end is undefined.
// When only the second number is bad, out.x has already been written, so callers drop the event on
// false.
bool ReadVector(const Json& j, Vector2& out) {
    return j.is_array() && j.size() == 2 && ReadNumber(j[0], out.x) && ReadNumber(j[1], out.y);
}

// `limit` is exclusive: 10 accepts 0..9. A fraction such as 1.0 is refused. An unsigned value too
// large for int64_t wraps to a negative one (18446744073709551615 becomes -1), so the lower test
// catches it.
bool ReadIndex(const Json& j, int limit, int& out) {
    if (!j.is_number_integer()) return false;
    const auto v = j.get<int64_t>();
    if (v < 0 || v >= limit) return false;
    out = static_cast<int>(v);
    return true;
}

// The floats are stored as doubles and dumped with enough digits to read back the same, so
// ReadVector recovers the exact values.
Json Pair(Vector2 v) { return Json::array({v.x, v.y}); }

// The fields each kind of entry may have; any other is refused, so a misspelt one ("leftstick")
// is not silently ignored.
bool Allowed(std::string_view kind, std::string_view field) {
    // Pairs of kind and extra field. The kinds' own names are not listed as extras, so an entry
    // with two kinds is refused: with both "key" and "pad" the kind is "key", and {"key", "pad"}
    // is not in the table.
    static constexpr std::pair<std::string_view, std::string_view> kFields[] = {
        {"touch", "phase"},      {"touch", "x"},          {"touch", "y"},       {"key", "down"},
        {"mouseButton", "down"}, {"pad", "connected"},    {"pad", "leftStick"}, {"pad", "rightStick"},
        {"pad", "leftTrigger"},  {"pad", "rightTrigger"}, {"pad", "buttons"},   {"pointer", "delta"},
    };
    if (field == "frame" || field == kind) return true;
    return std::find(std::begin(kFields), std::end(kFields),
                     std::pair<std::string_view, std::string_view>{kind, field}) != std::end(kFields);
}

// Null means the field is absent; a field present with the wrong type still comes back, for the
// caller to refuse. The pointer is into `j`, so it lasts only as long as `j` does.
const Json* Field(const Json& j, const char* name) {
    auto it = j.find(name);
    return it == j.end() ? nullptr : &*it;
}

// Used for both the "step" entry and a recording's header, so the two share one range. The range
// is tested on the narrowed float: a tiny 1e-60 that becomes 0 is refused too.
bool ReadStep(const Json& j, float& out) {
    float v = 0;
    if (!ReadNumber(j, v) || !(v > 0) || v > 1) return false;
    out = v;
    return true;
}

// Both sizes are checked before `out` is written. Whole numbers up to 16384 are exact in a float,
// so ToJson's cast back to int gives the same size.
bool ReadScreen(const Json& j, Vector2& out) {
    if (!j.is_array() || j.size() != 2) return false;
    for (const Json& n : j)
        if (!n.is_number_integer() || n.get<int64_t>() < 1 || n.get<int64_t>() > 16384) return false;
    out = Vector2(static_cast<float>(j[0].get<int64_t>()), static_cast<float>(j[1].get<int64_t>()));
    return true;
}

// One entry of the timeline; an empty string when it is fine, else what is wrong.
std::string ReadEntry(const Json& j, InputEvent& e) {
    if (!j.is_object()) return "not an object";
    // The tests run in this order because reading the number needs a field that exists and is a
    // whole number. The cap of 2^30 (1073741824) keeps the cast to int below from overflowing.
    const Json* frame = Field(j, "frame");
    if (!frame || !frame->is_number_integer() || frame->get<int64_t>() < 0 ||
        frame->get<int64_t>() > (int64_t{1} << 30))
        return "\"frame\" must be a whole number >= 0";
    e.frame = static_cast<int>(frame->get<int64_t>());

    // The first name in this table that the entry contains becomes its kind, whatever the order in
    // the file. A new kind needs its name here, a branch below and its extra fields in Allowed.
    static constexpr std::string_view kKinds[] = {"touch", "key",    "pointer",       "mouseDelta", "mouseButton",
                                                  "scroll", "pad",   "step",          "screen",     "mouseCaptured",
                                                  "focus", "background"};
    std::string_view kind;
    for (std::string_view k : kKinds)
        if (j.contains(k)) {
            kind = k;
            break;
        }
    if (kind.empty())
        return "no touch, key, pointer, mouseDelta, mouseButton, scroll, pad, step, screen, mouseCaptured, focus or "
               "background";
    // Field names are checked before any value is read, so a misspelt optional field is reported
    // instead of being taken as left out.
    for (const auto& [field, value] : j.items())
        if (!Allowed(kind, field)) return "unknown key \"" + field + "\"";
    // Indexing a const object by a key it lacks is undefined; the search above has already shown
    // that this key exists.
    const Json& head = j[std::string(kind)];
    // Reads the required "down" into the event and returns an empty string on success, so key and
    // mouse button entries can return its result as their own.
    auto down = [&](const char* what) -> std::string {
        const Json* d = Field(j, "down");
        if (!d || !d->is_boolean()) return std::string(what) + " needs \"down\": true or false";
        e.down = d->get<bool>();
        return {};
    };

    if (kind == "touch") {
        e.kind = InputEvent::Kind::Touch;
        if (!ReadIndex(head, Input::kMaxTouches, e.index)) return "\"touch\" must be a slot 0..9";
        const Json* phase = Field(j, "phase");
        if (!phase || !phase->is_string())
            return "touch needs \"phase\": \"began\", \"moved\", \"ended\" or \"canceled\"";
        const std::string name = phase->get<std::string>();
        auto it = std::find(std::begin(kPhaseNames), std::end(kPhaseNames), name);
        if (it == std::end(kPhaseNames)) return "unknown touch phase \"" + name + "\"";
        // The position in the table is the enum value: "ended" is found at 3 and becomes the
        // enumerator with value 3.
        e.phase = static_cast<TouchPhase>(it - std::begin(kPhaseNames));
        const Json* x = Field(j, "x");
        const Json* y = Field(j, "y");
        // One coordinate is enough to count as a position, so an entry with "x" but no "y" is
        // refused by the next test instead of losing its "x".
        e.hasValue = x || y;
        if (e.hasValue && !(x && y && ReadNumber(*x, e.value.x) && ReadNumber(*y, e.value.y)))
            return "touch needs numbers \"x\" and \"y\"";
        // Began and Moved must say where the finger is. The other phases may leave the position
        // out; hasValue is then false and the slot keeps its last one.
        if (!e.hasValue && (e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved))
            return "touch " + name + " needs \"x\" and \"y\"";
        return {};
    }
    if (kind == "key") {
        e.kind = InputEvent::Kind::Key;
        // Asking for a string from another JSON type would throw, so a number or null is looked up
        // as an empty name instead.
        const std::string name = head.is_string() ? head.get<std::string>() : std::string();
        e.key = KeyCodeFromName(name);
        // None stands for "no such key", so an entry cannot name it as a key to press.
        if (e.key == KeyCode::None) return "unknown key \"" + name + "\"";
        return down("key");
    }
    if (kind == "pointer") {
        e.kind = InputEvent::Kind::PointerMove;
        // Counting the move is the default in JSON though not in InputEvent, so it is set before
        // the optional "delta" is read. The Pointer builder sets the same.
        e.addDelta = true;
        if (const Json* d = Field(j, "delta")) {
            if (!d->is_boolean()) return "\"delta\" must be true or false";
            e.addDelta = d->get<bool>();
        }
        return ReadVector(head, e.value) ? std::string() : "\"pointer\" must be [x, y]";
    }
    if (kind == "mouseDelta") {
        e.kind = InputEvent::Kind::MouseDelta;
        return ReadVector(head, e.value) ? std::string() : "\"mouseDelta\" must be [x, y]";
    }
    if (kind == "mouseButton") {
        e.kind = InputEvent::Kind::MouseButton;
        if (!ReadIndex(head, kMouseButtonCount, e.index)) return "\"mouseButton\" must be 0..4";
        return down("mouseButton");
    }
    if (kind == "scroll") {
        e.kind = InputEvent::Kind::Scroll;
        return ReadVector(head, e.value) ? std::string() : "\"scroll\" must be [x, y]";
    }
    if (kind == "step") {
        e.kind = InputEvent::Kind::Step;
        // The seconds go in value.x and value.y stays 0, as FrameStep builds it, so an event from
        // JSON compares equal to one built in code.
        if (!ReadStep(head, e.value.x)) return "\"step\" must be seconds above 0 and at most 1";
        return {};
    }
    // These three share one shape, a single boolean kept in `down`; Capture is what remains when
    // the kind is neither "focus" nor "background".
    if (kind == "mouseCaptured" || kind == "focus" || kind == "background") {
        e.kind = kind == "focus"        ? InputEvent::Kind::Focus
                 : kind == "background" ? InputEvent::Kind::Background
                                        : InputEvent::Kind::Capture;
        if (!head.is_boolean()) return "\"" + std::string(kind) + "\" must be true or false";
        e.down = head.get<bool>();
        return {};
    }
    if (kind == "screen") {
        e.kind = InputEvent::Kind::Screen;
        if (!ReadScreen(head, e.value)) return "\"screen\" must be [width, height] in whole pixels, 1 to 16384";
        return {};
    }
    // pad
    if (!ReadIndex(head, Input::kMaxGamepads, e.index)) return "\"pad\" must be 0..3";
    // False turns the entry into a PadDisconnect and returns before the sticks, triggers and
    // buttons are read, so any given beside it have no effect. True goes on as an ordinary Pad
    // event.
    if (const Json* c = Field(j, "connected")) {
        if (!c->is_boolean()) return "\"connected\" must be true or false";
        if (!c->get<bool>()) {
            e.kind = InputEvent::Kind::PadDisconnect;
            return {};
        }
    }
    e.kind = InputEvent::Kind::Pad;
    if (const Json* v = Field(j, "leftStick")) {
        if (!ReadVector(*v, e.pad.leftStick)) return "\"leftStick\" must be [x, y]";
        // The bit records that the stick was given, which its value cannot show: [0, 0] is a real
        // position, not a missing one. The other sticks and triggers below work the same way.
        e.padFields |= InputEvent::kLeftStick;
    }
    if (const Json* v = Field(j, "rightStick")) {
        if (!ReadVector(*v, e.pad.rightStick)) return "\"rightStick\" must be [x, y]";
        e.padFields |= InputEvent::kRightStick;
    }
    if (const Json* v = Field(j, "leftTrigger")) {
        if (!ReadNumber(*v, e.pad.leftTrigger)) return "\"leftTrigger\" must be a number";
        e.padFields |= InputEvent::kLeftTrigger;
    }
    if (const Json* v = Field(j, "rightTrigger")) {
        if (!ReadNumber(*v, e.pad.rightTrigger)) return "\"rightTrigger\" must be a number";
        e.padFields |= InputEvent::kRightTrigger;
    }
    if (const Json* buttons = Field(j, "buttons")) {
        if (!buttons->is_object()) return "\"buttons\" must be an object";
        for (const auto& [name, pressed] : buttons->items()) {
            const GamepadButton b = GamepadButtonFromName(name);
            // Count is the lookup's answer for an unknown name, and must be refused before it is
            // used as a bit number.
            if (b == GamepadButton::Count) return "unknown pad button \"" + name + "\"";
            if (!pressed.is_boolean()) return "pad button \"" + name + "\" must be true or false";
            // The mask says which buttons are mentioned and pad holds their states. {"A": true,
            // "Start": false} sets two mask bits but presses only A. Button values must stay below
            // 32 to fit the mask.
            e.padButtonMask |= 1u << static_cast<unsigned>(b);
            e.pad.SetButton(b, pressed.get<bool>());
        }
    }
    return {};
}

// The 1-based line of byte `offset`.
int LineAt(std::string_view text, size_t offset) {
    // An error position may lie past the end of the text; clamping keeps the count below within
    // it.
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The line on which top-level entry `entry` (1-based) of a JSON array starts; 0 when the text
// has fewer entries. Brackets and commas inside strings do not count.
int LineOfEntry(std::string_view json, size_t entry) {
    int line = 1, depth = 0;
    size_t seen = 0;
    bool inString = false, escaped = false, expectEntry = false;
    for (char c : json) {
        if (c == '\n') ++line;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        // Whitespace is already skipped, so this is the first character of an entry. The test for
        // "]" keeps an empty array from counting as one entry. The character still goes on to the
        // tests below, which must see it if it opens a string or a bracket.
        if (expectEntry && depth == 1 && c != ']') {
            expectEntry = false;
            if (++seen == entry) return line;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            // Only the outermost bracket announces an entry; arrays and objects inside entries
            // merely raise the depth, which also hides their commas.
            if (++depth == 1) expectEntry = true;
        } else if (c == ']' || c == '}')
            --depth;
        else if (c == ',' && depth == 1)
            expectEntry = true;
    }
    return 0;
}

// The DOM builder, keeping the byte at which the text went wrong: a number too large for a
// double is reported without a position otherwise.
struct PositionedDom : nlohmann::detail::json_sax_dom_parser<Json> {
    using nlohmann::detail::json_sax_dom_parser<Json>::json_sax_dom_parser;
    // Parse turns this into a line with LineAt; it stays 0 when no error is reported.
    size_t errorAt = 0;
    std::string message;
    // Hides the base class's handler, which sax_parse would otherwise call on this type. A
    // template, because the parser passes exceptions of different types for bad syntax and for
    // numbers out of range. Returning false stops the parse.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& ex) {
        errorAt = position;
        message = ex.what();
        return false;
    }
};

}  // namespace

// The builders all end here, and the order kept here is what lets lastFrame() read just the last
// event. Frames, slots and values are taken as given; the range checks belong to the JSON readers.
InputScript& InputScript::Add(const InputEvent& event) {
    // Sorted by frame; a frame's events keep their order. Builders mostly go forwards.
    if (events_.empty() || events_.back().frame <= event.frame) {
        events_.push_back(event);
        return *this;
    }
    // Finds the first event of a later frame, so the new one lands after those of its own. With
    // frames 1, 3, 3, 5, a new 3 goes in just before the 5.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.frame,
                               [](int frame, const InputEvent& e) { return frame < e.frame; });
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

InputScript& InputScript::TouchEnd(int frame, int slot, TouchPhase phase) {
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.frame = frame;
    e.index = slot;
    e.phase = phase;
    // Marks `value` as not given, so ToJson leaves out "x" and "y" and the entry reads back with
    // the slot's last position kept.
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

InputScript& InputScript::Pointer(int frame, Vector2 position) {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerMove;
    e.frame = frame;
    e.value = position;
    // Matches what ReadEntry assumes when "delta" is absent, so a pointer move survives ToJson and
    // Parse unchanged.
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

// Sets one stick and its bit only; the default values in the rest of `pad` are not part of the
// event. Moving both sticks in a frame takes two calls.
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

InputScript& InputScript::PadButton(int frame, int pad, GamepadButton button, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::Pad;
    e.frame = frame;
    e.index = pad;
    // The bit is set for a release as well: without it, `down` false would be the same as not
    // mentioning the button, and ToJson would drop it.
    e.padButtonMask = 1u << static_cast<unsigned>(button);
    e.pad.SetButton(button, down);
    return Add(e);
}

InputScript& InputScript::FrameStep(int frame, float seconds) {
    InputEvent e;
    e.kind = InputEvent::Kind::Step;
    e.frame = frame;
    e.value = Vector2(seconds, 0);
    return Add(e);
}

InputScript& InputScript::ScreenSize(int frame, int width, int height) {
    InputEvent e;
    e.kind = InputEvent::Kind::Screen;
    e.frame = frame;
    e.value = Vector2(static_cast<float>(width), static_cast<float>(height));
    return Add(e);
}

// The window's on/off states: the mouse held, the focus, the background.
InputScript& InputScript::Flag(InputEvent::Kind kind, int frame, bool on) {
    InputEvent e;
    e.kind = kind;
    e.frame = frame;
    e.down = on;
    return Add(e);
}

InputScript& InputScript::MouseCaptured(int frame, bool captured) { return Flag(InputEvent::Kind::Capture, frame, captured); }
InputScript& InputScript::Focus(int frame, bool focused) { return Flag(InputEvent::Kind::Focus, frame, focused); }
InputScript& InputScript::Background(int frame, bool inBackground) {
    return Flag(InputEvent::Kind::Background, frame, inBackground);
}

InputScript& InputScript::PadDisconnect(int frame, int pad) {
    InputEvent e;
    e.kind = InputEvent::Kind::PadDisconnect;
    e.frame = frame;
    e.index = pad;
    return Add(e);
}

// Builds the JSON tree, reads the header if the root is a recording, then turns each entry into an
// event and sorts them. The first problem ends the parse. `error` and `line` are written only on
// failure, so a caller should set them beforehand if it reads them regardless.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error, int* line) {
    auto fail = [&](std::string why, int at) {
        error = std::move(why);
        if (line) *line = at;
        return std::nullopt;
    };
    try {
        Json root;
        // The false turns off the builder's exceptions: errors arrive through PositionedDom's
        // parse_error, with their position.
        PositionedDom dom(root, false);
        if (!Json::sax_parse(text, &dom)) return fail("not JSON: " + dom.message, LineAt(text, dom.errorAt));
        // The tree keeps no positions, so faults in the header are reported at the line where the
        // root value starts.
        const size_t first = text.find_first_not_of(" \t\r\n");
        const int firstLine = LineAt(text, first == std::string_view::npos ? 0 : first);
        InputScript script;
        const Json* entries = &root;
        // An object without "events" does not enter here and is refused below, along with bare
        // numbers and strings.
        if (root.is_object() && root.contains("events")) {
            // A recording: what the session started from, around its entries.
            for (const auto& [key, value] : root.items()) {
                if (key == "events") continue;
                if (key == "seed") {
                    // The parser marks whole numbers without a minus sign as unsigned, so -1 and
                    // 7.0 both fail the type test. The range test comes before the cast, which
                    // would otherwise wrap.
                    if (!value.is_number_unsigned() || value.get<uint64_t>() > UINT32_MAX)
                        return fail("\"seed\" must be a whole number 0..4294967295", firstLine);
                    script.seed = static_cast<uint32_t>(value.get<uint64_t>());
                } else if (key == "step") {
                    float v = 0;
                    if (!ReadStep(value, v)) return fail("\"step\" must be seconds above 0 and at most 1", firstLine);
                    script.step = v;
                } else if (key == "start") {
                    // The limit of 64 is in bytes, so a text with non-ASCII characters may hold
                    // fewer.
                    if (!value.is_string() || value.get<std::string>().size() > 64)
                        return fail("\"start\" must be a short text", firstLine);
                    script.start = value.get<std::string>();
                } else if (key == "screen") {
                    Vector2 size;
                    if (!ReadScreen(value, size))
                        return fail("\"screen\" must be [width, height] in whole pixels, 1 to 16384", firstLine);
                    script.screen = size;
                } else if (key == "clock") {
                    DateTime at;
                    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
                    // Parsing alone is not enough: a time of another kind is refused, which keeps
                    // the rule that `clock` is Utc. `text` here is the clock's string and hides
                    // the parameter for this branch.
                    if (!DateTime::TryParse(text, at) || at.Kind() != DateTimeKind::Utc)
                        return fail("\"clock\" must be a UTC date and time (\"2027-01-02T05:12:51.1234567Z\")", firstLine);
                    script.clock = at;
                } else if (key == "frames") {
                    // The same cap as for an entry's "frame", so the count fits in an int.
                    if (!value.is_number_unsigned() || value.get<uint64_t>() > (uint64_t{1} << 30))
                        return fail("\"frames\" must be a whole number >= 0", firstLine);
                    script.frames = static_cast<int>(value.get<uint64_t>());
                } else {
                    return fail("unknown key \"" + key + "\"", firstLine);
                }
            }
            auto it = root.find("events");
            if (!it->is_array()) return fail("a recording's \"events\" is an array of entries", firstLine);
            // Points into `root`, which outlives the loop below, so the entries are not copied.
            entries = &*it;
        } else if (!root.is_array()) {
            return fail("a timeline is an array of entries", firstLine);
        }
        script.events_.reserve(entries->size());
        // Entry lines are counted for the plain array; a recording is written by the game.
        const bool plain = root.is_array();
        for (size_t i = 0; i < entries->size(); ++i) {
            InputEvent e;
            std::string why = ReadEntry((*entries)[i], e);
            if (!why.empty())
                return fail("entry " + std::to_string(i + 1) + ": " + why, plain ? LineOfEntry(text, i + 1) : 0);
            script.events_.push_back(e);
        }
        // Sorted once: inserting each entry at its place is quadratic for a timeline written
        // backwards.
        std::stable_sort(script.events_.begin(), script.events_.end(),
                         [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
        return script;
    } catch (const std::exception& e) {
        // The checks above leave nothing to throw; a refusal is still better than an abort.
        return fail(std::string("unreadable: ") + e.what(), 0);
    }
}

std::optional<InputScript> InputScript::LoadFile(const std::filesystem::path& path, std::string& error) {
    std::string text, why;
    // A read failure is passed on as it came; the path and line are added only to Parse's errors
    // below.
    if (!Files::ReadAll(path, text, why, kMaxFileBytes)) {
        error = why;
        return std::nullopt;
    }
    int line = 0;
    auto script = Parse(text, why, &line);
    if (!script) error = path.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": bad input timeline: " + why;
    return script;
}

// Writes what Parse accepts: a plain array when no header field is set, otherwise an object around
// it. Fields equal to the reader's defaults, or not set by the event, are left out.
std::string InputScript::ToJson() const {
    Json out = Json::array();
    for (const InputEvent& e : events_) {
        // The JSON library takes a list of name and value pairs as an object, so this is {"frame":
        // n} and not an array.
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
            case InputEvent::Kind::PointerMove:
                j["pointer"] = Pair(e.value);
                // Only false is written, because the reader takes a missing "delta" as true.
                if (!e.addDelta) j["delta"] = false;
                break;
            case InputEvent::Kind::MouseDelta: j["mouseDelta"] = Pair(e.value); break;
            case InputEvent::Kind::MouseButton:
                j["mouseButton"] = e.index;
                j["down"] = e.down;
                break;
            case InputEvent::Kind::Scroll: j["scroll"] = Pair(e.value); break;
            case InputEvent::Kind::Pad: {
                j["pad"] = e.index;
                // Only the parts whose bit is set are written, so on playback the entry leaves the
                // pad's other controls as they were.
                if (e.padFields & InputEvent::kLeftStick) j["leftStick"] = Pair(e.pad.leftStick);
                if (e.padFields & InputEvent::kRightStick) j["rightStick"] = Pair(e.pad.rightStick);
                if (e.padFields & InputEvent::kLeftTrigger) j["leftTrigger"] = e.pad.leftTrigger;
                if (e.padFields & InputEvent::kRightTrigger) j["rightTrigger"] = e.pad.rightTrigger;
                if (e.padButtonMask) {
                    Json buttons = Json::object();
                    // Walks the mask rather than the states, so a button the event releases is
                    // written as false instead of being lost.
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
            case InputEvent::Kind::Step: j["step"] = e.value.x; break;
            case InputEvent::Kind::Screen:
                // The cast matters: a float would be written as 1280.0, which ReadScreen refuses
                // because it wants whole numbers.
                j["screen"] = Json::array({static_cast<int>(e.value.x), static_cast<int>(e.value.y)});
                break;
            case InputEvent::Kind::Capture: j["mouseCaptured"] = e.down; break;
            case InputEvent::Kind::Focus: j["focus"] = e.down; break;
            case InputEvent::Kind::Background: j["background"] = e.down; break;
        }
        out.push_back(std::move(j));
    }
    if (!HasHeader()) return out.dump(1);
    Json rec = Json::object();
    // Tests whether the optional is set, not its value, so a seed of 0 is still written.
    if (seed) rec["seed"] = *seed;
    if (step) rec["step"] = *step;
    if (!start.empty()) rec["start"] = start;
    if (screen) rec["screen"] = Json::array({static_cast<int>(screen->x), static_cast<int>(screen->y)});
    // Parse accepts only a UTC time, so the clock is converted before it is written.
    if (clock) rec["clock"] = clock->ToUniversalTime().ToIso8601();
    if (frames) rec["frames"] = *frames;
    rec["events"] = std::move(out);
    return rec.dump(1);
}

}  // namespace engine
