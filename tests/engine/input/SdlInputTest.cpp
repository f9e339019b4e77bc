// SDL events into the snapshot: scancodes, y-up pixels, touch/mouse separation, script priority.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Feeds SDL events and virtual controller state to the input module and checks what the Input
// queries report a frame later. Each test starts SDL afresh with a hidden 640 x 480 window, whose
// size turns window coordinates into the expected pixel values. The helpers only queue events.
// Nothing reaches Input until Step() runs a frame, so a test queues first, steps, then asserts,
// and events queued together land in one snapshot. Pressed and released edges belong to a single
// frame and have to be checked before the next Step().
class SdlInputTest : public test::EngineTest {
protected:
    void SetUp() override {
        // Has to be set before SDL_Init, which picks the video driver; the dummy one lets the
        // tests run without a display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        window = SDL_CreateWindow("input", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        windowId = SDL_GetWindowID(window);
        // Starting SDL and creating the window can queue events of their own; dropping them leaves
        // the first frame with just what the test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp fails, so the window may still be null.
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    // SDL copies the event into its queue, so the address of a local is enough. A result of 0
    // means an event filter dropped it, which fails here as an error does.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void Key(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.keysym.scancode = sc;
        Push(e);
    }
    void Motion(int x, int y, int dx, int dy, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        Push(e);
    }
    void Button(Uint8 button, bool down, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.which = which;
        e.button.button = button;
        Push(e);
    }
    // x and y are fractions of the window from 0 to 1, measured from the top left, unlike the
    // pixels that Motion takes.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = windowId;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }

    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
};

TEST_F(SdlInputTest, EventsInSdlsQueueFillTheSnapshot) {
    Key(SDL_SCANCODE_W, true);
    Key(SDL_SCANCODE_LSHIFT, true);
    Motion(10, 20, 4, 6);
    Button(SDL_BUTTON_RIGHT, true);
    Finger(SDL_FINGERDOWN, 42, 0.5f, 0.25f);
    // What SDL makes up from touches and from the mouse is left out.
    Button(SDL_BUTTON_LEFT, true, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, SDL_MOUSE_TOUCHID);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    // SDL counts y down from the top and the snapshot counts up from the bottom: 480 - 20 = 460.
    // The delta only changes sign, 6 to -6.
    EXPECT_EQ(Input::mousePosition(), Vector2(10, 460));
    EXPECT_EQ(Input::mouseDelta(), Vector2(4, -6));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // 0.5 * 640 = 320 across, and (1 - 0.25) * 480 = 360 up from the bottom.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(320, 360));

    Finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f);
    Key(SDL_SCANCODE_W, false);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The finger went down the window by 0.25 of its height, 0.25 * 480 = 120 pixels, which is
    // negative with y up.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, -120));

    Finger(SDL_FINGERUP, 42, 0.5f, 0.5f);
    Step();
    // A lifted finger is still listed in the frame it ends, so the release can be read.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

// A virtual pad through SDL's game controller layer: connects, moves, presses, goes away.
TEST_F(SdlInputTest, GameControllerFillsAPad) {
    // SDL drops pad events while no window has the keyboard focus, as the hidden one here.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    Step();  // the module starts SDL's controller layer on its first frame with SDL
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    Step();
    ASSERT_EQ(Input::gamepadCount(), 1);
    EXPECT_TRUE(Input::GetGamepad(0).connected);

    // SDL finds a joystick by instance id only once it has been opened. The test never opens it,
    // so a non-null result relies on the module having done so in the Step above.
    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joy, nullptr);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed away: up
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    Step();
    // SDL's stick y is negative when pushed up, so -32767 comes out as +1. Both axes reach 1
    // together: the stick is not clamped to a unit circle.
    EXPECT_EQ(Input::GetGamepadStick(GamepadStick::Left), Vector2(1, 1));
    EXPECT_FLOAT_EQ(Input::GetGamepadTrigger(GamepadTrigger::Right), 1.0f);
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::A));
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::DPadLeft));
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::B));

    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
    Step();
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::A));

    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    Step();
    EXPECT_EQ(Input::gamepadCount(), 0);
    // The d-pad button was still held when the pad went away; losing the pad counts as releasing
    // it.
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::DPadLeft));
}

TEST_F(SdlInputTest, AScriptTakesPriorityOverSdl) {
    Input::PlayScript(InputScript().Key(0, KeyCode::A, true).Key(1, KeyCode::A, false));
    Key(SDL_SCANCODE_B, true);
    Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::B));
    Step();  // the script's last frame
    Key(SDL_SCANCODE_C, true);
    Step();  // SDL again; what it said during the script is gone
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::C));
    // B gets no key-up in this test, so a press left waiting in SDL's queue through the script
    // would show up here as held.
    EXPECT_FALSE(Input::GetKey(KeyCode::B));
}

// A window's session: its events are handed over as the window reads them, its focus and
// minimising come in between. The recording plays back to the same frames when its focus and
// background entries are sent before their frames (as a replay does), a key pressed in the frame
// that lost the focus included.
TEST_F(SdlInputTest, AWindowsSessionWithAFocusLossReplaysToTheSameFrames) {
    struct Pauses : Behaviour {
        std::vector<bool> seen;
        void OnApplicationPause(bool paused) override { seen.push_back(paused); }
    };
    auto* pauses = GameObject::Create("Pauses")->AddComponent<Pauses>();
    struct Frame {
        bool w, wDown, wUp, shift, shiftUp, left, leftDown;
        Vector2 mouse, mouseDelta;
        bool operator==(const Frame&) const = default;
    };
    auto sample = [] {
        return Frame{Input::GetKey(KeyCode::W),     Input::GetKeyDown(KeyCode::W),       Input::GetKeyUp(KeyCode::W),
                     Input::GetKey(KeyCode::LeftShift), Input::GetKeyUp(KeyCode::LeftShift), Input::GetMouseButton(0),
                     Input::GetMouseButtonDown(0),  Input::mousePosition(),             Input::mouseDelta()};
    };
    // A captured mouse's motion: the pointer stays, the delta is the move.
    auto motion = [this](int dx) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = 320;
        e.motion.y = 240;
        e.motion.xrel = dx;
        Input::HandleSdlEvent(e);
    };
    auto key = [](SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        Input::HandleSdlEvent(e);
    };
    auto leftButton = [] {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        Input::HandleSdlEvent(e);
    };

    motion(0);  // where the pointer is when the session starts, and again when it replays
    Step();
    Input::StartRecording();
    std::vector<Frame> played;
    key(SDL_SCANCODE_LSHIFT, true);
    Step();
    played.push_back(sample());
    key(SDL_SCANCODE_W, true);  // pressed, then the window loses the focus in the same read
    engine().SendApplicationFocus(false);
    Step();
    played.push_back(sample());
    engine().SendApplicationFocus(true);
    leftButton();
    motion(5);
    Step();
    played.push_back(sample());
    engine().SendApplicationPause(true);
    motion(7);
    Step();
    played.push_back(sample());
    engine().SendApplicationPause(false);
    Step();
    played.push_back(sample());
    const InputScript recorded = Input::StopRecording();
    EXPECT_TRUE(played[1].wDown && !played[1].shift && played[1].shiftUp) << "the lost focus released shift";
    EXPECT_TRUE(!played[2].w && played[2].wUp) << "and W, pressed in its frame";
    EXPECT_TRUE(played[3].left && !played[3].leftDown);
    EXPECT_EQ(played[3].mouseDelta, Vector2(7, 0)) << "the motion's own delta, once";

    std::string error;
    auto reread = InputScript::Parse(recorded.ToJson(), error);
    ASSERT_TRUE(reread) << error;
    ASSERT_EQ(*reread, recorded);
    // Nothing held when the replay starts.
    engine().SendApplicationFocus(false);
    Run(2);
    pauses->seen.clear();
    Input::PlayScript(*reread);
    std::vector<Frame> replayed;
    for (int f = 0; f < static_cast<int>(played.size()); ++f) {
        for (const InputEvent& e : reread->events()) {
            if (e.frame != f) continue;
            if (e.kind == InputEvent::Kind::Focus) engine().SendApplicationFocus(e.down);
            if (e.kind == InputEvent::Kind::Background) engine().SendApplicationPause(e.down);
        }
        Step();
        replayed.push_back(sample());
    }
    for (size_t i = 0; i < played.size(); ++i) EXPECT_TRUE(replayed[i] == played[i]) << "frame " << i;
    EXPECT_EQ(pauses->seen, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace engine
