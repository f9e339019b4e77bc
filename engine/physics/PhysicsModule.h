#pragma once
// The physics service in the frame loop. Before each fixed step it pushes transforms moved by
// code to Bullet; after it, it writes back the bodies Bullet moved (interpolated between steps
// for bodies that ask) and makes the trigger and collision calls (README: physics callbacks).
// Main thread only.

#include <memory>

#include "engine/core/Engine.h"

namespace engine {

struct PhysicsWorld;

class PhysicsModule final : public EngineModule {
public:
    static constexpr int kOrder = 50;
    static constexpr HookMask kHooks = Hooks(EngineHook::Input, EngineHook::FixedStep, EngineHook::Shutdown);

    PhysicsModule();
    ~PhysicsModule() override;

    void OnInput() override;
    void OnFixedStep(float fixedDeltaTime) override;
    void OnShutdown() override;

    // The running engine's physics module, created on first use.
    static PhysicsModule& Get() { return Engine::Current().Module<PhysicsModule>(); }
    // Null when the running engine has none (or no engine runs).
    static PhysicsModule* Find() {
        Engine* e = Engine::TryCurrent();
        return e ? e->FindModule<PhysicsModule>() : nullptr;
    }
    PhysicsWorld& world() { return *world_; }

private:
    std::unique_ptr<PhysicsWorld> world_;
};

}  // namespace engine
