// The battle with a horde: whole frames of the battle scene while figures chase, and the
// kill-all frame, against the plain DetourCrowd update of the same agents in the same run.
// The figures are spawned through the spawners (the spawner shot's event, the current item) on
// the battle level and woken by one hit on an enemy. Counters:
//   frame_ms        one whole battle frame (AI, navigation, physics, animators, effects)
//   crowd_ms        the plain DetourCrowd of the same agents, with the same requests, one update
//   rest_ms         frame_ms - crowd_ms: everything but the crowd's own work
//   allocs_frame    heap allocations per chasing frame
//   allocs_empty    heap allocations per frame of the same battle before any figure is spawned
//   chasing         figures walking at the end of the timed frames
//   killall_ms      the frame in which the kill-all button is pressed
//   left_in_lists   enemies and allies listed after that frame (0)
//   back_in_pool    figures handed out 3 s after the kill-all (0)
//   speedup         headless battle of 50 figures: game seconds per second of the thread's time,
//                   with the audio module's 32 voices and with one

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/CoreScene.h"
#include "app/LevelScene.h"
#include "app/ScriptedRun.h"
#include "bench/AllocationCounter.h"
#include "bench/GameStart.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavModule.h"
#include "engine/nav/PlainCrowd.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/StandardModules.h"
#include "game/ai/FigurePoser.h"
#include "game/ai/SpawnManagers.h"
#include "game/ai/ZombieController.h"
#include "game/core/AddressableHelper.h"
#include "game/core/EventDispatcher.h"
#include "game/core/MessageDamage.h"
#include "game/persistence/DataManager.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Vector3;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
constexpr float kFrame = 1.0f / 60.0f;

std::filesystem::path Scratch() {
    auto dir = std::filesystem::temp_directory_path() / "grimfield-figure-bench";
    std::filesystem::create_directories(dir);
    return dir;
}

void Choose(const char* id) {
    for (const auto& item : game::DataManager::ItemsInGameAsset->list)
        if (item->id == id) game::DataManager::SetCurrentItem(item);
}

// Shots of the spawner at the points of a grid: `count` figures `spacing` apart, rows along x.
void SpawnGrid(int count, Vector3 corner, int columns, float spacing) {
    auto* bus = game::EventDispatcher::Instance();
    for (int i = 0; i < count; ++i) {
        const Vector3 at = corner + Vector3(static_cast<float>(i % columns) * spacing, 0,
                                            static_cast<float>(i / columns) * spacing);
        bus->PostEvent(game::EventID::OnSpawnByHit, std::pair<Vector3, Vector3>(at + Vector3(0, 2, 0), at));
    }
}

struct Horde {
    engine::Engine engine;
    std::vector<game::ZombieController*> figures;
    double emptyAllocs = 0;  // per frame, before the figures come

    Horde(int enemies, int allies) {
        engine::Debug::SetConsoleEnabled(false);
        engine::Paths::SetDataDirectory(Scratch().string());
        engine::InstallStandardModules(engine);
        // The preloader warms the pools to the horde, as a battle's load would for its figures.
        bench::IntoBattle(engine, kFrame, [enemies, allies] {
            if (auto* helper = game::AddressableHelper::instance.Get()) helper->poolSizes = {enemies, 1, allies, 1, 1};
        });
        for (int i = 0; i < 60; ++i) engine.Step(kFrame);
        const std::uint64_t a0 = bench::AllocationCount();
        for (int i = 0; i < 60; ++i) engine.Step(kFrame);
        emptyAllocs = static_cast<double>(bench::AllocationCount() - a0) / 60;
        // Zombies over the south of the level, allies in the north.
        Choose("enemy_walker");
        const int columns = enemies > 600 ? 50 : 25;
        SpawnGrid(enemies, {-0.6f * static_cast<float>(columns), 0, -36}, columns, 1.2f);
        Choose("ally_soldier");
        SpawnGrid(allies, {-14, 0, 26}, 20, 1.4f);
        engine.Step(kFrame);
        for (auto* z : engine::Object::FindObjectsOfType<game::ZombieController>()) figures.push_back(z);
        // One hit on an enemy wakes every figure.
        if (auto* first = game::EnemiesManager::RandomZombie()) {
            auto hit = std::make_shared<game::MessageDamage>();
            hit->victim = first;
            game::EventDispatcher::Instance()->PostEvent(game::EventID::OnHit, engine::Any(hit));
        }
    }
    ~Horde() { engine::Paths::ResetDataDirectory(); }

    int Chasing() const {
        int n = 0;
        for (auto* z : figures)
            if (z->isActiveAndEnabled() && z->target() && z->Agent() && !z->Agent()->isStopped()) ++n;
        return n;
    }
};

// The same agents on a bare crowd, each heading where its figure's target is, asked again under
// the same rule as the figures (the target moved more than half a metre).
struct Mirror {
    engine::PlainCrowd crowd;
    std::vector<int> ids;
    std::vector<Vector3> asked;
    explicit Mirror(const Horde& h) : crowd(static_cast<int>(h.figures.size())) {
        for (auto* z : h.figures) {
            ids.push_back(crowd.AddAgent(z->transform()->position(), 0.4f, 1.85f, z->maxSpeed, 14,
                                         engine::ObstacleAvoidanceType::LowQualityObstacleAvoidance));
            asked.emplace_back(1e9f, 0, 0);
        }
    }
    Clock::duration Step(const Horde& h) {
        const auto t0 = Clock::now();
        for (size_t i = 0; i < ids.size(); ++i) {
            engine::Transform* t = h.figures[i]->target();
            if (!t || ids[i] < 0) continue;
            const Vector3 p = t->position();
            if (glm::distance(p, asked[i]) > game::ZombieController::kRepathDistance) {
                crowd.RequestTarget(ids[i], p);
                asked[i] = p;
            }
        }
        crowd.Update(kFrame);
        return Clock::now() - t0;
    }
};

void BM_FigureBattle(benchmark::State& state) {
    // A drawn battle's work: the figures are posed as a window would show them.
    game::FigurePoser::alwaysPose = true;
    struct Restore {
        ~Restore() { game::FigurePoser::alwaysPose = false; }
    } restore;
    const int enemies = static_cast<int>(state.range(0)), allies = static_cast<int>(state.range(1));
    Horde horde(enemies, allies);
    if (static_cast<int>(horde.figures.size()) != enemies + allies) {
        state.SkipWithError("figures missing");
        return;
    }
    Mirror mirror(horde);
    // Every figure has its path and walks: the staggered requests are served.
    for (int i = 0; i < 60; ++i) {
        horde.engine.Step(kFrame);
        mirror.Step(horde);
    }
    Clock::duration ours{}, plain{};
    std::uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const std::uint64_t a0 = bench::AllocationCount();
        const auto t0 = Clock::now();
        horde.engine.Step(kFrame);
        ours += Clock::now() - t0;
        allocs += bench::AllocationCount() - a0;
        plain += mirror.Step(horde);
        ++frames;
    }
    const double f = static_cast<double>(frames);
    state.counters["frame_ms"] = Ms(ours) / f;
    state.counters["crowd_ms"] = Ms(plain) / f;
    state.counters["rest_ms"] = (Ms(ours) - Ms(plain)) / f;
    state.counters["allocs_frame"] = static_cast<double>(allocs) / f;
    state.counters["allocs_empty"] = horde.emptyAllocs;
    state.counters["chasing"] = horde.Chasing();

    // Kill-all: the button's event and the frame it lands in.
    const auto t0 = Clock::now();
    game::EventDispatcher::Instance()->PostEvent(game::EventID::OnUIKillAll);
    horde.engine.Step(kFrame);
    state.counters["killall_ms"] = Ms(Clock::now() - t0);
    state.counters["left_in_lists"] =
        static_cast<double>(game::EnemiesManager::Zombies().size() + game::AlliesManager::Soliders().size());
    for (int i = 0; i < 200; ++i) horde.engine.Step(kFrame);
    state.counters["back_in_pool"] = game::AddressableHelper::CountSpawned();
}
BENCHMARK(BM_FigureBattle)->Args({500, 100})->Args({2000, 0})->Unit(benchmark::kMillisecond)->Iterations(120);

// The thread's own processor time: what the frames cost on the core they ran on, whatever else
// the machine was doing meanwhile.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The headless battle of 50 figures (20 s of it), as a headless run plays it (nothing drawn, so
// nothing posed): game time against the time its frames took.
// Without a sound device the null output mixes every voice on the main thread (a device mixes
// on a thread of its own), so the battle runs with the audio module's 32 voices and with one.
void BM_FigureBattleHeadless(benchmark::State& state) {
    Horde horde(40, 10);
    horde.engine.Module<engine::AudioModule>().SetVoiceLimit(static_cast<int>(state.range(0)));
    for (int i = 0; i < 30; ++i) horde.engine.Step(kFrame);
    std::uint64_t frames = 0;
    const double t0 = ThreadSeconds();
    for (auto _ : state) {
        horde.engine.Step(kFrame);
        ++frames;
    }
    const double real = ThreadSeconds() - t0;
    state.counters["speedup"] = static_cast<double>(frames) * kFrame / real;
    state.counters["figures"] = static_cast<double>(horde.figures.size());
}
BENCHMARK(BM_FigureBattleHeadless)->ArgName("voices")->Arg(32)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace
