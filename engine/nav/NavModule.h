#pragma once
// The navigation module: owns the mesh, its query object and the crowd, and moves the agents
// once per frame in the Animate phase (after Update and the coroutines, before LateUpdate).
// With no mesh it is the null backend: agents stay inert and queries fail, through the same
// calls. Main thread only.

#include <memory>

#include "engine/core/Engine.h"

namespace engine {

class NavMeshAgent;

class NavModule : public EngineModule {
public:
    static constexpr int kOrder = 400;
    static constexpr HookMask kHooks = Hooks(EngineHook::Animate, EngineHook::Shutdown);
    // Crowd capacity: agents walking at once (a horde of 2,000 figures and their allies).
    // Enabled agents beyond it are logged and inert.
    static constexpr int kMaxAgents = 2304;

    NavModule();
    ~NavModule() override;
    NavModule(const NavModule&) = delete;
    NavModule& operator=(const NavModule&) = delete;

    // The current engine's module (created on first use).
    static NavModule& Current();

    void OnAnimate() override;
    void OnShutdown() override;
    // One crowd step of dt seconds with the transform write-back: what OnAnimate runs with the
    // frame's delta. Benchmarks call it directly.
    void Step(float dt);

    bool hasMesh() const;
    int crowdAgentCount() const;       // agents holding a crowd slot
    int registeredAgentCount() const;  // enabled agents, on the crowd or not

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
