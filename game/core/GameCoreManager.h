#pragma once
// Keeps the game clock in step with the states (1 in Idle, 0 in Pause and back on resume)
// and moves a battle on by itself: Ready turns into Play inside the Ready notification, and
// WaitComplete turns into Complete after 2 s of game time unless the state moved on.

#include "engine/core/Math.h"
#include "game/core/GameManagerBase.h"

namespace game {

class GameCoreManager : public GameManagerBase<GameCoreManager> {
public:
    static constexpr float kCompleteDelay = 2.0f;

    float timeScaleAtPause = 0.0f;

    void Start() override;

    void IdleGame(const engine::Any& data) override;
    void LoadGame(const engine::Any& data) override;
    void InitGame(const engine::Any& data) override;
    void PlayGame(const engine::Any& data) override;
    void PauseGame(const engine::Any& data) override;
    void ResumeGame(const engine::Any& data) override;
    void RestartGame(const engine::Any& data) override;
    void NextGame(const engine::Any& data) override;
    void WaitingGameOver(const engine::Any& data) override;
    void WaitingGameComplete(const engine::Any& data) override;
    void GameOver(const engine::Any& data) override;
    void CompleteGame(const engine::Any& data) override;
    void ReadyGame(const engine::Any& data) override;
    void RebornContinueGame(const engine::Any& data) override;
    void RebornCheckPointGame(const engine::Any& data) override;

    // A press on the touch panel starts the battle while it waits in Ready.
    void OnTouchPanelPointerDown(engine::Vector3 screenPosition);
};

// Requests for the two waiting states, for bindings made in a scene (a control, an
// animation event). WaitComplete has no other entry in the game.
class GamePlayManager : public engine::Behaviour {
public:
    void WaitGameOver() { GameStateManager::WaitGameOver(); }
    void WaitComplete() { GameStateManager::WaitComplete(); }
};

}  // namespace game
