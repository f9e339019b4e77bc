/*
 * Wraps each piece of work as an entry and posts it to the engine's main-thread queue, where
 * RunOrKeep starts it as a coroutine on the registered dispatcher. If that dispatcher is absent or
 * inactive, the entry moves to _waiting, and Update tries it again.
 */
#include "game/core/MainThreadDispatcher.h"

#include "engine/async/MainThreadQueue.h"

namespace game {

MainThreadDispatcher* MainThreadDispatcher::Instance() {
    if (!_instance)
        engine::Debug::LogError(
            "MainThreadDispatcher could not find the MainThreadDispatcher object. Please ensure you have added "
            "the MainThreadDispatcher object with this script to your scene.");
    return _instance.Get();
}

bool MainThreadDispatcher::Exists() { return static_cast<bool>(_instance); }

// Takes the function by value, so the coroutine's own frame keeps it alive across the wait.
engine::Task<> MainThreadDispatcher::ActionWrapper(std::function<void()> action) {
    action();
    co_await engine::NextFrame();
}

void MainThreadDispatcher::RunOrKeep(Entry& entry) {
    MainThreadDispatcher* d = _instance.Get();
    if (d && d->gameObject()->activeInHierarchy())
        entry(*d);
    else
        _waiting.push_back(std::move(entry));
}

void MainThreadDispatcher::Post(Entry entry) {
    engine::MainThreadQueue::Post([entry = std::move(entry)]() mutable { RunOrKeep(entry); });
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    Post([action = std::move(action)](MainThreadDispatcher& d) { d.StartCoroutine(ActionWrapper(action)); });
}

void MainThreadDispatcher::Enqueue(engine::Task<> routine) {
    Post([routine](MainThreadDispatcher& d) { d.StartCoroutine(routine); });
}

void MainThreadDispatcher::Update() {
    if (_waiting.empty()) return;
    // The list is emptied before the loop because RunOrKeep may append to _waiting, which must not
    // happen to a vector being iterated.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& entry : waiting) RunOrKeep(entry);
}

void MainThreadDispatcher::Awake() {
    if (RegisterInstance() && keepAcrossScenes) Object::DontDestroyOnLoad(gameObject());
}

}  // namespace game
