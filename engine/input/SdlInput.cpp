// SDL events into input events: keys by scancode, mouse and fingers in y-up pixels, and game
// controllers through SDL's game controller layer.
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/internal/InputState.h"

namespace engine {
namespace {

// Turns SDL events into InputEvent values and hands them to State::Apply; the finger ids and
// controller handles are the only state written here directly. PollSdlInput opens the controllers
// on its first run, then drains input events into TranslateSdlEvent, unless SetSdlQueueOwner has
// given the queue to the window. TranslateSdlEvent finds the slot of a pad or finger by the SDL
// ids kept in the state, so a controller must have been opened before its axes and buttons count.
// CloseSdlInput closes the handles and lets a later poll start over.
KeyCode FromScancode(SDL_Scancode sc) {
    // The ranges work by offset, so KeyCode must keep its letters, digits, keypad digits and
    // function keys in unbroken runs like SDL's. SDL_SCANCODE_C is A + 2 and becomes KeyCode::A +
    // 2.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    // SDL places 0 after 9, not before 1, so both zero keys are left to the switch.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sc - SDL_SCANCODE_KP_1));
    // SDL numbers F13 and up elsewhere, so they fall through to None.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
        case SDL_SCANCODE_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDL_SCANCODE_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDL_SCANCODE_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDL_SCANCODE_KP_MINUS: return KeyCode::KeypadMinus;
        case SDL_SCANCODE_KP_PLUS: return KeyCode::KeypadPlus;
        case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_INSERT: return KeyCode::Insert;
        case SDL_SCANCODE_HOME: return KeyCode::Home;
        case SDL_SCANCODE_END: return KeyCode::End;
        case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_LGUI: return KeyCode::LeftCommand;
        case SDL_SCANCODE_RGUI: return KeyCode::RightCommand;
        case SDL_SCANCODE_CAPSLOCK: return KeyCode::CapsLock;
        case SDL_SCANCODE_MINUS: return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDL_SCANCODE_BACKSLASH: return KeyCode::Backslash;
        case SDL_SCANCODE_SEMICOLON: return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return KeyCode::Quote;
        case SDL_SCANCODE_GRAVE: return KeyCode::BackQuote;
        case SDL_SCANCODE_COMMA: return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD: return KeyCode::Period;
        case SDL_SCANCODE_SLASH: return KeyCode::Slash;
        case SDL_SCANCODE_PRINTSCREEN: return KeyCode::Print;
        case SDL_SCANCODE_SCROLLLOCK: return KeyCode::ScrollLock;
        case SDL_SCANCODE_PAUSE: return KeyCode::Pause;
        // None tells the caller to drop the key.
        default: return KeyCode::None;
    }
}

// SDL counts left, middle, right as 1, 2, 3, while the engine has right as 1 and middle as 2, so
// the numbers can't simply be shifted. Unknown buttons give -1, which the caller drops.
int FromMouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

// Window size in pixels for turning SDL's y-down positions over; 0 without a window.
Vector2 WindowSize(Uint32 windowId) {
    // An event may name no window or one that is gone, so the window under the mouse and then the
    // one with the keyboard stand in.
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) w = SDL_GetMouseFocus();
    if (!w) w = SDL_GetKeyboardFocus();
    if (!w) return {0, 0};
    int width = 0, height = 0;
    // This size is in the same units as SDL's mouse positions, so the two can be subtracted.
    SDL_GetWindowSize(w, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

// Dividing by 32767 makes full positive deflection exactly 1. The negative end reaches -32768,
// about -1.00003, which the clamp brings back to -1.
float Axis(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

// Finds the slot holding an instance id, or -1. Free slots hold -1 themselves, so a lookup of -1
// finds the first free slot rather than failing.
int PadSlot(const InputModule::State& s, SDL_JoystickID id) {
    for (size_t i = 0; i < s.padSdlId.size(); ++i)
        if (s.padSdlId[i] == id) return static_cast<int>(i);
    return -1;
}

// Takes a device index, which is only valid for the moment, and stores the instance id, which
// stays with the device while it is connected and is what later events carry.
void OpenController(InputModule::State& s, int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A controller can arrive twice, from the poll's first scan and from SDL's added event; the
    // second time ends here. An invalid id of -1 never gets as far as opening: it matches a free
    // slot here, or finds none below.
    if (PadSlot(s, id) >= 0) return;
    auto free = std::find(s.padSdlId.begin(), s.padSdlId.end(), -1);
    if (free == s.padSdlId.end()) return;  // more pads than slots
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Debug::LogWarning(std::string("[Input] Cannot open game controller: ") + SDL_GetError());
        return;
    }
    const auto slot = static_cast<size_t>(free - s.padSdlId.begin());
    // Id and handle share one index, which is also the pad number sent in events, so the two
    // arrays must change together.
    s.padSdlId[slot] = id;
    s.padController[slot] = c;
    InputEvent e;
    e.kind = InputEvent::Kind::Pad;
    e.index = static_cast<int>(slot);
    s.Apply(e);  // connected, centred
}

// Frees the slot without sending an event; the caller reports the disconnect where one is wanted.
void CloseController(InputModule::State& s, size_t slot) {
    // After SDL_Quit the handles are gone already.
    if (s.padController[slot] && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(static_cast<SDL_GameController*>(s.padController[slot]));
    s.padController[slot] = nullptr;
    s.padSdlId[slot] = -1;
}

}  // namespace

void TranslateSdlEvent(InputModule::State& s, const SDL_Event& ev) {
    InputEvent e;
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat sends further key-downs while a key is held; only the real press and
            // release may pass.
            if (ev.key.repeat) return;
            e.kind = InputEvent::Kind::Key;
            e.key = FromScancode(ev.key.keysym.scancode);
            e.down = ev.type == SDL_KEYDOWN;
            if (e.key != KeyCode::None) s.Apply(e);
            return;
        case SDL_MOUSEMOTION: {
            // SDL also makes mouse events out of touches. The finger events already report those,
            // so taking both would count a touch twice.
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
            const Vector2 size = WindowSize(ev.motion.windowID);
            e.kind = InputEvent::Kind::PointerMove;
            e.addDelta = false;
            // In a window 720 high, SDL's y of 100 becomes 620.
            e.value = {static_cast<float>(ev.motion.x), size.y - static_cast<float>(ev.motion.y)};
            s.Apply(e);
            // The same event object goes out a second time with SDL's relative motion. That can't
            // be worked out from positions, since in relative mode the cursor stands still while
            // xrel and yrel go on. Up is positive, so yrel changes sign.
            e.kind = InputEvent::Kind::MouseDelta;
            e.value = {static_cast<float>(ev.motion.xrel), -static_cast<float>(ev.motion.yrel)};
            s.Apply(e);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID) return;
            e.kind = InputEvent::Kind::MouseButton;
            e.index = FromMouseButton(ev.button.button);
            e.down = ev.type == SDL_MOUSEBUTTONDOWN;
            if (e.index >= 0) s.Apply(e);
            return;
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
            // Flipped means the system has reversed the wheel values; multiplying by -1 undoes
            // that, so a turn of the wheel has one sign under either setting.
            const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.kind = InputEvent::Kind::Scroll;
            e.value = {ev.wheel.preciseX * flip, ev.wheel.preciseY * flip};
            s.Apply(e);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse of the mouse case: touches SDL makes out of mouse events are dropped, as
            // the mouse events are handled already.
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            const Vector2 size = WindowSize(ev.tfinger.windowID);
            e.kind = InputEvent::Kind::Touch;
            // Finger positions are fractions of the window from its top left corner. In an 800 x
            // 600 window, (0.25, 0.25) becomes (200, 450). Without a window the size is 0 and so
            // is the position.
            e.value = {ev.tfinger.x * size.x, (1.0f - ev.tfinger.y) * size.y};
            auto& touches = s.raw.touches;
            int slot = -1;
            // Finger ids are only told apart together with their touch device, so both must match.
            for (size_t i = 0; i < touches.size(); ++i)
                if (touches[i].sdlBound && touches[i].sdlTouch == ev.tfinger.touchId &&
                    touches[i].sdlFinger == ev.tfinger.fingerId)
                    slot = static_cast<int>(i);
            // A new finger takes the first free slot. Free() also waits for phases not reported
            // yet, so a quick lift and a new touch don't overwrite each other in one slot.
            if (ev.type == SDL_FINGERDOWN) {
                if (slot < 0)
                    for (size_t i = 0; i < touches.size() && slot < 0; ++i)
                        if (touches[i].Free()) slot = static_cast<int>(i);
                if (slot < 0) return;  // more fingers than slots
                e.phase = TouchPhase::Began;
            } else {
                // Motion or lift of a finger that got no slot when it went down.
                if (slot < 0) return;
                e.phase = ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            }
            e.index = slot;
            s.Apply(e);
            if (ev.type == SDL_FINGERDOWN) {
                // The ids let this finger's later motion and lift find the slot again.
                RawTouch& t = touches[static_cast<size_t>(slot)];
                t.sdlBound = true;
                t.sdlTouch = ev.tfinger.touchId;
                t.sdlFinger = ev.tfinger.fingerId;
            }
            return;
        }
        // For an added device `which` is a device index, for a removed one an instance id; hence
        // the different lookups.
        case SDL_CONTROLLERDEVICEADDED: OpenController(s, ev.cdevice.which); return;
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int slot = PadSlot(s, ev.cdevice.which);
            if (slot < 0) return;
            // The slot number is kept in a local, as closing wipes the id it was found by.
            CloseController(s, static_cast<size_t>(slot));
            e.kind = InputEvent::Kind::PadDisconnect;
            e.index = slot;
            s.Apply(e);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int slot = PadSlot(s, ev.caxis.which);
            if (slot < 0) return;
            // An event carries one axis but a stick is sent whole, so the other half comes from
            // the current state. With the stick at (0, 0.5), a full push right sends (1, 0.5).
            // padFields names the one part of the pad that the event sets.
            const GamepadState& now = s.raw.pads[static_cast<size_t>(slot)];
            e.kind = InputEvent::Kind::Pad;
            e.index = slot;
            const float v = Axis(ev.caxis.value);
            switch (ev.caxis.axis) {
                // SDL's stick y grows downwards.
                case SDL_CONTROLLER_AXIS_LEFTX: e.pad.leftStick = {v, now.leftStick.y}; e.padFields = InputEvent::kLeftStick; break;
                case SDL_CONTROLLER_AXIS_LEFTY: e.pad.leftStick = {now.leftStick.x, -v}; e.padFields = InputEvent::kLeftStick; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: e.pad.rightStick = {v, now.rightStick.y}; e.padFields = InputEvent::kRightStick; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: e.pad.rightStick = {now.rightStick.x, -v}; e.padFields = InputEvent::kRightStick; break;
                // Triggers run from 0 to 1, so a negative reading counts as released.
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: e.pad.leftTrigger = std::max(v, 0.0f); e.padFields = InputEvent::kLeftTrigger; break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: e.pad.rightTrigger = std::max(v, 0.0f); e.padFields = InputEvent::kRightTrigger; break;
                default: return;
            }
            s.Apply(e);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int slot = PadSlot(s, ev.cbutton.which);
            // SDL's button order is ours up to the d-pad.
            if (slot < 0 || ev.cbutton.button >= static_cast<Uint8>(GamepadButton::Count)) return;
            e.kind = InputEvent::Kind::Pad;
            e.index = slot;
            const auto b = static_cast<GamepadButton>(ev.cbutton.button);
            // The mask names the one button this event is about, and SetButton gives its new
            // state. SDL's B is button 1, so its mask is 2.
            e.padButtonMask = 1u << static_cast<unsigned>(b);
            e.pad.SetButton(b, ev.type == SDL_CONTROLLERBUTTONDOWN);
            s.Apply(e);
            return;
        }
        default: return;
    }
}

namespace {
bool g_windowOwnsQueue = false;
}

// While this is set, PollSdlInput still opens the controllers but takes no events.
void SetSdlQueueOwner(bool window) { g_windowOwnsQueue = window; }

void PollSdlInput(InputModule::State& s, bool apply) {
    // SDL runs only when a window (or a tool) started it; headless runs never touch it.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    if (!s.sdlControllersInitialised) {
        // Set before the attempt, so a failure is logged once and not retried at every poll.
        s.sdlControllersInitialised = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            Debug::LogWarning(std::string("[Input] No game controllers: ") + SDL_GetError());
        else
            for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(s, i);
    }
    // Taking events here as well would steal those that came after the window's read (F11,
    // the overlay's clicks) from the window.
    if (g_windowOwnsQueue) return;
    // SDL_PeepEvents only looks at what is queued already; pumping first brings in what the system
    // has waiting.
    SDL_PumpEvents();
    // Only input events: the window's own events stay in the queue for it.
    static constexpr std::pair<Uint32, Uint32> kRanges[] = {
        {SDL_KEYDOWN, SDL_KEYUP},
        {SDL_MOUSEMOTION, SDL_MOUSEWHEEL},
        {SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED},
        {SDL_FINGERDOWN, SDL_FINGERMOTION},
    };
    std::array<SDL_Event, 64> events;
    // Ranges are drained one after another, so keys come before mouse events whatever their order
    // of arrival. Order is kept only within a range.
    for (const auto& [first, last] : kRanges)
        for (;;) {
            const int n = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT, first, last);
            if (n <= 0) break;
            // Without `apply` the events are still taken off the queue, so they can't all come
            // through later.
            for (int i = 0; apply && i < n; ++i) TranslateSdlEvent(s, events[static_cast<size_t>(i)]);
            // A batch that isn't full means the range is empty. With 150 events the calls return
            // 64, 64 and 22, and the loop ends.
            if (n < static_cast<int>(events.size())) break;
        }
    // The controller layer reads joysticks; their raw events would only pile up.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED);
}

// Handles are closed before the subsystem they belong to. Clearing the flag makes the next poll
// initialise it and scan for controllers again.
void CloseSdlInput(InputModule::State& s) {
    for (size_t i = 0; i < s.padController.size(); ++i) CloseController(s, i);
    if (s.sdlControllersInitialised && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s.sdlControllersInitialised = false;
}

}  // namespace engine
