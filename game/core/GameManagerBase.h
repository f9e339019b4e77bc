/*
 * Gives each concrete manager its singleton slot, the frame-rate settings and the route from a
 * state change to a virtual method. A transition in GameStateManager invokes OnStateChanged, which
 * calls StateManager_OnStateChanged, and its switch passes the transition's data on to the
 * matching handler. Handlers therefore run inside the call that requested the state. A subclass
 * that overrides Awake or Start must call the version here, or it is neither registered nor
 * subscribed.
 */
#pragma once
// Base of the game managers: subscribes to state changes at start and dispatches each new
// state to one handler. Managers live in the core scene for the whole run and never
// unsubscribe.

#include "engine/core/Any.h"

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "game/core/GameStateManager.h"
#include "game/core/Singletons.h"

namespace game {

template <class T>
class GameManagerBase : public Singleton<T> {
public:
    // One per concrete manager (Singleton<T>::instance); the last one created wins.
    void Awake() override {
        // The this-> is required: the method comes from a base that depends on T, and an
        // unqualified name would not be looked up there.
        this->RegisterInstance();
        engine::QualitySettings::SetVSyncCount(0);
        engine::Application::SetTargetFrameRate(60);
    }

    // Only changes made after this point arrive. The state already current at Start is not
    // replayed to the new subscriber.
    void Start() override {
        GameStateManager::OnStateChanged += StateDelegate::Bind<&GameManagerBase::StateManager_OnStateChanged>(this);
    }

    virtual void IdleGame(const engine::Any& data) = 0;
    virtual void LoadGame(const engine::Any& data) = 0;
    virtual void InitGame(const engine::Any& data) = 0;
    virtual void PlayGame(const engine::Any& data) = 0;
    virtual void PauseGame(const engine::Any& data) = 0;
    virtual void ResumeGame(const engine::Any& data) = 0;
    virtual void RestartGame(const engine::Any& data) = 0;
    virtual void NextGame(const engine::Any& data) = 0;
    virtual void WaitingGameOver(const engine::Any& data) = 0;
    virtual void WaitingGameComplete(const engine::Any& data) = 0;
    virtual void GameOver(const engine::Any& data) = 0;
    virtual void CompleteGame(const engine::Any& data) = 0;
    virtual void ReadyGame(const engine::Any& data) = 0;
    // The handlers from here on have empty bodies, so a manager overrides only those it needs,
    // while the pure ones above must be implemented.
    virtual void RebornContinueGame(const engine::Any&) {}
    virtual void RebornCheckPointGame(const engine::Any&) {}
    virtual void LoadMain(const engine::Any&) {}
    virtual void GoToShop(const engine::Any&) {}
    virtual void LuckyWheel(const engine::Any&) {}
    virtual void Login(const engine::Any&) {}

    void StateManager_OnStateChanged(GameState current, GameState last, const engine::Any& data) {
        switch (current) {
            case GameState::LoadMain: LoadMain(data); break;
            case GameState::Login: Login(data); break;
            case GameState::Idle: IdleGame(data); break;
            case GameState::LoadGame: LoadGame(data); break;
            case GameState::Init: InitGame(data); break;
            case GameState::Ready: ReadyGame(data); break;
            case GameState::Play:
                // Play has two meanings, told apart by the state it replaced: Pause to Play
                // resumes, while Ready to Play, or Play from anything else, starts.
                if (last == GameState::Pause)
                    ResumeGame(data);
                else
                    PlayGame(data);
                break;
            case GameState::Pause: PauseGame(data); break;
            case GameState::RebornContinue: RebornContinueGame(data); break;
            case GameState::RebornCheckPoint: RebornCheckPointGame(data); break;
            case GameState::WaitGameOver: WaitingGameOver(data); break;
            case GameState::GameOver: GameOver(data); break;
            case GameState::WaitComplete: WaitingGameComplete(data); break;
            case GameState::Complete: CompleteGame(data); break;
            case GameState::Restart: RestartGame(data); break;
            case GameState::Next: NextGame(data); break;
            case GameState::InShop: GoToShop(data); break;
            case GameState::LuckySpin: LuckyWheel(data); break;
            // These two states are listed without a handler. With no default label, a compiler
            // that checks enum switches can point out a newly added state.
            case GameState::None:
            case GameState::DailyReward: break;
        }
    }
};

}  // namespace game
