#pragma once
// The game's state machine: the current state, the one before it, and the data of the last
// transition. Every change is announced synchronously to OnStateChanged in subscription order;
// a subscriber may request another change while being notified (the nested change, with all
// its notifications, completes first). One transition rule lives here, because every pause
// source (the HUD, Escape, a script) must obey it: Pause is accepted only from Play. Otherwise
// any state may follow any other, the battle's rules live in the callers.

#include "engine/core/Any.h"

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "game/core/GameState.h"
#include "game/core/Singletons.h"

namespace game {

// (current, last, data): the new state, the state it replaced, and the transition's data.
using StateDelegate = engine::Delegate<GameState, GameState, const engine::Any&>;

class GameStateManager : public Singleton<GameStateManager> {
public:
    GameState lastState = GameState::None;
    GameState current = GameState::None;

    static inline engine::Event<GameState, GameState, const engine::Any&> OnStateChanged;
    // Data of the most recent transition call; not cleared afterwards.
    static inline engine::Any stateChangedData;
    // Mirrors the last application-pause flag; the data manager skips its save on pause while set.
    static inline bool isBusy = false;

    // None when there is no live instance.
    static GameState CurrentState();
    // Sets the state without touching stateChangedData; ignored without a live instance.
    static void SetCurrentState(GameState state);
    // None when there is no live instance.
    static GameState LastState();

    // One operation per state: store `data` in stateChangedData, then set the state.
    static void None(engine::Any data = {});
    static void LoadMain(engine::Any data = {});
    static void Login(engine::Any data = {});
    // With `force`, None is set first so that a repeated Idle is announced again; that None
    // notification still carries the previous transition's data.
    static void Idle(engine::Any data = {}, bool force = false);
    static void LoadGame(engine::Any data = {});
    static void Init(engine::Any data = {});
    static void Ready(engine::Any data = {});
    static void Play(engine::Any data = {});
    // Refused (and logged) outside Play.
    static void Pause(engine::Any data = {});
    static void RebornContinue(engine::Any data = {});
    static void RebornCheckPoint(engine::Any data = {});
    static void WaitGameOver(engine::Any data = {});
    static void GameOver(engine::Any data = {});
    static void WaitComplete(engine::Any data = {});
    static void Complete(engine::Any data = {});
    static void Restart(engine::Any data = {});
    static void Next(engine::Any data = {});
    static void InShop(engine::Any data = {});
    // Enters GameState::LuckySpin.
    static void LuckyWheel(engine::Any data = {});

    void OnApplicationPause(bool pause) override;

private:
    static void Transition(GameState state, engine::Any data);
    static inline engine::ResetHook reset_{[] {
        OnStateChanged.Clear();
        stateChangedData.reset();
        isBusy = false;
    }};
};

}  // namespace game
