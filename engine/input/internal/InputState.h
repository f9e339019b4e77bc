#pragma once
// The input module's state: what the sources have said since the last snapshot, the snapshot
// itself and the one before, script playback and recording, and the open SDL controllers.

#include <array>
#include <bitset>
#include <cstdint>

#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputScript.h"

namespace engine {

inline constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::Count);
using KeySet = std::bitset<kKeyCount>;

struct RawTouch {
    bool down = false;
    bool beganPending = false;  // Began not reported yet
    bool endPending = false;    // Ended not reported yet
    bool cancelPending = false;
    Vector2 position{0, 0};
    Vector2 start{0, 0};
    // The SDL finger in this slot, while it is down.
    bool sdlBound = false;
    int64_t sdlTouch = 0;
    int64_t sdlFinger = 0;
    bool Free() const { return !down && !beganPending && !endPending && !cancelPending; }
};

struct RawInput {
    KeySet keysHeld, keysPressed, keysReleased;
    Vector2 mousePosition{0, 0};
    Vector2 mouseDelta{0, 0};
    Vector2 scroll{0, 0};
    bool mousePresent = false;
    uint8_t buttonsHeld = 0, buttonsPressed = 0, buttonsReleased = 0;
    std::array<RawTouch, Input::kMaxTouches> touches{};
    std::array<GamepadState, Input::kMaxGamepads> pads{};
    std::array<uint32_t, Input::kMaxGamepads> padPressed{}, padReleased{};
};

struct InputSnapshot {
    int frame = 0;
    KeySet held, down, up;
    Vector2 mousePosition{0, 0};
    Vector2 mouseDelta{0, 0};
    Vector2 scroll{0, 0};
    bool mousePresent = false;
    uint8_t buttonsHeld = 0, buttonsDown = 0, buttonsUp = 0;
    std::array<Touch, Input::kMaxTouches> slots{};
    std::array<uint8_t, Input::kMaxTouches> active{};  // slots with a touch this frame, in order
    int touchCount = 0;
    std::array<GamepadState, Input::kMaxGamepads> pads{};
    std::array<uint32_t, Input::kMaxGamepads> padDown{}, padUp{};
};

struct InputModule::State {
    RawInput raw;
    InputSnapshot snapshot;
    InputSnapshot previous;  // the frame before, for actions' pressed and released

    bool scriptPlaying = false;
    InputScript script;
    size_t scriptNext = 0;
    int scriptFrame = 0;

    bool recording = false;
    InputScript recorded;
    int recordFrame = 0;

    // SDL joystick instance id per pad slot (-1: free) and the controller handle opened for it.
    std::array<int32_t, Input::kMaxGamepads> padSdlId{-1, -1, -1, -1};
    std::array<void*, Input::kMaxGamepads> padController{};
    bool sdlControllersInitialised = false;

    // Applies one event from either source (recording it when asked).
    void Apply(const InputEvent& e);
    void BuildSnapshot();
    // Releases every key, button, touch and pad (a lost focus); a recording notes the releases.
    void ReleaseEverything();
    void RecordReleases();
};

// The module of the running engine, or null.
InputModule::State* CurrentInputState();
// The running engine's snapshot and the one before; empty ones without an engine.
const InputSnapshot& CurrentSnapshot();
const InputSnapshot& PreviousSnapshot();

// SdlInput.cpp: input events left in SDL's queue, when SDL runs and no window reads the queue,
// applied or (while a script plays) dropped; controller handles.
void PollSdlInput(InputModule::State& state, bool apply);
// The queue is process-wide, and so is its owner.
void SetSdlQueueOwner(bool window);
void TranslateSdlEvent(InputModule::State& state, const SDL_Event& event);
void CloseSdlInput(InputModule::State& state);

}  // namespace engine
