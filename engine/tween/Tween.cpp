#include "engine/tween/Tween.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// NaN and negative times count as 0: a NaN would otherwise keep a tween alive forever.
double NonNegative(float seconds) { return seconds > 0.0f ? seconds : 0.0; }

}  // namespace

// ---- Tween ----

Tween::Tween(float duration) : duration_(NonNegative(duration)) {}

TweenHandle Tween::SetDelay(float seconds) {
    delay_ = NonNegative(seconds);
    return shared_from_this();
}

TweenHandle Tween::SetEase(Ease ease) {
    ease_ = ease;
    curve_.reset();
    return shared_from_this();
}

TweenHandle Tween::SetEase(const AnimationCurve& curve) {
    curve_ = curve;
    return shared_from_this();
}

TweenHandle Tween::SetId(TweenKey id) {
    id_ = std::move(id);
    return shared_from_this();
}

TweenHandle Tween::SetTarget(const void* target) {
    target_ = target;
    return shared_from_this();
}

TweenHandle Tween::SetUpdate(bool ignoreTimeScale) {
    ignoreTimeScale_ = ignoreTimeScale;
    return shared_from_this();
}

TweenHandle Tween::SetRelative(bool relative) {
    relative_ = relative;
    return shared_from_this();
}

TweenHandle Tween::SetLink(ObjectId id) {
    link_ = id;
    return shared_from_this();
}

TweenHandle Tween::OnStart(TweenCallback fn) {
    onStart_ = std::move(fn);
    return shared_from_this();
}

TweenHandle Tween::OnUpdate(TweenCallback fn) {
    onUpdate_ = std::move(fn);
    return shared_from_this();
}

TweenHandle Tween::OnComplete(TweenCallback fn) {
    onComplete_ = std::move(fn);
    return shared_from_this();
}

TweenHandle Tween::OnKill(TweenCallback fn) {
    onKill_ = std::move(fn);
    return shared_from_this();
}

void Tween::Kill(bool complete) {
    if (!active_ || !manager_) return;
    TweenManager& manager = *manager_;
    ++manager.busy_;
    manager.KillOne(*this, complete);
    --manager.busy_;
    manager.Compact();
}

bool Tween::Matches(const TweenKey& key) const {
    if (key.IsEmpty()) return false;
    if (id_ == key) return true;
    return key.kind() == TweenKey::Kind::Pointer && target_ == key.pointer();
}

float Tween::Progress() const {
    const float t = duration_ > 0 ? static_cast<float>(elapsed_ / duration_) : 1.0f;
    return curve_ ? curve_->Evaluate(t) : EvaluateEase(ease_, t);
}

// Every callback may kill this tween (or all of them), so each is followed by a check.
void Tween::Advance(float deltaTime) {
    if (!started_) {
        delayElapsed_ += deltaTime;
        if (delayElapsed_ < delay_) return;
        // Time past the delay counts towards the tween, so a frame is not lost at the start.
        const double overflow = delayElapsed_ - delay_;
        Start();
        if (!active_) return;
        elapsed_ = overflow;
    } else {
        elapsed_ += deltaTime;
    }
    if (elapsed_ >= duration_) {
        Finish();
        return;
    }
    ApplyProgress(Progress());
    if (!active_) return;
    if (onUpdate_) onUpdate_();
}

void Tween::Start() {
    started_ = true;
    ReadStart();
    if (!active_) return;
    if (onStart_) onStart_();
}

void Tween::Finish() {
    // Guards against a Complete() from OnUpdate below running the end a second time.
    finishing_ = true;
    elapsed_ = duration_;
    // A curve may end away from 1 (a punch that returns to the start); honour it.
    const float endProgress = curve_ ? curve_->Evaluate(1.0f) : 1.0f;
    if (endProgress == 1.0f) {
        ApplyEnd();
    } else {
        ApplyProgress(endProgress);
    }
    if (!active_) return;
    if (onUpdate_) onUpdate_();
    if (!active_) return;
    // Inactive before OnComplete: a kill from inside it must not finish this tween again.
    Deactivate();
    completed_ = true;
    if (onComplete_) onComplete_();
    NotifyKilled();
}

void Tween::Deactivate() {
    active_ = false;
    if (manager_) manager_->dirty_ = true;
}

void Tween::MarkKilled() {
    if (!active_) return;
    Deactivate();
    NotifyKilled();
}

void Tween::NotifyKilled() {
    if (killNotified_) return;
    killNotified_ = true;
    if (onKill_) onKill_();
}

void Tween::ReleaseCallbacks() {
    onStart_ = nullptr;
    onUpdate_ = nullptr;
    onComplete_ = nullptr;
    onKill_ = nullptr;
    ReleaseValue();
}

// ---- TweenManager ----

TweenManager* TweenManager::testingCurrent_ = nullptr;

TweenManager::~TweenManager() {
    if (testingCurrent_ == this) testingCurrent_ = nullptr;
    // Handles may outlive the manager; they must read as dead and not call back into it.
    for (auto& t : tweens_) {
        t->active_ = false;
        t->manager_ = nullptr;
    }
}

TweenManager& TweenManager::Current() {
    if (testingCurrent_) return *testingCurrent_;
    return Engine::Current().Module<TweenManager>();
}

void TweenManager::SetCurrentForTesting(TweenManager* manager) { testingCurrent_ = manager; }

void TweenManager::OnAfterUpdate() { Update(Time::deltaTime(), Time::unscaledDeltaTime()); }

// Objects are still alive here, so OnKill callbacks may touch them.
void TweenManager::OnShutdown() { KillAll(false); }

TweenHandle TweenManager::Add(TweenHandle tween) {
    tween->manager_ = this;
    tweens_.push_back(tween);
    return tween;
}

TweenHandle TweenManager::DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale) {
    auto tween = Add(std::make_shared<detail::CallTween>(delay));
    tween->onComplete_ = std::move(fn);
    tween->ignoreTimeScale_ = ignoreTimeScale;
    return tween;
}

template <class F>
void TweenManager::Guarded(Tween& tween, F&& body) {
    try {
        body();
        return;
    } catch (const std::exception& e) {
        Debug::LogException("Tween", e);
    } catch (...) {
        Debug::LogError("Tween: unknown exception");
    }
    // A throwing callback ends its own tween; the others carry on.
    if (tween.active_) tween.Deactivate();
    try {
        tween.NotifyKilled();
    } catch (const std::exception& e) {
        Debug::LogException("Tween", e);
    } catch (...) {
        Debug::LogError("Tween: unknown exception");
    }
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    ++busy_;
    // Indexing up to the count at entry: tweens added by callbacks wait for the next frame,
    // and a push_back that reallocates leaves `tween` (the pointee) untouched.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween& tween = *tweens_[i];
        if (!tween.active_) continue;
        if (tween.LinkDead()) {
            Guarded(tween, [&] { tween.MarkKilled(); });
            continue;
        }
        if (tween.paused_) continue;
        const float step = tween.ignoreTimeScale_ ? unscaledDeltaTime : deltaTime;
        Guarded(tween, [&] { tween.Advance(step); });
    }
    --busy_;
    Compact();
}

bool TweenManager::KillOne(Tween& tween, bool complete) {
    if (!tween.active_) return false;
    // Never write into an object that is gone.
    if (!complete || tween.LinkDead()) {
        Guarded(tween, [&] { tween.MarkKilled(); });
        return true;
    }
    // Already being completed further up the stack; that caller counts it.
    if (tween.finishing_) return false;
    Guarded(tween, [&] {
        // Callbacks should see a real start value, not a default one.
        if (!tween.started_) {
            tween.Start();
            if (!tween.active_) return;
        }
        tween.Finish();
    });
    return true;
}

int TweenManager::Kill(const TweenKey& key, bool complete) {
    if (key.IsEmpty()) return 0;
    ++busy_;
    int killed = 0;
    // Tweens made by callbacks during the kill are not part of the group being killed.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween& tween = *tweens_[i];
        if (tween.active_ && tween.Matches(key) && KillOne(tween, complete)) ++killed;
    }
    --busy_;
    Compact();
    return killed;
}

int TweenManager::KillAll(bool complete) {
    ++busy_;
    int killed = 0;
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (KillOne(*tweens_[i], complete)) ++killed;
    }
    --busy_;
    Compact();
    return killed;
}

bool TweenManager::IsTweening(const TweenKey& key) const {
    for (const auto& t : tweens_)
        if (t->active_ && t->Matches(key)) return true;
    return false;
}

int TweenManager::TotalPlaying() const {
    int n = 0;
    for (const auto& t : tweens_)
        if (t->active_ && !t->paused_) ++n;
    return n;
}

void TweenManager::Compact() {
    while (busy_ == 0 && dirty_) {
        dirty_ = false;
        ++busy_;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < tweens_.size(); ++i) {
            if (tweens_[i]->active_) {
                if (kept != i) tweens_[kept] = std::move(tweens_[i]);
                ++kept;
            } else {
                removed_.push_back(std::move(tweens_[i]));
            }
        }
        tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(kept), tweens_.end());
        // Callbacks are dropped here rather than at kill time, since a kill often comes from
        // inside the very callback being dropped. This also breaks the cycle of a callback
        // that holds its own tween's handle. Their destructors may call back into tweens.
        for (auto& t : removed_) t->ReleaseCallbacks();
        removed_.clear();
        --busy_;
    }
}

}  // namespace engine
