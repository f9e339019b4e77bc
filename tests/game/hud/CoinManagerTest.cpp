// Coin changes through the coin manager: the guarded balance, the counter and the flying coins.

#include "game/hud/CoinManager.h"

#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "game/persistence/DataManager.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

class CoinManagerTest : public engine::test::EngineTest {
protected:
    UserData* user = nullptr;

    // Puts both managers into the scene and loads the data. The user record is fetched after Load,
    // so it belongs to the loaded data; the fixture only borrows it.
    CoinManagerTest() {
        auto* managers = engine::GameObject::Create("Managers");
        managers->AddComponent<CoinManager>();
        auto* data = managers->AddComponent<DataManager>();
        data->itemsInGameAsset = std::make_shared<ItemsInGameAsset>();
        DataManager::Load();
        user = DataManager::UserData();
    }
};

TEST_F(CoinManagerTest, CoinsChangeThroughTheGuardedBalance) {
    user->SetTotalCoin(30);
    CoinManager::Add(-50);  // no counter: only the balance changes
    EXPECT_EQ(CoinManager::totalCoin(), -20) << "no lower bound";
    // A balance at the guard value is not added to: the next change resets it to 100, and the 10
    // is lost.
    user->SetTotalCoin(UserData::kCoinGuard);
    CoinManager::Add(10);
    EXPECT_EQ(CoinManager::totalCoin(), 100);
    EXPECT_EQ(CoinManager::CoinByAdsFormat(), "<size=16>+</size>150");
    // The argument sets the size of the plus sign alone, 16 when left out.
    EXPECT_EQ(CoinManager::CoinByAdsFormat(24), "<size=24>+</size>150");
}

TEST_F(CoinManagerTest, TheCounterCountsToTheBalanceAndCoinsFlyForGains) {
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
    // Raised by hand, because the Load in the constructor ran before the counter was connected.
    DataManager::OnLoaded.Invoke(DataManager::gameData);  // the balance shows at once on load
    Step();
    EXPECT_EQ(label->text(), "40");

    CoinManager::Add(3, from);
    EXPECT_EQ(coins->particleCount(), 4);
    EXPECT_EQ(coins->transform()->position(), from->position());
    // A lifetime of 1 s gives a count of 0.5 s: after 40 steps of 0.01 s it is still running,
    // after 20 more it has finished.
    Run(40, 0.01f);
    EXPECT_NE(label->text(), "43") << "the count takes half the coins' lifetime";
    Run(20, 0.01f);
    EXPECT_EQ(label->text(), "43");
    // Coins from the first gain may still be in the air, so the limit is checked on the
    // difference.
    const int flying = coins->particleCount();
    CoinManager::Add(25, from);
    EXPECT_EQ(coins->particleCount() - flying, 10) << "at most ten coins fly";
    // The count from 43 to 68 is still running. The loss cuts it short, and the next frame shows
    // 43 + 25 - 8 = 60.
    CoinManager::Add(-8);  // a loss counts at once
    Step();
    EXPECT_EQ(label->text(), "60");

    user->SetTotalCoin(UserData::kCoinGuard);
    CoinManager::Add(5, from);  // the guard resets the balance; the counter shows the reset value
    Run(60, 0.01f);
    EXPECT_EQ(label->text(), "100");
}

}  // namespace
}  // namespace game
