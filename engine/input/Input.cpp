// The input module's snapshot and the Input API that reads it.
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "engine/input/InputModule.h"
#include "engine/input/InputScript.h"
#include "engine/input/internal/InputState.h"

namespace engine {
namespace {

// Entry i is the name of the KeyCode with value i; the lookups below cast between the two. The
// assert checks the count only, not the order.
constexpr std::string_view kKeyNames[] = {
    "None",
#define GRIMFIELD_KEY_NAME(name) #name,
    GRIMFIELD_KEYCODES(GRIMFIELD_KEY_NAME)
#undef GRIMFIELD_KEY_NAME
};
static_assert(std::size(kKeyNames) == kKeyCount);

// Must follow the order of GamepadButton, since the index is cast straight to it. The assert
// catches a missing name but not two swapped ones.
constexpr std::string_view kPadButtonNames[] = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
    "DPadUp", "DPadDown", "DPadLeft", "DPadRight",
};
static_assert(std::size(kPadButtonNames) == static_cast<size_t>(GamepadButton::Count));

bool SameName(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

size_t KeyIndex(KeyCode key) { return static_cast<size_t>(key); }
bool ValidKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }
bool ValidButton(int b) { return b >= 0 && b < kMouseButtonCount; }
bool ValidPad(int p) { return p >= 0 && p < Input::kMaxGamepads; }

}  // namespace

// A single digit maps by offset, so "7" is Alpha0 + 7, which needs the digit codes to be
// consecutive. Other names are searched for without regard to case, and an unknown one gives None.
KeyCode KeyCodeFromName(std::string_view name) {
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    if (SameName(name, "Enter")) return KeyCode::Return;
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (SameName(name, kKeyNames[i])) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) { return KeyIndex(key) < kKeyCount ? kKeyNames[KeyIndex(key)] : "None"; }

// Count doubles as "not found". The button queries below answer false for it, so an unknown name
// can be passed on unchecked.
GamepadButton GamepadButtonFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kPadButtonNames); ++i)
        if (SameName(name, kPadButtonNames[i])) return static_cast<GamepadButton>(i);
    return GamepadButton::Count;
}

std::string_view GamepadButtonName(GamepadButton button) {
    const auto i = static_cast<size_t>(button);
    return i < std::size(kPadButtonNames) ? kPadButtonNames[i] : "";
}

// --- module ---------------------------------------------------------------------------------

InputModule::InputModule() : state_(std::make_unique<State>()) {}
// CloseSdlInput is called here and in OnShutdown, so it has to bear being run twice.
InputModule::~InputModule() { CloseSdlInput(*state_); }

// One call makes one frame: gather live or scripted input into raw, then turn raw into the
// snapshot that the Input API reads. Building the snapshot earlier would delay this frame's events
// by one.
void InputModule::OnInput() {
    State& s = *state_;
    // While a script plays, SDL's input is dropped, not kept for later.
    PollSdlInput(s, !s.scriptPlaying);
    if (s.scriptPlaying) {
        // Script events must be in frame order, as the loop stops at the first one still to come.
        // With events at frames 0, 0 and 3, the first call applies two, the next two calls none,
        // and the fourth applies the last and ends the script, so live input is back on the fifth.
        const auto& events = s.script.events();
        while (s.scriptNext < events.size() && events[s.scriptNext].frame <= s.scriptFrame) s.Apply(events[s.scriptNext++]);
        ++s.scriptFrame;
        if (s.scriptNext >= events.size()) s.scriptPlaying = false;
    }
    s.BuildSnapshot();
}

void InputModule::OnApplicationFocus(bool focused) {
    State& s = *state_;
    // Goes in before ReleaseEverything adds its own entries, the order that RecordReleases counts
    // on.
    if (s.recording) s.recorded.Focus(s.recordFrame, focused);
    if (!focused) s.ReleaseEverything();
}

void InputModule::OnApplicationPause(bool paused) {
    State& s = *state_;
    if (s.recording) s.recorded.Background(s.recordFrame, paused);
}

void InputModule::OnShutdown() { CloseSdlInput(*state_); }

// Folds one event into raw, which holds current levels plus marks for what changed. The marks last
// until BuildSnapshot has used them, so a press and release within one frame are both still known
// there.
void InputModule::State::Apply(const InputEvent& e) {
    // Not input: the run playing the timeline reads them.
    if (!e.IsInput()) return;
    // The copy is stamped with the recording's own frame, so input from a playing script can be
    // recorded from any point on. It is taken before the checks below; an event they ignore is
    // ignored again on replay.
    if (recording) {
        InputEvent copy = e;
        copy.frame = recordFrame;
        recorded.Add(copy);
    }
    RawInput& r = raw;
    switch (e.kind) {
        case InputEvent::Kind::Touch: {
            if (e.index < 0 || e.index >= Input::kMaxTouches) return;
            RawTouch& t = r.touches[static_cast<size_t>(e.index)];
            switch (e.phase) {
                case TouchPhase::Began:
                    // A finger still down in this slot is lifted first, so its Ended is not lost.
                    if (t.down) t.endPending = true;
                    t.down = true;
                    t.beganPending = true;
                    t.position = t.start = e.value;
                    break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary:
                    // Moves for a finger that is not down are dropped, and an event without a
                    // value leaves the position alone.
                    if (t.down && e.hasValue) t.position = e.value;
                    break;
                case TouchPhase::Ended:
                case TouchPhase::Canceled:
                    // After ReleaseEverything has cancelled a touch, the real finger may still
                    // lift later; that late end must not report a second one.
                    if (!t.down) return;
                    if (e.hasValue) t.position = e.value;
                    t.down = false;
                    t.sdlBound = false;
                    (e.phase == TouchPhase::Ended ? t.endPending : t.cancelPending) = true;
                    break;
                case TouchPhase::None: break;
            }
            break;
        }
        case InputEvent::Kind::Key: {
            if (!ValidKey(e.key)) return;
            const size_t k = KeyIndex(e.key);
            if (e.down == r.keysHeld[k]) return;  // key repeat, or a release never pressed
            r.keysHeld[k] = e.down;
            (e.down ? r.keysPressed : r.keysReleased)[k] = true;
            break;
        }
        case InputEvent::Kind::PointerMove:
            // The delta needs the old position, so it is taken before the overwrite. Moves add up
            // over the frame: 100 to 110 to 125 in x gives 25.
            if (e.addDelta) r.mouseDelta += e.value - r.mousePosition;
            r.mousePosition = e.value;
            r.mousePresent = true;
            break;
        case InputEvent::Kind::MouseDelta:
            r.mouseDelta += e.value;
            r.mousePresent = true;
            break;
        case InputEvent::Kind::MouseButton: {
            if (!ValidButton(e.index)) return;
            const auto bit = static_cast<uint8_t>(1u << e.index);
            // Set before the no-change return, so even a repeated button event shows that there is
            // a mouse.
            r.mousePresent = true;
            if (e.down == ((r.buttonsHeld & bit) != 0)) return;
            if (e.down) {
                r.buttonsHeld |= bit;
                r.buttonsPressed |= bit;
            } else {
                r.buttonsHeld &= static_cast<uint8_t>(~bit);
                r.buttonsReleased |= bit;
            }
            break;
        }
        case InputEvent::Kind::Scroll: r.scroll += e.value; break;
        case InputEvent::Kind::Pad: {
            if (!ValidPad(e.index)) return;
            const auto p = static_cast<size_t>(e.index);
            GamepadState& pad = r.pads[p];
            // Any pad event connects the pad, so no separate connect event is needed.
            pad.connected = true;
            // padFields tells which values the event carries; the others keep what they had.
            if (e.padFields & InputEvent::kLeftStick) pad.leftStick = glm::clamp(e.pad.leftStick, -1.0f, 1.0f);
            if (e.padFields & InputEvent::kRightStick) pad.rightStick = glm::clamp(e.pad.rightStick, -1.0f, 1.0f);
            if (e.padFields & InputEvent::kLeftTrigger) pad.leftTrigger = std::clamp(e.pad.leftTrigger, 0.0f, 1.0f);
            if (e.padFields & InputEvent::kRightTrigger) pad.rightTrigger = std::clamp(e.pad.rightTrigger, 0.0f, 1.0f);
            const uint32_t before = pad.buttons;
            // Only buttons in the mask take the event's value. With buttons 0011, mask 0110 and
            // event 0100 the result is 0101: the third bit counts as pressed, the second as
            // released, and the first is untouched.
            pad.buttons = (pad.buttons & ~e.padButtonMask) | (e.pad.buttons & e.padButtonMask);
            r.padPressed[p] |= pad.buttons & ~before;
            r.padReleased[p] |= before & ~pad.buttons;
            break;
        }
        case InputEvent::Kind::PadDisconnect: {
            if (!ValidPad(e.index)) return;
            const auto p = static_cast<size_t>(e.index);
            // Held buttons are noted as released before the pad is reset, otherwise their up edge
            // would be lost.
            r.padReleased[p] |= r.pads[p].buttons;
            r.pads[p] = GamepadState{};
            break;
        }
        case InputEvent::Kind::Step:
        case InputEvent::Kind::Screen:
        case InputEvent::Kind::Capture:
        case InputEvent::Kind::Focus:
        case InputEvent::Kind::Background: break;
    }
}

namespace {

// The levels a snapshot reports for a set of buttons, and their edges. A button that went down
// and up (or up and down) since the last snapshot ends where it was, so its raw level alone
// would hide the press: it shows as changed in this snapshot, and the raw level (the other
// edge) follows in the next one.
template <class Bits>
void Levels(Bits before, Bits now, Bits changed, Bits& held, Bits& down, Bits& up) {
    // A bounced bit has the same level as last reported but changed in between. For a quick tap,
    // before 0, now 0 and changed 1 give held 1 and down 1; the next call sees before 1, now 0 and
    // changed 0 and gives up 1.
    const Bits bounced = static_cast<Bits>(~(before ^ now) & changed);
    held = static_cast<Bits>((now & ~bounced) | (~before & bounced));
    down = static_cast<Bits>(held & ~before);
    up = static_cast<Bits>(before & ~held);
}

}  // namespace

// Turns raw into the next snapshot. Edges are measured against what the last snapshot reported,
// not against the last raw level, and that is what lets the second half of a bounce come out one
// frame later.
void InputModule::State::BuildSnapshot() {
    previous = snapshot;
    InputSnapshot& s = snapshot;
    RawInput& r = raw;
    s.frame = previous.frame + 1;
    Levels(previous.held, r.keysHeld, r.keysPressed | r.keysReleased, s.held, s.down, s.up);
    s.mousePosition = r.mousePosition;
    s.mouseDelta = r.mouseDelta;
    s.scroll = r.scroll;
    s.mousePresent = r.mousePresent;
    Levels<uint8_t>(previous.buttonsHeld, r.buttonsHeld, r.buttonsPressed | r.buttonsReleased, s.buttonsHeld,
                    s.buttonsDown, s.buttonsUp);
    // Copies sticks, triggers and connection; the loop then replaces the raw buttons with the
    // reported levels. A pad that was just unplugged still reports its buttons going up here.
    s.pads = r.pads;
    for (size_t p = 0; p < s.pads.size(); ++p)
        Levels<uint32_t>(previous.pads[p].buttons, r.pads[p].buttons, r.padPressed[p] | r.padReleased[p],
                         s.pads[p].buttons, s.padDown[p], s.padUp[p]);

    s.touchCount = 0;
    for (int i = 0; i < Input::kMaxTouches; ++i) {
        RawTouch& t = r.touches[static_cast<size_t>(i)];
        // The slot still holds the last snapshot's touch, so fields not written below, such as
        // startPosition while a finger moves, carry over.
        Touch& out = s.slots[static_cast<size_t>(i)];
        const Touch before = previous.slots[static_cast<size_t>(i)];
        const bool continuing = before.IsInProgress();
        out.fingerId = i;
        // If one finger lifts and another lands in the same slot within a frame, the old touch
        // must end first: this snapshot takes the Ended branch, beganPending stays set, and the
        // next snapshot reports Began. For a fresh tap it is the other way round, with endPending
        // left waiting.
        if (t.beganPending && !(continuing && t.endPending)) {
            t.beganPending = false;
            out.phase = TouchPhase::Began;
            out.startPosition = out.rawPosition = t.start;
            out.position = t.position;
            out.deltaPosition = {0, 0};
        } else if (t.endPending || t.cancelPending) {
            // A real end wins over a cancel when both are waiting.
            const bool canceled = t.cancelPending && !t.endPending;
            out.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            // A tap that went down and up within one frame reports Began first, Ended next.
            out.position = continuing ? (t.beganPending ? before.position : t.position) : t.position;
            // With a new finger already waiting, t.position belongs to that finger, so the old
            // touch ends at its last reported place with a delta of zero.
            out.deltaPosition = continuing ? out.position - before.position : Vector2{0, 0};
            if (!continuing) out.startPosition = out.rawPosition = t.start;
            t.endPending = t.cancelPending = false;
        } else if (t.down) {
            out.position = t.position;
            out.deltaPosition = t.position - before.position;
            // Exact comparison: any change in position at all counts as Moved.
            out.phase = out.deltaPosition == Vector2{0, 0} ? TouchPhase::Stationary : TouchPhase::Moved;
        } else {
            // An idle slot is cleared and skips the active list. A touch that ended was still
            // listed in the snapshot that reported it.
            out = Touch{};
            out.fingerId = -1;
            continue;
        }
        // Packs the slots in use, so that touches can be indexed without gaps: fingers in slots 0
        // and 2 give active 0, 2 and a count of 2, and GetTouch(1) returns slot 2.
        s.active[static_cast<size_t>(s.touchCount++)] = static_cast<uint8_t>(i);
    }

    // Marks and summed movement start again for the next frame, while held levels stay. Touch
    // marks are not reset here, because one may have to wait for the next snapshot.
    r.keysPressed.reset();
    r.keysReleased.reset();
    r.mouseDelta = {0, 0};
    r.scroll = {0, 0};
    r.buttonsPressed = r.buttonsReleased = 0;
    r.padPressed.fill(0);
    r.padReleased.fill(0);
    // Counts snapshots, just as scriptFrame does during playback, so replayed events fall in the
    // same frames they were recorded in.
    if (recording) ++recordFrame;
}

void InputModule::State::RecordReleases() {
    // A replay loses the focus before its frame's entries: these entries, after the focus one,
    // release again whatever that frame pressed before the focus went.
    const RawInput& r = raw;
    const int f = recordFrame;
    for (size_t k = 0; k < kKeyCount; ++k)
        if (r.keysHeld[k]) recorded.Key(f, static_cast<KeyCode>(k), false);
    for (int b = 0; b < kMouseButtonCount; ++b)
        if ((r.buttonsHeld >> b) & 1u) recorded.MouseButton(f, b, false);
    for (int i = 0; i < Input::kMaxTouches; ++i)
        if (r.touches[static_cast<size_t>(i)].down) recorded.TouchEnd(f, i, TouchPhase::Canceled);
    for (int p = 0; p < Input::kMaxGamepads; ++p) {
        const GamepadState& pad = r.pads[static_cast<size_t>(p)];
        // A pad already at rest has nothing to release.
        if (!pad.connected || (pad.buttons == 0 && pad.leftStick == Vector2{0, 0} && pad.rightStick == Vector2{0, 0} &&
                               pad.leftTrigger == 0 && pad.rightTrigger == 0))
            continue;
        InputEvent e;
        e.kind = InputEvent::Kind::Pad;
        e.frame = f;
        e.index = p;
        e.padFields = InputEvent::kLeftStick | InputEvent::kRightStick | InputEvent::kLeftTrigger | InputEvent::kRightTrigger;
        // e.pad keeps its default state, so masking exactly the held buttons clears them, and the
        // four fields above bring sticks and triggers back to zero.
        e.padButtonMask = pad.buttons;
        recorded.Add(e);
    }
}

// Lets go of all that is held, so that nothing stays stuck when its release goes unseen without
// the focus. The recording comes first because it reads the levels that are cleared here.
void InputModule::State::ReleaseEverything() {
    if (recording) RecordReleases();
    RawInput& r = raw;
    // Marked as released before the held set is cleared; the other order would mark nothing.
    r.keysReleased |= r.keysHeld;
    r.keysHeld.reset();
    r.buttonsReleased |= r.buttonsHeld;
    r.buttonsHeld = 0;
    for (RawTouch& t : r.touches)
        if (t.down) {
            t.down = false;
            t.sdlBound = false;
            // Reported as Canceled, so a game can tell an interrupted touch from a lifted finger.
            t.cancelPending = true;
        }
    for (size_t p = 0; p < r.pads.size(); ++p) {
        r.padReleased[p] |= r.pads[p].buttons;
        // Only the controls go to rest; the pad stays connected.
        r.pads[p].buttons = 0;
        r.pads[p].leftStick = r.pads[p].rightStick = {0, 0};
        r.pads[p].leftTrigger = r.pads[p].rightTrigger = 0;
    }
}

// Null without an engine or without an input module, so callers must check.
InputModule::State* CurrentInputState() {
    Engine* e = Engine::TryCurrent();
    InputModule* m = e ? e->FindModule<InputModule>() : nullptr;
    return m ? &m->state() : nullptr;
}

namespace {
const InputSnapshot kEmpty{};
}

// The fallback lets the queries below run without an input module. The reference is to the live
// snapshot, which the next BuildSnapshot overwrites, so copy whatever has to last beyond the
// frame.
const InputSnapshot& CurrentSnapshot() {
    const InputModule::State* s = CurrentInputState();
    return s ? s->snapshot : kEmpty;
}
const InputSnapshot& PreviousSnapshot() {
    const InputModule::State* s = CurrentInputState();
    return s ? s->previous : kEmpty;
}

// --- Input ----------------------------------------------------------------------------------

int Input::touchCount() { return CurrentSnapshot().touchCount; }

// The index counts active touches and can mean another finger in the next frame when an earlier
// one ends. Use GetTouchSlot with the fingerId to follow one finger.
Touch Input::GetTouch(int index) {
    const InputSnapshot& s = CurrentSnapshot();
    if (index < 0 || index >= s.touchCount) return Touch{};
    return s.slots[s.active[static_cast<size_t>(index)]];
}

Touch Input::GetTouchSlot(int slot) {
    if (slot < 0 || slot >= kMaxTouches) return Touch{};
    return CurrentSnapshot().slots[static_cast<size_t>(slot)];
}

// The range check has to come first, as it guards the index into the key set.
bool Input::GetKey(KeyCode key) { return ValidKey(key) && CurrentSnapshot().held[KeyIndex(key)]; }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && CurrentSnapshot().down[KeyIndex(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && CurrentSnapshot().up[KeyIndex(key)]; }
bool Input::anyKey() { return CurrentSnapshot().held.any() || CurrentSnapshot().buttonsHeld != 0; }
bool Input::anyKeyDown() { return CurrentSnapshot().down.any() || CurrentSnapshot().buttonsDown != 0; }

Vector2 Input::mousePosition() { return CurrentSnapshot().mousePosition; }
Vector2 Input::mouseDelta() { return CurrentSnapshot().mouseDelta; }
Vector2 Input::mouseScrollDelta() { return CurrentSnapshot().scroll; }
bool Input::mousePresent() { return CurrentSnapshot().mousePresent; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && (CurrentSnapshot().buttonsHeld >> b) & 1u; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && (CurrentSnapshot().buttonsDown >> b) & 1u; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && (CurrentSnapshot().buttonsUp >> b) & 1u; }

// Counts connected pads, which need not be the first ones: with pads 0 and 2 connected this is 2,
// so it is no upper limit for pad indices.
int Input::gamepadCount() {
    const auto& pads = CurrentSnapshot().pads;
    return static_cast<int>(std::count_if(pads.begin(), pads.end(), [](const GamepadState& p) { return p.connected; }));
}

// An index out of range gives a default pad, so the stick, trigger and button queries built on
// this need no check of their own.
GamepadState Input::GetGamepad(int pad) {
    return ValidPad(pad) ? CurrentSnapshot().pads[static_cast<size_t>(pad)] : GamepadState{};
}

bool Input::GetGamepadButton(GamepadButton button, int pad) {
    return button < GamepadButton::Count && GetGamepad(pad).Button(button);
}
bool Input::GetGamepadButtonDown(GamepadButton button, int pad) {
    return button < GamepadButton::Count && ValidPad(pad) &&
           (CurrentSnapshot().padDown[static_cast<size_t>(pad)] >> static_cast<unsigned>(button)) & 1u;
}
bool Input::GetGamepadButtonUp(GamepadButton button, int pad) {
    return button < GamepadButton::Count && ValidPad(pad) &&
           (CurrentSnapshot().padUp[static_cast<size_t>(pad)] >> static_cast<unsigned>(button)) & 1u;
}
Vector2 Input::GetGamepadStick(GamepadStick stick, int pad) {
    const GamepadState p = GetGamepad(pad);
    return stick == GamepadStick::Left ? p.leftStick : p.rightStick;
}
float Input::GetGamepadTrigger(GamepadTrigger trigger, int pad) {
    const GamepadState p = GetGamepad(pad);
    return trigger == GamepadTrigger::Left ? p.leftTrigger : p.rightTrigger;
}

int Input::snapshotFrame() { return CurrentSnapshot().frame; }

void Input::HandleSdlEvent(const SDL_Event& event) {
    InputModule::State* s = CurrentInputState();
    // Events are dropped while a script plays, the same rule that OnInput follows when it polls.
    if (s && !s->scriptPlaying) TranslateSdlEvent(*s, event);
}

void Input::SetSdlQueueOwnedByWindow(bool owned) { SetSdlQueueOwner(owned); }

// Starts from the beginning even if another script is playing, and its frame 0 is applied by the
// next OnInput. The script is copied, so the caller's may go away. An empty one just ends
// playback.
void Input::PlayScript(const InputScript& script) {
    InputModule::State* s = CurrentInputState();
    if (!s) {
        Engine* e = Engine::TryCurrent();
        if (!e) return;
        // Playback needs a module to hold its state, so here Module is asked for it instead of
        // giving up as the queries do.
        s = &e->Module<InputModule>().state();
    }
    s->script = script;
    s->scriptNext = 0;
    s->scriptFrame = 0;
    s->scriptPlaying = !script.empty();
}

void Input::StopScript() {
    if (InputModule::State* s = CurrentInputState()) s->scriptPlaying = false;
}

bool Input::isScriptPlaying() {
    const InputModule::State* s = CurrentInputState();
    return s && s->scriptPlaying;
}

// Throws away an earlier recording and numbers frames from 0, so the next snapshot to be built
// closes frame 0.
void Input::StartRecording() {
    Engine* e = Engine::TryCurrent();
    if (!e) return;
    InputModule::State& s = e->Module<InputModule>().state();
    s.recording = true;
    s.recorded = InputScript{};
    s.recordFrame = 0;
}

// Hands the recording over by move, so a second call without a new StartRecording returns an empty
// script.
InputScript Input::StopRecording() {
    InputModule::State* s = CurrentInputState();
    if (!s || !s->recording) return {};
    s->recording = false;
    return std::move(s->recorded);
}

bool Input::isRecording() {
    const InputModule::State* s = CurrentInputState();
    return s && s->recording;
}

}  // namespace engine
