#pragma once
// Tweens animate a value through a getter and a setter over a duration:
//
//   Tweens::To<float>([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 0.3f)
//       ->SetDelay(0.1f)->SetEase(Ease::OutCubic)->SetId("Fade")->SetTarget(this)
//       ->OnComplete([this] { Hide(); });
//
// Each frame the manager advances game-time tweens by the scaled delta and real-time ones
// (SetUpdate(true)) by the unscaled delta. A tween reads its start value when it starts, after
// its delay. Tweens are grouped by an id (string, int or pointer) and by a target pointer;
// Tweens::Kill(key) matches either. Delayed calls are tweens without a value.
//
// Everything here runs on the main thread. Callbacks may create and kill tweens freely,
// including their own; a callback that throws is logged and ends its own tween only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

namespace engine {

// A tween id or a kill key: nothing, an int, a string, or a pointer. As a kill key a pointer
// also matches tweens whose target is that pointer. The empty key matches nothing.
class TweenKey {
public:
    enum class Kind { None, Int, String, Pointer };

    TweenKey() = default;
    TweenKey(std::nullptr_t) {}
    TweenKey(int value) : kind_(Kind::Int), int_(value) {}
    TweenKey(const char* text) {
        if (text) {
            kind_ = Kind::String;
            string_ = text;
        }
    }
    TweenKey(std::string text) : kind_(Kind::String), string_(std::move(text)) {}
    TweenKey(std::string_view text) : kind_(Kind::String), string_(text) {}
    template <class T>
    TweenKey(T* pointer) {
        if constexpr (std::is_same_v<std::remove_cv_t<T>, char>) {
            *this = TweenKey(static_cast<const char*>(pointer));
        } else if (pointer) {
            kind_ = Kind::Pointer;
            pointer_ = static_cast<const void*>(pointer);
        }
    }

    Kind kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::None; }
    // Null unless this is a pointer key.
    const void* pointer() const { return pointer_; }

    friend bool operator==(const TweenKey& a, const TweenKey& b) {
        if (a.kind_ != b.kind_) return false;
        switch (a.kind_) {
            case Kind::None: return true;
            case Kind::Int: return a.int_ == b.int_;
            case Kind::String: return a.string_ == b.string_;
            case Kind::Pointer: return a.pointer_ == b.pointer_;
        }
        return false;
    }

private:
    Kind kind_ = Kind::None;
    int int_ = 0;
    const void* pointer_ = nullptr;
    std::string string_;
};

template <class T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                     std::is_same_v<T, Vector4> || std::is_same_v<T, Color> || std::is_same_v<T, Quaternion>;

class Tween;
class TweenManager;
using TweenHandle = std::shared_ptr<Tween>;
using TweenCallback = std::function<void()>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Setup, chained. Negative or NaN delays count as 0.
    TweenHandle SetDelay(float seconds);
    TweenHandle SetEase(Ease ease);
    // The curve is sampled at normalised time, including at the end; its value is the
    // progress from start (0) to end (1).
    TweenHandle SetEase(const AnimationCurve& curve);
    TweenHandle SetId(TweenKey id);
    TweenHandle SetTarget(const void* target);
    // true: real time, ignoring Time::timeScale. false (the default): game time.
    TweenHandle SetUpdate(bool ignoreTimeScale);
    // The end value is an offset from the start value (for rotations, applied after it).
    // Only meaningful before the tween starts.
    TweenHandle SetRelative(bool relative = true);
    // The tween dies with the object: it is killed, without completing, before it would run.
    TweenHandle SetLink(const Object* object) { return SetLink(object ? object->Id() : ObjectId{}); }
    TweenHandle SetLink(ObjectId id);
    TweenHandle SetLink(std::nullptr_t) { return SetLink(ObjectId{}); }

    TweenHandle OnStart(TweenCallback fn);
    TweenHandle OnUpdate(TweenCallback fn);
    TweenHandle OnComplete(TweenCallback fn);
    TweenHandle OnKill(TweenCallback fn);

    // Completing sets the end value, then runs OnUpdate, OnComplete and OnKill, just as
    // reaching the end does. A tween still in its delay starts first (reads its start value,
    // runs OnStart). Without completing, only OnKill runs. Killing a dead tween does nothing.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }

    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && !paused_; }
    bool IsComplete() const { return completed_; }
    bool HasStarted() const { return started_; }
    // Seconds into the tween itself, not counting the delay.
    float Elapsed() const { return static_cast<float>(elapsed_); }
    float Duration() const { return static_cast<float>(duration_); }
    float Delay() const { return static_cast<float>(delay_); }
    const TweenKey& Id() const { return id_; }
    const void* Target() const { return target_; }
    bool IgnoresTimeScale() const { return ignoreTimeScale_; }

protected:
    explicit Tween(float duration);

    bool IsRelative() const { return relative_; }
    // Value hooks for typed tweens; a delayed call has none.
    virtual void ReadStart() {}
    virtual void ApplyProgress(float progress) {}
    virtual void ApplyEnd() {}
    virtual void ReleaseValue() {}

private:
    friend class TweenManager;

    bool Matches(const TweenKey& key) const;
    bool LinkDead() const { return link_.slot != 0 && !link_.IsAlive(); }
    float Progress() const;
    void Advance(float deltaTime);
    void Start();
    void Finish();
    void Deactivate();
    void MarkKilled();
    void NotifyKilled();
    void ReleaseCallbacks();

    TweenManager* manager_ = nullptr;
    double duration_ = 0;
    double delay_ = 0;
    double delayElapsed_ = 0;
    double elapsed_ = 0;
    Ease ease_ = Ease::Unset;
    std::optional<AnimationCurve> curve_;
    TweenKey id_;
    const void* target_ = nullptr;
    ObjectId link_;  // slot 0: not linked
    TweenCallback onStart_, onUpdate_, onComplete_, onKill_;
    bool ignoreTimeScale_ = false;
    bool relative_ = false;
    bool active_ = true;
    bool paused_ = false;
    bool started_ = false;
    bool finishing_ = false;
    bool completed_ = false;
    bool killNotified_ = false;
};

namespace detail {

template <class T>
T TweenLerp(const T& a, const T& b, float t) {
    if constexpr (std::is_same_v<T, Quaternion>) {
        return glm::slerp(a, b, t);
    } else if constexpr (std::is_same_v<T, Color>) {
        // Unclamped, so overshooting eases overshoot colours too.
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    } else {
        return a + (b - a) * t;
    }
}

template <class T>
T TweenOffset(const T& start, const T& offset) {
    if constexpr (std::is_same_v<T, Quaternion>) {
        return start * offset;
    } else if constexpr (std::is_same_v<T, Color>) {
        return Color(start.r + offset.r, start.g + offset.g, start.b + offset.b, start.a + offset.a);
    } else {
        return start + offset;
    }
}

template <TweenValue T>
class ValueTween final : public Tween {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration)
        : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(endValue) {}

private:
    void ReadStart() override {
        start_ = getter_();
        if (IsRelative()) end_ = TweenOffset(start_, end_);
    }
    void ApplyProgress(float progress) override { setter_(TweenLerp(start_, end_, progress)); }
    void ApplyEnd() override { setter_(end_); }
    void ReleaseValue() override {
        getter_ = nullptr;
        setter_ = nullptr;
    }

    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T start_{};
    T end_;
};

class CallTween final : public Tween {
public:
    explicit CallTween(float duration) : Tween(duration) {}
};

}  // namespace detail

// Owns and advances every tween. One per engine, reached through Tweens:: or Current().
class TweenManager : public EngineModule {
public:
    static constexpr int kOrder = 200;
    static constexpr HookMask kHooks = Hooks(EngineHook::AfterUpdate, EngineHook::Shutdown);

    TweenManager() = default;
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The engine's module, unless a test has pointed it elsewhere.
    static TweenManager& Current();
    // Lets tests run tweens without an engine. Pass nullptr to go back to the engine's module.
    static void SetCurrentForTesting(TweenManager* manager);

    // One frame. Tweens created during this call are first advanced by the next one.
    void Update(float deltaTime, float unscaledDeltaTime);
    void OnAfterUpdate() override;
    void OnShutdown() override;

    template <TweenValue T>
    TweenHandle To(std::type_identity_t<std::function<T()>> getter,
                   std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
        return Add(std::make_shared<detail::ValueTween<T>>(std::move(getter), std::move(setter), endValue, duration));
    }
    // Runs fn after `delay` seconds; fn is the tween's OnComplete.
    TweenHandle DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale = false);

    // Kill every tween whose id equals the key, or whose target is the key's pointer.
    // Returns how many were killed.
    int Kill(const TweenKey& key, bool complete = false);
    int Complete(const TweenKey& key) { return Kill(key, true); }
    int KillAll(bool complete = false);

    // Alive tweens for the key, paused ones included.
    bool IsTweening(const TweenKey& key) const;
    // Alive tweens that are not paused.
    int TotalPlaying() const;

private:
    friend class Tween;

    TweenHandle Add(TweenHandle tween);
    // Callers hold busy_.
    bool KillOne(Tween& tween, bool complete);
    template <class F>
    void Guarded(Tween& tween, F&& body);
    void Compact();

    std::vector<TweenHandle> tweens_;
    std::vector<TweenHandle> removed_;
    // Nonzero while tweens_ is being walked; removal waits until it drops to 0.
    int busy_ = 0;
    bool dirty_ = false;

    static TweenManager* testingCurrent_;
};

// The game's entry points; all act on TweenManager::Current().
class Tweens {
public:
    template <TweenValue T>
    static TweenHandle To(std::type_identity_t<std::function<T()>> getter,
                          std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
        return TweenManager::Current().To<T>(std::move(getter), std::move(setter), endValue, duration);
    }
    static TweenHandle DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale = false) {
        return TweenManager::Current().DelayedCall(delay, std::move(fn), ignoreTimeScale);
    }
    static int Kill(const TweenKey& key, bool complete = false) { return TweenManager::Current().Kill(key, complete); }
    static int Complete(const TweenKey& key) { return TweenManager::Current().Complete(key); }
    static int KillAll(bool complete = false) { return TweenManager::Current().KillAll(complete); }
    static bool IsTweening(const TweenKey& key) { return TweenManager::Current().IsTweening(key); }
    static int TotalPlaying() { return TweenManager::Current().TotalPlaying(); }
};

}  // namespace engine
