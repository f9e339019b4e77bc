#pragma once
// The frame loop. One Engine exists at a time; it owns every scene and object, runs the
// life-cycle calls and drives the modules (coroutines, tweens, physics, ...) in this order:
//   1. time   2. input   3. fixed steps (FixedUpdate, module fixed steps)
//   4. Start for behaviours new this frame, then Update
//   5. scene operations, coroutines, delayed calls and tweens, the main-thread queue
//   6. navigation, animation   7. LateUpdate   8. rendering, then end-of-frame waits
//   9. deferred destruction
// Engine::Step(dt) runs one frame with a real step of dt seconds; tests and headless runs
// drive the loop with a fixed dt, so the same inputs give the same frames.

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace engine {

class Object;
class GameObject;
class Component;
class Behaviour;
class Scene;

// A platform module hooked into the frame. Modules are created on first use through
// Engine::Module<T>() and live until the engine shuts down. Within a phase, modules run
// by ascending kOrder (a static constexpr int member of the module type).
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void OnInput() {}
    virtual void OnFixedStep(float fixedDeltaTime) {}
    virtual void OnAfterUpdate() {}
    virtual void OnAnimate() {}
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
    // Called first thing in the engine's teardown, while every object is still alive.
    virtual void OnShutdown() {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    // One frame with a real (unscaled, unclamped) step of `realDeltaSeconds`.
    void Step(float realDeltaSeconds);
    void Run(int frames, float realDeltaSeconds) {
        for (int i = 0; i < frames; ++i) Step(realDeltaSeconds);
    }

    // Application notifications, delivered to every awake behaviour on an active object.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    // Quit notification; also saves the preference store.
    void SendApplicationQuit();

    template <class T>
    T& Module() {
        auto key = std::type_index(typeid(T));
        for (auto& m : modules_)
            if (m.type == key) return static_cast<T&>(*m.module);
        return static_cast<T&>(AddModule(key, T::kOrder, std::make_unique<T>()));
    }
    template <class T>
    T* FindModule() {
        auto key = std::type_index(typeid(T));
        for (auto& m : modules_)
            if (m.type == key) return static_cast<T*>(m.module.get());
        return nullptr;
    }

    // Class-wide state of game types (instances, subscriber lists, flags) registers a reset
    // here so that a new Engine starts from a clean slate, as a fresh run of the game would.
    static void AddResetHook(std::function<void()> hook);

    struct Internals;
    Internals& internals() { return *internals_; }

private:
    struct ModuleEntry {
        std::type_index type;
        int order;
        std::unique_ptr<EngineModule> module;
    };
    EngineModule& AddModule(std::type_index type, int order, std::unique_ptr<EngineModule> module);
    template <class F>
    void ForModules(F&& f);

    std::vector<ModuleEntry> modules_;
    std::unique_ptr<Internals> internals_;
    static Engine* current_;
};

// Registers a reset of class-wide state at static-initialisation time:
//   static inline engine::ResetHook reset_{[] { instance = nullptr; }};
struct ResetHook {
    explicit ResetHook(std::function<void()> hook) { Engine::AddResetHook(std::move(hook)); }
};

}  // namespace engine
