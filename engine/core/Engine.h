#pragma once
// The frame loop. One Engine exists at a time; it owns every scene and object, runs the
// life-cycle calls and calls the installed modules through their hooks, in the order of
// engine/core/FramePhases.h. Engine::Step(dt) runs one frame with a real step of dt seconds;
// tests and headless runs drive the loop with a fixed dt, so the same inputs give the same
// frames. Main thread only, unless a function says otherwise.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/FramePhases.h"

namespace engine {

class Object;
class GameObject;
class Component;
class Behaviour;
class Scene;

// A platform module (coroutines, tweens, physics, audio, ...). A module type declares
//   static constexpr int kOrder = ...;       // position within each hook, ascending
//   static constexpr HookMask kHooks = ...;  // the hooks it is called for
// and overrides the matching functions. Modules are created by Engine::Module<T>() (the
// standard set by InstallStandardModules, engine/runtime) and live until the engine shuts down.
class EngineModule {
public:
    // Per-object hooks (OnBehaviourStopped, OnObjectDestroyed) reach a module only for the
    // objects it has marked, so objects nobody keeps state for cost nothing there. At most
    // kMaxMarkingModules modules may take per-object hooks.
    static constexpr int kMaxMarkingModules = 32;

    virtual ~EngineModule() = default;
    virtual void OnInput() {}
    virtual void OnFixedStep(float fixedDeltaTime) {}
    virtual void OnAfterUpdate() {}
    virtual void OnAnimate() {}
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
    virtual void OnFrameEnd() {}
    virtual void OnBehaviourStopped(Behaviour& behaviour) {}
    virtual void OnObjectDestroyed(Object& object) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnShutdown() {}

protected:
    void MarkObject(Object& o) const;
    void UnmarkObject(Object& o) const;
    bool IsMarked(const Object& o) const;

private:
    friend class Engine;
    uint32_t markBit_ = 0;
};

namespace detail {
int NextModuleTypeId();
template <class T>
int ModuleTypeId() {
    static const int id = NextModuleTypeId();
    return id;
}
}  // namespace detail

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Inline: every activation and life-cycle call reaches the engine through here.
    static Engine& Current() {
        Engine* e = TryCurrent();
        if (!e) [[unlikely]] ThrowNoEngine();
        return *e;
    }
    // Null when no engine runs. Safe from any thread (the pointer only).
    static Engine* TryCurrent() { return current_.load(std::memory_order_acquire); }

    // One frame with a real (unscaled, unclamped) step of `realDeltaSeconds`.
    void Step(float realDeltaSeconds);
    void Run(int frames, float realDeltaSeconds) {
        for (int i = 0; i < frames; ++i) Step(realDeltaSeconds);
    }

    // Application notifications: modules first, then every awake behaviour on an active object.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();

    // The module of type T, created on first use.
    template <class T>
    T& Module() {
        if (T* m = FindModule<T>()) return *m;
        static_assert(std::is_base_of_v<EngineModule, T>);
        return static_cast<T&>(AddModule(detail::ModuleTypeId<T>(), T::kOrder, T::kHooks, std::make_unique<T>()));
    }
    template <class T>
    T* FindModule() const {
        auto id = static_cast<size_t>(detail::ModuleTypeId<T>());
        return id < byType_.size() ? static_cast<T*>(byType_[id]) : nullptr;
    }

    // Class-wide state of game types (instances, subscriber lists, flags) registers a reset
    // here so that a new Engine starts from a clean slate, as a fresh run of the game would.
    static void AddResetHook(std::function<void()> hook);

    // Per-object notifications, called by the object model.
    void NotifyBehaviourStopped(Behaviour& b);
    void NotifyObjectDestroyed(Object& o);

private:
    friend struct EngineAccess;
    [[noreturn]] static void ThrowNoEngine();
    struct Internals;
    Internals& internals() { return *internals_; }

    struct ModuleEntry {
        int order;
        EngineModule* module;
    };
    EngineModule& AddModule(int typeId, int order, HookMask hooks, std::unique_ptr<EngineModule> module);
    // Calls fn on every module registered for the hook, in order; modules added meanwhile
    // join from the next call.
    template <class F>
    void ForHook(EngineHook hook, F&& fn);
    void RunPhase(FramePhase phase);

    std::vector<std::unique_ptr<EngineModule>> owned_;
    std::vector<EngineModule*> byType_;
    std::vector<ModuleEntry> byHook_[static_cast<size_t>(EngineHook::Count)];
    std::unique_ptr<Internals> internals_;
    int markingModules_ = 0;
    static std::atomic<Engine*> current_;
};

// Registers a reset of class-wide state at static-initialisation time:
//   static inline engine::ResetHook reset_{[] { instance = nullptr; }};
struct ResetHook {
    explicit ResetHook(std::function<void()> hook) { Engine::AddResetHook(std::move(hook)); }
};

}  // namespace engine
