// Statistics kept from the game states (streaks, level steps, battles, wins, play time, the
// result screen's coins) and coin changes through the coin manager.

#include "game/persistence/GameStatisticsManager.h"

#include <gtest/gtest.h>

#include "engine/core/DateTime.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameStateManager.h"
#include "game/hud/CoinManager.h"
#include "game/persistence/DataManager.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

class StatisticsTest : public engine::test::EngineTest {
protected:
    engine::ScopedClock clock{DateTime(2026, 7, 1, 12, 0, 0, DateTimeKind::Utc)};
    UserData* user = nullptr;

    StatisticsTest() {
        auto* managers = engine::GameObject::Create("Managers");
        managers->AddComponent<GameStateManager>();
        managers->AddComponent<GameStatisticsManager>();
        managers->AddComponent<CoinManager>();
        auto* data = managers->AddComponent<DataManager>();
        data->itemsInGameAsset = std::make_shared<ItemsInGameAsset>();
        DataManager::Load();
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
    Win();
    EXPECT_EQ(user->LoseStreak(), 0);
    EXPECT_EQ(user->WinStreak(), 2) << "the first win after a losing streak";
    EXPECT_EQ(user->TotalWin(), 3);
    EXPECT_EQ(user->TotalPlay(), 6);
    EXPECT_EQ(user->level, 3);
    EXPECT_EQ(log.Count("INCREASE LEVEL"), 3);
}

TEST_F(StatisticsTest, AReplayCatchesUpWithTheCurrentLevel) {
    user->level = 5;
    DataManager::selectedLevel = 2;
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
    GameStateManager::GameOver();
    EXPECT_EQ(user->TotalTimePlay(), before + 20) << "whole seconds of the last stretch";
    EXPECT_EQ(user->TotalPlay(), 2);
}

TEST_F(StatisticsTest, CoinsChangeThroughTheGuardedBalance) {
    user->SetTotalCoin(30);
    CoinManager::Add(-50);  // no counter: only the balance changes
    EXPECT_EQ(CoinManager::totalCoin(), -20) << "no lower bound";
    user->SetTotalCoin(UserData::kCoinGuard);
    CoinManager::Add(10);
    EXPECT_EQ(CoinManager::totalCoin(), 100);
    EXPECT_EQ(CoinManager::CoinByAdsFormat(), "<size=16>+</size>150");
    EXPECT_EQ(CoinManager::CoinByAdsFormat(24), "<size=24>+</size>150");
}

TEST_F(StatisticsTest, TheCounterCountsToTheBalanceAndCoinsFlyForGains) {
    auto* counterObject = engine::GameObject::Create("Coins");
    auto* label = counterObject->AddComponent<engine::ui::Text>();
    auto* counter = counterObject->AddComponent<UITextNumber>();
    auto* coins = engine::GameObject::Create("CoinFx")->AddComponent<engine::ParticleSystem>();
    coins->main.startLifetime = 1.0f;
    CoinManager::instance->number = counter;
    CoinManager::instance->particle = coins;
    auto* from = engine::GameObject::Create("Chest")->transform();
    from->SetPosition({3, 0, 4});

    user->SetTotalCoin(40);
    DataManager::OnLoaded.Invoke(DataManager::gameData);  // the balance shows at once on load
    Step();
    EXPECT_EQ(label->text(), "40");

    CoinManager::Add(3, from);
    EXPECT_EQ(coins->particleCount(), 4);
    EXPECT_EQ(coins->transform()->position(), from->position());
    Run(40, 0.01f);
    EXPECT_NE(label->text(), "43") << "the count takes half the coins' lifetime";
    Run(20, 0.01f);
    EXPECT_EQ(label->text(), "43");
    const int flying = coins->particleCount();
    CoinManager::Add(25, from);
    EXPECT_EQ(coins->particleCount() - flying, 10) << "at most ten coins fly";
    CoinManager::Add(-8);  // a loss counts at once
    Step();
    EXPECT_EQ(label->text(), "60");

    user->SetTotalCoin(UserData::kCoinGuard);
    CoinManager::Add(5, from);  // the guard resets the balance; the counter shows the reset value
    Run(60, 0.01f);
    EXPECT_EQ(label->text(), "100");
}

TEST_F(StatisticsTest, ScoreAndPerfectAnnounceOnlyChanges) {
    std::vector<int> scores;
    GameStatisticsManager::OnScoreChanged += engine::Delegate<int32_t>::From([&](int32_t v) { scores.push_back(v); });
    GameStatisticsManager::SetScore(5);
    GameStatisticsManager::SetScore(5);
    GameStatisticsManager::SetScore(-1);
    EXPECT_EQ(scores, (std::vector<int>{5, -1}));
}

}  // namespace
}  // namespace game
