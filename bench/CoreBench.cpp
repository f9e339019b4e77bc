// Costs of the object model and the frame loop at scale, each against a plain baseline measured
// in the same run (interleaved, so both see the same machine). Counters:
//   ratio        ours / baseline (targets in the README)
//   *_ns         nanoseconds per item
//   allocs       heap allocations per item

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/async/Task.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/StandardModules.h"
#include "game/core/ObjectPool.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ns(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }
constexpr float kFrame = 1.0f / 60.0f;

// An engine with its standard modules and the log quiet.
struct World {
    engine::Engine engine;
    World() { engine::InstallStandardModules(engine); }
};

// ---- one frame with 10,000 Update behaviours ----

struct Ticker : engine::Behaviour {
    long long ticks = 0;
    void Update() override { ++ticks; }
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
// The same size and field offset as Ticker, allocated interleaved with the engine's objects, so
// both loops touch the same memory per object and the difference is the loop itself.
struct PlainTicker : PlainBase {
    char pad[sizeof(engine::Behaviour) - sizeof(void*)];
    long long ticks = 0;
    // Kept a real call: the engine's loop cannot inline a behaviour's Update either.
    [[gnu::noinline]] void Update() override { ++ticks; }
};
static_assert(sizeof(PlainTicker) == sizeof(Ticker));

void BM_UpdateFrame(benchmark::State& state) {
    const int n = 10000;
    World w;
    std::vector<std::unique_ptr<PlainBase>> plain;
    plain.reserve(n);
    for (int i = 0; i < n; ++i) {
        engine::GameObject::Create("t")->AddComponent<Ticker>();
        plain.push_back(std::make_unique<PlainTicker>());
    }
    w.engine.Step(kFrame);  // Start
    Clock::duration ours{}, base{};
    std::uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::uint64_t a0 = bench::AllocationCount();
        w.engine.Step(kFrame);
        std::uint64_t a1 = bench::AllocationCount();
        auto t1 = Clock::now();
        for (auto& p : plain) p->Update();
        auto t2 = Clock::now();
        benchmark::ClobberMemory();
        ours += t1 - t0;
        base += t2 - t1;
        allocs += a1 - a0;
        ++frames;
    }
    state.counters["ours_ns"] = Ns(ours) / static_cast<double>(frames * n);
    state.counters["plain_ns"] = Ns(base) / static_cast<double>(frames * n);
    state.counters["ratio"] = Ns(ours) / Ns(base);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_UpdateFrame)->Unit(benchmark::kMicrosecond);

// ---- routines waiting for time ----

struct Host : engine::Behaviour {};

engine::Task<> WaitLong() { co_await engine::WaitForSeconds(1.0e6f); }
engine::Task<> WaitFrames() {
    for (;;) co_await engine::NextFrame();
}

// An idle frame with 10,000 routines waiting for time, against the same frame without them.
void BM_IdleRoutines(benchmark::State& state) {
    const int n = 10000;
    World with;
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    for (int i = 0; i < n; ++i) host->StartCoroutine(WaitLong());
    with.engine.Step(kFrame);
    Clock::duration busy{};
    std::uint64_t frames = 0, allocs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::uint64_t a0 = bench::AllocationCount();
        with.engine.Step(kFrame);
        allocs += bench::AllocationCount() - a0;
        busy += Clock::now() - t0;
        ++frames;
    }
    state.counters["frame_ns"] = Ns(busy) / static_cast<double>(frames);
    state.counters["ns_per_routine"] = Ns(busy) / static_cast<double>(frames * n);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_IdleRoutines)->Unit(benchmark::kMicrosecond);

// Stopping 10,000 running routines: their owners are destroyed in one frame.
void BM_StopRoutines(benchmark::State& state) {
    const int n = 10000;
    for (auto _ : state) {
        auto w = std::make_unique<World>();
        std::vector<engine::GameObject*> owners;
        for (int i = 0; i < n; ++i) {
            auto* h = engine::GameObject::Create("owner")->AddComponent<Host>();
            h->StartCoroutine(i % 2 ? WaitLong() : WaitFrames());
            owners.push_back(h->gameObject());
        }
        w->engine.Step(kFrame);
        for (auto* go : owners) engine::Object::Destroy(go);
        auto t0 = Clock::now();
        w->engine.Step(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["routines"] = n;
}
BENCHMARK(BM_StopRoutines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- instantiate and destroy ----

struct Marker : engine::Behaviour {};

engine::Template FourNodes() {
    return engine::Template("enemy", [](engine::GameObject& root) {
        root.AddComponent<Marker>();
        for (const char* name : {"body", "head", "weapon"})
            engine::GameObject::Create(name, root.transform())->AddComponent<Marker>();
    });
}

// The same four nodes as plain heap objects: a name, a child list, one component.
struct PlainNode {
    std::string name;
    std::vector<PlainNode*> children;
    std::unique_ptr<Marker*> component;
};
PlainNode* PlainFour() {
    auto* root = new PlainNode{"enemy(Clone)", {}, std::make_unique<Marker*>(nullptr)};
    for (const char* name : {"body", "head", "weapon"})
        root->children.push_back(new PlainNode{name, {}, std::make_unique<Marker*>(nullptr)});
    return root;
}
void PlainDelete(PlainNode* n) {
    for (auto* c : n->children) PlainDelete(c);
    delete n;
}

void FillRoots(int count) {
    for (int i = 0; i < count; ++i) engine::GameObject::Create("filler");
}

// Instantiate + destroy of a four-object template, in a scene of `roots` other roots, against
// plain new/delete of the same nodes.
void BM_InstantiateDestroy(benchmark::State& state) {
    const int roots = static_cast<int>(state.range(0));
    const int batch = 1000;
    World w;
    FillRoots(roots);
    engine::Template tmpl = FourNodes();
    std::vector<engine::GameObject*> made(batch);
    std::vector<PlainNode*> plain(batch);
    Clock::duration ours{}, base{};
    std::uint64_t ops = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i) made[i] = engine::Object::Instantiate(tmpl);
        for (int i = 0; i < batch; ++i) engine::Object::DestroyImmediate(made[i]);
        auto t1 = Clock::now();
        for (int i = 0; i < batch; ++i) plain[i] = PlainFour();
        for (int i = 0; i < batch; ++i) PlainDelete(plain[i]);
        auto t2 = Clock::now();
        ours += t1 - t0;
        base += t2 - t1;
        ops += batch;
        w.engine.Step(kFrame);  // holes in the root list go once per frame
    }
    state.counters["ours_ns"] = Ns(ours) / static_cast<double>(ops);
    state.counters["plain_ns"] = Ns(base) / static_cast<double>(ops);
    state.counters["ratio"] = Ns(ours) / Ns(base);
}
BENCHMARK(BM_InstantiateDestroy)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Destroying `n` roots in one frame, per object.
void BM_DestroyRoots(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Clock::duration spent{};
    std::uint64_t objects = 0;
    for (auto _ : state) {
        World w;
        std::vector<engine::GameObject*> all;
        for (int i = 0; i < n; ++i) all.push_back(engine::GameObject::Create("r"));
        for (auto* go : all) go->AddComponent<Marker>();
        w.engine.Step(kFrame);
        for (auto* go : all) engine::Object::Destroy(go);
        auto t0 = Clock::now();
        w.engine.Step(kFrame);
        auto d = Clock::now() - t0;
        spent += d;
        objects += static_cast<std::uint64_t>(n);
        state.SetIterationTime(std::chrono::duration<double>(d).count());
    }
    state.counters["ns_per_object"] = Ns(spent) / static_cast<double>(objects);
}
BENCHMARK(BM_DestroyRoots)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A warmed pool's spawn + recycle against instantiate + destroy of the same template (made by
// `make`), `batch` instances out and back per iteration, in a scene of `roots` other roots.
void PoolCycle(benchmark::State& state, engine::Template (*make)(), int batch, int roots) {
    World w;
    FillRoots(roots);
    auto tmpl = std::make_shared<engine::Template>(make());
    game::ObjectPool::CreatePool(tmpl, batch);
    std::vector<engine::GameObject*> out(batch);
    // Warm: every instance out for a frame (so it has started, as a pooled effect or figure has
    // after its first use) and back, twice.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < batch; ++i) out[i] = game::ObjectPool::Spawn(tmpl);
        w.engine.Step(kFrame);
        for (int i = 0; i < batch; ++i) game::ObjectPool::Recycle(out[i]);
        w.engine.Step(kFrame);
    }
    engine::Template plainTmpl = make();
    Clock::duration pooled{}, fresh{};
    std::uint64_t ops = 0, allocs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::uint64_t a0 = bench::AllocationCount();
        for (int i = 0; i < batch; ++i) out[i] = game::ObjectPool::Spawn(tmpl);
        for (int i = 0; i < batch; ++i) game::ObjectPool::Recycle(out[i]);
        std::uint64_t a1 = bench::AllocationCount();
        auto t1 = Clock::now();
        for (int i = 0; i < batch; ++i) out[i] = engine::Object::Instantiate(plainTmpl);
        for (int i = 0; i < batch; ++i) engine::Object::DestroyImmediate(out[i]);
        auto t2 = Clock::now();
        pooled += t1 - t0;
        fresh += t2 - t1;
        allocs += a1 - a0;
        ops += batch;
        w.engine.Step(kFrame);
    }
    state.counters["pool_ns"] = Ns(pooled) / static_cast<double>(ops);
    state.counters["instantiate_ns"] = Ns(fresh) / static_cast<double>(ops);
    state.counters["speedup"] = Ns(fresh) / Ns(pooled);
    state.counters["allocs_per_cycle"] = static_cast<double>(allocs) / static_cast<double>(ops);
}

void BM_PoolCycle(benchmark::State& state) { PoolCycle(state, FourNodes, 256, static_cast<int>(state.range(0))); }
BENCHMARK(BM_PoolCycle)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A figure as the battle spawns them: a root with a controller (Update), an agent, a body and
// a hit box, and 35 parts below it (five limbs of seven parts, each under the last; each part
// with a renderer-like behaviour, every other one a collider-like one too, every sixth a
// LateUpdate follower): 36 objects, 4 + 35 + 18 + 6 = 63 behaviours.
struct FigureController : engine::Behaviour {
    int enables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { --enables; }
    void Update() override {}
};
struct FigurePart : engine::Behaviour {
    int enables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { --enables; }
};
struct FigureFollower : engine::Behaviour {
    void LateUpdate() override {}
};

engine::Template FigureNodes() {
    return engine::Template("zombie", [](engine::GameObject& root) {
        root.AddComponent<FigureController>();
        root.AddComponent<FigurePart>();
        root.AddComponent<FigurePart>();
        root.AddComponent<Marker>();
        int made = 0;
        // Five limbs (spine, two arms, two legs) of seven parts each, every part under the last.
        for (int limb = 0; limb < 5; ++limb) {
            engine::Transform* up = root.transform();
            for (int k = 0; k < 7; ++k, ++made) {
                auto* part = engine::GameObject::Create("part" + std::to_string(made), up);
                part->AddComponent<FigurePart>();
                if (made % 2 == 0) part->AddComponent<Marker>();
                if (made % 6 == 0) part->AddComponent<FigureFollower>();
                up = part->transform();
            }
        }
    });
}

// The same cycle for the figure, 64 at a time.
void BM_PoolCycleFigure(benchmark::State& state) { PoolCycle(state, FigureNodes, 64, 0); }
BENCHMARK(BM_PoolCycleFigure)->Unit(benchmark::kMicrosecond);

}  // namespace
