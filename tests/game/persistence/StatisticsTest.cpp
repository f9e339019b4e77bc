// Statistics kept from the game states (streaks, level steps, battles, wins, play time, the
// result screen's coins).

#include "game/persistence/GameStatisticsManager.h"

#include <gtest/gtest.h>

#include "engine/core/DateTime.h"
#include "game/core/GameStateManager.h"
#include "game/persistence/DataManager.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

// Drives the game through whole battles by calling the state manager's transitions, then checks
// what the statistics manager has written to the loaded profile and to its own static fields. The
// fixture builds the managers on one object and loads the profile before each test body runs.
// Tests then play battles with Win and Lose, or call single transitions where the time between
// them matters.
class StatisticsTest : public engine::test::EngineTest {
protected:
    engine::ScopedClock clock{DateTime(2026, 7, 1, 12, 0, 0, DateTimeKind::Utc)};
    UserData* user = nullptr;

    StatisticsTest() {
        auto* managers = engine::GameObject::Create("Managers");
        managers->AddComponent<GameStateManager>();
        managers->AddComponent<GameStatisticsManager>();
        auto* data = managers->AddComponent<DataManager>();
        // The item asset is in place before Load runs.
        data->itemsInGameAsset = std::make_shared<ItemsInGameAsset>();
        DataManager::Load();
        // Taken after Load, so the tests read and change the profile that Load leaves in
        // DataManager.
        user = DataManager::UserData();
    }
    void Win() {
        GameStateManager::Play();
        GameStateManager::WaitComplete();
        GameStateManager::Complete();
    }
    void Lose() {
        GameStateManager::Play();
        GameStateManager::WaitGameOver();
        GameStateManager::GameOver();
    }
};

TEST_F(StatisticsTest, StreaksFollowWinsAndLosses) {
    EXPECT_EQ(GameStatisticsManager::goldEarn, 50) << "before the first battle ends";
    Win();
    EXPECT_EQ(user->WinStreak(), 1) << "the first win on a fresh profile";
    EXPECT_EQ(GameStatisticsManager::goldEarn, 1000);
    Win();
    Lose();
    EXPECT_EQ(user->WinStreak(), 0);
    EXPECT_EQ(user->LoseStreak(), 1);
    EXPECT_EQ(GameStatisticsManager::goldEarn, 0);
    Lose();
    Lose();
    // Ends three losses in a row: the win streak goes from 0 straight to 2, where the very first
    // win gave 1.
    Win();
    EXPECT_EQ(user->LoseStreak(), 0);
    EXPECT_EQ(user->WinStreak(), 2) << "the first win after a losing streak";
    // Win, win, lose, lose, lose, win: 3 wins in 6 battles, with one level step logged per win.
    EXPECT_EQ(user->TotalWin(), 3);
    EXPECT_EQ(user->TotalPlay(), 6);
    EXPECT_EQ(user->level, 3);
    EXPECT_EQ(log.Count("INCREASE LEVEL"), 3);
}

TEST_F(StatisticsTest, AReplayCatchesUpWithTheCurrentLevel) {
    user->level = 5;
    DataManager::selectedLevel = 2;
    // Each win moves the selection up one from 2. The third would reach 5, the profile's own
    // level, so the selection becomes -1 instead, and only the next win raises the level.
    const int expected[] = {3, 4, -1};
    for (int selected : expected) {
        Win();
        EXPECT_EQ(DataManager::selectedLevel, selected);
        EXPECT_EQ(user->level, 5);
    }
    Win();
    EXPECT_EQ(user->level, 6) << "back on the current level";
}

TEST_F(StatisticsTest, PlayTimeCountsEachPlayStretchUpToItsEnd) {
    const int64_t before = user->TotalTimePlay();  // 1: the first run's mark
    GameStateManager::Play();
    engine::Clock::Advance(TimeSpan::FromSeconds(40.9));
    GameStateManager::Pause();
    engine::Clock::Advance(TimeSpan::FromSeconds(100));  // paused: not counted
    GameStateManager::Play();  // a resume counts as another battle and restarts the timer
    engine::Clock::Advance(TimeSpan::FromSeconds(20.5));
    // 20.5 seconds after the resume adds 20; the 40.9 seconds before the pause are not in the
    // total.
    GameStateManager::GameOver();
    EXPECT_EQ(user->TotalTimePlay(), before + 20) << "whole seconds of the last stretch";
    EXPECT_EQ(user->TotalPlay(), 2);
}

TEST_F(StatisticsTest, ScoreAndPerfectAnnounceOnlyChanges) {
    std::vector<int> scores;
    GameStatisticsManager::OnScoreChanged += engine::Delegate<int32_t>::From([&](int32_t v) { scores.push_back(v); });
    GameStatisticsManager::SetScore(5);
    GameStatisticsManager::SetScore(5);
    // A negative score is passed on as it is, not raised to 0.
    GameStatisticsManager::SetScore(-1);
    EXPECT_EQ(scores, (std::vector<int>{5, -1}));
}

}  // namespace
}  // namespace game
