// Costs of the physics module against plain Bullet in the same run (interleaved step by step,
// so both see the same machine). Counters:
//   ratio        our fixed step / the plain Bullet step of the same bodies (target 1.3 or less)
//   *_us         microseconds per step
//   allocs       heap allocations per step of ours
//   move_ns      nanoseconds per CharacterController.Move

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletReference.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/StandardModules.h"

namespace {

using Clock = std::chrono::steady_clock;
// Keeps fractions of a microsecond, so short steps are not rounded away before the division by the
// step count.
double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }
constexpr float kStep = 0.02f;

// Enters minus exits, so inside is how many colliders are in the volume now, not how many have
// ever touched it.
struct TriggerCounter : engine::Behaviour {
    int inside = 0;
    void OnTriggerEnter(engine::Collider&) override { ++inside; }
    void OnTriggerExit(engine::Collider&) override { --inside; }
};

// The same scene for both: a floor, 500 boxes in five layers above it, 100 trigger volumes
// on the floor among them.
template <class AddStatic, class AddBox>
void BuildScene(AddStatic addStatic, AddBox addBox) {
    // The callbacks get a centre and half extents, static ones also a trigger flag. Half a metre
    // of half height centred at -0.5 puts the floor's top at y = 0.
    addStatic(engine::Vector3(0, -0.5f, 0), engine::Vector3(30, 0.5f, 30), false);
    // Ten by ten cubes of 1 m, 2 m apart, resting on the floor. Number 37 is column 7, row 3, so
    // it is centred at x = 5, z = -3.
    for (int i = 0; i < 100; ++i)
        addStatic(engine::Vector3(static_cast<float>(i % 10) * 2.0f - 9.0f, 0.5f, static_cast<float>(i / 10) * 2.0f - 9.0f),
                  engine::Vector3(0.5f, 0.5f, 0.5f), true);
    // Each layer is 100 cubes of 0.6 m, set 1.6 m apart so none overlap at the start. The jitter
    // shifts every layer 0.13 m further than the one below, so boxes do not fall squarely onto
    // each other. Box 237 is layer 2, cell 37: x = 4.26, y = 4.4, z = -2.66.
    for (int i = 0; i < 500; ++i) {
        int layer = i / 100, cell = i % 100;
        float jitter = static_cast<float>(layer) * 0.13f;
        addBox(engine::Vector3(static_cast<float>(cell % 10) * 1.6f - 7.2f + jitter, 2.0f + static_cast<float>(layer) * 1.2f,
                               static_cast<float>(cell / 10) * 1.6f - 7.2f - jitter),
               engine::Vector3(0.3f, 0.3f, 0.3f));
    }
}

// The engine is declared before the counters, so it is there before the constructor body creates
// objects. The counters are plain pointers to components of those objects and are not deleted
// here; use them only while this scene lives.
struct OurScene {
    engine::Engine engine;
    std::vector<TriggerCounter*> counters;
    OurScene() {
        engine::InstallStandardModules(engine);
        engine::Time::SetFixedDeltaTime(kStep);
        BuildScene(
            [&](engine::Vector3 c, engine::Vector3 h, bool trigger) {
                auto* go = engine::GameObject::Create(trigger ? "Zone" : "Floor");
                go->transform()->SetPosition(c);
                auto* box = go->AddComponent<engine::BoxCollider>();
                // SetSize is given whole edge lengths, so the half extents are doubled: 0.3
                // becomes a 0.6 m crate.
                box->SetSize(h * 2.0f);
                box->SetIsTrigger(trigger);
                if (trigger) counters.push_back(go->AddComponent<TriggerCounter>());
            },
            [&](engine::Vector3 c, engine::Vector3 h) {
                auto* go = engine::GameObject::Create("Crate");
                go->transform()->SetPosition(c);
                go->AddComponent<engine::BoxCollider>()->SetSize(h * 2.0f);
                go->AddComponent<engine::Rigidbody>();
            });
    }
    // Calls the physics module directly instead of engine.Step, so the rest of a frame stays out
    // of the comparison with the plain world's step.
    void Step() { engine.Module<engine::PhysicsModule>().OnFixedStep(kStep); }
};

struct PlainScene {
    engine::BulletReference world;
    PlainScene() {
        BuildScene([&](engine::Vector3 c, engine::Vector3 h, bool trigger) { world.AddStaticBox(c, h, trigger); },
                   [&](engine::Vector3 c, engine::Vector3 h) { world.AddBox(c, h, 1.0f); });
    }
};

// Falling and settling take about 300 steps; then both scenes start over (untimed).
constexpr int kStepsPerDrop = 300;

void BM_PhysicsFixedStep(benchmark::State& state) {
    std::unique_ptr<OurScene> ours;
    std::unique_ptr<PlainScene> plain;
    // Starts at the limit, so the first pass through the loop builds both scenes.
    int step = kStepsPerDrop;
    Clock::duration oursTime{}, plainTime{};
    std::uint64_t allocs = 0, steps = 0;
    for (auto _ : state) {
        if (step == kStepsPerDrop) {
            // Both old scenes go before new ones are made; assigning alone would construct the
            // second engine while the first was still alive.
            ours.reset();
            plain.reset();
            ours = std::make_unique<OurScene>();
            plain = std::make_unique<PlainScene>();
            step = 0;
        }
        ++step;
        auto t0 = Clock::now();
        // The allocation count is read on both sides of our step only, so what the plain world
        // allocates is left out.
        std::uint64_t a0 = bench::AllocationCount();
        ours->Step();
        std::uint64_t a1 = bench::AllocationCount();
        auto t1 = Clock::now();
        plain->world.Step(kStep);
        auto t2 = Clock::now();
        oursTime += t1 - t0;
        plainTime += t2 - t1;
        allocs += a1 - a0;
        ++steps;
    }
    // The last scenes are still alive here, at the end of their drop. The two trigger figures are
    // reported as a check that boxes reached the volumes in both worlds.
    int inside = 0;
    for (auto* c : ours->counters) inside += c->inside;
    state.counters["ours_us"] = Us(oursTime) / static_cast<double>(steps);
    state.counters["plain_us"] = Us(plainTime) / static_cast<double>(steps);
    state.counters["ratio"] = Us(oursTime) / Us(plainTime);
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(steps);
    state.counters["in_triggers"] = inside;
    state.counters["plain_touched"] = plain->world.TouchedTriggers();
}
// 900 iterations make three whole drops, so falling and settled steps keep the same share in the
// average. The time the library itself prints also covers the rebuilding and the plain world;
// compare the counters instead.
BENCHMARK(BM_PhysicsFixedStep)->Unit(benchmark::kMicrosecond)->Iterations(3 * kStepsPerDrop);

// The same scene once everything has come to rest: the per-object costs of the sync stand out.
void BM_PhysicsSettledStep(benchmark::State& state) {
    OurScene ours;
    PlainScene plain;
    // 600 steps are 12 simulated seconds, twice the length of a drop, and are run by both worlds
    // before any timing.
    for (int i = 0; i < 2 * kStepsPerDrop; ++i) {
        ours.Step();
        plain.world.Step(kStep);
    }
    Clock::duration oursTime{}, plainTime{};
    std::uint64_t allocs = 0, steps = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::uint64_t a0 = bench::AllocationCount();
        ours.Step();
        std::uint64_t a1 = bench::AllocationCount();
        auto t1 = Clock::now();
        plain.world.Step(kStep);
        auto t2 = Clock::now();
        oursTime += t1 - t0;
        plainTime += t2 - t1;
        allocs += a1 - a0;
        ++steps;
    }
    state.counters["ours_us"] = Us(oursTime) / static_cast<double>(steps);
    state.counters["plain_us"] = Us(plainTime) / static_cast<double>(steps);
    state.counters["ratio"] = Us(oursTime) / Us(plainTime);
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(steps);
    // The awake counts show whether both worlds really came to rest; if they differ much, the
    // ratio compares unequal work.
    state.counters["plain_awake"] = plain.world.ActiveBodies();
    state.counters["ours_awake"] = engine::Physics::stats().awakeRigidbodies;
}
BENCHMARK(BM_PhysicsSettledStep)->Unit(benchmark::kMicrosecond);

// 200 controllers walking in circles on a floor with a few pillars, each moved once per frame.
void BM_CharacterControllerMove(benchmark::State& state) {
    const int n = 200;
    engine::Engine engine;
    engine::InstallStandardModules(engine);
    auto* floor = engine::GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
    for (int i = 0; i < 40; ++i) {
        auto* pillar = engine::GameObject::Create("Pillar");
        // Eight columns by five rows, 5 m apart. Pillar 13 is column 5, row 1, at x = 7.5, z = -5;
        // a centre at y = 1 stands its 2 m height on the floor.
        pillar->transform()->SetPosition({static_cast<float>(i % 8) * 5.0f - 17.5f, 1, static_cast<float>(i / 8) * 5.0f - 10.0f});
        pillar->AddComponent<engine::BoxCollider>()->SetSize({1, 2, 1});
    }
    std::vector<engine::CharacterController*> ccs;
    for (int i = 0; i < n; ++i) {
        auto* go = engine::GameObject::Create("Walker");
        go->transform()->SetPosition({static_cast<float>(i % 20) * 2.0f - 19.0f, 0.1f, static_cast<float>(i / 20) * 2.0f - 9.0f});
        auto* cc = go->AddComponent<engine::CharacterController>();
        cc->SetCenter({0, 1, 0});
        ccs.push_back(cc);
    }
    // One whole frame runs first, so its work is not charged to the measured moves.
    engine.Step(kStep);
    Clock::duration moves{};
    std::uint64_t frames = 0, allocs = 0;
    for (auto _ : state) {
        // The heading turns 0.02 rad a frame, a full circle in about 314 frames. At 0.06 m a move
        // that is a circle of about 3 m radius.
        float angle = static_cast<float>(frames) * 0.02f;
        auto t0 = Clock::now();
        std::uint64_t a0 = bench::AllocationCount();
        for (int i = 0; i < n; ++i) {
            float a = angle + static_cast<float>(i);
            // Adding i gives each walker its own heading. The small downward part, 0.012 m a move,
            // keeps pressing it towards the floor.
            ccs[static_cast<size_t>(i)]->Move(engine::Vector3(std::cos(a), -0.2f, std::sin(a)) * (3.0f * kStep));
        }
        allocs += bench::AllocationCount() - a0;
        moves += Clock::now() - t0;
        // Outside the timed span, so move_ns holds the moves alone.
        engine.Step(kStep);
        ++frames;
    }
    // Microseconds times 1000 are nanoseconds, shared among 200 moves a frame: 100 us of moves in
    // one frame would give 500 ns each.
    state.counters["move_ns"] = Us(moves) * 1000.0 / static_cast<double>(frames * n);
    state.counters["allocs_per_move"] = static_cast<double>(allocs) / static_cast<double>(frames * n);
}
BENCHMARK(BM_CharacterControllerMove)->Unit(benchmark::kMillisecond);

}  // namespace
