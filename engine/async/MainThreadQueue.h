#pragma once
// Actions handed to the main thread from any thread; they run in the next frame, after the
// coroutines and tweens, oldest first.

#include <functional>

#include "engine/core/Engine.h"

namespace engine {

class MainThreadQueue : public EngineModule {
public:
    static constexpr int kOrder = 300;

    // Safe from any thread.
    static void Post(std::function<void()> action);
    static int PendingCount();

    void OnAfterUpdate() override;
};

}  // namespace engine
