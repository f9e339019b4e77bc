#pragma once
// Callbacks with identity. A Delegate is (target object, handler identity, callable);
// two delegates are equal when target and handler match, so a subscriber can remove itself
// by naming the same object and method again. Delegates bound to an engine Object skip the
// call once that object is destroyed instead of calling into freed memory.
//
// Event<Args...> keeps an immutable list: Add appends, Remove drops the last equal entry,
// Invoke runs a snapshot in order, and an exception from a subscriber propagates and stops
// the rest. Add and Remove swap the list with compare-and-swap, so they are safe from any
// thread; invocation happens on the caller's thread.

#include <algorithm>
#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

namespace detail {
template <auto Method>
struct MethodKey {
    static constexpr char tag = 0;
};
}  // namespace detail

template <class... Args>
class Delegate {
public:
    using Thunk = void (*)(void* context, Args... args);

    Delegate() = default;

    // Delegate<...>::Bind<&Class::Method>(this)
    template <auto Method, class C>
    static Delegate Bind(C* target) {
        Delegate d;
        d.target_ = target;
        d.key_ = &detail::MethodKey<Method>::tag;
        d.context_ = target;
        d.thunk_ = [](void* ctx, Args... args) { (static_cast<C*>(ctx)->*Method)(std::forward<Args>(args)...); };
        d.life_ = LifeOf(target);
        return d;
    }

    // A free function or static method; its address is its identity.
    template <auto Function>
    static Delegate FromFunction() {
        Delegate d;
        d.key_ = &detail::MethodKey<Function>::tag;
        d.thunk_ = [](void*, Args... args) { Function(std::forward<Args>(args)...); };
        return d;
    }

    // A lambda or other callable, identified by (target, key). `target` may be null; when it
    // is an engine Object the call is skipped once the object is destroyed.
    template <class T, class F>
    static Delegate FromLambda(const T* target, const void* key, F&& fn) {
        using Fn = std::decay_t<F>;
        Delegate d;
        d.target_ = target;
        d.key_ = key;
        auto holder = std::make_shared<Fn>(std::forward<F>(fn));
        d.context_ = holder.get();
        d.storage_ = std::move(holder);
        d.thunk_ = [](void* ctx, Args... args) { (*static_cast<Fn*>(ctx))(std::forward<Args>(args)...); };
        d.life_ = LifeOf(target);
        return d;
    }
    template <class F>
    static Delegate FromLambda(std::nullptr_t, const void* key, F&& fn) {
        return FromLambda(static_cast<const void*>(nullptr), key, std::forward<F>(fn));
    }

    // A callable with no identity beyond itself: only equal to copies of this delegate.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Delegate>)
    static Delegate From(F&& fn) {
        auto d = FromLambda(nullptr, nullptr, std::forward<F>(fn));
        d.key_ = d.context_;
        return d;
    }

    explicit operator bool() const { return thunk_ != nullptr; }

    // False when bound to an engine object that has been destroyed.
    bool IsAlive() const { return life_.slot == 0 || life_.IsAlive(); }

    void operator()(Args... args) const {
        if (thunk_ && IsAlive()) thunk_(context_, std::forward<Args>(args)...);
    }

    const void* target() const { return target_; }
    const void* key() const { return key_; }

    friend bool operator==(const Delegate& a, const Delegate& b) { return a.target_ == b.target_ && a.key_ == b.key_; }

private:
    template <class T>
    static ObjectId LifeOf(const T* target) {
        if constexpr (std::is_base_of_v<Object, T>) {
            return target ? static_cast<const Object*>(target)->Id() : ObjectId{};
        } else {
            return ObjectId{};
        }
    }

    const void* target_ = nullptr;
    const void* key_ = nullptr;
    void* context_ = nullptr;
    Thunk thunk_ = nullptr;
    std::shared_ptr<void> storage_;
    ObjectId life_;  // slot 0: not bound to an engine object
};

template <class... Args>
class Event {
public:
    using DelegateType = Delegate<Args...>;
    using List = std::vector<DelegateType>;

    Event() : list_(std::make_shared<const List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Add(DelegateType d) {
        auto current = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*current);
            next->push_back(d);
            std::shared_ptr<const List> nextConst = std::move(next);
            if (list_.compare_exchange_weak(current, nextConst)) return;
        }
    }

    // Removes the most recently added equal entry; absent entries are ignored.
    void Remove(const DelegateType& d) {
        auto current = list_.load();
        for (;;) {
            auto it = std::find(current->rbegin(), current->rend(), d);
            if (it == current->rend()) return;
            auto next = std::make_shared<List>(*current);
            next->erase(next->begin() + (std::distance(it, current->rend()) - 1));
            std::shared_ptr<const List> nextConst = std::move(next);
            if (list_.compare_exchange_weak(current, nextConst)) return;
        }
    }

    Event& operator+=(DelegateType d) {
        Add(std::move(d));
        return *this;
    }
    Event& operator-=(const DelegateType& d) {
        Remove(d);
        return *this;
    }

    void Invoke(Args... args) const {
        auto snapshot = list_.load();
        for (const auto& d : *snapshot) d(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

    int Count() const { return static_cast<int>(list_.load()->size()); }
    bool Empty() const { return list_.load()->empty(); }
    void Clear() { list_.store(std::make_shared<const List>()); }
    std::shared_ptr<const List> Snapshot() const { return list_.load(); }

private:
    std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace engine
