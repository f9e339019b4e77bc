// The spawners: the current item's category picks the manager, figures land on the mesh within
// 10 m of the shot or not at all, vehicles 5 m above it at a whole number of degrees, and the
// lists lose their dead at once.
#include "game/ai/SpawnManagers.h"

#include <gmock/gmock.h>

#include <cmath>

#include "engine/assets/Addressables.h"
#include "engine/physics/Collider.h"
#include "game/combat/EffectManager.h"
#include "game/core/AddressableHelper.h"
#include "game/persistence/DataManager.h"
#include "tests/game/ai/FigureWorld.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;
using Shot = std::pair<Vector3, Vector3>;

// Fixture with a walkable floor, one block, a catalog with an item for each category used here,
// and a pool for each template. Select makes a catalog item current and Shoot posts the hit event
// that the managers answer; the tests then read the managers' lists.
class SpawnTest : public test::FigureWorld {
protected:
    SpawnTest() {
        // A tall block standing on the floor: its sides are far from any walkable point.
        engine::NavMesh::Build({engine::NavMeshBuildSource::Box({0, -0.5f, 0}, {60, 1, 60}),
                                engine::NavMeshBuildSource::Box({20, 10, 20}, {4, 20, 4}, true)});
        vehicles = GameObject::Create("VehiclesManager")->AddComponent<VehiclesManager>();
        // An effect manager with beams, to see which spawns draw one.
        auto* fxGo = GameObject::Create("Effects");
        // Inactive until its lists are filled, so whatever the effect manager does on activation
        // finds six entries in each list.
        fxGo->SetActive(false);
        fx = fxGo->AddComponent<EffectManager>();
        for (int i = 0; i < 6; ++i)
            for (auto* list : {&fx->beanLines, &fx->beanStarts, &fx->beanEnds})
                list->push_back(std::make_shared<engine::Template>("Beam", [](GameObject&) {}));
        fxGo->SetActive(true);
        GameObject::Create("AddressableHelper")->AddComponent<AddressableHelper>();
        auto* helper = AddressableHelper::instance.Get();
        const struct {
            ItemCategory category;
            const char* id;
            const char* path;
        } items[] = {{ItemCategory::Enemy, "enemy", "Enemies/Zombie"}, {ItemCategory::Nextbot, "nextbot", "Nextbots/Face"},
                     {ItemCategory::Ally, "ally", "Allies/Soldier"}, {ItemCategory::Vehicle, "car", "Vehicles/Car"},
                     {ItemCategory::Tools, "tool", ""}};
        auto catalog = std::make_shared<ItemsInGameAsset>();
        for (const auto& i : items) {
            // The size is read before the item is added, so the numeric ids run from 0 to 4 in
            // table order.
            auto item = std::make_shared<ItemIngameData>(static_cast<int>(catalog->list.size()), i.id, i.id);
            item->category = i.category;
            item->isUnlocked = true;
            if (*i.path) item->templatePath = i.path;
            catalog->list.push_back(item);
        }
        DataManager::ItemsInGameAsset = catalog;
        // The keys must repeat the paths in the item table above, since an item names its template
        // only by that string.
        helper->dicOfTemplates = {{"Enemies/Zombie", test::FigureTemplate("Zombie")},
                                  {"Nextbots/Face", test::FigureTemplate("Face", {.animated = false})},
                                  {"Allies/Soldier", test::FigureTemplate("Soldier", {.enemy = false})},
                                  {"Vehicles/Car", std::make_shared<engine::Template>("Car", [](GameObject& g) {
                                       g.AddComponent<engine::BoxCollider>();
                                   })}};
        // Each pool starts with one instance, so a test that spawns more, such as the one with
        // twelve cars, also relies on the pool growing.
        for (const auto& [path, t] : helper->dicOfTemplates) ObjectPool::CreatePool(t, 1);
        Step();
    }
    // An id that is not in the catalog leaves the current item as it was, without any error.
    void Select(const char* id) {
        for (const auto& item : DataManager::ItemsInGameAsset->list)
            if (item->id == id) DataManager::SetCurrentItem(item);
    }
    // The pair holds a point 1.5 m above and 5 m behind the target, then the hit point itself.
    // Tests read the lists right after this call, so the spawn has to be finished before PostEvent
    // returns.
    void Shoot(Vector3 at) {
        EventDispatcher::Instance()->PostEvent(EventID::OnSpawnByHit, Shot(at + Vector3(0, 1.5f, -5), at));
    }
    VehiclesManager* vehicles = nullptr;
    EffectManager* fx = nullptr;
};

TEST_F(SpawnTest, TheCurrentItemsCategoryPicksTheManager) {
    struct Case {
        const char* item;
        int enemies, allies, cars;
    };
    for (Case c : {Case{"enemy", 1, 0, 0}, Case{"nextbot", 1, 0, 0}, Case{"ally", 0, 1, 0}, Case{"car", 0, 0, 1},
                   Case{"tool", 0, 0, 0}}) {
        SCOPED_TRACE(c.item);
        // Every list is emptied before each case, so a count below comes from that case's shot
        // alone, and a figure sent to the wrong manager shows up as a 1 where 0 is expected.
        enemies->zombies.Clear();
        allies->soliders.Clear();
        vehicles->cars.Clear();
        Select(c.item);
        Shoot({0, 0, 0});
        EXPECT_EQ(enemies->zombies.Count(), c.enemies);
        EXPECT_EQ(allies->soliders.Count(), c.allies);
        EXPECT_EQ(vehicles->cars.Count(), c.cars);
    }
}

TEST_F(SpawnTest, AFigureLandsOnTheMeshWithinTenMetresFacingThePlayerAndNoneFartherOff) {
    Select("enemy");
    Shoot({3, 4, 2});  // 4 m above the floor
    ASSERT_EQ(enemies->zombies.Count(), 1);
    GameObject* z = enemies->zombies.Items()[0].Get();
    EXPECT_NEAR(z->transform()->position().y, 0, 0.25f);
    EXPECT_NEAR(z->transform()->position().x, 3, 0.25f);
    EXPECT_EQ(z->transform()->parent(), enemies->transform());
    // Turned to the player (at 0, 0, -20), on the level.
    const Vector3 toPlayer = glm::normalize(Vector3(-3, 0, -22));
    // The direction is the player's place minus the figure's: 0 - 3 = -3 and -20 - 2 = -22. A dot
    // product above 0.99 allows an error of about 8 degrees.
    EXPECT_GT(glm::dot(z->transform()->forward(), toPlayer), 0.99f);
    EXPECT_FLOAT_EQ(z->GetComponent<ZombieController>()->healthCurrent, 20) << "Init ran";
    EXPECT_EQ(fx->ActiveBeams(), 1);

    // The silo's side 12 m up: no walkable point within 10 m, so nothing, not even a beam.
    Run(30);
    // The frames before this let the first beam end, so a count of 0 means that this shot drew
    // none. The block's side is at x = 18 and the floor is 12 m below, out of reach. The block's
    // top, at 20 m, is only about 8 m away, so the case also needs that top not to be walkable.
    Shoot({17.9f, 12, 20});
    EXPECT_EQ(enemies->zombies.Count(), 1);
    EXPECT_EQ(fx->ActiveBeams(), 0);
    // The same shot with a vehicle selected lands it 5 m above the hit point.
    Select("car");
    Shoot({17.9f, 12, 20});
    ASSERT_EQ(vehicles->cars.Count(), 1);
    const engine::Transform* car = vehicles->cars.Items()[0]->transform();
    EXPECT_NEAR(glm::distance(car->position(), Vector3(17.9f, 17, 20)), 0, 1e-4f);
}

TEST_F(SpawnTest, VehiclesTurnToAWholeNumberOfDegreesAndStayListed) {
    Select("car");
    // The shots run from x = -18 to 15 in steps of 3, which gives twelve headings to check.
    for (int i = 0; i < 12; ++i) Shoot({static_cast<float>(i * 3 - 18), 0, 0});
    ASSERT_EQ(vehicles->cars.Count(), 12);
    for (const auto& car : vehicles->cars.Items()) {
        const Vector3 e = engine::Quaternions::ToEuler(car->transform()->rotation());
        EXPECT_NEAR(e.x, 0, 1e-3f);
        EXPECT_NEAR(e.z, 0, 1e-3f);
        // The tolerance covers the float error of going through a quaternion. A heading with a
        // random fraction would fall this close to a whole degree only about once in 250 times.
        EXPECT_NEAR(e.y, std::round(e.y), 2e-3f);
    }
    // The same event takes a figure off its manager's list; the vehicles' list must ignore it.
    EventDispatcher::Instance()->PostEvent(EventID::OnDeath, engine::Any(vehicles->cars.Items()[0].Get()));
    EXPECT_EQ(vehicles->cars.Count(), 12);
}

TEST_F(SpawnTest, TheDeadLeaveTheirListAtOnceAndOthersKeepTheirPlaces) {
    Select("enemy");
    for (int i = 0; i < 5; ++i) Shoot({static_cast<float>(i * 2), 0, 0});
    ASSERT_EQ(EnemiesManager::Zombies().size(), 5u);
    std::vector<GameObject*> listed;
    // Raw pointers are copied out first, because the list itself shrinks as the figures die.
    for (const auto& z : EnemiesManager::Zombies()) listed.push_back(z.Get());
    auto kill = [&](GameObject* go) { Hit(go->GetComponent<ZombieController>(), 100); };
    // One from the middle and the last one, so removal is tried at both kinds of position. No
    // frame is stepped before the checks: the entries must go during the hit itself.
    kill(listed[1]);
    kill(listed[4]);
    EXPECT_THAT(EnemiesManager::Zombies().size(), 3u);
    for (GameObject* dead : {listed[1], listed[4]}) EXPECT_FALSE(enemies->zombies.Contains(dead));
    for (GameObject* alive : {listed[0], listed[2], listed[3]}) EXPECT_TRUE(enemies->zombies.Contains(alive));
    // The pick is random, hence the many draws: with one dead figure left among four entries, 50
    // even draws would miss it less than once in a million runs.
    for (int i = 0; i < 50; ++i) {
        GameObject* pick = EnemiesManager::RandomZombie();
        EXPECT_TRUE(pick == listed[0] || pick == listed[2] || pick == listed[3]);
    }
    // A death of something not listed changes nothing; a live figure sent back to its pool leaves.
    EventDispatcher::Instance()->PostEvent(EventID::OnDeath, engine::Any(player));
    EXPECT_EQ(EnemiesManager::Zombies().size(), 3u);
    ObjectPool::Recycle(listed[2]);
    // Unlike a death, a return to the pool is given a frame before the list is read.
    Step();
    EXPECT_EQ(EnemiesManager::Zombies().size(), 2u);
    EXPECT_TRUE(enemies->zombies.Contains(listed[3]));
}

}  // namespace
}  // namespace game
