// The template preloader: what it loads and logs, the frames it yields, and later battles.
#include "game/core/AddressableHelper.h"

#include <gmock/gmock.h>

#include "engine/assets/Addressables.h"
#include "game/core/ObjectPool.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The list is public and copied out on each call to Items(), so a test can refill it after the
// helper has been given the catalog.
class ListCatalog final : public TemplateCatalog {
public:
    std::vector<TemplateRequest> items;
    std::vector<TemplateRequest> Items() const override { return items; }
};

class PreloaderTest : public engine::test::EngineTest {
protected:
    PreloaderTest() {
        GameObject::Create("ObjectPool")->AddComponent<ObjectPool>();
        helper = GameObject::Create("AddressableHelper")->AddComponent<AddressableHelper>();
        // The catalog member is declared further down but is already built here, because member
        // initialisers run before the constructor's body.
        helper->catalog = catalog;
    }
    // Registers a template whose build function adds nothing: these tests need an address that
    // loads, not what is in it.
    void Register(const std::string& address) {
        engine::Addressables::RegisterTemplate(address, std::make_shared<engine::Template>(address, [](GameObject&) {}));
    }
    // Runs a preload to its end; the frames it took.
    int Preload() {
        auto task = AddressableHelper::Preload();
        // Start runs the task up to its first wait, before a frame is counted. A preload that has
        // nothing to wait for therefore reports 0 frames.
        task.Start();
        int frames = 0;
        // The limit of 100 frames makes a preload that never ends fail the check below instead of
        // hanging the test.
        while (!task.IsDone() && frames < 100) {
            Step();
            ++frames;
        }
        EXPECT_TRUE(task.IsCompleted());
        return frames;
    }
    // Keeps the lines that begin with the helper's prefix and marks errors with E and everything
    // else with I, so one list checks order, text and severity together.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& e : log.Entries())
            if (e.message.rfind("[AddressableHelper]", 0) == 0)
                out.push_back((e.type == engine::LogType::Error ? "E " : "I ") + e.message);
        return out;
    }

    std::shared_ptr<ListCatalog> catalog = std::make_shared<ListCatalog>();
    AddressableHelper* helper = nullptr;
};

TEST_F(PreloaderTest, LoadsEachAddressOnceAndSaysWhatBecameOfEveryItem) {
    Register("Enemies/Zombie_Walker");
    Register("Allies/Ally_Soldier");
    // One item for each outcome: loaded, no address (passed over without a line), an address
    // already loaded, and an address nobody registered. The Soldier comes last to show that a
    // failed load does not stop the ones after it.
    catalog->items = {{ItemCategory::Enemy, "Walker", "Enemies/Zombie_Walker"},
                      {ItemCategory::Tools, "Shrink Ray", ""},
                      {ItemCategory::Enemy, "Walker Again", "Enemies/Zombie_Walker"},
                      {ItemCategory::Vehicle, "Jeep", "Vehicles/Vehicle_Jeep"},
                      {ItemCategory::Ally, "Soldier", "Allies/Ally_Soldier"}};
    Preload();
    EXPECT_THAT(Lines(), ElementsAre("I [AddressableHelper] Load 'Enemy'-'Walker' -> DONE!!!!!",
                                     "I [AddressableHelper] Load 'Enemy'-'Walker Again' -> Existed.",
                                     "E [AddressableHelper] Load 'Vehicle'-'Jeep' has been failed",
                                     "I [AddressableHelper] Load 'Ally'-'Soldier' -> DONE!!!!!"));
    // Five items leave two entries, in load order: the Walker at 0 and the Soldier at 1. The
    // checks on the pools below rely on that order.
    ASSERT_EQ(helper->dicOfTemplates.size(), 2u);
    engine::TemplatePtr t;
    EXPECT_TRUE(AddressableHelper::TryGetPrefab("Allies/Ally_Soldier", t));
    EXPECT_FALSE(AddressableHelper::TryGetPrefab("Vehicles/Vehicle_Jeep", t));
    // The lookup before this one succeeded, so null here means that a failed lookup clears the
    // caller's pointer instead of leaving the old template in it.
    EXPECT_EQ(t, nullptr);
    // Each pool warmed to what a battle of that kind uses.
    EXPECT_EQ(ObjectPool::CountPooled(helper->dicOfTemplates[0].second), helper->poolSizes[0]);
    // Table entry 1 is compared with pool size 2: the size is chosen by the item's category, not
    // by its place in the table.
    EXPECT_EQ(ObjectPool::CountPooled(helper->dicOfTemplates[1].second), helper->poolSizes[2]);
}

// The pools are made five templates a frame.
TEST_F(PreloaderTest, OneFrameIsYieldedAfterEveryFifthTemplate) {
    // Whole-number division gives the frames expected: 4 / 5 = 0, 5 / 5 = 1 and 12 / 5 = 2. The
    // last two of the twelve do not fill a group and cost no frame.
    for (int n : {4, 5, 12}) {
        SCOPED_TRACE(n);
        catalog->items.clear();
        for (int i = 0; i < n; ++i) {
            // The count is part of the address, as in "T5/0" and "T12/0", so no round meets a
            // template of an earlier one.
            const std::string address = "T" + std::to_string(n) + "/" + std::to_string(i);
            Register(address);
            catalog->items.push_back({ItemCategory::Tools, address, address});
        }
        // Puts the helper back to the state before a load. With isLoaded still set the new list
        // would not be loaded, and with the old table the frames would count earlier templates
        // too.
        helper->isLoaded = false;
        helper->dicOfTemplates.clear();
        Preload();  // the first time also waits for the store
        // The catalog is loaded by now, so what is left are the frames yielded while going through
        // the table; a repeated preload yields them as well.
        EXPECT_EQ(Preload(), n / AddressableHelper::kTemplatesPerFrame);
    }
}

TEST_F(PreloaderTest, ASecondBattlePreloadsNothingAndFindsThePoolsAsTheyWere) {
    Register("Enemies/Zombie_Walker");
    catalog->items = {{ItemCategory::Enemy, "Walker", "Enemies/Zombie_Walker"}};
    Preload();
    const engine::TemplatePtr walker = helper->dicOfTemplates.at(0).second;
    // One instance is out when the second preload runs. It must stay out, and its pool must not be
    // filled up again, hence the size less one below.
    GameObject* out = ObjectPool::Spawn(walker);
    // Drops the lines of the first preload, so that an empty list speaks for the second alone.
    log.Clear();
    Preload();
    EXPECT_THAT(Lines(), IsEmpty());
    EXPECT_EQ(engine::Addressables::PendingCount(), 0);
    EXPECT_EQ(ObjectPool::CountSpawned(walker), 1);
    EXPECT_EQ(ObjectPool::CountPooled(walker), helper->poolSizes[0] - 1);

    // The battle's load takes every instance back first, destroying none.
    auto unload = AddressableHelper::UnloadButDontDestroy();
    unload.Start();
    Run(2);
    EXPECT_TRUE(unload.IsCompleted());
    EXPECT_EQ(ObjectPool::CountSpawned(walker), 0);
    // The instance is only switched off and put back. Reading it through the old pointer depends
    // on its not having been destroyed.
    EXPECT_FALSE(out->activeSelf());
    EXPECT_EQ(ObjectPool::CountPooled(walker), helper->poolSizes[0]);
}

// Whether the catalog was loaded belongs to each helper: one made again (a new core scene)
// loads again, and its spawners find the templates.
TEST_F(PreloaderTest, AHelperMadeAgainLoadsItsOwnTable) {
    Register("Enemies/Zombie_Walker");
    catalog->items = {{ItemCategory::Enemy, "Walker", "Enemies/Zombie_Walker"}};
    Preload();
    engine::Object::Destroy(helper->gameObject());
    // The step lets the old helper's destruction finish before the next one is made, so the static
    // calls below can only reach the new helper.
    Step();
    // The fixture's pointer is set again because the old one points at a destroyed component.
    helper = GameObject::Create("AddressableHelper")->AddComponent<AddressableHelper>();
    helper->catalog = catalog;
    EXPECT_FALSE(helper->isLoaded);
    Preload();
    engine::TemplatePtr t;
    EXPECT_TRUE(AddressableHelper::TryGetPrefab("Enemies/Zombie_Walker", t));
}

TEST_F(PreloaderTest, WithoutACatalogItSaysSoAndLoadsNothing) {
    helper->catalog = nullptr;
    // Preload() also checks that the task completed, so a missing catalog must end the preload in
    // the normal way, with an error line and no exception.
    Preload();
    EXPECT_THAT(Lines(), ElementsAre("E [AddressableHelper] no catalog to preload"));
    EXPECT_TRUE(helper->dicOfTemplates.empty());
}

}  // namespace
}  // namespace game
