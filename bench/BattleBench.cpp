// The battle frame with the player's weapon and the hit effects against the same frame without
// them. Counters:
//   ratio         frame with weapon and effects / frame without
//   *_ns          nanoseconds per frame
//   shots_per_s   shots the weapon fired per second of game time
//   effects       live effects at the end of the run

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/BattleScene.h"
#include "app/CoreScene.h"
#include "app/LevelScene.h"
#include "app/ScriptedRun.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/StandardModules.h"
#include "game/combat/EffectManager.h"
#include "game/core/GameStateManager.h"
#include "game/weapons/WeaponController.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ns(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kEffects = 100;

std::filesystem::path Scratch() {
    auto dir = std::filesystem::temp_directory_path() / "grimfield-battle-bench";
    std::filesystem::create_directories(dir);
    return dir;
}

// The shipped rifle with a magazine that never runs dry, held down at ten shots a second: the
// cooldown ends in a coroutine after the trigger's Update, so a 0.08 s cooldown fires every
// sixth 60 Hz frame (the shipped 0.09 s fires every seventh).
std::string TenShotRifle() {
    std::string text = engine::Resources::LoadText("weapons/rifle").value_or("");
    const std::string rate = "\"fireRate\": 0.09";
    if (auto at = text.find(rate); at != std::string::npos) text.replace(at, rate.size(), "\"fireRate\": 0.08");
    const std::string mag = "\"magazineSize\": 30";
    if (auto at = text.find(mag); at != std::string::npos) text.replace(at, mag.size(), "\"magazineSize\": 1000000");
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
        app::RegisterScenes();
        engine::SceneManager::LoadSceneImmediate(app::kCoreScene);
        engine::Scene* content =
            engine::SceneManager::LoadSceneImmediate(app::kBattleScene, engine::LoadSceneMode::Additive);
        engine::SceneManager::SetActiveScene(content);
        engine::GameObject::Create("ScriptedBattle")->AddComponent<app::ScriptedBattle>();
        std::string why;
        // A finger that stays on the fire button.
        auto script = engine::InputScript::Parse(
            armed ? R"([{"frame": 1, "touch": 0, "phase": "began", "x": 1133, "y": 173}])" : "[]", why);
        engine::Input::PlayScript(*script);
        for (int i = 0; i < 120; ++i) engine.Step(kFrame);
        weapon = engine::Object::FindObjectOfType<game::WeaponController>();
        if (!armed) {
            if (weapon) weapon->SetEnabled(false);
            if (auto* fx = engine::Object::FindObjectOfType<game::EffectManager>()) fx->gameObject()->SetActive(false);
        }
    }
    ~Battle() { app::SetTestWeapon(""); }

    int Magazine() const { return weapon && weapon->WeaponID() ? weapon->WeaponID()->bulletsLeftInMagazine : 0; }
};

Clock::duration RunFrames(Battle& b, bool armed, std::uint64_t& frames) {
    // Top the effects up to 100 outside the timed part, so every timed frame carries them.
    if (armed)
        for (int n = LiveEffects(); n < kEffects; ++n)
            game::EffectManager::SpawnImpact(10 + n % 4, {static_cast<float>(n % 10), 0.1f, static_cast<float>(n / 10)},
                                             {0, 1, 0});
    auto t0 = Clock::now();
    b.engine.Step(kFrame);
    ++frames;
    return Clock::now() - t0;
}

void BM_BattleFrameWithWeaponAndEffects(benchmark::State& state) {
    Clock::duration busy{};
    std::uint64_t frames = 0;
    int shots = 0, effects = 0;
    {
        Battle armed(true);
        const int mag0 = armed.Magazine();
        for (auto _ : state) busy += RunFrames(armed, true, frames);
        shots = mag0 - armed.Magazine();
        effects = LiveEffects();
    }
    Clock::duration base{};
    std::uint64_t baseFrames = 0;
    {
        Battle plain(false);
        for (std::uint64_t i = 0; i < frames; ++i) base += RunFrames(plain, false, baseFrames);
    }

    const double f = static_cast<double>(frames);
    state.counters["ours_ns"] = Ns(busy) / f;
    state.counters["plain_ns"] = Ns(base) / static_cast<double>(baseFrames);
    state.counters["ratio"] = (Ns(busy) / f) / (Ns(base) / static_cast<double>(baseFrames));
    state.counters["shots_per_s"] = shots / (f * kFrame);
    state.counters["effects"] = effects;
}
BENCHMARK(BM_BattleFrameWithWeaponAndEffects)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
