#pragma once
// Into a battle as --scene 3_Battle_Sandbox goes into one, in an engine the caller made (a
// test's or a benchmark's): the game's scenes, the core scene with start-up on the frames' clock
// and without the app-open wait, then the battle's own load, stepped by `step` until the battle
// is in Play (false when it never is within 1,200 steps). `beforeBattle` runs once the core scene
// is there.

#include <functional>

#include "app/CoreScene.h"
#include "engine/core/DateTime.h"
#include "engine/core/Scene.h"
#include "game/content/GameContent.h"
#include "game/core/GameStateManager.h"
#include "game/screens/GameUIManager.h"

namespace app::test {

inline bool IntoBattle(const std::function<void()>& step, const std::function<void()>& beforeBattle = {}) {
    RegisterScenes();
    engine::Clock::FollowFrameTime(engine::Clock::UtcNow());
    game::GameContent::Config()->gameConfig.SetTimeToWaitOpenAd(0);
    if (!engine::SceneManager::LoadSceneImmediate(kCoreScene)) return false;
    if (beforeBattle) beforeBattle();
    if (auto* ui = game::GameUIManager::instance.Get()) ui->battleAtStart = true;
    for (int i = 0; i < 1200 && game::GameStateManager::CurrentState() != game::GameState::Play; ++i) step();
    return game::GameStateManager::CurrentState() == game::GameState::Play;
}

}  // namespace app::test
