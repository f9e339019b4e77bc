#pragma once
// The input module: builds the frame's snapshot in the Input phase from SDL events or a
// playing script (engine/input/Input.h reads it).

#include <memory>

#include "engine/core/Engine.h"

namespace engine {

class InputModule : public EngineModule {
public:
    static constexpr int kOrder = 10;
    static constexpr HookMask kHooks =
        Hooks(EngineHook::Input, EngineHook::ApplicationFocus, EngineHook::ApplicationPause, EngineHook::Shutdown);

    InputModule();
    ~InputModule() override;

    void OnInput() override;
    // Losing focus releases every key and button and cancels the touches, so nothing stays
    // held while the window is away. A recording keeps both notifications, in order with the
    // input, for the run that plays it back.
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    void OnShutdown() override;

    struct State;
    State& state() { return *state_; }

private:
    std::unique_ptr<State> state_;
};

}  // namespace engine
