#pragma once
// A fresh engine with the game's scenes in a temporary data folder, started as the executable
// starts it: the core scene alone, then the start-up to the home screen (or straight into a
// battle). Helpers step frames until something holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/CoreScene.h"
#include "engine/core/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/StandardModules.h"
#include "game/content/GameContent.h"
#include "game/core/GameStateManager.h"
#include "game/screens/GameUIManager.h"
#include "tests/engine/platform/TempDir.h"
#include "tests/support/IntoBattle.h"

namespace app::test {

class GameRun {
public:
    static constexpr float kStep = 1.0f / 60;

    explicit GameRun(const std::filesystem::path& dataDir) {
        engine::Paths::SetDataDirectory(dataDir);
        engine_ = std::make_unique<engine::Engine>();
        engine::InstallStandardModules(*engine_);
        RegisterScenes();
        // As a headless run: the wall clock follows the frames.
        engine::Clock::FollowFrameTime(engine::Clock::UtcNow());
    }
    ~GameRun() {
        engine_.reset();
        engine::Paths::ResetDataDirectory();
    }

    // Loads the core scene; `battle`: straight into a battle once start-up is through. With
    // `quick`, start-up does not wait the shipped 5 s for an app-open ad.
    bool Load(bool battle = false, bool quick = true) {
        if (quick) game::GameContent::Config()->gameConfig.SetTimeToWaitOpenAd(0);
        if (!engine::SceneManager::LoadSceneImmediate(kCoreScene)) return false;
        if (auto* ui = game::GameUIManager::instance.Get()) ui->battleAtStart = battle;
        return true;
    }
    // Loads and runs until the state is Idle (home) or Play (battle); false when it never is.
    bool Start(bool battle = false, bool quick = true) {
        if (!Load(battle, quick)) return false;
        const game::GameState want = battle ? game::GameState::Play : game::GameState::Idle;
        return RunUntil([want] { return game::GameStateManager::CurrentState() == want; }, 1800);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->Step(kStep);
    }
    // Steps until `done` holds (checked before each frame); false after maxFrames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine_->Step(kStep);
        }
        return done();
    }
    engine::Engine& engine() { return *engine_; }

private:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace app::test
