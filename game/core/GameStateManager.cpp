// The state machine: transitions, their notifications and the pause flag.
#include "game/core/GameStateManager.h"

#include <string>

#include "engine/core/Log.h"

namespace game {

// The views point at string literals, so they stay valid for the whole run. The switch has no
// default label; a value outside the enum, such as 20, falls through to the return after it.
std::string_view ToString(GameState state) {
    switch (state) {
        case GameState::None: return "None";
        case GameState::LoadMain: return "LoadMain";
        case GameState::Login: return "Login";
        case GameState::Idle: return "Idle";
        case GameState::LoadGame: return "LoadGame";
        case GameState::Init: return "Init";
        case GameState::Ready: return "Ready";
        case GameState::Play: return "Play";
        case GameState::Pause: return "Pause";
        case GameState::RebornContinue: return "RebornContinue";
        case GameState::RebornCheckPoint: return "RebornCheckPoint";
        case GameState::WaitGameOver: return "WaitGameOver";
        case GameState::GameOver: return "GameOver";
        case GameState::WaitComplete: return "WaitComplete";
        case GameState::Complete: return "Complete";
        case GameState::Restart: return "Restart";
        case GameState::Next: return "Next";
        case GameState::InShop: return "InShop";
        case GameState::LuckySpin: return "LuckySpin";
        case GameState::DailyReward: return "DailyReward";
    }
    return "Unknown";
}

// Reads through the singleton, so callers need no instance check of their own.
GameState GameStateManager::CurrentState() {
    GameStateManager* m = instance.Get();
    return m ? m->current : GameState::None;
}

GameState GameStateManager::LastState() {
    GameStateManager* m = instance.Get();
    return m ? m->lastState : GameState::None;
}

// Works in a fixed order: note the old state, store the new one, then notify. Subscribers that ask
// CurrentState or LastState during the call therefore already see the finished change.
void GameStateManager::SetCurrentState(GameState state) {
    GameStateManager* m = instance.Get();
    if (!m) return;
    // The previous state is noted even when nothing changes.
    m->lastState = m->current;
    // Setting the same state again is not announced, yet it has altered lastState: Ready, Play,
    // Play leaves lastState at Play, not Ready.
    if (m->current == state) return;
    m->current = state;
    // The state has changed by now even if nobody listens; only the copy of the data and the call
    // are skipped.
    if (OnStateChanged.Empty()) return;
    // Subscribers keep the data of this transition even if one of them starts another.
    engine::Any data = stateChangedData;
    OnStateChanged.Invoke(m->current, m->lastState, data);
}

// The data must be stored first, because SetCurrentState copies it for the subscribers. It is
// replaced even when the state turns out to be unchanged or there is no instance.
void GameStateManager::Transition(GameState state, engine::Any data) {
    stateChangedData = std::move(data);
    SetCurrentState(state);
}

void GameStateManager::None(engine::Any data) { Transition(GameState::None, std::move(data)); }
void GameStateManager::LoadMain(engine::Any data) { Transition(GameState::LoadMain, std::move(data)); }
void GameStateManager::Login(engine::Any data) { Transition(GameState::Login, std::move(data)); }

void GameStateManager::Idle(engine::Any data, bool force) {
    // Goes through SetCurrentState and not Transition, so the stored data stays untouched. From
    // Idle, a forced call announces (None, Idle) and then (Idle, None); without force a repeated
    // Idle would stop at the equality check.
    if (force) SetCurrentState(GameState::None);
    Transition(GameState::Idle, std::move(data));
}

void GameStateManager::LoadGame(engine::Any data) { Transition(GameState::LoadGame, std::move(data)); }
void GameStateManager::Init(engine::Any data) { Transition(GameState::Init, std::move(data)); }
void GameStateManager::Ready(engine::Any data) { Transition(GameState::Ready, std::move(data)); }
void GameStateManager::Play(engine::Any data) { Transition(GameState::Play, std::move(data)); }
void GameStateManager::Pause(engine::Any data) {
    // Only a battle in play pauses: a pause in WaitGameOver or WaitComplete would resume into
    // Play and the battle would never end (or a second win would raise the level again).
    if (instance && CurrentState() != GameState::Play) {
        // A repeated pause is dropped silently, so several pause sources may fire together without
        // filling the log. Other states leave a warning with their name.
        if (CurrentState() != GameState::Pause)
            engine::Debug::LogWarning("[GameStateManager] Pause refused in " + std::string(ToString(CurrentState())));
        // Returning before Transition also keeps stateChangedData as the last accepted transition
        // left it.
        return;
    }
    Transition(GameState::Pause, std::move(data));
}
void GameStateManager::RebornContinue(engine::Any data) { Transition(GameState::RebornContinue, std::move(data)); }
void GameStateManager::RebornCheckPoint(engine::Any data) { Transition(GameState::RebornCheckPoint, std::move(data)); }
void GameStateManager::WaitGameOver(engine::Any data) { Transition(GameState::WaitGameOver, std::move(data)); }
void GameStateManager::GameOver(engine::Any data) { Transition(GameState::GameOver, std::move(data)); }
void GameStateManager::WaitComplete(engine::Any data) { Transition(GameState::WaitComplete, std::move(data)); }
void GameStateManager::Complete(engine::Any data) { Transition(GameState::Complete, std::move(data)); }
void GameStateManager::Restart(engine::Any data) { Transition(GameState::Restart, std::move(data)); }
void GameStateManager::Next(engine::Any data) { Transition(GameState::Next, std::move(data)); }
void GameStateManager::InShop(engine::Any data) { Transition(GameState::InShop, std::move(data)); }
void GameStateManager::LuckyWheel(engine::Any data) { Transition(GameState::LuckySpin, std::move(data)); }

// Follows the flag both ways: set when the application pauses, cleared when it resumes. The game
// state itself is not changed here.
void GameStateManager::OnApplicationPause(bool pause) { isBusy = pause; }

}  // namespace game
