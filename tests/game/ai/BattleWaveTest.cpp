// The opening wave: how many come at each level, where and when they come, and the win asked
// for once (and only in play) when the last of them dies; a wave of 0 never ends the battle;
// kills in play score.
#include "game/ai/BattleWave.h"

#include <gtest/gtest.h>

#include "game/core/AddressableHelper.h"
#include "game/core/GameCoreManager.h"
#include "game/core/GameStateManager.h"
#include "game/core/ObjectPool.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/GameStatisticsManager.h"
#include "tests/game/ai/FigureWorld.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;

// Follows the opening wave from its size formula to the win. The rules are first checked as plain
// arithmetic; the other tests put a BattleWave into a figure world with tagged areas, a catalogue
// item and a pooled template, then move the game through its states. The wave is drawn on the
// first frame of play, so whatever it should use must be registered before Play and a Step. A
// listener counts each entry into WaitComplete, which is how a win shows.
TEST(WaveRulesTest, GrowsWithTheLevelUpToItsCap) {
    // With {6, 2, 30, 3, 4}, level 3 gives 6 + 2 * 3 = 12 enemies and 3 / 3 = 1 nextbot; 30 and 4
    // are the caps.
    const struct {
        WaveRules rules;
        // A negative level counts as 0. At level 2000000000 the growth of 2 per level passes the
        // range of a 32-bit int and must still end at the cap. A step of 0 levels per nextbot
        // gives none instead of a division by zero.
        int level, count, nextbots;
    } cases[] = {{{6, 2, 30, 3, 4}, 0, 6, 0},  {{6, 2, 30, 3, 4}, 1, 8, 0},      {{6, 2, 30, 3, 4}, 3, 12, 1},
                 {{6, 2, 30, 3, 4}, 12, 30, 4}, {{6, 2, 30, 3, 4}, -3, 6, 0},     {{6, 2, 30, 3, 4}, 2000000000, 30, 4},
                 {{6, 2, 0, 0, 4}, 5, 0, 0},   {{0, 0, 30, 3, 0}, 9, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.rules.Count(c.level), c.count) << "level " << c.level;
        EXPECT_EQ(c.rules.Nextbots(c.level), c.nextbots) << "level " << c.level;
    }
}

class BattleWaveTest : public test::FigureWorld {
protected:
    BattleWaveTest() {
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        GameObject::Create("GamePlay")->AddComponent<GamePlayManager>();
        GameStateManager::OnStateChanged += StateDelegate::From(
            [this](GameState now, GameState, const engine::Any&) { if (now == GameState::WaitComplete) ++wins; });
        // Two enemy areas, 4 x 4 m, on either side of the floor.
        for (float x : {-20.0f, 20.0f}) {
            GameObject* area = GameObject::Create("Area");
            area->SetTag(BattleWave::kAreaTag);
            area->transform()->SetPosition({x, 0, 20});
            area->transform()->SetLocalScale({4, 1, 4});
        }
        GameObject::Create("AddressableHelper")->AddComponent<AddressableHelper>();
        auto item = std::make_shared<ItemIngameData>(0, "walker", "walker");
        item->category = ItemCategory::Enemy;
        // This path is the key the template is registered under below; the two strings must match.
        item->templatePath = "Enemies/Walker";
        auto catalog = std::make_shared<ItemsInGameAsset>();
        catalog->list.push_back(item);
        DataManager::ItemsInGameAsset = catalog;
        walker = test::FigureTemplate("Walker", {.health = 10});
        AddressableHelper::instance->dicOfTemplates = {{"Enemies/Walker", walker}};
        // Room for the six of the first level and the extra figure one test calls in.
        ObjectPool::CreatePool(walker, 8);
        wave = GameObject::Create("BattleWave")->AddComponent<BattleWave>();
        GameStateManager::Ready();
        Step();
    }
    void KillAll() {
        // The kill goes out as an event, and the Step lets the deaths take effect before a test
        // looks.
        EventDispatcher::Instance()->PostEvent(EventID::OnUIKillAll);
        Step();
    }
    engine::TemplatePtr walker;
    BattleWave* wave = nullptr;
    int wins = 0;
};

TEST_F(BattleWaveTest, ComesAtTheFirstFrameOfPlayFromTheAreasHuntingThePlayer) {
    EXPECT_EQ(EnemiesManager::Zombies().size(), 0u) << "nothing before play";
    GameStateManager::Play();
    Step();
    ASSERT_EQ(wave->total(), 6);
    ASSERT_EQ(EnemiesManager::Zombies().size(), 6u);
    for (const auto& go : EnemiesManager::Zombies()) {
        const Vector3 p = go->transform()->position();
        // An area reaches 2 m from its centre, and 0.2 m is left for the first step.
        EXPECT_NEAR(std::abs(p.x), 20, 2.2f);  // in an area, a step into their walk
        EXPECT_NEAR(p.z, 20, 2.2f);
        EXPECT_EQ(go->GetComponent<ZombieController>()->target(), player->transform()) << "awake at once";
    }
    GameStateManager::Pause();
    Step();
    GameStateManager::Play();
    Step();
    EXPECT_EQ(EnemiesManager::Zombies().size(), 6u) << "one wave a battle";
}

TEST_F(BattleWaveTest, TheLastOfItsDeathsWinsOnceAndOnlyInPlay) {
    GameStateManager::Play();
    Step();
    // A figure called in from the menu is not the wave: killing it wins nothing.
    ZombieController* extra = Spawn(walker, {0, 0, 10});
    // Killed while the wave is still alive: it scores, but it is not one of the wave's own.
    Hit(extra, ZombieController::kLethalDamage);
    Step();
    EXPECT_EQ(wins, 0);
    EXPECT_EQ(GameStatisticsManager::Score(), 1) << "every enemy killed in play scores";
    // The wave dies while the player is dying too: no win then, but once revived.
    GameStateManager::WaitGameOver();
    KillAll();
    // The wave counts its dead in any state, but asks for the win only in play.
    EXPECT_EQ(wave->remaining(), 0);
    EXPECT_EQ(wins, 0);
    EXPECT_EQ(GameStatisticsManager::Score(), 1) << "nor out of play";
    GameStateManager::RebornContinue();
    GameStateManager::Play();
    // No further death happens here. The win is asked for on the first frame back in play.
    Step();
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitComplete);
    // Returns to play with the wave already cleared; ten frames must not ask again.
    GameStateManager::Play();
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(wins, 1) << "cleared once";
}

TEST_F(BattleWaveTest, FromTheFourthLevelNextbotsComeFromTheirOwnArea) {
    GameObject* area = GameObject::Create("NextbotArea");
    area->SetTag(BattleWave::kNextbotAreaTag);
    area->transform()->SetPosition({0, 0, 25});
    auto face = test::FigureTemplate("Face", {.animated = false});
    // The nextbot's template, catalogue item and pool are all added before Play, because the wave
    // is drawn on the next frame.
    AddressableHelper::instance->dicOfTemplates.push_back({"Nextbots/Face", face});
    auto item = std::make_shared<ItemIngameData>(1, "face", "face");
    item->category = ItemCategory::Nextbot;
    item->templatePath = "Nextbots/Face";
    DataManager::ItemsInGameAsset->list.push_back(item);
    ObjectPool::CreatePool(face, 1);
    // Levels count from 0, so 3 is the fourth: 6 + 2 * 3 = 12 zombies and 3 / 3 = 1 nextbot.
    DataManager::selectedLevel = 3;
    GameStateManager::Play();
    Step();
    EXPECT_EQ(wave->total(), 13) << "12 zombies and a nextbot";
    int faces = 0;
    // Nextbots are told apart by the start of their name; rfind at position 0 matches nowhere
    // else.
    for (const auto& go : EnemiesManager::Zombies())
        if (go->name().rfind("Face", 0) == 0) {
            ++faces;
            // This area keeps its scale of 1, so it reaches only 0.5 m from its centre and the
            // tolerance is tighter.
            EXPECT_NEAR(go->transform()->position().z, 25, 1.2f);
        }
    EXPECT_EQ(faces, 1);
    // The level is static, so it is put back for the tests that follow.
    DataManager::selectedLevel = -1;
}

TEST_F(BattleWaveTest, AWaveOfNoneIsASandboxThatNothingEnds) {
    // Set before play, as the size is taken when the wave is drawn.
    BattleWave::sizeForRun = 0;
    GameStateManager::Play();
    Step();
    EXPECT_EQ(wave->total(), 0);
    EXPECT_TRUE(EnemiesManager::IsEmpty());
    // A death with an empty wave: nothing remaining must not be taken for a wave that was cleared.
    Hit(Spawn(walker, {0, 0, 10}), ZombieController::kLethalDamage);
    KillAll();
    EXPECT_EQ(wins, 0);
}

}  // namespace
}  // namespace game
