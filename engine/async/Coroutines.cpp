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
    if (auto* s = Scheduler()) s->CancelLinkedTo(this);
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
    if (parent) core->linkParent = parent;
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

void Behaviour::StopAllCoroutines() {
    if (auto* s = detail::Scheduler()) s->StopOwnedBy(this);
}

void CoroutineScheduler::OnAfterUpdate() { ResumeReady(false); }
void CoroutineScheduler::OnEndOfFrame() { ResumeReady(true); }

void CoroutineScheduler::OnShutdown() {
    auto all = running_;
    for (auto& c : all) c->Cancel();
    running_.clear();
}

void CoroutineScheduler::ResumeReady(bool endOfFrame) {
    using detail::WaitKind;
    const int frame = Time::frameCount();
    const double now = Time::timeAsDouble();
    const double real = Time::realtimeSinceStartupAsDouble();
    // Tolerance so that ten steps of 0.1 s count as one second.
    constexpr double kSlack = 1e-6;
    size_t n = running_.size();
    for (size_t i = 0; i < n; ++i) {
        auto core = running_[i];
        if (core->Done() || core->executing) continue;
        if (core->owned && !core->owner) {
            core->Cancel();
            continue;
        }
        bool ready = false;
        switch (core->wait) {
            case WaitKind::NextFrame: ready = !endOfFrame && frame > core->waitFrame; break;
            case WaitKind::GameTime:
                ready = !endOfFrame && frame > core->waitFrame && now + kSlack >= core->waitUntil;
                break;
            case WaitKind::RealTime:
                ready = !endOfFrame && frame > core->waitFrame && real + kSlack >= core->waitUntil;
                break;
            case WaitKind::Until:
            case WaitKind::While: {
                if (endOfFrame) break;
                // The condition counts as the routine running: if it stops the routine (say,
                // by deactivating its object), the stop waits until the condition returns.
                bool failed = false;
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
                    continue;
                }
                if (core->cancelRequested) {
                    core->Cancel();
                    continue;
                }
                break;
            }
            case WaitKind::EndOfFrame: ready = endOfFrame; break;
            default: break;
        }
        if (ready) {
            core->wait = WaitKind::None;
            core->predicate = nullptr;
            core->Resume();
        }
    }
    running_.erase(std::remove_if(running_.begin(), running_.end(), [](auto& c) { return c->Done(); }), running_.end());
}

void CoroutineScheduler::StopOwnedBy(const Behaviour* owner) {
    // Copy: cancelling runs destructors that may start or stop other routines.
    auto all = running_;
    for (auto& c : all)
        if (c->owned && c->owner.get() == owner) c->Cancel();
}

void CoroutineScheduler::CancelLinkedTo(const detail::TaskCore* parent) {
    auto all = running_;
    for (auto& c : all)
        if (!c->Done() && c->linkParent.lock().get() == parent) c->Cancel();
}

int CoroutineScheduler::RunningCount() const {
    return static_cast<int>(std::count_if(running_.begin(), running_.end(), [](auto& c) { return !c->Done(); }));
}

}  // namespace engine
