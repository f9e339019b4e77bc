#pragma once
// The game's state machine: the current state, the one before it, and the data of the last
// transition. Every change is announced synchronously to OnStateChanged in subscription order;
// a subscriber may request another change while being notified (the nested change, with all
// its notifications, completes first). No transition rules live here: any state may follow any
// other, the battle's rules live in the callers.

#include <any>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "game/core/GameState.h"

namespace game {

// (current, last, data): the new state, the state it replaced, and the transition's data.
using StateDelegate = engine::Delegate<GameState, GameState, const std::any&>;

class GameStateManager : public engine::Behaviour {
public:
    GameState lastState = GameState::None;
    GameState current = GameState::None;

    static inline engine::Ref<GameStateManager> instance;
    static inline engine::Event<GameState, GameState, const std::any&> OnStateChanged;
    // Data of the most recent transition call; not cleared afterwards.
    static inline std::any stateChangedData;
    // Mirrors the last application-pause flag; the data manager skips its save on pause while set.
    static inline bool isBusy = false;

    // None when there is no live instance.
    static GameState CurrentState();
    // Sets the state without touching stateChangedData; ignored without a live instance.
    static void SetCurrentState(GameState state);
    // None when there is no live instance.
    static GameState LastState();

    // One operation per state: store `data` in stateChangedData, then set the state.
    static void None(std::any data = {});
    static void LoadMain(std::any data = {});
    static void Login(std::any data = {});
    // With `force`, None is set first so that a repeated Idle is announced again; that None
    // notification still carries the previous transition's data.
    static void Idle(std::any data = {}, bool force = false);
    static void LoadGame(std::any data = {});
    static void Init(std::any data = {});
    static void Ready(std::any data = {});
    static void Play(std::any data = {});
    static void Pause(std::any data = {});
    static void RebornContinue(std::any data = {});
    static void RebornCheckPoint(std::any data = {});
    static void WaitGameOver(std::any data = {});
    static void GameOver(std::any data = {});
    static void WaitComplete(std::any data = {});
    static void Complete(std::any data = {});
    static void Restart(std::any data = {});
    static void Next(std::any data = {});
    static void InShop(std::any data = {});
    // Enters GameState::LuckySpin.
    static void LuckyWheel(std::any data = {});

    void Awake() override;
    void OnApplicationPause(bool pause) override;

private:
    static void Transition(GameState state, std::any data);
    static inline engine::ResetHook reset_{[] {
        instance.reset();
        OnStateChanged.Clear();
        stateChangedData.reset();
        isBusy = false;
    }};
};

}  // namespace game
