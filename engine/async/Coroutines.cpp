#include <algorithm>

#include "engine/async/Task.h"
#include "engine/core/Time.h"

namespace engine {
namespace detail {

namespace {
CoroutineScheduler* Scheduler() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindModule<CoroutineScheduler>() : nullptr;
}
}  // namespace

TaskCore::~TaskCore() {
    if (frame) {
        auto h = frame;
        frame = nullptr;
        h.destroy();
    }
}

void TaskCore::Resume() {
    if (!frame || Done() || executing) return;
    auto keep = shared_from_this();
    executing = true;
    status = TaskStatus::Running;
    frame.resume();
    executing = false;
    // Stopped while it ran (say, it deactivated its own object): it is suspended now, so
    // its frame can go.
    if (cancelRequested && !Done()) Cancel();
}

void TaskCore::Finish() {
    if (status != TaskStatus::Faulted && status != TaskStatus::Cancelled) status = TaskStatus::Completed;
    wait = WaitKind::None;
    predicate = nullptr;
    if (auto* s = Scheduler()) s->Remove(this);
    auto ws = std::move(waiters);
    waiters.clear();
    for (auto& w : ws)
        if (auto p = w.lock()) p->OnChildDone(this);
}

void TaskCore::Cancel() { End(TaskStatus::Cancelled); }

void TaskCore::End(TaskStatus finalStatus) {
    if (Done()) return;
    if (executing) {
        cancelRequested = true;
        return;
    }
    auto keep = shared_from_this();
    status = finalStatus;
    wait = WaitKind::None;
    predicate = nullptr;
    if (frame) {
        auto h = frame;
        frame = nullptr;
        h.destroy();
    }
    if (auto* s = Scheduler()) s->Remove(this);
    auto children = std::move(linkedChildren);
    linkedChildren.clear();
    for (auto& w : children)
        if (auto c = w.lock(); c && !c->Done()) c->Cancel();
    auto ws = std::move(waiters);
    waiters.clear();
    for (auto& w : ws)
        if (auto p = w.lock()) p->OnChildDone(this);
}

void TaskCore::OnChildDone(const TaskCore* child) {
    if (Done()) return;
    if (wait == WaitKind::Task && waitingOn == child) {
        wait = WaitKind::None;
        waitingOn = nullptr;
        Resume();
    } else if (wait == WaitKind::All) {
        if (--pendingChildren <= 0) {
            wait = WaitKind::None;
            Resume();
        }
    }
}

void PromiseBase::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogException("Coroutine", e);
    } catch (...) {
        Debug::LogError("Coroutine: unknown exception");
    }
    core->status = TaskStatus::Faulted;
}

void PromiseBase::FinishFrame(TaskCore* core, std::coroutine_handle<> h) noexcept {
    // The frame (and this awaiter inside it) goes away here; only `keep` is used afterwards.
    auto keep = core->shared_from_this();
    keep->frame = nullptr;
    h.destroy();
    keep->Finish();
}

void StartTask(const std::shared_ptr<TaskCore>& core, Behaviour* owner, const std::shared_ptr<TaskCore>& parent) {
    if (!core || core->status != TaskStatus::Created) return;
    auto& scheduler = Engine::Current().Module<CoroutineScheduler>();
    if (owner) {
        core->owned = true;
        core->owner = owner;
    } else if (parent) {
        core->owned = parent->owned;
        core->owner = parent->owner;
    }
    if (parent) {
        core->linkParent = parent;
        parent->linkedChildren.push_back(core);
    }
    core->status = TaskStatus::Running;
    scheduler.Add(core);
    core->Resume();
}

void SuspendFor(TaskCore* core, WaitKind kind, double amount, std::function<bool()> predicate) {
    core->wait = kind;
    core->waitFrame = Time::frameCount();
    if (kind == WaitKind::GameTime) core->waitUntil = Time::timeAsDouble() + amount;
    if (kind == WaitKind::RealTime) core->waitUntil = Time::realtimeSinceStartupAsDouble() + amount;
    core->predicate = std::move(predicate);
    if (auto* s = Scheduler()) s->Enqueue(core);
}

bool AwaitChild(TaskCore* parent, const std::shared_ptr<TaskCore>& child) {
    if (!child) return false;
    if (child->status == TaskStatus::Created) StartTask(child, nullptr, parent->shared_from_this());
    if (child->Done()) return false;
    parent->wait = WaitKind::Task;
    parent->waitingOn = child.get();
    child->waiters.push_back(parent->weak_from_this());
    return true;
}

bool AwaitAll(TaskCore* parent, const std::vector<std::shared_ptr<TaskCore>>& children) {
    auto self = parent->shared_from_this();
    for (auto& c : children)
        if (c && c->status == TaskStatus::Created) StartTask(c, nullptr, self);
    int pending = 0;
    for (auto& c : children)
        if (c && !c->Done()) ++pending;
    if (pending == 0) return false;
    parent->wait = WaitKind::All;
    parent->pendingChildren = pending;
    for (auto& c : children)
        if (c && !c->Done()) c->waiters.push_back(parent->weak_from_this());
    return true;
}

}  // namespace detail

void CoroutineScheduler::Add(const std::shared_ptr<detail::TaskCore>& core) {
    core->schedulerSlot = static_cast<int>(all_.size());
    all_.push_back(core);
    if (core->owned) {
        if (Behaviour* owner = core->owner.Get()) {
            MarkObject(*owner);
            auto& list = byOwner_[owner];
            // Routines that ended on their own leave expired entries; drop them now and then.
            if (list.size() >= 8 && (list.size() & (list.size() - 1)) == 0)
                std::erase_if(list, [](auto& w) {
                    auto c = w.lock();
                    return !c || c->Done();
                });
            list.push_back(core);
        }
    }
}

void CoroutineScheduler::Remove(detail::TaskCore* core) {
    int slot = core->schedulerSlot;
    if (slot < 0 || static_cast<size_t>(slot) >= all_.size() || all_[static_cast<size_t>(slot)].get() != core) return;
    core->schedulerSlot = -1;
    // The last reference may be this one: let go of it once the list is consistent again.
    std::shared_ptr<detail::TaskCore> keep = std::move(all_[static_cast<size_t>(slot)]);
    if (static_cast<size_t>(slot) + 1 != all_.size()) {
        all_[static_cast<size_t>(slot)] = std::move(all_.back());
        all_[static_cast<size_t>(slot)]->schedulerSlot = slot;
    }
    all_.pop_back();
}

void CoroutineScheduler::Enqueue(detail::TaskCore* core) {
    using detail::WaitKind;
    core->waitSeq = nextSeq_++;
    auto self = core->shared_from_this();
    switch (core->wait) {
        case WaitKind::NextFrame: nextFrame_.push_back({core->waitSeq, std::move(self)}); break;
        case WaitKind::GameTime: PushTimer(gameTimers_, gameTimersPruneAt_, {core->waitUntil, core->waitSeq, std::move(self)}); break;
        case WaitKind::RealTime: PushTimer(realTimers_, realTimersPruneAt_, {core->waitUntil, core->waitSeq, std::move(self)}); break;
        case WaitKind::Until:
        case WaitKind::While: conditions_.push_back({core->waitSeq, std::move(self)}); break;
        case WaitKind::EndOfFrame: endOfFrame_.push_back({core->waitSeq, std::move(self)}); break;
        default: break;
    }
}

void CoroutineScheduler::PushTimer(std::vector<Timer>& heap, size_t& pruneAt, Timer timer) {
    // Routines stopped during a long wait leave their entry behind until it falls due; once the
    // heap has doubled since the last sweep, sweep them out, so starting and stopping long waits
    // over and over keeps the heap at the size of the live waits (amortised constant time).
    if (heap.size() >= pruneAt) {
        std::erase_if(heap, [](const Timer& t) { return t.core->waitSeq != t.seq || t.core->Done(); });
        std::make_heap(heap.begin(), heap.end(), Later);
        pruneAt = std::max<size_t>(kMinTimerSweep, heap.size() * 2);
    }
    heap.push_back(std::move(timer));
    std::push_heap(heap.begin(), heap.end(), Later);
}

void CoroutineScheduler::OnShutdown() {
    auto all = all_;
    for (auto& c : all) c->Cancel();
    all_.clear();
    nextFrame_.clear();
    gameTimers_.clear();
    realTimers_.clear();
    conditions_.clear();
    endOfFrame_.clear();
    byOwner_.clear();
}

namespace {
// Tolerance so that ten steps of 0.1 s count as one second.
constexpr double kSlack = 1e-6;
}  // namespace

void CoroutineScheduler::TakeDueTimers(std::vector<Timer>& heap, double now, int frame) {
    while (!heap.empty() && heap.front().at <= now + kSlack) {
        std::pop_heap(heap.begin(), heap.end(), Later);
        Timer t = std::move(heap.back());
        heap.pop_back();
        detail::TaskCore* c = t.core.get();
        if (c->waitSeq != t.seq || c->Done()) continue;  // stale: stopped, or waiting on something else
        if (c->waitFrame >= frame) {
            deferred_.push_back(std::move(t));  // began waiting this frame: resumes in a later one
            continue;
        }
        due_.push_back({t.seq, std::move(t.core)});
    }
    for (auto& t : deferred_) {
        heap.push_back(std::move(t));
        std::push_heap(heap.begin(), heap.end(), Later);
    }
    deferred_.clear();
}

void CoroutineScheduler::ResumeEntry(Waiting& entry) {
    detail::TaskCore* core = entry.core.get();
    if (core->waitSeq != entry.seq || core->Done() || core->executing) return;
    if (core->owned && !core->owner) {
        core->Cancel();
        return;
    }
    core->wait = detail::WaitKind::None;
    core->predicate = nullptr;
    core->Resume();
}

void CoroutineScheduler::OnAfterUpdate() {
    using detail::WaitKind;
    const int frame = Time::frameCount();

    // Frame waits: all of them are due, except those begun in this frame.
    scratch_.swap(nextFrame_);
    for (auto& w : scratch_) {
        detail::TaskCore* c = w.core.get();
        if (c->waitSeq != w.seq || c->Done()) continue;
        if (c->waitFrame >= frame)
            nextFrame_.push_back(std::move(w));
        else
            due_.push_back(std::move(w));
    }
    scratch_.clear();
    TakeDueTimers(gameTimers_, Time::timeAsDouble(), frame);
    TakeDueTimers(realTimers_, Time::realtimeSinceStartupAsDouble(), frame);
    std::sort(due_.begin(), due_.end(), [](const Waiting& a, const Waiting& b) { return a.seq < b.seq; });

    // Resume in the order the routines began to wait, asking conditions in that same order.
    // Routines that wait again meanwhile join lists that are read from the next frame on.
    scratch_.swap(conditions_);
    size_t d = 0, k = 0;
    while (d < due_.size() || k < scratch_.size()) {
        bool takeCondition = k < scratch_.size() && (d >= due_.size() || scratch_[k].seq < due_[d].seq);
        if (!takeCondition) {
            ResumeEntry(due_[d++]);
            continue;
        }
        Waiting& w = scratch_[k++];
        detail::TaskCore* core = w.core.get();
        if (core->waitSeq != w.seq || core->Done()) continue;
        if (core->waitFrame >= frame || core->executing) {
            conditions_.push_back(std::move(w));
            continue;
        }
        if (core->owned && !core->owner) {
            core->Cancel();
            continue;
        }
        // The condition counts as the routine running: if it stops the routine (say, by
        // deactivating its object), the stop waits until the condition returns.
        bool failed = false, ready = false;
        core->executing = true;
        try {
            bool value = core->predicate && core->predicate();
            ready = core->wait == WaitKind::Until ? value : !value;
        } catch (const std::exception& e) {
            Debug::LogException("Coroutine wait condition", e);
            failed = true;
        }
        core->executing = false;
        if (failed) {
            core->End(TaskStatus::Faulted);
        } else if (core->cancelRequested) {
            core->Cancel();
        } else if (ready) {
            ResumeEntry(w);
        } else {
            conditions_.push_back(std::move(w));
        }
    }
    // Conditions that began to wait during this walk were appended behind the kept ones, in
    // order; keep the whole list sorted for the next frame's merge.
    if (!std::is_sorted(conditions_.begin(), conditions_.end(),
                        [](const Waiting& a, const Waiting& b) { return a.seq < b.seq; }))
        std::stable_sort(conditions_.begin(), conditions_.end(),
                         [](const Waiting& a, const Waiting& b) { return a.seq < b.seq; });
    scratch_.clear();
    due_.clear();
}

void CoroutineScheduler::OnEndOfFrame() {
    scratch_.swap(endOfFrame_);
    for (auto& w : scratch_) ResumeEntry(w);
    scratch_.clear();
}

void CoroutineScheduler::StopOwnedBy(Behaviour* owner) {
    UnmarkObject(*owner);
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return;
    // Out of the map first: cancelling runs destructors that may start or stop other routines.
    auto list = std::move(it->second);
    byOwner_.erase(it);
    for (auto& w : list)
        if (auto c = w.lock(); c && c->owned && c->owner.Get() == owner) c->Cancel();
}

}  // namespace engine
