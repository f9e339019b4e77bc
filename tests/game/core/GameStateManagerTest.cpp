/*
 * Drives the game's state machine through static calls and compares what OnStateChanged
 * subscribers are told with what the manager holds at that moment. A Subscriber appends one Seen
 * record per announcement and reads CurrentState() inside the callback, so a record shows both the
 * announced state and the live one. The first fixture puts a GameStateManager component into the
 * scene before the test body runs; the second leaves it out to show that transitions then have no
 * effect. Subscribers run inside the transition call, in the order they were added, so the tests
 * check results without stepping a frame.
 */
#include "game/core/GameStateManager.h"

#include <gmock/gmock.h>

#include "tests/support/EngineTest.h"

namespace game {
namespace {

using ::testing::ElementsAre;

// One announcement as the subscriber got it, plus the state the manager reported during the call.
// Current and currentWhileRunning differ when a subscriber earlier in the list has already changed
// the state again.
struct Seen {
    GameState current, last;
    int data;  // -1: no data
    GameState currentWhileRunning;
    friend bool operator==(const Seen&, const Seen&) = default;
};
// Lets a failed matcher print the records by state name.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "(" << ToString(s.current) << ", " << ToString(s.last) << ", " << s.data << ", now "
              << ToString(s.currentWhileRunning) << ")";
}

struct Subscriber {
    // Borrowed: the vector must live as long as the subscription, because OnState writes through
    // this pointer.
    std::vector<Seen>* out;
    void OnState(GameState c, GameState l, const engine::Any& d) {
        // The payload is read as an int, so tests using this subscriber pass an int or nothing.
        out->push_back({c, l, d.has_value() ? engine::any_cast<int>(d) : -1, GameStateManager::CurrentState()});
    }
    // Builds a new delegate on each call. Two built from the same object compare equal, which is
    // what lets -= find a subscription that was added with an earlier one.
    StateDelegate Delegate() { return StateDelegate::Bind<&Subscriber::OnState>(this); }
};

class GameStateManagerTest : public engine::test::EngineTest {
protected:
    GameStateManagerTest() { engine::GameObject::Create("GameStateManager")->AddComponent<GameStateManager>(); }
    std::vector<Seen> seen;
    Subscriber sub{&seen};
};

TEST_F(GameStateManagerTest, SettingTheSameStateAgainAnnouncesNothingButMovesLastAndData) {
    GameStateManager::OnStateChanged += sub.Delegate();
    GameStateManager::Init(1);
    GameStateManager::Play(2);
    // Play is already current, so no third record appears, yet the last state moves from Init to
    // Play and the stored data from 2 to 3.
    GameStateManager::Play(3);
    EXPECT_THAT(seen, ElementsAre(Seen{GameState::Init, GameState::None, 1, GameState::Init},
                                  Seen{GameState::Play, GameState::Init, 2, GameState::Play}));
    EXPECT_EQ(GameStateManager::LastState(), GameState::Play);
    EXPECT_EQ(engine::any_cast<int>(GameStateManager::stateChangedData), 3);
}

TEST_F(GameStateManagerTest, ForcedIdleAnnouncesNoneWithThePreviousDataThenIdle) {
    // Done before subscribing, so its announcement is not recorded; it leaves Idle current with 1
    // as the data.
    GameStateManager::Idle(1);
    GameStateManager::OnStateChanged += sub.Delegate();
    // A plain second Idle would be silent. Forcing it passes through None first, and that step
    // still carries the old 1; the 2 arrives with Idle.
    GameStateManager::Idle(2, true);
    EXPECT_THAT(seen, ElementsAre(Seen{GameState::None, GameState::Idle, 1, GameState::None},
                                  Seen{GameState::Idle, GameState::None, 2, GameState::Idle}));
}

TEST_F(GameStateManagerTest, ANestedTransitionCompletesBeforeLaterSubscribersHearTheOuterOne) {
    std::vector<Seen> first, later;
    Subscriber a{&first}, b{&later};
    GameStateManager::OnStateChanged += a.Delegate();
    GameStateManager::OnStateChanged += StateDelegate::From([](GameState c, GameState, const engine::Any& d) {
        // The test for Ready ends the recursion: the nested round calls this delegate again, with
        // Play. Handing d on is why 7 shows up in both changes.
        if (c == GameState::Ready) GameStateManager::Play(d);
    });
    GameStateManager::OnStateChanged += b.Delegate();

    GameStateManager::Init();
    first.clear();
    later.clear();
    // The order is a, then the lambda, then b. The lambda's Play runs a whole round through b
    // before the outer round reaches b, so b hears Play first and Ready second.
    GameStateManager::Ready(7);
    EXPECT_THAT(first, ElementsAre(Seen{GameState::Ready, GameState::Init, 7, GameState::Ready},
                                   Seen{GameState::Play, GameState::Ready, 7, GameState::Play}));
    EXPECT_THAT(later, ElementsAre(Seen{GameState::Play, GameState::Ready, 7, GameState::Play},
                                   Seen{GameState::Ready, GameState::Init, 7, GameState::Play}))
        << "the outer (current, last, data) arrive after the nested change, while Play is current";
    // The nested change wrote the states last, and the outer one does not write them again when
    // its round ends.
    EXPECT_EQ(GameStateManager::LastState(), GameState::Ready);
}

TEST_F(GameStateManagerTest, SubscriptionsCountAndAFailingSubscriberStopsTheRest) {
    GameStateManager::OnStateChanged += sub.Delegate();
    // The same delegate is held twice and called twice; the single -= below takes away one of the
    // two.
    GameStateManager::OnStateChanged += sub.Delegate();
    GameStateManager::Init();
    EXPECT_EQ(seen.size(), 2u);
    GameStateManager::OnStateChanged -= sub.Delegate();
    seen.clear();
    GameStateManager::Play();
    EXPECT_EQ(seen.size(), 1u);

    // Drops the subscription still left, so the throwing delegate stands first and sub comes after
    // it.
    GameStateManager::OnStateChanged.Clear();
    GameStateManager::OnStateChanged += StateDelegate::From(
        [](GameState, GameState, const engine::Any&) { throw std::runtime_error("subscriber failed"); });
    GameStateManager::OnStateChanged += sub.Delegate();
    seen.clear();
    // The exception passes out through Pause to the caller. The state is Play here, so the pause
    // is accepted and the state is set before subscribers are called.
    EXPECT_THROW(GameStateManager::Pause(), std::runtime_error);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause) << "the change itself already happened";
}

TEST_F(GameStateManagerTest, LuckyWheelEntersLuckySpinAndPauseSetsBusy) {
    GameStateManager::LuckyWheel();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LuckySpin);
    // isBusy follows the application's own pause and resume, not the Pause state: the game stays
    // in LuckySpin here.
    engine().SendApplicationPause(true);
    EXPECT_TRUE(GameStateManager::isBusy);
    engine().SendApplicationPause(false);
    EXPECT_FALSE(GameStateManager::isBusy);
}

TEST_F(GameStateManagerTest, PauseIsAcceptedOnlyFromPlay) {
    // A pause in the waits before a result would resume into Play and the battle would never end.
    using Enter = void (*)();
    for (Enter enter : {Enter([] { GameStateManager::WaitGameOver(); }), Enter([] { GameStateManager::WaitComplete(); }),
                        Enter([] { GameStateManager::Ready(); }), Enter([] { GameStateManager::GameOver(); }),
                        Enter([] { GameStateManager::Idle(); })}) {
        enter();
        const GameState before = GameStateManager::CurrentState();
        // Subscribed just around the refused Pause, so the change made by enter() is not recorded
        // and seen needs no clearing between rounds.
        GameStateManager::OnStateChanged += sub.Delegate();
        GameStateManager::Pause();
        GameStateManager::OnStateChanged -= sub.Delegate();
        EXPECT_EQ(GameStateManager::CurrentState(), before);
        EXPECT_TRUE(seen.empty()) << ToString(before);
        EXPECT_TRUE(log.Contains("[GameStateManager] Pause refused in " + std::string(ToString(before))));
    }
    GameStateManager::Play();
    GameStateManager::Pause();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
}

// The engine without a GameStateManager component. OnStateChanged can still be subscribed to,
// because it is static.
class NoStateManager : public engine::test::EngineTest {};

TEST_F(NoStateManager, TransitionsChangeNothingAndAnnounceNothing) {
    std::vector<Seen> seen;
    Subscriber sub{&seen};
    GameStateManager::OnStateChanged += sub.Delegate();
    GameStateManager::Play();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
    EXPECT_EQ(GameStateManager::LastState(), GameState::None);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace game
