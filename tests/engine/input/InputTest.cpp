// Input snapshots from scripted timelines: touches, keys, mouse, pads, recording, actions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/input/InputScript.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using TP = TouchPhase;

// Fixture for the tests that need a running engine: it supplies Step, Run, engine() and log. The
// parser and name tests below use plain TEST because they work on InputScript values and names
// alone.
class InputTest : public test::EngineTest {};

// Everything a behaviour's Update sees, to show that a frame reads one snapshot.
struct Sample {
    // Both touches are read by slot, and a slot is a finger id. An index into the active touches
    // would shift when another finger lifts, so t0 and t1 keep following fingers 0 and 1.
    int touches = 0;
    Touch t0, t1;
    bool w = false, wDown = false, wUp = false;
    Vector2 mouse{0, 0}, mouseDelta{0, 0}, scroll{0, 0};
    bool left = false, leftDown = false, leftUp = false;
    Vector2 stick{0, 0};
    float trigger = 0;
    bool a = false, aDown = false, aUp = false;
    int pads = 0;
};

// Records one Sample per Update. The tests start the script before the first Run, so frames[i]
// holds what a behaviour saw on script frame i, and the tables below index it directly.
struct Sampler : Behaviour {
    std::vector<Sample> frames;
    void Update() override {
        Sample s;
        s.touches = Input::touchCount();
        s.t0 = Input::GetTouchSlot(0);
        s.t1 = Input::GetTouchSlot(1);
        s.w = Input::GetKey(KeyCode::W);
        s.wDown = Input::GetKeyDown(KeyCode::W);
        s.wUp = Input::GetKeyUp(KeyCode::W);
        s.mouse = Input::mousePosition();
        s.mouseDelta = Input::mouseDelta();
        s.scroll = Input::mouseScrollDelta();
        s.left = Input::GetMouseButton(0);
        s.leftDown = Input::GetMouseButtonDown(0);
        s.leftUp = Input::GetMouseButtonUp(0);
        s.stick = Input::GetGamepadStick(GamepadStick::Left);
        s.trigger = Input::GetGamepadTrigger(GamepadTrigger::Right);
        s.a = Input::GetGamepadButton(GamepadButton::A);
        s.aDown = Input::GetGamepadButtonDown(GamepadButton::A);
        s.aUp = Input::GetGamepadButtonUp(GamepadButton::A);
        s.pads = Input::gamepadCount();
        frames.push_back(s);
    }
};

// Shared by the read-back test and the recording test. Its events cover frames 0 to 4; both tests
// run six frames so that the last one shows the state settling. Changing a value here means
// changing the expected rows in the read-back test as well.
InputScript Timeline() {
    InputScript s;
    // Several entries are there for their edge cases. Frame 2 has no touch event, so both held
    // fingers must turn Stationary. TouchEnd gives no position, so finger 1 must end at its last
    // one, (500, 50). Frame 1 has two pointer moves and frame 2 two scrolls, to show that moves
    // collapse to the last position while scrolls add up.
    s.Touch(0, 0, TP::Began, {100, 200})
        .Touch(1, 0, TP::Moved, {110, 205})
        .Touch(1, 1, TP::Began, {500, 50})
        .Touch(3, 0, TP::Ended, {112, 205})
        .TouchEnd(3, 1, TP::Canceled)
        .Key(0, KeyCode::W, true)
        .Key(2, KeyCode::W, false)
        .Pointer(0, {10, 10})
        .Pointer(1, {15, 8})
        .Pointer(1, {20, 6})
        .MouseButton(1, 0, true)
        .MouseButton(2, 0, false)
        .Scroll(2, {0, 1})
        .Scroll(2, {0, 2})
        .PadStick(1, 0, GamepadStick::Left, {0.5f, -1})
        .PadTrigger(1, 0, GamepadTrigger::Right, 0.75f)
        .PadButton(2, 0, GamepadButton::A, true)
        .PadDisconnect(4, 0);
    return s;
}

TEST_F(InputTest, ScriptedTimelineReadsBackFrameByFrame) {
    // The sampler has to exist before the first frame runs, otherwise frames[0] would not be
    // script frame 0.
    auto* sampler = GameObject::Create("Sampler")->AddComponent<Sampler>();
    Input::PlayScript(Timeline());
    EXPECT_TRUE(Input::isScriptPlaying());
    // Six frames is one more than the last scripted frame, 4, so that the one-frame edges raised
    // by the pad disconnect can be seen to clear on frame 5.
    Run(6);
    EXPECT_FALSE(Input::isScriptPlaying());
    const auto& f = sampler->frames;
    // Stops the test here on a wrong count, because the loops below index f without a bounds
    // check.
    ASSERT_EQ(f.size(), 6u);

    // Touches: phase, position, start and delta per frame.
    struct TouchRow {
        // One expected frame of both touch slots. A phase of None marks an empty slot, and its
        // position columns are then placeholders that are not compared.
        int count;
        TP p0;
        Vector2 pos0, delta0;
        TP p1;
        Vector2 pos1;
    };
    // A delta is measured from the previous frame: (110, 205) less (100, 200) gives (10, 5), and
    // the final lift at (112, 205) adds (2, 0). Ended and Canceled touches still count on the
    // frame they end, so the count drops from 2 to 0 on frame 4.
    const TouchRow touches[] = {
        {1, TP::Began, {100, 200}, {0, 0}, TP::None, {0, 0}},
        {2, TP::Moved, {110, 205}, {10, 5}, TP::Began, {500, 50}},
        {2, TP::Stationary, {110, 205}, {0, 0}, TP::Stationary, {500, 50}},
        {2, TP::Ended, {112, 205}, {2, 0}, TP::Canceled, {500, 50}},
        {0, TP::None, {0, 0}, {0, 0}, TP::None, {0, 0}},
    };
    for (size_t i = 0; i < std::size(touches); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const TouchRow& r = touches[i];
        EXPECT_EQ(f[i].touches, r.count);
        EXPECT_EQ(f[i].t0.phase, r.p0);
        EXPECT_EQ(f[i].t1.phase, r.p1);
        if (r.p0 != TP::None) {
            EXPECT_EQ(f[i].t0.fingerId, 0);
            EXPECT_EQ(f[i].t0.position, r.pos0);
            EXPECT_EQ(f[i].t0.deltaPosition, r.delta0);
            // The start and raw positions stay where the finger first went down, (100, 200), even
            // while position moves on to (112, 205).
            EXPECT_EQ(f[i].t0.startPosition, Vector2(100, 200));
            EXPECT_EQ(f[i].t0.rawPosition, Vector2(100, 200));
        }
        if (r.p1 != TP::None) {
            EXPECT_EQ(f[i].t1.position, r.pos1);
        }
    }

    // Keys, mouse and pad per frame.
    struct Row {
        // One expected frame of the other devices. The pad button's release has no column here; it
        // is checked after the loop on frames 4 and 5.
        bool w, wDown, wUp;
        Vector2 mouse, delta, scroll;
        bool left, leftDown, leftUp;
        Vector2 stick;
        float trigger;
        bool a, aDown;
        int pads;
    };
    // On frame 1 the pointer goes from (10, 10) through (15, 8) to (20, 6), so the delta is the
    // whole way, (10, -4). The two scrolls of frame 2 sum to (0, 3). The pad count becomes 1 with
    // the first pad event, and the stick and trigger hold their values without new events until
    // the disconnect on frame 4 zeroes them.
    const Row rows[] = {
        {true, true, false, {10, 10}, {10, 10}, {0, 0}, false, false, false, {0, 0}, 0, false, false, 0},
        {true, false, false, {20, 6}, {10, -4}, {0, 0}, true, true, false, {0.5f, -1}, 0.75f, false, false, 1},
        {false, false, true, {20, 6}, {0, 0}, {0, 3}, false, false, true, {0.5f, -1}, 0.75f, true, true, 1},
        {false, false, false, {20, 6}, {0, 0}, {0, 0}, false, false, false, {0.5f, -1}, 0.75f, true, false, 1},
        {false, false, false, {20, 6}, {0, 0}, {0, 0}, false, false, false, {0, 0}, 0, false, false, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Row& r = rows[i];
        EXPECT_EQ(f[i].w, r.w);
        EXPECT_EQ(f[i].wDown, r.wDown);
        EXPECT_EQ(f[i].wUp, r.wUp);
        EXPECT_EQ(f[i].mouse, r.mouse);
        EXPECT_EQ(f[i].mouseDelta, r.delta);
        EXPECT_EQ(f[i].scroll, r.scroll);
        EXPECT_EQ(f[i].left, r.left);
        EXPECT_EQ(f[i].leftDown, r.leftDown);
        EXPECT_EQ(f[i].leftUp, r.leftUp);
        EXPECT_EQ(f[i].stick, r.stick);
        // An exact float comparison works here because 0.75 has an exact binary form and passes
        // through unchanged.
        EXPECT_EQ(f[i].trigger, r.trigger);
        EXPECT_EQ(f[i].a, r.a);
        EXPECT_EQ(f[i].aDown, r.aDown);
        EXPECT_EQ(f[i].pads, r.pads);
    }
    EXPECT_TRUE(f[4].aUp);  // a pad that goes away releases its buttons
    // The release edge lasts a single frame and must not repeat while the pad stays away.
    EXPECT_FALSE(f[5].aUp);
}

// A tap that goes down and up between two frames still shows Began, then Ended.
TEST_F(InputTest, TapWithinOneFrameIsNotLost) {
    // Both events carry frame 1. The snapshot of that frame can show one phase per touch, so Began
    // comes first and Ended has to wait for frame 2.
    Input::PlayScript(InputScript().Touch(1, 2, TP::Began, {30, 40}).Touch(1, 2, TP::Ended, {30, 40}));
    // This is script frame 0, which has no events; the tap arrives with the next Step.
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    // GetTouch counts through the active touches, so finger 2 is found at index 0. GetTouchSlot,
    // used elsewhere in these tests, takes the finger id instead.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TP::Began);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TP::Ended);
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TP::None);  // out of range reads an empty touch
    // Codes and indices outside the valid range must read as not held or not connected, so callers
    // need no range check of their own.
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_EQ(Input::GetGamepad(9).connected, false);
}

// A button pressed and released between two snapshots reads as held and down in the next one and
// as up in the one after; one released and pressed again reads up, then down. Keys, mouse
// buttons and pad buttons alike, and the actions bound to them.
TEST_F(InputTest, QuickTapsShowBothEdgesOnConsecutiveFrames) {
    // Lets one schedule and one table of results serve three kinds of button. The members are
    // plain function pointers, which works because the lambdas below capture nothing; a lambda
    // with a capture would not convert.
    struct Device {
        const char* name;
        void (*press)(InputScript&, int frame, bool down);
        bool (*held)();
        bool (*down)();
        bool (*up)();
        const char* action;  // shipped binding on it
    };
    const Device devices[] = {
        {"key R", [](InputScript& s, int f, bool d) { s.Key(f, KeyCode::R, d); }, [] { return Input::GetKey(KeyCode::R); },
         [] { return Input::GetKeyDown(KeyCode::R); }, [] { return Input::GetKeyUp(KeyCode::R); }, "OnFoot/Reloading"},
        {"left button", [](InputScript& s, int f, bool d) { s.MouseButton(f, 0, d); },
         [] { return Input::GetMouseButton(0); }, [] { return Input::GetMouseButtonDown(0); },
         [] { return Input::GetMouseButtonUp(0); }, "OnFoot/Firing"},
        {"pad A", [](InputScript& s, int f, bool d) { s.PadButton(f, 0, GamepadButton::A, d); },
         [] { return Input::GetGamepadButton(GamepadButton::A); },
         [] { return Input::GetGamepadButtonDown(GamepadButton::A); },
         [] { return Input::GetGamepadButtonUp(GamepadButton::A); }, "OnFoot/Jumping"},
    };
    struct Frame {
        bool held, down, up;
    };
    // Loaded once and kept outside the loop, because the action pointers found below point into
    // this asset and must not outlive it.
    const InputActionAsset asset = InputActionAsset::Load("input/PlayerActions");
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        const InputAction* action = asset.FindAction(d.action);
        ASSERT_NE(action, nullptr);
        // Frame 1: a tap; frames 4..6 held; frame 7: released and pressed again; frame 9 up.
        InputScript s;
        // The order of the calls matters when two share a frame: down then up on frame 1 is a tap,
        // while up then down on frame 7 is a release followed by a new press.
        d.press(s, 1, true);
        d.press(s, 1, false);
        d.press(s, 4, true);
        d.press(s, 7, false);
        d.press(s, 7, true);
        d.press(s, 9, false);
        // Each device gets its own script, whose frames count from 0 again at the next Step. The
        // schedule ends released, so nothing is still held when the next device starts.
        Input::PlayScript(s);
        // Rows 0 to 10. The tap on frame 1 reads held and down there, and its release moves to
        // frame 2. On frame 7 the release shows first, so the button reads not held for that
        // frame, and the new press shows on frame 8 as held and down. The scripted release then
        // gives the up edge on frame 9.
        const Frame want[] = {
            {false, false, false}, {true, true, false},  {false, false, true}, {false, false, false},
            {true, true, false},   {true, false, false}, {true, false, false}, {false, false, true},
            {true, true, false},   {false, false, true}, {false, false, false},
        };
        for (size_t i = 0; i < std::size(want); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            Step();
            EXPECT_EQ(d.held(), want[i].held);
            EXPECT_EQ(d.down(), want[i].down);
            EXPECT_EQ(d.up(), want[i].up);
            // The bound action must agree with the raw device on the same frame, with no frame of
            // lag, including the delayed edges.
            EXPECT_EQ(action->IsPressed(), want[i].held);
            EXPECT_EQ(action->WasPressedThisFrame(), want[i].down);
            EXPECT_EQ(action->WasReleasedThisFrame(), want[i].up);
        }
    }
}

TEST_F(InputTest, FocusLossReleasesKeysAndCancelsTouches) {
    // One input of each kind goes down on frame 0 and the script never releases it, so the
    // releases checked below can come from the focus loss alone.
    Input::PlayScript(InputScript()
                          .Key(0, KeyCode::LeftShift, true)
                          .MouseButton(0, 1, true)
                          .Touch(0, 0, TP::Began, {5, 5})
                          .PadButton(0, 1, GamepadButton::Start, true));
    Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    // Sent between two steps, so its effect is expected in the snapshot taken by the next Step.
    engine().SendApplicationFocus(false);
    Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftShift));
    // The loss is seen as an ordinary release with an up edge, so code that waits for GetKeyUp
    // still gets its signal. The same holds for the mouse button and for pad 1.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::Start, 1));
    // The touch ends as Canceled rather than Ended, so that it does not pass for a finished tap.
    // It stays readable for this one frame and is gone after the next Step.
    EXPECT_EQ(Input::GetTouchSlot(0).phase, TP::Canceled);
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

// A recording of a played timeline plays back to the same frames, also through JSON.
TEST_F(InputTest, RecordingReplaysToTheSameFrames) {
    auto* sampler = GameObject::Create("Sampler")->AddComponent<Sampler>();
    // Recording starts before the script and before any frame runs, so frame 0 of the recording
    // lines up with frame 0 of the timeline.
    Input::StartRecording();
    Input::PlayScript(Timeline());
    Run(6);
    const InputScript recorded = Input::StopRecording();
    EXPECT_FALSE(Input::isRecording());
    // A copy, because the same sampler's frames are cleared and filled again by the replay.
    const std::vector<Sample> first = sampler->frames;

    std::string error;
    auto reread = InputScript::Parse(recorded.ToJson(), error);
    ASSERT_TRUE(reread) << error;
    // The text form must lose nothing: the parsed script equals the recorded one, floats such as
    // 0.75 and the order of events included.
    EXPECT_EQ(*reread, recorded);

    sampler->frames.clear();
    // Plays the parsed script rather than the recorded one, so the comparison below covers
    // recording, writing, reading and playback in one pass.
    Input::PlayScript(*reread);
    Run(6);
    // Equal sizes are required first, since the loop indexes both lists with the same i.
    ASSERT_EQ(sampler->frames.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Sample &a = first[i], &b = sampler->frames[i];
        EXPECT_EQ(a.touches, b.touches);
        EXPECT_EQ(a.t0.phase, b.t0.phase);
        EXPECT_EQ(a.t0.position, b.t0.position);
        EXPECT_EQ(a.t1.phase, b.t1.phase);
        EXPECT_EQ(a.w, b.w);
        EXPECT_EQ(a.wDown, b.wDown);
        EXPECT_EQ(a.mouse, b.mouse);
        EXPECT_EQ(a.scroll, b.scroll);
        EXPECT_EQ(a.leftDown, b.leftDown);
        EXPECT_EQ(a.stick, b.stick);
        EXPECT_EQ(a.aDown, b.aDown);
        EXPECT_EQ(a.pads, b.pads);
    }
}

TEST(InputScriptTest, ParsesTheDocumentedEntries) {
    // The entries are out of frame order on purpose, and the key is a lowercase "w": Parse has to
    // sort by frame and match key names without regard to case. The "ended" entry leaves out x and
    // y, which is allowed for a touch that ends but not for one that begins.
    const char* json = R"([
        {"frame": 1, "touch": 0, "phase": "moved", "x": 110, "y": 205},
        {"frame": 0, "touch": 0, "phase": "began", "x": 100, "y": 200},
        {"frame": 3, "touch": 0, "phase": "ended"},
        {"frame": 0, "key": "w", "down": true},
        {"frame": 0, "pointer": [10, 10]},
        {"frame": 0, "mouseDelta": [5, -2]},
        {"frame": 1, "mouseButton": 0, "down": true},
        {"frame": 1, "scroll": [0, 1]},
        {"frame": 1, "pad": 0, "leftStick": [0.5, -1], "rightTrigger": 0.75, "buttons": {"A": true}},
        {"frame": 4, "pad": 0, "connected": false}
    ])";
    std::string error;
    auto parsed = InputScript::Parse(json, error);
    ASSERT_TRUE(parsed) << error;
    InputScript built;
    // Built in the order Parse must produce: frame 0 first, and the entries of a frame in the
    // order they have in the text.
    built.Touch(0, 0, TP::Began, {100, 200})
        .Key(0, KeyCode::W, true)
        .Pointer(0, {10, 10})
        .MouseDelta(0, {5, -2})
        .Touch(1, 0, TP::Moved, {110, 205})
        .MouseButton(1, 0, true)
        .Scroll(1, {0, 1});
    // A single JSON entry can set several pad controls, so it must become one event with all of
    // them. The builder calls set one control each, which is why this event is filled by hand.
    InputEvent pad;
    pad.kind = InputEvent::Kind::Pad;
    pad.frame = 1;
    // The flags say which sticks and triggers the entry names, and padButtonMask does the same for
    // buttons. Without them, a control left at zero could not be told from one the entry does not
    // mention.
    pad.padFields = InputEvent::kLeftStick | InputEvent::kRightTrigger;
    pad.pad.leftStick = {0.5f, -1};
    pad.pad.rightTrigger = 0.75f;
    pad.padButtonMask = 1u << static_cast<unsigned>(GamepadButton::A);
    pad.pad.SetButton(GamepadButton::A, true);
    // TouchEnd without a phase means Ended, so it matches the "ended" entry.
    built.Add(pad).TouchEnd(3, 0).PadDisconnect(4, 0);
    EXPECT_EQ(*parsed, built);
}

// Whatever is wrong (a value of the wrong type included, which must not throw), the refusal
// says what and on which line.
TEST(InputScriptTest, MalformedTimelinesNameTheEntryAndLine) {
    // One refused text with the full message and the line expected. The line is where the faulty
    // entry stands, counted from 1; the entry inside a recording's "events" is the case that
    // reports 0.
    struct Case {
        const char* json;
        const char* error;
        int line;
    };
    const Case cases[] = {
        {"\n  {\"frame\": 0}", "a timeline is an array of entries", 2},
        {R"([{"frame": 0, "key": "W", "down": true}, {"frame": 1, "key": "Foo", "down": true}])",
         "entry 2: unknown key \"Foo\"", 1},
        {"[\n {\"frame\": 0, \"key\": \"W\", \"down\": true},\n {\"frame\": 1, \"key\": \"W\", \"down\": false, \"Foo\": 1}\n]",
         "entry 2: unknown key \"Foo\"", 3},
        {"[\n\n {\"frame\": 0, \"pad\": 0, \"leftstick\": [0, 1]}]", "entry 1: unknown key \"leftstick\"", 3},
        {R"([{"frame": 0, "touch": 0, "phase": 3, "x": 1, "y": 1}])",
         "entry 1: touch needs \"phase\": \"began\", \"moved\", \"ended\" or \"canceled\"", 1},
        {R"([{"frame": 0, "key": 7, "down": true}])", "entry 1: unknown key \"\"", 1},
        {R"([{"frame": 0, "pad": "0", "leftStick": [0, 1]}])", "entry 1: \"pad\" must be 0..3", 1},
        {R"([{"frame": 0, "pad": 0, "buttons": {"A": 1}}])", "entry 1: pad button \"A\" must be true or false", 1},
        {R"([{"frame": 0, "pad": 0, "buttons": {"Z": true}}])", "entry 1: unknown pad button \"Z\"", 1},
        {R"([{"frame": 99999999999999999999, "key": "W", "down": true}])",
         "entry 1: \"frame\" must be a whole number >= 0", 1},
        {R"([{"frame": -1, "key": "W", "down": true}])", "entry 1: \"frame\" must be a whole number >= 0", 1},
        {R"([{"frame": 0, "touch": 10, "phase": "began", "x": 1, "y": 1}])", "entry 1: \"touch\" must be a slot 0..9", 1},
        {R"([{"frame": 0, "touch": 0, "phase": "began"}])", "entry 1: touch began needs \"x\" and \"y\"", 1},
        {R"([{"frame": 0, "wave": 1}])", "entry 1: no touch, key, pointer, mouseDelta, mouseButton, scroll, pad, step, screen, mouseCaptured, focus or background", 1},
        {R"([{"frame": 0, "focus": 1}])", "entry 1: \"focus\" must be true or false", 1},
        {R"([{"frame": 0, "step": 0}])", "entry 1: \"step\" must be seconds above 0 and at most 1", 1},
        {R"([{"frame": 0, "screen": [1280.5, 720]}])",
         "entry 1: \"screen\" must be [width, height] in whole pixels, 1 to 16384", 1},
        // A recording: its head is checked as strictly as its entries.
        {R"({"seed": -3, "events": []})", "\"seed\" must be a whole number 0..4294967295", 1},
        {R"({"seed": 3, "speed": 2, "events": []})", "unknown key \"speed\"", 1},
        {R"({"frames": 2.5, "events": []})", "\"frames\" must be a whole number >= 0", 1},
        {R"({"clock": "2027-01-02T05:12:51", "events": []})",
         "\"clock\" must be a UTC date and time (\"2027-01-02T05:12:51.1234567Z\")", 1},
        {R"({"events": {"frame": 0}})", "a recording's \"events\" is an array of entries", 1},
        {R"({"events": [{"frame": 0, "key": "Foo", "down": true}]})", "entry 1: unknown key \"Foo\"", 0},
        // Brackets and commas inside strings do not shift the entries.
        {"[{\"frame\": 0, \"key\": \"[,{\", \"down\": true},\n {\"frame\": 1, \"key\": \"W\", \"down\": true},\n\n {}]",
         "entry 1: unknown key \"[,{\"", 1},
        {"[{\"frame\": 0, \"key\": \"W\", \"down\": true},\n {\"frame\": \"[,{\", \"key\": \"W\"},\n\n {}]",
         "entry 2: \"frame\" must be a whole number >= 0", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // Starts at a value no case expects, so a match shows that Parse wrote the line itself,
        // the 0 included.
        int line = -1;
        EXPECT_FALSE(InputScript::Parse(c.json, error, &line));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(line, c.line);
    }
    // JSON errors, a number too large for a double among them, name their line too.
    const std::pair<const char*, int> broken[] = {
        {"[\n  {\"frame\": 0, \"key\": \"W\",\n", 3},
        {"[\n {\"frame\": 0, \"key\": \"W\", \"down\": true},\n {\"frame\": 1e999, \"key\": \"W\", \"down\": true}]", 3},
    };
    for (auto [json, want] : broken) {
        SCOPED_TRACE(json);
        std::string error;
        int line = -1;
        EXPECT_FALSE(InputScript::Parse(json, error, &line));
        // rfind with position 0 matches at the very start or not at all, so this is a prefix test.
        // The rest of the message is left open.
        EXPECT_EQ(error.rfind("not JSON: ", 0), 0u) << error;
        EXPECT_EQ(line, want);
    }
}

// A recording keeps what its session started from, and the frames' steps and screen sizes.
TEST(InputScriptTest, ARecordingRoundTripsWithItsHead) {
    InputScript rec;
    // Above the signed 32-bit maximum of 2147483647 but within the unsigned one of 4294967295, so
    // a pass through a signed int would show.
    rec.seed = 4000000000u;
    rec.step = 1.0f / 60;
    rec.start = "home";
    rec.screen = Vector2(1280, 720);
    // A tick is 100 ns, so 1,234,567 ticks add 0.1234567 s. All seven decimals have to survive in
    // the text, which milliseconds or microseconds could not hold.
    rec.clock = DateTime(2027, 1, 2, 5, 12, 51, DateTimeKind::Utc).AddTicks(1'234'567);
    // More frames than the last event needs, which is on frame 9, so the length cannot be derived
    // from the events and must be stored.
    rec.frames = 12;
    rec.Key(0, KeyCode::W, true).FrameStep(3, 0.0172f).ScreenSize(5, 1920, 1080).MouseCaptured(6, true);
    rec.Focus(7, false).Background(8, true);
    rec.Key(9, KeyCode::W, false);
    std::string error;
    auto back = InputScript::Parse(rec.ToJson(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, rec);
    // Event 0 is the key press on frame 0, so index 1 is the FrameStep of frame 3. Its seconds are
    // carried in value.x.
    EXPECT_EQ(back->events()[1].kind, InputEvent::Kind::Step);
    EXPECT_FLOAT_EQ(back->events()[1].value.x, 0.0172f);
    EXPECT_EQ(back->clock->Ticks(), rec.clock->Ticks()) << "to the tick";

    InputScript plain;
    // None of the head fields is set, and that alone decides between the plain array and the
    // object form with "events".
    plain.Key(0, KeyCode::W, true);
    EXPECT_EQ(plain.ToJson().front(), '[') << "without a head the timeline stays an array";
}

// Entries in any order come out sorted by frame, a frame's entries in file order.
TEST(InputScriptTest, EntriesAreSortedByFrameKeepingFileOrderWithinAFrame) {
    std::string json = "[";
    constexpr int kFrames = 2000;
    // Frames are written from 1999 down to 0, each with a press followed by a release, so sorting
    // has to reverse the frames but keep each pair in order. A list this long matters, as a short
    // one can come out right even from a sort that is not stable.
    for (int f = kFrames - 1; f >= 0; --f) {
        json += "{\"frame\": " + std::to_string(f) + ", \"key\": \"W\", \"down\": true},";
        json += "{\"frame\": " + std::to_string(f) + ", \"key\": \"W\", \"down\": false},";
    }
    // Overwrites the comma after the last entry, which JSON would not accept, with the closing
    // bracket.
    json.back() = ']';
    std::string error;
    auto script = InputScript::Parse(json, error);
    ASSERT_TRUE(script) << error;
    const auto& events = script->events();
    ASSERT_EQ(events.size(), 2u * kFrames);
    for (size_t i = 0; i < events.size(); ++i) {
        // Two events per frame: index 5, for example, must be frame 2 (5 / 2) and, being odd, the
        // release.
        ASSERT_EQ(events[i].frame, static_cast<int>(i / 2));
        ASSERT_EQ(events[i].down, i % 2 == 0);
    }
}

// A timeline file is a regular file of bounded size; a FIFO or a device is refused at once
// instead of blocking or reading for ever.
TEST(InputScriptTest, TimelineFilesAreBoundedRegularFiles) {
    const auto dir = std::filesystem::temp_directory_path() / "grimfield-timeline-files";
    // An earlier run that stopped at a failed ASSERT leaves its files behind, and mkfifo below
    // fails if its path already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto good = dir / "walk.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadFile opens the path.
    std::ofstream(good) << "[\n {\"frame\": 0, \"key\": \"W\", \"down\": true}\n]";
    std::string error;
    auto script = InputScript::LoadFile(good, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->events().size(), 1u);

    const auto bad = dir / "bad.json";
    std::ofstream(bad) << "[\n {\"frame\": 0, \"key\": \"W\", \"down\": true},\n {\"frame\": 1, \"key\": \"W\", \"Foo\": 1}\n]";
    EXPECT_FALSE(InputScript::LoadFile(bad, error));
    // The message leads with path and line in the form path:3:, then gives the same entry text as
    // Parse. The faulty entry is the second one, on the third line.
    EXPECT_EQ(error, bad.string() + ":3: bad input timeline: entry 2: unknown key \"Foo\"");

    const auto fifo = dir / "fifo.json";
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
    // rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto big = dir / "big.json";
    std::ofstream(big).close();
    // Growing an empty file sets its size without writing the content. One byte above the limit,
    // 4194305, is the smallest size that must be refused.
    std::filesystem::resize_file(big, InputScript::kMaxFileBytes + 1);
    // Each row holds the path, the words before it and the words after it in the expected message.
    // /dev/zero never reaches an end, so it has to be refused by its file type, not by its size.
    const std::tuple<std::filesystem::path, const char*, const char*> refused[] = {
        {fifo, "cannot read ", ": not a regular file"},
        {"/dev/zero", "cannot read ", ": not a regular file"},
        {big, "cannot read ", ": larger than 4194304 bytes"},
        {dir / "missing.json", "cannot open ", ": No such file or directory"},
    };
    for (const auto& [path, doing, why] : refused) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(InputScript::LoadFile(path, error));
        EXPECT_EQ(error, doing + path.string() + why);
    }
    std::filesystem::remove_all(dir);
}

TEST(InputNamesTest, KeyAndButtonNamesRoundTrip) {
    // Starts at 1 and so skips value 0, while the button loop below starts at 0 because its first
    // value is a real button.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(static_cast<KeyCode>(k))), static_cast<KeyCode>(k));
    // Keys may have extra names: "1" stands for Alpha1 and "enter" for Return. Case is ignored,
    // and an unknown name gives None rather than an error.
    EXPECT_EQ(KeyCodeFromName("1"), KeyCode::Alpha1);
    EXPECT_EQ(KeyCodeFromName("enter"), KeyCode::Return);
    EXPECT_EQ(KeyCodeFromName("leftshift"), KeyCode::LeftShift);
    EXPECT_EQ(KeyCodeFromName("Hyper"), KeyCode::None);
    for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
        EXPECT_EQ(GamepadButtonFromName(GamepadButtonName(static_cast<GamepadButton>(b))), static_cast<GamepadButton>(b));
}

// The shipped desktop table, read by the frame's snapshot.
TEST_F(InputTest, ShippedBindingsDriveTheActions) {
    InputActionAsset asset = InputActionAsset::Load("input/PlayerActions");
    EXPECT_EQ(asset.name(), "PlayerActions");
    InputActionMap* onFoot = asset.FindActionMap("OnFoot");
    ASSERT_NE(onFoot, nullptr);
    const char* names[] = {"Movement", "Look", "Aiming", "Firing", "Jumping", "Sprinting",
                           "Reloading", "Weapon1", "Weapon2", "Weapon3", "Weapon4", "Interact", "ItemMenu",
                           "KillAll"};
    // The count is asserted before the loop indexes the actions. The order is fixed by this test
    // too, so adding or moving an action in the table means changing the list above.
    ASSERT_EQ(onFoot->actions().size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(onFoot->actions()[i].name(), names[i]);
    const InputAction* move = asset.FindAction("OnFoot/Movement");
    // An action can be found by its bare name as well as by "map/action".
    const InputAction* fire = asset.FindAction("Firing");
    const InputAction* weapon3 = asset.FindAction("OnFoot/Weapon3");
    ASSERT_TRUE(move && fire && weapon3);
    EXPECT_EQ(move->type(), InputActionType::Value);
    EXPECT_TRUE(move->initialStateCheck());
    EXPECT_EQ(asset.FindAction("OnFoot/Dance"), nullptr);

    // Firing is driven in turn by Return, the left mouse button and a trigger, with overlaps, to
    // show that an action is one state shared by its bindings. Alpha3 is never released, so
    // weapon3 stays pressed from frame 2 on.
    Input::PlayScript(InputScript()
                          .Key(0, KeyCode::W, true)
                          .Key(0, KeyCode::D, true)
                          .Key(1, KeyCode::Return, true)
                          .Key(2, KeyCode::Alpha3, true)
                          .MouseButton(2, 0, true)
                          .Key(3, KeyCode::Return, false)
                          .Key(4, KeyCode::W, false)
                          .Key(4, KeyCode::D, false)
                          .MouseButton(4, 0, false)
                          .PadStick(4, 2, GamepadStick::Left, {-0.25f, 0.5f})
                          .PadTrigger(5, 1, GamepadTrigger::Right, 0.4f)
                          .PadTrigger(6, 1, GamepadTrigger::Right, 0.6f));
    struct Row {
        Vector2 move;
        bool fire, firePressed, fireReleased, weapon3;
    };
    // W and D together would give (1, 1), of length 1.414. The action scales that to length 1, so
    // each part is about 0.7071 and a diagonal is no faster than a straight move.
    const float d = 1.0f / std::sqrt(2.0f);
    // On frame 3 Return goes up while the mouse button is still down, so there is no release; that
    // comes on frame 4 with the last held input. The trigger at 0.4 does not press and at 0.6 it
    // does, so the press point lies between them.
    const Row rows[] = {
        {{d, d}, false, false, false, false},
        {{d, d}, true, true, false, false},
        {{d, d}, true, false, false, true},  // the mouse joins a held Return: no new press
        {{d, d}, true, false, false, true},
        {{-0.25f, 0.5f}, false, false, true, true},  // any pad drives it
        {{-0.25f, 0.5f}, false, false, false, true},  // a trigger short of the press point
        {{-0.25f, 0.5f}, true, true, false, true},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        Step();
        const Vector2 m = move->ReadVector2();
        // Compared with a tolerance because the diagonal is a rounded square root.
        EXPECT_NEAR(m.x, rows[i].move.x, 1e-6f);
        EXPECT_NEAR(m.y, rows[i].move.y, 1e-6f);
        EXPECT_EQ(fire->IsPressed(), rows[i].fire);
        EXPECT_EQ(fire->WasPressedThisFrame(), rows[i].firePressed);
        EXPECT_EQ(fire->WasReleasedThisFrame(), rows[i].fireReleased);
        EXPECT_EQ(weapon3->IsPressed(), rows[i].weapon3);
    }
    // The pad's trigger holds it now: a read of the other devices leaves it out.
    EXPECT_TRUE(fire->IsPressed(InputDevices::Gamepad));
    EXPECT_FALSE(fire->IsPressed(InputDevices::Keyboard | InputDevices::Mouse));
    // The press edge can be limited to some devices as well. It is still set because no Step has
    // run since the last row.
    EXPECT_TRUE(fire->WasPressedThisFrame(InputDevices::All & ~InputDevices::Mouse));
    // Takes effect at once, without a Step: a disabled map reads as released and zero although the
    // trigger is still held. Enabling it shows the same held state again.
    onFoot->Disable();
    EXPECT_FALSE(fire->IsPressed());
    EXPECT_EQ(move->ReadVector2(), Vector2(0, 0));
    onFoot->Enable();
    EXPECT_TRUE(fire->IsPressed());
}

TEST_F(InputTest, BadBindingsAreLoggedAndSkipped) {
    // Of the four bindings just the second is valid. The others fail in different ways: an unknown
    // key, an unknown stick and a button number outside 0..4.
    InputActionAsset asset = InputActionAsset::Parse(R"({"maps": [{"name": "M", "actions": [
        {"name": "Go", "type": "Button", "bindings": [{"key": "Nope"}, {"key": "G"}, {"gamepadStick": "Middle"},
                                                      {"mouseButton": 9}]}]}]})",
                                                     "test/bindings");
    const InputAction* go = asset.FindAction("M/Go");
    ASSERT_NE(go, nullptr);
    // Bad bindings are dropped one by one and the action survives with the rest, so G ends up at
    // index 0 although it was second in the text.
    ASSERT_EQ(go->bindings().size(), 1u);
    EXPECT_EQ(go->bindings()[0].key, KeyCode::G);
    // The log counts bindings from 1 by their place in the text, so the numbers are 1, 3 and 4
    // whatever was skipped before them.
    EXPECT_TRUE(log.Contains("[Input] test/bindings: action \"Go\" binding 1: unknown key \"Nope\" for \"key\"; skipped"));
    EXPECT_TRUE(log.Contains(
        "[Input] test/bindings: action \"Go\" binding 3: \"gamepadStick\" must be \"Left\" or \"Right\"; skipped"));
    EXPECT_TRUE(log.Contains("[Input] test/bindings: action \"Go\" binding 4: \"mouseButton\" must be 0..4; skipped"));

    // A table that cannot be used gives an empty asset and a log line, not an exception. Lookups
    // on it return null, so callers have to check the pointer. The missing file below behaves the
    // same way.
    InputActionAsset broken = InputActionAsset::Parse("{\"maps\": 3}", "test/broken");
    EXPECT_TRUE(broken.maps().empty());
    EXPECT_EQ(broken.FindAction("Anything"), nullptr);
    EXPECT_TRUE(log.Contains("[Input] test/broken: no \"maps\" array"));
    EXPECT_TRUE(InputActionAsset::Load("input/NoSuchTable").maps().empty());
    EXPECT_TRUE(log.Contains("[Resources] Not found: input/NoSuchTable"));
}

}  // namespace
}  // namespace engine
