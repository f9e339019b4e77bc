#pragma once
// The listener list of a UI control (a button's click, a toggle's or slider's change).
// Listeners are Delegates, so RemoveListener finds one again by (target, handler); a lambda
// added without identity is returned as its Delegate for later removal. Invocation runs a
// snapshot in order, so a listener may add or remove listeners. Main thread only.

#include <utility>
#include <vector>

#include "engine/core/Delegate.h"

namespace engine::ui {

template <class... Args>
class UIEvent {
public:
    using Listener = Delegate<Args...>;

    void AddListener(Listener d) { listeners_.push_back(std::move(d)); }
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Listener>)
    Listener AddListener(F&& fn) {
        Listener d = Listener::From(std::forward<F>(fn));
        listeners_.push_back(d);
        return d;
    }
    // Drops the most recently added equal listener.
    void RemoveListener(const Listener& d) {
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
            if (*it == d) {
                listeners_.erase(std::next(it).base());
                return;
            }
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) const {
        auto snapshot = listeners_;
        for (const auto& d : snapshot) d(args...);
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace engine::ui
