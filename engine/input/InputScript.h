#pragma once
// A timeline of input events, frame by frame: touches by slot, keys, pointer moves, mouse
// buttons, wheel and gamepad states. Tests build one in code; headless runs read one from JSON.
// Frame 0 is the first snapshot after Input::PlayScript. A recording (Input::StartRecording)
// is the same kind of timeline, so it plays back to the same frames.
//
// JSON: an array of entries, each with "frame" (whole number >= 0) and one of the following,
// with no other fields:
//   {"touch": 0, "phase": "began"|"moved"|"ended"|"canceled", "x": 100, "y": 200}  (x, y optional
//       for ended and canceled)
//   {"key": "W", "down": true}
//   {"pointer": [640, 360]}            pointer to a position; the mouse delta gets the move
//                                      ("delta": false: not, as a window's motion, whose delta
//                                      comes in a mouseDelta entry of its own)
//   {"mouseDelta": [5, -2]}            a relative move only (mouse look)
//   {"mouseButton": 0, "down": true}
//   {"scroll": [0, 1]}
//   {"pad": 0, "leftStick": [0, 1], "rightStick": [x, y], "leftTrigger": 0.5, "rightTrigger": 1,
//    "buttons": {"A": true, "Start": false}}   only the fields given change
//   {"pad": 0, "connected": false}
//   {"step": 0.0172}                   from this frame on, each frame steps this many seconds
//   {"screen": [1280, 720]}            from this frame on, the screen has this size in pixels
//   {"mouseCaptured": true}            from this frame on, the window holds the mouse (mouse look)
//   {"focus": false}                   the window lost (true: gained) the focus before this frame
//   {"background": true}               the window was minimised (false: brought back) before it
// Positions are screen pixels with y up. Entries may come in any order; one frame's entries
// apply in file order. Touch phase "moved" also stands for stationary (the snapshot tells them
// apart by position). "step", "screen", "mouseCaptured", "focus" and "background" are for the
// run that plays the timeline (the input module skips them): a recording of a window's session
// keeps its frames' real steps, its sizes, when it held the mouse and when the window lost the
// focus or went to the background. A lost focus is followed by the releases it made (keys,
// buttons, touches, pads), so a key pressed in the same frame is released again on playback.
//
// A recording is an object around the entries, with what the session started from:
//   {"seed": 7, "step": 0.016666668, "start": "home", "screen": [1280, 720],
//    "clock": "2027-01-02T05:12:51.1234567Z", "frames": 2400, "events": [...]}
// "seed" (a whole number), "step" (seconds of a frame, 0 < step <= 1), "start" (a word naming
// how the session began), "screen", "clock" (the UTC date and time the session's clock started
// from) and "frames" (how many frames the session ran) are optional; "events" is required. A
// plain array is a timeline without them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/input/Input.h"

namespace engine {

struct InputEvent {
    // Step, Screen, Capture, Focus and Background are not input: the run playing the timeline
    // reads them (value.x: the step; value: the size; down: the mouse held, the focus had, the
    // window in the background).
    enum class Kind : uint8_t {
        Touch, Key, PointerMove, MouseDelta, MouseButton, Scroll, Pad, PadDisconnect, Step, Screen, Capture, Focus,
        Background
    };
    bool IsInput() const { return kind < Kind::Step; }
    // Which parts of a Pad event are set.
    enum PadField : uint8_t { kLeftStick = 1, kRightStick = 2, kLeftTrigger = 4, kRightTrigger = 8 };

    Kind kind = Kind::Key;
    int frame = 0;
    int index = 0;  // touch slot, mouse button or pad
    TouchPhase phase = TouchPhase::Began;
    KeyCode key = KeyCode::None;
    bool down = false;
    bool hasValue = true;   // Touch: false keeps the last position (ended, canceled)
    bool addDelta = false;  // PointerMove: the move also counts as mouse delta
    Vector2 value{0, 0};    // position, delta or scroll
    uint8_t padFields = 0;
    uint32_t padButtonMask = 0;  // which buttons the event sets
    GamepadState pad;

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

class InputScript {
public:
    // Builders; each returns *this for chaining.
    InputScript& Touch(int frame, int slot, TouchPhase phase, Vector2 position);
    InputScript& TouchEnd(int frame, int slot, TouchPhase phase = TouchPhase::Ended);  // at its last position
    InputScript& Key(int frame, KeyCode key, bool down);
    InputScript& Pointer(int frame, Vector2 position);
    InputScript& MouseDelta(int frame, Vector2 delta);
    InputScript& MouseButton(int frame, int button, bool down);
    InputScript& Scroll(int frame, Vector2 steps);
    InputScript& PadStick(int frame, int pad, GamepadStick stick, Vector2 value);
    InputScript& PadTrigger(int frame, int pad, GamepadTrigger trigger, float value);
    InputScript& PadButton(int frame, int pad, GamepadButton button, bool down);
    InputScript& PadDisconnect(int frame, int pad);
    InputScript& FrameStep(int frame, float seconds);
    InputScript& ScreenSize(int frame, int width, int height);
    InputScript& MouseCaptured(int frame, bool captured);
    InputScript& Focus(int frame, bool focused);
    InputScript& Background(int frame, bool inBackground);
    InputScript& Add(const InputEvent& event);

    // What a recording's session started from; unset in a plain timeline.
    std::optional<uint32_t> seed;
    std::optional<float> step;
    std::string start;
    std::optional<Vector2> screen;
    std::optional<DateTime> clock;  // kind Utc
    std::optional<int> frames;
    bool HasHeader() const { return seed || step || !start.empty() || screen || clock || frames; }

    // Events sorted by frame, file (or call) order kept within a frame.
    const std::vector<InputEvent>& events() const { return events_; }
    int lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }
    bool empty() const { return events_.empty(); }

    // nullopt on a malformed timeline, with `error` saying what is wrong ("entry 4: unknown key
    // \"Foo\"", "not JSON: ...") and `line`, where given, the 1-based line it is on (0: none).
    // Nothing throws, whatever the text.
    static std::optional<InputScript> Parse(std::string_view json, std::string& error, int* line = nullptr);
    // A timeline file (a command-line path, not a shipped resource): a regular file of at most
    // kMaxFileBytes. nullopt with `error` naming the file and line:
    // "walk.json:3: bad input timeline: entry 2: unknown key \"Foo\"".
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
    static std::optional<InputScript> LoadFile(const std::filesystem::path& path, std::string& error);
    std::string ToJson() const;

    friend bool operator==(const InputScript&, const InputScript&) = default;

private:
    InputScript& Flag(InputEvent::Kind kind, int frame, bool on);
    std::vector<InputEvent> events_;
};

}  // namespace engine
