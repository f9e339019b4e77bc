#pragma once
// Actions handed to the main thread from any thread; they run in the next frame, after the
// coroutines and tweens, oldest first. The one main-thread queue of the game.

#include <functional>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class MainThreadQueue : public EngineModule {
public:
    static constexpr int kOrder = 300;
    static constexpr HookMask kHooks = Hooks(EngineHook::AfterUpdate);

    // Safe from any thread.
    static void Post(std::function<void()> action);
    static int PendingCount();

    void OnAfterUpdate() override;

private:
    std::vector<std::function<void()>> batch_;
};

}  // namespace engine
