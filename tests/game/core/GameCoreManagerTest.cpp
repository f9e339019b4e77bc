/*
 * Checks how a battle moves through its states, with the real state manager, core manager, play
 * manager and touch panel in an otherwise bare scene. A test asks for a state; the managers hear
 * of the change, log it, set the time scale and in some cases move on to the next state
 * themselves. The managers subscribe in Start, so a frame has to pass before the first change.
 * State is read back through Now(), and the core manager's reactions through its log lines.
 */
#include "game/core/GameCoreManager.h"

#include <gmock/gmock.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/core/MessageGSReady.h"
#include "game/core/TouchPanelEventScript.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::Time;
using ::testing::ElementsAre;

class Battle : public engine::test::EngineTest {
protected:
    // The core managers alone (the game's core scene would also run its start-up and screens).
    Battle() {
        engine::GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        engine::GameObject* managers = engine::GameObject::Create("GameManagers");
        managers->AddComponent<GameCoreManager>();
        managers->AddComponent<GamePlayManager>();
        engine::GameObject::Create("TouchPanel")->AddComponent<TouchPanelEventScript>();
        // Without this step a change of state would reach none of the managers.
        Step();  // Start: the managers subscribe
    }
    static GameState Now() { return GameStateManager::CurrentState(); }
    std::vector<std::string> CoreLines() {
        std::vector<std::string> out;
        for (auto& m : log.Messages())
            if (m.rfind("Game Core goto ", 0) == 0) out.push_back(m.substr(15));
        return out;
    }
};

TEST_F(Battle, ManagersSetTheFrameRateAndRegisterThemselves) {
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_NE(GameCoreManager::instance.Get(), nullptr);
}

TEST_F(Battle, ReadyTurnsIntoPlayInsideTheNotificationWithTheSameData) {
    std::vector<std::pair<GameState, GameState>> later;
    const void* dataSeen = nullptr;
    static const char key = 0;
    // Added after the managers subscribed in the fixture, so the core manager hears of each change
    // before this listener does.
    GameStateManager::OnStateChanged += StateDelegate::FromLambda(nullptr, &key,
        [&](GameState c, GameState l, const engine::Any& d) {
            later.emplace_back(c, l);
            if (c == GameState::Play) dataSeen = engine::any_cast<std::shared_ptr<MessageGSReady>>(d).get();
        });
    GameStateManager::LoadGame();
    GameStateManager::Init();
    auto msg = std::make_shared<MessageGSReady>();
    // Drops the changes made by LoadGame and Init, which are only the way to the starting state.
    later.clear();
    GameStateManager::Ready(msg);
    EXPECT_EQ(Now(), GameState::Play);
    // Play is seen before Ready. The core manager answers Ready by asking for Play at once, and
    // that inner notification reaches this listener before the outer one gets to it.
    EXPECT_THAT(later, ElementsAre(std::pair{GameState::Play, GameState::Ready}, std::pair{GameState::Ready, GameState::Init}));
    // Compares addresses: the message given to Ready is handed on to Play as the same object, not
    // as a copy.
    EXPECT_EQ(dataSeen, msg.get());
    EXPECT_THAT(CoreLines(), ElementsAre("InitGame", "ReadyGame", "PlayGame"));
}

TEST_F(Battle, PauseAndResumeRestoreALoweredTimeScale) {
    GameStateManager::Idle();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    GameStateManager::Ready();
    // Ready has already turned into Play here, so the scale is lowered in the middle of a running
    // battle. Pause must remember 0.25, and resuming must bring that back instead of 1.
    Time::SetTimeScale(0.25f);  // as the slow motion before a game over leaves it
    GameStateManager::Pause();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    GameStateManager::Play();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    EXPECT_THAT(CoreLines(), ElementsAre("IdleGame", "ReadyGame", "PlayGame", "PauseGame", "ResumeGame"))
        << "Play after Pause resumes; Play after Ready plays";
}

TEST_F(Battle, WaitCompleteBecomesCompleteAfterTwoSecondsOfGameTime) {
    GameStateManager::Ready();
    GameStateManager::WaitComplete();
    // 119 frames of 1/60 s are about 1.98 s, just short of the two seconds; two more make about
    // 2.02 s.
    Run(119, 1.0f / 60);
    EXPECT_EQ(Now(), GameState::WaitComplete);
    Run(2, 1.0f / 60);
    EXPECT_EQ(Now(), GameState::Complete);

    // Game time: at half speed it takes twice as long.
    GameStateManager::WaitComplete();
    Time::SetTimeScale(0.5f);
    // 200 frames at half speed are about 1.67 s of game time; the next 42 bring it to about 2.02
    // s.
    Run(200, 1.0f / 60);
    EXPECT_EQ(Now(), GameState::WaitComplete);
    Run(42, 1.0f / 60);
    EXPECT_EQ(Now(), GameState::Complete);
}

TEST_F(Battle, LeavingWaitCompleteCancelsTheAutomaticComplete) {
    GameStateManager::WaitComplete();
    Run(60);
    // The wait is still running at this point. Leaving the state has to end it, or Complete would
    // come later and push the game out of Idle.
    GameStateManager::Idle();
    Run(120);
    EXPECT_EQ(Now(), GameState::Idle);
}

TEST_F(Battle, ATouchStartsTheBattleOnlyWhileItWaitsInReady) {
    auto* panel = engine::Object::FindObjectOfType<TouchPanelEventScript>();
    ASSERT_NE(panel, nullptr);
    GameStateManager::Idle();
    panel->OnPointerDown({10, 20});
    EXPECT_EQ(Now(), GameState::Idle);

    // Stay in Ready: take away the core manager's own Ready -> Play step.
    GameManagerBase<GameCoreManager>* core = GameCoreManager::instance.Get();
    // The delegate is found by its function and object, so it is bound exactly as the manager's
    // own: the base class's method, on a base pointer.
    GameStateManager::OnStateChanged -= StateDelegate::Bind<&GameManagerBase<GameCoreManager>::StateManager_OnStateChanged>(core);
    GameStateManager::Ready();
    // Makes sure that Ready now lasts; otherwise the Play below could come from the core manager
    // and not from the touch.
    ASSERT_EQ(Now(), GameState::Ready);
    panel->OnPointerDown({10, 20});
    EXPECT_EQ(Now(), GameState::Play);
}

TEST_F(Battle, ScenesCanAskForTheWaitingStates) {
    auto* play = engine::Object::FindObjectOfType<GamePlayManager>();
    play->WaitGameOver();
    EXPECT_EQ(Now(), GameState::WaitGameOver);
    play->WaitComplete();
    EXPECT_EQ(Now(), GameState::WaitComplete);
    // Two states were entered but one line is expected: the core manager writes none for
    // WaitComplete.
    EXPECT_THAT(CoreLines(), ElementsAre("WaitingGameOver"));
}

}  // namespace
}  // namespace game
