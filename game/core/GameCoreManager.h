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

    void IdleGame(const std::any& data) override;
    void LoadGame(const std::any& data) override;
    void InitGame(const std::any& data) override;
    void PlayGame(const std::any& data) override;
    void PauseGame(const std::any& data) override;
    void ResumeGame(const std::any& data) override;
    void RestartGame(const std::any& data) override;
    void NextGame(const std::any& data) override;
    void WaitingGameOver(const std::any& data) override;
    void WaitingGameComplete(const std::any& data) override;
    void GameOver(const std::any& data) override;
    void CompleteGame(const std::any& data) override;
    void ReadyGame(const std::any& data) override;
    void RebornContinueGame(const std::any& data) override;
    void RebornCheckPointGame(const std::any& data) override;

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
