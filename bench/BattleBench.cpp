// The battle frame with the player's weapon firing and the hit effects against the same frame
// without them. Fire is held through the shared input state (what the fire button writes), so
// the benchmark fires whatever the HUD layout. Counters:
//   ratio                 frame with weapon and effects / frame without
//   *_ns                  nanoseconds per frame
//   shots_per_s           shots the weapon fired per second of game time
//   allocs_per_shot_frame heap allocations per timed frame in which a shot was fired (target 0)
//   allocs_per_quiet_frame heap allocations per timed frame without a shot
//   effects               live effects at the end of the run

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/BattleScene.h"
#include "app/CoreScene.h"
#include "app/LevelScene.h"
#include "app/ScriptedRun.h"
#include "bench/AllocationCounter.h"
#include "bench/GameStart.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/StandardModules.h"
#include "game/combat/EffectManager.h"
#include "game/core/GameStateManager.h"
#include "game/core/ObjectPool.h"
#include "game/player/InputManager.h"
#include "game/weapons/WeaponController.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ns(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kEffects = 100;
// Frames of firing before the timed part, as a player's first ten seconds: the pools are full
// from the start (the weapon's for its fire rate, the effects' below), and the lists that hold
// the marks (their surfaces' children, their render batches) grow to what steady firing needs.
constexpr int kWarmFiringFrames = 600;

std::filesystem::path Scratch() {
    auto dir = std::filesystem::temp_directory_path() / "grimfield-battle-bench";
    std::filesystem::create_directories(dir);
    return dir;
}

// The shipped rifle held down at ten shots a second (a 0.1 s cooldown: one shot every sixth
// 60 Hz frame) with the largest magazine a definition may have, which outlasts the run. Its
// recoil is off: the recoil curve follows the magazine, and one that never empties would walk
// the aim slowly up across the level for the whole run (a real magazine starts it again at each
// reload), so the marks would keep finding new surfaces instead of settling as steady play does.
std::string TenShotRifle() {
    std::string text = engine::Resources::LoadText("weapons/rifle").value_or("");
    const std::string rate = "\"fireRate\": 0.09";
    if (auto at = text.find(rate); at != std::string::npos) text.replace(at, rate.size(), "\"fireRate\": 0.1");
    const std::string mag = "\"magazineSize\": 30";
    if (auto at = text.find(mag); at != std::string::npos) text.replace(at, mag.size(), "\"magazineSize\": 10000");
    const std::string recoil = "\"applyRecoil\": true";
    if (auto at = text.find(recoil); at != std::string::npos) text.replace(at, recoil.size(), "\"applyRecoil\": false");
    auto path = Scratch() / "ten-shot-rifle.json";
    std::ofstream(path) << text;
    return path.string();
}

int LiveEffects() {
    int n = 0;
    for (auto* e : engine::Object::FindObjectsOfType<game::ParticleSystemAutoRecycle>())
        if (e->isActiveAndEnabled()) ++n;
    return n;
}

struct Battle {
    engine::Engine engine;
    game::WeaponController* weapon = nullptr;
    explicit Battle(bool armed) {
        engine::Debug::SetConsoleEnabled(false);
        engine::Paths::SetDataDirectory(Scratch().string());
        engine::InstallStandardModules(engine);
        app::SetTestWeapon(armed ? TenShotRifle() : "");
        bench::IntoBattle(engine, kFrame);
        for (int i = 0; i < 120; ++i) engine.Step(kFrame);
        weapon = engine::Object::FindObjectOfType<game::WeaponController>();
        if (armed) {
            // The hundred effects kept alive below come from the effect manager's impact pools,
            // on top of the shots' own: each pool is made big enough for all of them at once
            // (the weapon fills its own pools, for its fire rate, at the game start).
            if (auto* fx = engine::Object::FindObjectOfType<game::EffectManager>())
                for (const auto& tmpl : {fx->grassImpact, fx->metalImpact, fx->mudImpact, fx->woodImpact})
                    game::ObjectPool::WarmPool(tmpl, kEffects + 20);
            // The finger on the fire button, from here to the end.
            game::InputManager::ShotInput(true);
            for (int i = 0; i < kWarmFiringFrames; ++i) TopUp(), engine.Step(kFrame);
        } else {
            if (weapon) weapon->SetEnabled(false);
            if (auto* fx = engine::Object::FindObjectOfType<game::EffectManager>()) fx->gameObject()->SetActive(false);
        }
    }
    ~Battle() {
        game::InputManager::ShotInput(false);
        app::SetTestWeapon("");
    }

    int Magazine() const { return weapon && weapon->WeaponID() ? weapon->WeaponID()->bulletsLeftInMagazine : 0; }

    // Tops the effects up to 100 (outside the timed part, so every timed frame carries them).
    static void TopUp() {
        for (int n = LiveEffects(); n < kEffects; ++n)
            game::EffectManager::SpawnImpact(10 + n % 4, {static_cast<float>(n % 10), 0.1f, static_cast<float>(n / 10)},
                                             {0, 1, 0});
    }
};

struct Tally {
    Clock::duration busy{};
    std::uint64_t frames = 0, allocs = 0, shotFrames = 0, shotAllocs = 0;
    double PerShotFrame() const { return shotFrames ? static_cast<double>(shotAllocs) / static_cast<double>(shotFrames) : 0; }
    double PerQuietFrame() const {
        return frames > shotFrames ? static_cast<double>(allocs - shotAllocs) / static_cast<double>(frames - shotFrames) : 0;
    }
};

void RunFrame(Battle& b, bool armed, Tally& t) {
    if (armed) Battle::TopUp();
    const int mag = b.Magazine();
    const std::uint64_t a0 = bench::AllocationCount();
    const auto t0 = Clock::now();
    {
        bench::TraceAllocations trace;  // GRIMFIELD_ALLOC_TRACE=1: a backtrace per allocation
        b.engine.Step(kFrame);
    }
    t.busy += Clock::now() - t0;
    const std::uint64_t made = bench::AllocationCount() - a0;
    ++t.frames;
    t.allocs += made;
    if (b.Magazine() != mag) {
        ++t.shotFrames;
        t.shotAllocs += made;
    }
}

void BM_BattleFrameWithWeaponAndEffects(benchmark::State& state) {
    Tally ours, plain;
    int shots = 0, effects = 0;
    {
        Battle armed(true);
        const int mag0 = armed.Magazine();
        for (auto _ : state) RunFrame(armed, true, ours);
        shots = mag0 - armed.Magazine();
        effects = LiveEffects();
    }
    {
        Battle bare(false);
        for (std::uint64_t i = 0; i < ours.frames; ++i) RunFrame(bare, false, plain);
    }
    if (shots == 0) {
        state.SkipWithError("the weapon fired no shot");
        return;
    }

    const double f = static_cast<double>(ours.frames);
    const double ns = Ns(ours.busy) / f, plainNs = Ns(plain.busy) / static_cast<double>(plain.frames);
    state.counters["ours_ns"] = ns;
    state.counters["plain_ns"] = plainNs;
    state.counters["ratio"] = ns / plainNs;
    state.counters["shots_per_s"] = shots / (f * kFrame);
    state.counters["allocs_per_shot_frame"] = ours.PerShotFrame();
    state.counters["allocs_per_quiet_frame"] = ours.PerQuietFrame();
    state.counters["effects"] = effects;
}
BENCHMARK(BM_BattleFrameWithWeaponAndEffects)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
