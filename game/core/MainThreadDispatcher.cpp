#include "game/core/MainThreadDispatcher.h"

#include <stdexcept>

namespace game {

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    if (!_instance)
        throw std::logic_error(
            "MainThreadDispatcher could not find the MainThreadDispatcher object. Please ensure you have added "
            "the MainThreadDispatcher object with this script to your scene.");
    return *_instance;
}

bool MainThreadDispatcher::Exists() { return static_cast<bool>(_instance); }

engine::Task<> MainThreadDispatcher::ActionWrapper(std::function<void()> action) {
    action();
    co_await engine::NextFrame();
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    std::lock_guard lock(_lock);
    _executionQueue.push_back(
        [action = std::move(action)](MainThreadDispatcher& d) { d.StartCoroutine(ActionWrapper(action)); });
}

void MainThreadDispatcher::Enqueue(engine::Task<> routine) {
    std::lock_guard lock(_lock);
    _executionQueue.push_back([routine](MainThreadDispatcher& d) { d.StartCoroutine(routine); });
}

void MainThreadDispatcher::Update() {
    std::lock_guard lock(_lock);
    engine::Ref<MainThreadDispatcher> self(this);
    while (self && !_executionQueue.empty()) {  // an entry may destroy the dispatcher
        auto entry = std::move(_executionQueue.front());
        _executionQueue.pop_front();
        entry(*this);
    }
}

void MainThreadDispatcher::Awake() {
    if (!_instance) {
        _instance = this;
        if (keepAcrossScenes) Object::DontDestroyOnLoad(gameObject());
    }
}

void MainThreadDispatcher::OnDestroy() {
    if (_instance.get() == this) _instance.reset();
}

}  // namespace game
