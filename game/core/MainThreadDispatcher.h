#pragma once
// A queue of work that other threads hand to the main thread: queued entries run in the
// dispatcher's next per-frame update, oldest first. Enqueue may be called from any thread.

#include <deque>
#include <functional>
#include <mutex>

#include "engine/async/Task.h"
#include "engine/core/Engine.h"

namespace game {

class MainThreadDispatcher : public engine::Behaviour {
public:
    bool keepAcrossScenes = false;

    // The registered dispatcher; throws std::logic_error when the scene has none.
    static MainThreadDispatcher& Instance();
    static bool Exists();

    // Queues a routine that runs `action` and then waits one frame.
    void Enqueue(std::function<void()> action);
    // Queues the start of `routine` on the dispatcher.
    void Enqueue(engine::Task<> routine);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static engine::Task<> ActionWrapper(std::function<void()> action);

    static inline engine::Ref<MainThreadDispatcher> _instance;
    // Recursive: a queued action may enqueue more while the queue is being drained.
    static inline std::recursive_mutex _lock;
    static inline std::deque<std::function<void(MainThreadDispatcher&)>> _executionQueue;
    static inline engine::ResetHook reset_{[] {
        std::lock_guard lock(_lock);
        _instance.reset();
        _executionQueue.clear();
    }};
};

}  // namespace game
