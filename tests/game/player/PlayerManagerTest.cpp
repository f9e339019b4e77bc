// Shield before health, the death posted once, hits after death, restore at Ready, moving to a start point.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "game/core/MessageDamage.h"
#include "game/player/MotionEffects.h"
#include "tests/game/player/PlayerWorld.h"

namespace game::test {
namespace {

// The environment as the player manager sees it: the indices asked for, and a point for each
// index below `count` (none beyond, as a level without that point).
struct ListedStartPoints final : PlayerStartPoints {
    std::vector<Vector3> points{{0, 0, 0}, {5, 0, -5}, {-5, 0, -5}};
    std::vector<int> asked;
    // The index is recorded before the remap, so a test sees the raw request. A negative index
    // then becomes 1, which is (5, 0, -5) in the default list. The range check comes after that,
    // so with a single point in the list -1 yields none.
    std::optional<Vector3> GetStartPoint(int index) override {
        asked.push_back(index);
        if (index < 0) index = 1;
        if (index >= static_cast<int>(points.size())) return std::nullopt;
        return points[static_cast<size_t>(index)];
    }
};

class PlayerManagerTest : public PlayerWorld {
protected:
    PlayerManagerTest() {
        auto* root = GameObject::Create("PlayerRoot");
        // The manager is wired while its root is inactive, so player and startPoints are already
        // set when the root becomes active.
        root->SetActive(false);
        manager = root->AddComponent<PlayerManager>();
        manager->player = player;
        manager->startPoints = points;
        root->SetActive(true);
        // Tests that never call Ready rely on these lines for a full shield and full health.
        manager->shieldCurrent = manager->shieldStart;
        manager->heathCurrent = manager->heathStart;
        auto* bus = EventDispatcher::Instance();
        // The payload is ignored, so this counts deaths of other objects as well as the player's.
        bus->RegisterListener(EventID::OnDeath, EventCallback::From([this](const engine::Any&) { ++deaths; }));
        bus->RegisterListener(EventID::OnUIPlayerStatUpdate, EventCallback::From([this](const engine::Any& a) {
            stats.push_back(engine::any_cast<std::pair<float, float>>(a));
        }));
    }
    // Sends the damage over the event bus, the way the manager receives it. With no victim given,
    // the player is hit.
    void Hit(float damage, GameObject* victim = nullptr) {
        auto msg = std::make_shared<MessageDamage>();
        msg->victim = victim ? victim : playerGo;
        msg->damage = damage;
        EventDispatcher::Instance()->PostEvent(EventID::OnHit, msg);
    }
    PlayerManager* manager = nullptr;
    // Shared with the manager, so a test can change the points or read the requests after the
    // wiring. The initializer runs before the constructor body that hands it over.
    std::shared_ptr<ListedStartPoints> points = std::make_shared<ListedStartPoints>();
    int deaths = 0;
    std::vector<std::pair<float, float>> stats;
};

TEST_F(PlayerManagerTest, TheShieldTakesHitsBeforeHealth) {
    struct Case {
        float damage, shield, health;
    };
    // From shield 50 and health 100: 30 leaves 20 shield; 80 uses up the 50 and carries 30 over to
    // health, leaving 70; 50 empties the shield exactly and carries nothing over.
    for (Case c : {Case{30, 20, 100}, Case{80, 0, 70}, Case{50, 0, 100}}) {
        SCOPED_TRACE(c.damage);
        manager->shieldCurrent = 50;
        manager->heathCurrent = 100;
        stats.clear();
        Hit(c.damage);
        EXPECT_FLOAT_EQ(manager->shieldCurrent, c.shield);
        EXPECT_FLOAT_EQ(manager->heathCurrent, c.health);
        ASSERT_EQ(stats.size(), 1u);
        // The update carries fractions of the full values, shield first: 20 of 50 reads 0.4.
        EXPECT_FLOAT_EQ(stats[0].first, c.shield / 50);
        EXPECT_FLOAT_EQ(stats[0].second, c.health / 100);
    }
    EXPECT_EQ(deaths, 0);
}

TEST_F(PlayerManagerTest, AHitOnSomeoneElseIsIgnored) {
    // 500 is far more than the 150 the player can absorb, so a missing victim check would show at
    // once.
    Hit(500, floor);
    EXPECT_FLOAT_EQ(manager->heathCurrent, 100);
    EXPECT_TRUE(stats.empty());
}

TEST_F(PlayerManagerTest, DeathIsPostedOnceAndLaterHitsAreIgnoredUntilReady) {
    GameStateManager::Play();
    Hit(150);  // shield 50 + health 100: exactly 0
    EXPECT_EQ(manager->heathCurrent, 0);
    EXPECT_TRUE(player->isDead);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitGameOver);
    stats.clear();
    Hit(10);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(stats.empty());

    // Away from the origin, so the zeros checked below can only come from Ready moving the player.
    playerGo->transform()->SetPosition({3, 0.08f, 3});
    GameStateManager::Ready();
    EXPECT_FALSE(player->isDead);
    EXPECT_FLOAT_EQ(manager->shieldCurrent, 50);
    EXPECT_FLOAT_EQ(manager->heathCurrent, 100);
    // Ready also puts the player at start point 0, a metre up.
    EXPECT_EQ(points->asked, std::vector<int>{0});
    Step(kDt);
    EXPECT_NEAR(pos().x, 0, 1e-3f);
    EXPECT_NEAR(pos().z, 0, 1e-3f);
    EXPECT_GT(pos().y, 0.5f);
}

TEST_F(PlayerManagerTest, ARevivedPlayerStandsAtTheStartPointAndShrugsOffHitsForAWhile) {
    GameStateManager::Play();
    Hit(150);
    ASSERT_TRUE(player->isDead);
    // With one point listed, only index 0 gives a position; a request for -1 would map to 1 and
    // leave the player at x = -9.
    points->points = {{5, 0, 5}};
    playerGo->transform()->SetPosition({-9, 0.08f, 2});
    manager->Revive();
    EXPECT_FALSE(player->isDead);
    EXPECT_FLOAT_EQ(manager->heathCurrent, 100);
    Step(kDt);
    EXPECT_NEAR(pos().x, 5, 1e-3f);
    Hit(40);
    EXPECT_FLOAT_EQ(manager->shieldCurrent, 50) << "within the grace";
    ASSERT_FALSE(player->isDead);
    // The division is truncated to whole frames; the two extra frames carry the clock past the end
    // of the grace.
    for (int i = 0; i < static_cast<int>(PlayerManager::kReviveGrace / kDt) + 2; ++i) Step(kDt);
    Hit(40);
    EXPECT_FLOAT_EQ(manager->shieldCurrent, 10) << "after it";
}

TEST_F(PlayerManagerTest, TheKillCommandKillsAndADeathOfAnotherObjectChangesNoState) {
    GameStateManager::Play();
    // This raises the count to 1 without touching the game state; the kill below makes it 2.
    EventDispatcher::Instance()->PostEvent(EventID::OnDeath, floor);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
    manager->KillPlayer();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitGameOver);
    EXPECT_EQ(deaths, 2);
}

// The environment picks the point (its own tests cover the picking); the manager moves the
// player there a metre up, or leaves the player where it is when there is none.
TEST_F(PlayerManagerTest, TheEnvironmentsStartPointMovesThePlayerAndNoneKeepsItWhereItIs) {
    manager->RandomStartPoint();
    Step(kDt);
    EXPECT_EQ(points->asked, std::vector<int>{-1});
    EXPECT_NEAR(pos().x, 5, 1e-3f);
    EXPECT_NEAR(pos().z, -5, 1e-3f);

    playerGo->transform()->SetPosition({2, 0.08f, 3});
    // Index 7 is past the three listed points, so there is no position to move to.
    EventDispatcher::Instance()->PostEvent(EventID::OnUIChangePlanet, 7);
    Step(kDt);
    EXPECT_NEAR(pos().x, 2, 1e-3f);
    EXPECT_NEAR(pos().z, 3, 1e-3f);

    manager->startPoints = nullptr;
    // Index 0 would send the player to the origin if a provider were set, so x staying at 2 shows
    // that nothing moved it.
    EventDispatcher::Instance()->PostEvent(EventID::OnUIChangePlanet, 0);
    Step(kDt);
    EXPECT_NEAR(pos().x, 2, 1e-3f);
    EXPECT_TRUE(log.Contains("[PlayerManager] no start points; the player stays where it is"));
}

TEST_F(PlayerManagerTest, AWeaponUpdateHandsTheWeaponsSwayItsReferences) {
    auto* w = playerGo->AddComponent<FakeWeapon>();
    manager->weapon = w;
    auto* instance = GameObject::Create("Rifle");
    // The sway sits on a child of the instance, so the manager has to search below the object it
    // is handed.
    auto* sway = GameObject::Create("Model", instance->transform())->AddComponent<WeaponSway>();
    WeaponUpdateView view;
    view.instance = instance;
    EventDispatcher::Instance()->PostEvent(EventID::OnUIWeaponUpdate, view);
    EXPECT_EQ(sway->weapon, static_cast<IPlayerWeapon*>(w));
    EXPECT_EQ(sway->mainCam, cameraTarget->transform());
}

}  // namespace
}  // namespace game::test
