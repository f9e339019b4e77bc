#pragma once
// Into a battle as the game goes into one: the core scene, start-up without the app-open wait,
// then the battle's own load, stepped until it is in play. No opening wave: the benchmarks place
// their own figures.

#include <functional>

#include "app/CoreScene.h"
#include "engine/core/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/ai/BattleWave.h"
#include "game/content/GameContent.h"
#include "game/core/GameStateManager.h"
#include "game/screens/GameUIManager.h"

namespace bench {

// False when the battle never reached Play. `beforeBattle` runs once the core scene is there.
inline bool IntoBattle(engine::Engine& engine, float frame, const std::function<void()>& beforeBattle = {}) {
    app::RegisterScenes();
    engine::Clock::FollowFrameTime(engine::Clock::UtcNow());
    game::GameContent::Config()->gameConfig.SetTimeToWaitOpenAd(0);
    game::BattleWave::sizeForRun = 0;
    if (!engine::SceneManager::LoadSceneImmediate(app::kCoreScene)) return false;
    if (beforeBattle) beforeBattle();
    if (auto* ui = game::GameUIManager::instance.Get()) ui->battleAtStart = true;
    for (int i = 0; i < 3600 && game::GameStateManager::CurrentState() != game::GameState::Play; ++i) engine.Step(frame);
    return game::GameStateManager::CurrentState() == game::GameState::Play;
}

}  // namespace bench
