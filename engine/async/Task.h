#pragma once
// Coroutines. A routine is a C++20 coroutine returning Task<T>; it does nothing until started
// by Behaviour::StartCoroutine (owned: it stops when the owner's object is deactivated or
// destroyed), by being awaited from another routine (it then belongs to that routine and
// stops with it), or by Start() (unowned, runs to its end).
//
//   Task<> Blink() {
//       for (;;) { Toggle(); co_await WaitForSeconds(0.5f); }
//   }
//   StartCoroutine(Blink());
//
// Awaitables: NextFrame, WaitForSeconds (game time), WaitForSecondsRealtime, WaitUntil,
// WaitWhile, WaitForEndOfFrame, another Task, WhenAll(tasks), and an AsyncOperation.
// Waits resume in the frame phase after Update (end-of-frame waits after rendering);
// awaiting a task resumes as soon as that task finishes. An exception inside a routine is
// logged and ends that routine only; a routine awaiting it goes on (check IsFaulted()).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

enum class TaskStatus { Created, Running, Completed, Faulted, Cancelled };

namespace detail {

enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, While, EndOfFrame, Task, All };

struct TaskCore : std::enable_shared_from_this<TaskCore> {
    virtual ~TaskCore();

    std::coroutine_handle<> frame;
    TaskStatus status = TaskStatus::Created;
    bool owned = false;
    Ref<Behaviour> owner;
    std::weak_ptr<TaskCore> linkParent;  // started by awaiting it from that routine

    std::vector<std::weak_ptr<TaskCore>> linkedChildren;  // routines started by awaiting them here

    WaitKind wait = WaitKind::None;
    int waitFrame = 0;
    double waitUntil = 0;
    uint64_t waitSeq = 0;  // order of suspension; also tells a wait-list entry from a stale one
    int schedulerSlot = -1;
    std::function<bool()> predicate;
    const TaskCore* waitingOn = nullptr;
    int pendingChildren = 0;
    std::vector<std::weak_ptr<TaskCore>> waiters;

    bool executing = false;
    bool cancelRequested = false;

    bool Done() const { return status >= TaskStatus::Completed; }
    void Resume();
    void Finish();
    void Cancel();
    // Stops the routine now (or, while it runs, at its next wait) with that final status.
    void End(TaskStatus finalStatus);
    void OnChildDone(const TaskCore* child);
};

template <class T>
struct TaskCoreT : TaskCore {
    std::optional<T> result;
};
template <>
struct TaskCoreT<void> : TaskCore {};

struct PromiseBase {
    TaskCore* core = nullptr;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            FinishFrame(h.promise().core, h);
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept;

    static void FinishFrame(TaskCore* core, std::coroutine_handle<> h) noexcept;
};

template <class T>
struct PromiseReturn : PromiseBase {
    template <class U>
    void return_value(U&& value) {
        static_cast<TaskCoreT<T>*>(core)->result.emplace(std::forward<U>(value));
    }
};
template <>
struct PromiseReturn<void> : PromiseBase {
    void return_void() noexcept {}
};

// Starts `core` now (runs it to its first suspension), owned by `owner` when given.
void StartTask(const std::shared_ptr<TaskCore>& core, Behaviour* owner, const std::shared_ptr<TaskCore>& parent);

}  // namespace detail

template <class T = void>
class Task {
public:
    struct promise_type : detail::PromiseReturn<T> {
        Task get_return_object() {
            auto c = std::make_shared<detail::TaskCoreT<T>>();
            c->frame = std::coroutine_handle<promise_type>::from_promise(*this);
            this->core = c.get();
            return Task(std::move(c));
        }
    };

    Task() = default;

    bool IsValid() const { return core_ != nullptr; }
    explicit operator bool() const { return IsValid(); }
    TaskStatus Status() const { return core_ ? core_->status : TaskStatus::Cancelled; }
    bool IsDone() const { return !core_ || core_->Done(); }
    bool IsCompleted() const { return core_ && core_->status == TaskStatus::Completed; }
    bool IsFaulted() const { return core_ && core_->status == TaskStatus::Faulted; }
    bool IsCancelled() const { return core_ && core_->status == TaskStatus::Cancelled; }
    // The returned value once completed; a default value otherwise.
    T Result() const {
        if constexpr (!std::is_void_v<T>) {
            if (core_ && core_->result) return *core_->result;
            return T{};
        }
    }

    // Runs the routine unowned, to its end.
    Task& Start() {
        if (core_) detail::StartTask(core_, nullptr, nullptr);
        return *this;
    }
    void Stop() {
        if (core_) core_->Cancel();
    }

    const std::shared_ptr<detail::TaskCoreT<T>>& core() const { return core_; }
    friend bool operator==(const Task& a, const Task& b) { return a.core_ == b.core_; }

private:
    explicit Task(std::shared_ptr<detail::TaskCoreT<T>> c) : core_(std::move(c)) {}
    std::shared_ptr<detail::TaskCoreT<T>> core_;
};

// ---- awaitables ----

namespace detail {
void SuspendFor(TaskCore* core, WaitKind kind, double until = 0, std::function<bool()> predicate = {});
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        detail::SuspendFor(h.promise().core, detail::WaitKind::NextFrame);
    }
    void await_resume() const noexcept {}
};

// Game time: stops while the time scale is 0. Always at least until the next frame.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        detail::SuspendFor(h.promise().core, detail::WaitKind::GameTime, seconds);
    }
    void await_resume() const noexcept {}
};

// Real time: ignores the time scale.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        detail::SuspendFor(h.promise().core, detail::WaitKind::RealTime, seconds);
    }
    void await_resume() const noexcept {}
};

namespace detail {
// g++ 12 destroys a lambda (or any aggregate) made inside a co_await expression twice, so a
// condition's captures would be released twice. Conditions are therefore taken only as named
// objects:   auto ready = [&] { return loaded; };  co_await WaitUntil(ready);
template <class F>
concept NamedCondition = std::is_lvalue_reference_v<F> && std::is_invocable_r_v<bool, F>;
template <class F>
inline constexpr bool kTemporaryCondition = !std::is_lvalue_reference_v<F>;
}  // namespace detail

namespace detail {
// Waits while the condition equals `WaitWhileTrue`.
template <bool WaitWhileTrue>
struct ConditionWait {
    template <class F>
        requires NamedCondition<F&>
    explicit ConditionWait(F& p) : predicate(p) {}
    // A temporary condition: name it first (see above).
    template <class F>
        requires kTemporaryCondition<F>
    explicit ConditionWait(F&&) = delete;

    std::function<bool()> predicate;
    bool await_ready() const { return predicate() != WaitWhileTrue; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        SuspendFor(h.promise().core, WaitWhileTrue ? WaitKind::While : WaitKind::Until, 0, std::move(predicate));
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Both go on at once when the condition already allows it; otherwise it is checked once per frame.
using WaitUntil = detail::ConditionWait<false>;
using WaitWhile = detail::ConditionWait<true>;

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        detail::SuspendFor(h.promise().core, detail::WaitKind::EndOfFrame);
    }
    void await_resume() const noexcept {}
};

namespace detail {
// Starts `child` for `parent` if needed; returns false when the child is already done.
bool AwaitChild(TaskCore* parent, const std::shared_ptr<TaskCore>& child);
bool AwaitAll(TaskCore* parent, const std::vector<std::shared_ptr<TaskCore>>& children);
}  // namespace detail

template <class T>
struct TaskAwaiter {
    std::shared_ptr<detail::TaskCoreT<T>> child;
    bool await_ready() const noexcept { return !child || child->Done(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        return detail::AwaitChild(h.promise().core, child);
    }
    T await_resume() const {
        if constexpr (!std::is_void_v<T>) {
            if (child && child->result) return *child->result;
            return T{};
        }
    }
};

template <class T>
TaskAwaiter<T> operator co_await(const Task<T>& task) {
    return TaskAwaiter<T>{task.core()};
}

struct WhenAllAwaiter {
    std::vector<std::shared_ptr<detail::TaskCore>> children;
    bool await_ready() const noexcept {
        for (auto& c : children)
            if (!c->Done()) return false;
        return true;
    }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        return detail::AwaitAll(h.promise().core, children);
    }
    void await_resume() const noexcept {}
};

// Waits until every task has finished (started here if needed, running side by side).
template <class... Ts>
WhenAllAwaiter WhenAll(const Task<Ts>&... tasks) {
    WhenAllAwaiter a;
    (a.children.push_back(tasks.core()), ...);
    return a;
}
template <class T>
WhenAllAwaiter WhenAll(const std::vector<Task<T>>& tasks) {
    WhenAllAwaiter a;
    for (auto& t : tasks)
        if (t.core()) a.children.push_back(t.core());
    return a;
}

inline WaitUntil operator co_await(const AsyncOperation& op) {
    auto done = [op] { return op.isDone(); };
    return WaitUntil(done);
}

// ---- behaviour ownership ----

template <class T>
Task<T> Behaviour::StartCoroutine(Task<T> routine) {
    if (!routine.core()) return routine;
    if (!gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
        return routine;
    }
    detail::StartTask(routine.core(), this, nullptr);
    return routine;
}

template <class T>
void Behaviour::StopCoroutine(const Task<T>& routine) {
    if (routine.core() && routine.core()->owner.Get() == this) routine.core()->Cancel();
}

// The frame's coroutine runner. A waiting routine costs nothing per frame until it is due:
// time waits sit in wake-time queues, frame waits in one list taken whole, and only
// conditions are asked every frame. Due routines resume in the order they began to wait.
class CoroutineScheduler : public EngineModule {
public:
    static constexpr int kOrder = 100;
    static constexpr HookMask kHooks =
        Hooks(EngineHook::AfterUpdate, EngineHook::EndOfFrame, EngineHook::BehaviourStopped, EngineHook::Shutdown);

    void OnAfterUpdate() override;
    void OnEndOfFrame() override;
    void OnShutdown() override;
    // The owner's object was deactivated or it is being destroyed: its routines stop.
    void OnBehaviourStopped(Behaviour& owner) override { StopOwnedBy(&owner); }

    void Add(const std::shared_ptr<detail::TaskCore>& core);
    void Remove(detail::TaskCore* core);
    // Puts a routine that has just suspended on the list its wait needs.
    void Enqueue(detail::TaskCore* core);
    void StopOwnedBy(Behaviour* owner);
    int RunningCount() const { return static_cast<int>(all_.size()); }
    // Entries in the wake-time queues, stale ones included (for tests).
    size_t TimerEntryCount() const { return gameTimers_.size() + realTimers_.size(); }

private:
    struct Timer {
        double at;
        uint64_t seq;
        std::shared_ptr<detail::TaskCore> core;
    };
    struct Waiting {
        uint64_t seq;
        std::shared_ptr<detail::TaskCore> core;
    };
    static bool Later(const Timer& a, const Timer& b) { return a.at != b.at ? a.at > b.at : a.seq > b.seq; }
    void TakeDueTimers(std::vector<Timer>& heap, double now, int frame);
    static void PushTimer(std::vector<Timer>& heap, size_t& pruneAt, Timer timer);
    static constexpr size_t kMinTimerSweep = 64;
    void ResumeEntry(Waiting& entry);

    std::vector<std::shared_ptr<detail::TaskCore>> all_;  // every started routine not yet done
    std::vector<Waiting> nextFrame_;
    std::vector<Timer> gameTimers_, realTimers_;  // min-heaps by wake time
    size_t gameTimersPruneAt_ = kMinTimerSweep, realTimersPruneAt_ = kMinTimerSweep;
    std::vector<Waiting> conditions_;
    std::vector<Waiting> endOfFrame_;
    std::unordered_map<const Behaviour*, std::vector<std::weak_ptr<detail::TaskCore>>> byOwner_;
    // Scratch, kept between frames.
    std::vector<Waiting> due_, scratch_;
    std::vector<Timer> deferred_;
    uint64_t nextSeq_ = 1;
};

inline void Behaviour::StopAllCoroutines() {
    if (Engine* e = Engine::TryCurrent())
        if (auto* s = e->FindModule<CoroutineScheduler>()) s->StopOwnedBy(this);
}

}  // namespace engine
