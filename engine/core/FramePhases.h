#pragma once
// The order of one frame, written once: Engine::Step walks kFrameOrder and nothing else, and
// modules join a frame only through the hooks named here.

#include <cstdint>

namespace engine {

enum class FramePhase : uint8_t {
    Time,             // deltaTime = min(real step, maximumDeltaTime) x timeScale
    Input,            // modules: OnInput (SDL events or a script fill the frame's snapshot)
    FixedSteps,       // as many as the accumulator holds: FixedUpdate, then modules' OnFixedStep
    Start,            // Start for behaviours new this frame
    Update,           // Update
    SceneOperations,  // scene loads and unloads requested in an earlier frame complete
    AfterUpdate,      // modules: OnAfterUpdate (coroutines, delayed calls and tweens, main-thread queue)
    Animate,          // modules: OnAnimate (navigation agents, animators)
    LateUpdate,       // LateUpdate
    Render,           // modules: OnRender
    EndOfFrame,       // modules: OnEndOfFrame (end-of-frame waits)
    Destruction,      // deferred Destroy requests that are due
    FrameEnd,         // modules: OnFrameEnd (nothing of this frame runs any more)
};

inline constexpr FramePhase kFrameOrder[] = {
    FramePhase::Time,       FramePhase::Input,           FramePhase::FixedSteps,  FramePhase::Start,
    FramePhase::Update,     FramePhase::SceneOperations, FramePhase::AfterUpdate, FramePhase::Animate,
    FramePhase::LateUpdate, FramePhase::Render,          FramePhase::EndOfFrame,  FramePhase::Destruction,
    FramePhase::FrameEnd,
};

// What a module is called for. A module names its hooks in `static constexpr HookMask kHooks`,
// so per-object notifications reach only the modules that keep per-object state.
enum class EngineHook : uint8_t {
    Input,
    FixedStep,
    AfterUpdate,
    Animate,
    Render,
    EndOfFrame,
    FrameEnd,
    BehaviourStopped,  // a behaviour's object was deactivated, or the behaviour is being destroyed
    ObjectDestroyed,   // a component or game object is about to be freed (after its OnDestroy)
    ApplicationPause,
    ApplicationFocus,
    ApplicationQuit,
    Shutdown,  // first thing in the engine's teardown, while every object is still alive
    Count,
};

using HookMask = uint32_t;

constexpr HookMask Hooks(EngineHook h) { return HookMask{1} << static_cast<unsigned>(h); }
template <class... H>
constexpr HookMask Hooks(EngineHook first, H... rest) {
    return (Hooks(first) | ... | Hooks(rest));
}

}  // namespace engine
