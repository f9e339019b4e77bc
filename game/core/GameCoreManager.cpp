#include "game/core/GameCoreManager.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/core/TouchPanelEventScript.h"

namespace game {

using engine::Debug;
using engine::Time;

void GameCoreManager::Start() {
    GameManagerBase::Start();
    TouchPanelEventScript::OnPointerDownHandle += PointDelegate::Bind<&GameCoreManager::OnTouchPanelPointerDown>(this);
}

void GameCoreManager::IdleGame(const std::any&) {
    Time::SetTimeScale(1.0f);
    Debug::Log("Game Core goto IdleGame");
}

void GameCoreManager::LoadGame(const std::any&) {}

void GameCoreManager::InitGame(const std::any&) { Debug::Log("Game Core goto InitGame"); }

void GameCoreManager::PlayGame(const std::any&) { Debug::Log("Game Core goto PlayGame"); }

void GameCoreManager::PauseGame(const std::any&) {
    Debug::Log("Game Core goto PauseGame");
    timeScaleAtPause = Time::timeScale();
    Time::SetTimeScale(0.0f);
}

void GameCoreManager::ResumeGame(const std::any&) {
    Debug::Log("Game Core goto ResumeGame");
    Time::SetTimeScale(timeScaleAtPause);
}

void GameCoreManager::RestartGame(const std::any&) { Debug::Log("Game Core goto RestartGame"); }

void GameCoreManager::NextGame(const std::any&) { Debug::Log("Game Core goto NextGame"); }

void GameCoreManager::WaitingGameOver(const std::any&) { Debug::Log("Game Core goto WaitingGameOver"); }

void GameCoreManager::WaitingGameComplete(const std::any&) {
    // Game time: the wait stretches with the time scale.
    engine::Tweens::DelayedCall(kCompleteDelay, [] {
        if (GameStateManager::CurrentState() == GameState::WaitComplete) GameStateManager::Complete();
    })->SetId(this)->SetLink(this);
}

void GameCoreManager::GameOver(const std::any&) { Debug::Log("Game Core goto GameOver"); }

void GameCoreManager::CompleteGame(const std::any&) { Debug::Log("Game Core goto CompleteGame"); }

void GameCoreManager::ReadyGame(const std::any& data) {
    Debug::Log("Game Core goto ReadyGame");
    GameStateManager::Play(data);
}

void GameCoreManager::RebornContinueGame(const std::any&) { Debug::Log("Game Core goto RebornContinueGame"); }

void GameCoreManager::RebornCheckPointGame(const std::any&) { Debug::Log("Game Core goto RebornCheckPointGame"); }

void GameCoreManager::OnTouchPanelPointerDown(engine::Vector3) {
    if (GameStateManager::CurrentState() == GameState::Ready) GameStateManager::Play();
}

}  // namespace game
