#pragma once
// A queue of work that other threads hand to the main thread: queued entries run in the next
// frame, oldest first, on the engine's main-thread queue. Enqueue may be called from any thread.

#include <functional>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Engine.h"
#include "game/core/Singletons.h"

namespace game {

class MainThreadDispatcher : public Singleton<MainThreadDispatcher, Duplicate::IsIgnored> {
public:
    bool keepAcrossScenes = false;

    // The registered dispatcher; null, with an error, when the scene has none.
    static MainThreadDispatcher* Instance();
    static bool Exists();

    // Queues a routine that runs `action` and then waits one frame. Safe from any thread.
    void Enqueue(std::function<void()> action);
    // Queues the start of `routine` on the dispatcher. Safe from any thread.
    void Enqueue(engine::Task<> routine);

    void Awake() override;
    void Update() override;

private:
    using Entry = std::function<void(MainThreadDispatcher&)>;
    static void Post(Entry entry);
    // Runs an entry on the registered dispatcher, or keeps it until one can take it.
    static void RunOrKeep(Entry& entry);
    static engine::Task<> ActionWrapper(std::function<void()> action);

    // The registered dispatcher (Singleton::instance, under the dispatcher's own name).
    static inline engine::Ref<MainThreadDispatcher>& _instance = Singleton::instance;
    // Entries that found no active dispatcher when their frame came; main thread only.
    static inline std::vector<Entry> _waiting;
    static inline engine::ResetHook reset_{[] { _waiting.clear(); }};
};

}  // namespace game
