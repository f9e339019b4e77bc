// Navigation at scale against the plain library in the same run. Counters:
//   ratio            ours / plain DetourCrowd (target <= 1.3x)
//   ours_us, plain_us  one frame
//   ours_ns_agent    one frame per agent (grows about linearly when this stays flat)
//   allocs           heap allocations per frame of ours
//   build_ms         building a large level's mesh

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavModule.h"
#include "engine/nav/PlainCrowd.h"
#include "engine/runtime/StandardModules.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ns(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }
constexpr float kFrame = 1.0f / 60.0f;

// A 120 x 120 m floor with a 6 x 6 grid of 4 m pillars to walk round.
std::vector<engine::NavMeshBuildSource> Arena() {
    std::vector<engine::NavMeshBuildSource> s{engine::NavMeshBuildSource::Box({0, -0.5f, 0}, {120, 1, 120})};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            s.push_back(engine::NavMeshBuildSource::Box({-45.0f + 18 * i, 2, -45.0f + 18 * j}, {4, 4, 4}, true));
    return s;
}

// Where agent i starts, and the offset from the target it closes on, so a thousand chasers
// spread round the target instead of piling onto one point.
engine::Vector3 Start(int i) {
    return {-54.0f + static_cast<float>(i % 40) * 2.7f, 0, -54.0f + static_cast<float>(i / 40) * 1.3f};
}
engine::Vector3 Offset(int i) {
    float a = static_cast<float>(i) * 2.39996f;  // golden angle
    float r = 2.0f + 14.0f * std::sqrt(static_cast<float>(i % 97) / 97.0f);
    return {r * std::cos(a), 0, r * std::sin(a)};
}
// The target circles the arena at about 4 m/s.
engine::Vector3 Target(float t) { return {30 * std::cos(t * 0.13f), 0, 30 * std::sin(t * 0.13f)}; }

void BM_NavChase(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::Engine engine;
    engine::InstallStandardModules(engine);
    if (!engine::NavMesh::Build(Arena())) {
        state.SkipWithError("no mesh");
        return;
    }
    auto& nav = engine::NavModule::Current();
    std::vector<engine::NavMeshAgent*> agents;
    engine::PlainCrowd plain(n);
    std::vector<int> plainIds;
    for (int i = 0; i < n; ++i) {
        auto* go = engine::GameObject::Create("Zombie");
        go->transform()->SetPosition(Start(i));
        auto* a = go->AddComponent<engine::NavMeshAgent>();
        a->SetSpeed(5);
        agents.push_back(a);
        plainIds.push_back(plain.AddAgent(Start(i), 0.5f, 2.0f, 5.0f, 8.0f));
    }
    if (nav.crowdAgentCount() != n) {
        state.SkipWithError("agents not placed");
        return;
    }
    float t = 0;
    auto frame = [&](bool measure, Clock::duration& ours, Clock::duration& base, std::uint64_t& allocs) {
        t += kFrame;
        engine::Vector3 target = Target(t);
        auto t0 = Clock::now();
        std::uint64_t a0 = bench::AllocationCount();
        for (int i = 0; i < n; ++i) agents[static_cast<size_t>(i)]->SetDestination(target + Offset(i));
        nav.Step(kFrame);
        std::uint64_t a1 = bench::AllocationCount();
        auto t1 = Clock::now();
        for (int i = 0; i < n; ++i) plain.RequestTarget(plainIds[static_cast<size_t>(i)], target + Offset(i));
        plain.Update(kFrame);
        auto t2 = Clock::now();
        if (measure) {
            ours += t1 - t0;
            base += t2 - t1;
            allocs += a1 - a0;
        }
    };
    Clock::duration ours{}, base{};
    std::uint64_t allocs = 0, frames = 0;
    for (int i = 0; i < 120; ++i) frame(false, ours, base, allocs);  // paths planned, crowd moving
    for (auto _ : state) {
        frame(true, ours, base, allocs);
        ++frames;
    }
    double f = static_cast<double>(frames);
    state.counters["ours_us"] = Ns(ours) / f / 1000.0;
    state.counters["plain_us"] = Ns(base) / f / 1000.0;
    state.counters["ours_ns_agent"] = Ns(ours) / f / n;
    state.counters["ratio"] = Ns(ours) / Ns(base);
    state.counters["allocs"] = static_cast<double>(allocs) / f;
    // Both crowds must have ended up in the same place, or they did not do the same work.
    double drift = 0;
    for (int i = 0; i < n; ++i)
        drift = std::max(drift, static_cast<double>(glm::length(agents[static_cast<size_t>(i)]->nextPosition() -
                                                                plain.Position(plainIds[static_cast<size_t>(i)]))));
    state.counters["max_drift_m"] = drift;
}
BENCHMARK(BM_NavChase)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A 256 x 256 m level: floor, 400 crates, 40 ramps and a raised deck.
void BM_NavBuildLargeLevel(benchmark::State& state) {
    engine::Engine engine;
    engine::InstallStandardModules(engine);
    std::vector<engine::NavMeshBuildSource> s{engine::NavMeshBuildSource::Box({0, -0.5f, 0}, {256, 1, 256})};
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            s.push_back(engine::NavMeshBuildSource::Box({-120.0f + 12.5f * i, 1, -120.0f + 12.5f * j}, {3, 2, 3}));
    for (int i = 0; i < 40; ++i) {
        engine::NavMeshBuildSource ramp = engine::NavMeshBuildSource::Box({}, {4, 0.3f, 10});
        ramp.transform = glm::rotate(glm::translate(engine::Matrix4x4(1.0f), {-100.0f + 5 * i, 1.2f, 110}),
                                     glm::radians(15.0f), engine::Vector3(1, 0, 0));
        s.push_back(ramp);
    }
    s.push_back(engine::NavMeshBuildSource::Box({60, 3, -60}, {40, 0.5f, 40}));
    int tiles = 0, polys = 0;
    for (auto _ : state) {
        if (!engine::NavMesh::Build(s)) state.SkipWithError("no mesh");
        tiles = engine::NavMesh::tileCount();
        polys = engine::NavMesh::polygonCount();
    }
    state.counters["tiles"] = tiles;
    state.counters["polygons"] = polys;
}
BENCHMARK(BM_NavBuildLargeLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
