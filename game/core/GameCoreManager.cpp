/*
 * Reacts to game state changes by setting the time scale and requesting follow-up states. Start
 * hooks the manager up to state changes and to touch panel presses; from then on the base class
 * calls one handler per change. Pausing and resuming share the saved time scale, while the ready
 * and waiting-to-complete handlers ask GameStateManager for the next state. The remaining handlers
 * log the transition or do nothing.
 */
#include "game/core/GameCoreManager.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/core/TouchPanelEventScript.h"

namespace game {

using engine::Debug;
using engine::Time;

void GameCoreManager::Start() {
    // The base subscribes to state changes here; without this call none of the handlers below
    // would be run by a state change.
    GameManagerBase::Start();
    TouchPanelEventScript::OnPointerDownHandle += PointDelegate::Bind<&GameCoreManager::OnTouchPanelPointerDown>(this);
}

void GameCoreManager::IdleGame(const engine::Any&) {
    Time::SetTimeScale(1.0f);
    Debug::Log("Game Core goto IdleGame");
}

// The base declares this handler pure, so it needs a body, even an empty one, for the class to be
// instantiated.
void GameCoreManager::LoadGame(const engine::Any&) {}

void GameCoreManager::InitGame(const engine::Any&) { Debug::Log("Game Core goto InitGame"); }

void GameCoreManager::PlayGame(const engine::Any&) { Debug::Log("Game Core goto PlayGame"); }

void GameCoreManager::PauseGame(const engine::Any&) {
    Debug::Log("Game Core goto PauseGame");
    // Has to be read before the scale is set to 0. A game running at 0.5 stores 0.5 and resumes at
    // 0.5, not at 1.
    timeScaleAtPause = Time::timeScale();
    Time::SetTimeScale(0.0f);
}

void GameCoreManager::ResumeGame(const engine::Any&) {
    Debug::Log("Game Core goto ResumeGame");
    // Relies on PauseGame having run first, since the field starts at 0 and would leave time
    // stopped. The base calls this handler only when Play follows Pause.
    Time::SetTimeScale(timeScaleAtPause);
}

void GameCoreManager::RestartGame(const engine::Any&) { Debug::Log("Game Core goto RestartGame"); }

void GameCoreManager::NextGame(const engine::Any&) { Debug::Log("Game Core goto NextGame"); }

void GameCoreManager::WaitingGameOver(const engine::Any&) { Debug::Log("Game Core goto WaitingGameOver"); }

void GameCoreManager::WaitingGameComplete(const engine::Any&) {
    // Game time: the wait stretches with the time scale.
    engine::Tweens::DelayedCall(kCompleteDelay, [] {
        // The state is checked when the delay ends, not when it starts: if the game went to Idle
        // after one second, the callback does nothing.
        if (GameStateManager::CurrentState() == GameState::WaitComplete) GameStateManager::Complete();
    })->SetId(this)->SetLink(this);
}

void GameCoreManager::GameOver(const engine::Any&) { Debug::Log("Game Core goto GameOver"); }

void GameCoreManager::CompleteGame(const engine::Any&) { Debug::Log("Game Core goto CompleteGame"); }

void GameCoreManager::ReadyGame(const engine::Any& data) {
    Debug::Log("Game Core goto ReadyGame");
    // Passes the payload of Ready on, so the data given with the Ready request also goes with the
    // Play request.
    GameStateManager::Play(data);
}

void GameCoreManager::RebornContinueGame(const engine::Any&) { Debug::Log("Game Core goto RebornContinueGame"); }

void GameCoreManager::RebornCheckPointGame(const engine::Any&) { Debug::Log("Game Core goto RebornCheckPointGame"); }

void GameCoreManager::OnTouchPanelPointerDown(engine::Vector3) {
    // Presses arrive in every state, so this test keeps a touch during play or pause from
    // requesting Play. The position is ignored, and no payload is passed.
    if (GameStateManager::CurrentState() == GameState::Ready) GameStateManager::Play();
}

}  // namespace game
