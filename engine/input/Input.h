#pragma once
// The frame's input: touches, keys, mouse and gamepads. Each frame the input module builds one
// snapshot (frame phase Input) from one source: SDL events or a script timeline (tests and
// headless runs, see InputScript.h). SDL's queue has one reader: an open window reads every
// event once and hands the input ones to Input::HandleSdlEvent; without a window the module
// takes the input events from the queue itself. Everything here reads only that snapshot, so a whole frame sees the
// same input, and replaying a recorded timeline gives the same frames.
//
// The snapshot keeps edges as well as levels: a key, mouse button or pad button pressed and
// released between two snapshots reads as held and down in the next one and as up in the one
// after (released and pressed again: up, then down), so a quick tap or click is never lost.
//
// Screen positions are pixels with the origin at the bottom-left and y up (SDL's y-down
// positions are turned over). Touches keep a fixed slot per finger; no touch is made up from
// the mouse and no mouse click from a touch. Main thread only.

#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

union SDL_Event;

namespace engine {

class InputScript;

enum class TouchPhase : uint8_t {
    Began,       // the finger went down this frame
    Moved,       // it moved this frame
    Stationary,  // it is down and did not move this frame
    Ended,       // it went up this frame
    Canceled,    // the system took it away (focus lost, a script said so)
    None,        // an empty slot
};

struct Touch {
    int fingerId = -1;              // the slot, stable while the finger is down
    Vector2 position{0, 0};         // now
    Vector2 startPosition{0, 0};    // where the finger went down
    Vector2 rawPosition{0, 0};      // the same as startPosition: the first position reported
    Vector2 deltaPosition{0, 0};    // pixels moved since the last frame
    TouchPhase phase = TouchPhase::None;
    // Began, Moved or Stationary.
    bool IsInProgress() const {
        return phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary;
    }
};

// Keys by their place on a US keyboard (WASD stays WASD on any layout).
#define GRIMFIELD_KEYCODES(X)                                                                                   \
    X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) \
    X(V) X(W) X(X) X(Y) X(Z) X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7)  \
    X(Alpha8) X(Alpha9) X(Keypad0) X(Keypad1) X(Keypad2) X(Keypad3) X(Keypad4) X(Keypad5) X(Keypad6)          \
    X(Keypad7) X(Keypad8) X(Keypad9) X(KeypadPeriod) X(KeypadDivide) X(KeypadMultiply) X(KeypadMinus)          \
    X(KeypadPlus) X(KeypadEnter) X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)    \
    X(Escape) X(Return) X(Space) X(Tab) X(Backspace) X(Delete) X(Insert) X(Home) X(End) X(PageUp) X(PageDown) \
    X(UpArrow) X(DownArrow) X(LeftArrow) X(RightArrow) X(LeftShift) X(RightShift) X(LeftControl)              \
    X(RightControl) X(LeftAlt) X(RightAlt) X(LeftCommand) X(RightCommand) X(CapsLock) X(Minus) X(Equals)       \
    X(LeftBracket) X(RightBracket) X(Backslash) X(Semicolon) X(Quote) X(BackQuote) X(Comma) X(Period) X(Slash) \
    X(Print) X(ScrollLock) X(Pause)

enum class KeyCode : uint16_t {
    None,
#define GRIMFIELD_KEY_ENUM(name) name,
    GRIMFIELD_KEYCODES(GRIMFIELD_KEY_ENUM)
#undef GRIMFIELD_KEY_ENUM
    Count,
};

// "W", "Space", "LeftShift", "Alpha1" (also "1"), "UpArrow", "F11", "Enter" (Return);
// case-insensitive. KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

inline constexpr int kMouseButtonCount = 5;  // 0 left, 1 right, 2 middle, 3 back, 4 forward

// Gamepads through SDL's game controller layer, with its Xbox-style names.
enum class GamepadButton : uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    Count,
};
enum class GamepadStick : uint8_t { Left, Right };
enum class GamepadTrigger : uint8_t { Left, Right };

// "A", "Start", "LeftShoulder", "DPadUp", ...; case-insensitive. Count for an unknown name.
GamepadButton GamepadButtonFromName(std::string_view name);
std::string_view GamepadButtonName(GamepadButton button);

struct GamepadState {
    bool connected = false;
    Vector2 leftStick{0, 0};  // each axis -1..1, y up
    Vector2 rightStick{0, 0};
    float leftTrigger = 0;  // 0..1
    float rightTrigger = 0;
    uint32_t buttons = 0;  // bit per GamepadButton
    bool Button(GamepadButton b) const { return (buttons >> static_cast<unsigned>(b)) & 1u; }
    void SetButton(GamepadButton b, bool down) {
        const uint32_t bit = 1u << static_cast<unsigned>(b);
        buttons = down ? (buttons | bit) : (buttons & ~bit);
    }
    friend bool operator==(const GamepadState&, const GamepadState&) = default;
};

class Input {
public:
    static constexpr int kMaxTouches = 10;  // fingers beyond this are ignored
    static constexpr int kMaxGamepads = 4;  // pads beyond this are ignored

    // Touches in progress this frame plus those that ended this frame, in slot order.
    static int touchCount();
    // Out of range: a default Touch (phase None).
    static Touch GetTouch(int index);
    // The fixed slots; an empty one reads phase None.
    static Touch GetTouchSlot(int slot);

    static bool GetKey(KeyCode key);      // held
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool GetKeyUp(KeyCode key);    // went up this frame
    static bool anyKey();                 // a key or mouse button is held
    static bool anyKeyDown();             // a key or mouse button went down this frame

    static Vector2 mousePosition();     // pixels, y up
    static Vector2 mouseDelta();        // pixels moved this frame, y up (also in relative mode)
    static Vector2 mouseScrollDelta();  // wheel steps this frame; y > 0 away from the user
    static bool mousePresent();         // a mouse event has been seen
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static int gamepadCount();  // connected pads
    // A pad out of range or not connected reads as a released, centred pad.
    static GamepadState GetGamepad(int pad = 0);
    static bool GetGamepadButton(GamepadButton button, int pad = 0);
    static bool GetGamepadButtonDown(GamepadButton button, int pad = 0);
    static bool GetGamepadButtonUp(GamepadButton button, int pad = 0);
    static Vector2 GetGamepadStick(GamepadStick stick, int pad = 0);
    static float GetGamepadTrigger(GamepadTrigger trigger, int pad = 0);

    // Snapshots built since the engine started (the first frame's is 1).
    static int snapshotFrame();

    // An SDL event from the window that reads SDL's queue; events of no interest to input are
    // ignored, and so is everything while a script plays.
    static void HandleSdlEvent(const SDL_Event& event);
    // Set by the window while it is open: the module then leaves SDL's queue alone, so an
    // event arriving after the window's read stays there for its next read.
    static void SetSdlQueueOwnedByWindow(bool owned);

    // Plays a timeline from the next snapshot on (its frame 0); SDL events are ignored until it
    // has played its last frame. Playing another replaces it.
    static void PlayScript(const InputScript& script);
    static void StopScript();
    static bool isScriptPlaying();

    // Records every event the snapshots take, from either source, as a timeline that plays
    // back to the same frames (frame 0: the next snapshot).
    static void StartRecording();
    static InputScript StopRecording();
    static bool isRecording();
};

}  // namespace engine
