// 500 figures whose state machines tick through timed states (each timer hands over to the
// next when it runs out), one frame at a time, against the same figures with no state.
// Counters:
//   ratio             frame with the timed states / frame without
//   ns_per_figure     extra nanoseconds per figure and frame the timed state costs
//   allocs_per_frame  heap allocations per frame (the target is 0)
//   changes_per_frame state changes per frame

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/StandardModules.h"
#include "game/ai/Character.h"
#include "game/ai/CharacterFinitState.h"
#include "game/core/EventDispatcher.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ns(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }
constexpr float kFrame = 1.0f / 60.0f;

// A figure that waits, then winds up, then waits again: two timed states handing over.
struct TimedFigure : game::Character {
    std::unique_ptr<game::TimerFiniteState> wait, windUp;
    long long changes = 0;
    void Start() override {
        wait = std::make_unique<game::TimerFiniteState>(this, fsm.get(), 0.5f + 0.01f * static_cast<float>(GetInstanceID() % 50));
        windUp = std::make_unique<game::TimerFiniteState>(this, fsm.get(), 0.25f);
        wait->OnDone = [this] { Change(windUp.get()); };
        windUp->OnDone = [this] { Change(wait.get()); };
        fsm->Initialize(wait.get());
    }
    void Change(game::FiniteState* next) {
        ++changes;
        fsm->ChangeState(next);
    }
};

// The same figure without a state: the per-frame forwarding finds nothing to call.
struct IdleFigure : game::Character {};

struct Progress {
    double sum = 0;
    void On(const engine::Any& p) {
        if (auto* m = engine::any_cast<std::shared_ptr<game::MessageFSMUpdate>>(&p)) sum += (*m)->process;
    }
};

void BM_TimedStates(benchmark::State& state) {
    const bool listened = state.range(0) != 0;
    constexpr int kFigures = 500;
    Clock::duration timed{}, idle{};
    std::uint64_t allocs = 0, frames = 0;
    long long changes = 0;
    // Both sets live in one engine (only one runs at a time); each is switched off while the
    // other is measured.
    engine::Engine engine;
    engine::InstallStandardModules(engine);
    Progress progress;
    game::EventDispatcher* bus = game::EventDispatcher::Instance();
    if (listened)
        bus->RegisterListener(game::EventID::OnFSMStateUpdate, game::EventCallback::Bind<&Progress::On>(&progress));
    std::vector<TimedFigure*> timedFigures;
    std::vector<engine::GameObject*> idleFigures;
    for (int i = 0; i < kFigures; ++i) {
        timedFigures.push_back(engine::GameObject::Create("zombie")->AddComponent<TimedFigure>());
        idleFigures.push_back(engine::GameObject::Create("idle")->AddComponent<IdleFigure>()->gameObject());
    }
    auto* idleRoot = engine::GameObject::Create("idle figures");
    auto* timedRoot = engine::GameObject::Create("timed figures");
    for (auto* go : idleFigures) go->transform()->SetParent(idleRoot->transform());
    for (auto* f : timedFigures) f->transform()->SetParent(timedRoot->transform());
    // Warm: every figure has started and changed state a few times.
    for (int i = 0; i < 120; ++i) engine.Step(kFrame);
    for (auto _ : state) {
        idleRoot->SetActive(false);
        long long before = 0;
        for (auto* f : timedFigures) before += f->changes;
        auto t0 = Clock::now();
        std::uint64_t a0 = bench::AllocationCount();
        engine.Step(kFrame);
        std::uint64_t a1 = bench::AllocationCount();
        auto t1 = Clock::now();
        for (auto* f : timedFigures) changes += f->changes;
        changes -= before;
        idleRoot->SetActive(true);
        timedRoot->SetActive(false);
        auto t2 = Clock::now();
        engine.Step(kFrame);
        auto t3 = Clock::now();
        timedRoot->SetActive(true);
        timed += t1 - t0;
        idle += t3 - t2;
        allocs += a1 - a0;
        ++frames;
    }
    benchmark::DoNotOptimize(progress.sum);
    state.counters["ratio"] = Ns(timed) / Ns(idle);
    state.counters["ns_per_figure"] = (Ns(timed) - Ns(idle)) / static_cast<double>(frames * kFigures);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["changes_per_frame"] = static_cast<double>(changes) / static_cast<double>(frames);
}
BENCHMARK(BM_TimedStates)->ArgName("listened")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
