/*
 * Exercises an object pool keyed by template: copies are made ahead and kept inactive, Spawn hands
 * out the one at the front or makes a new one when none waits, and Recycle switches it off and
 * puts it at the back. The tests follow an instance between the waiting and the spawned list
 * through the counting calls, and learn whether it woke from an OnEnable counter or a journal of
 * life-cycle calls. Destruction and the start-up pools in Start mode take effect during a frame,
 * so those tests call Step before they look.
 */
#include "game/core/ObjectPool.h"

#include <gmock/gmock.h>

#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Template;
using engine::Vector3;

// Counts how often its object became active, which tells a copy still asleep in the pool (0) from
// one that has been spawned.
struct Bullet : engine::Behaviour {
    int enables = 0;
    void OnEnable() override { ++enables; }
};

class ObjectPoolTest : public engine::test::EngineTest {
protected:
    engine::TemplatePtr bullet = std::make_shared<Template>("Bullet", [](GameObject& root) {
        root.AddComponent<Bullet>();
    });
};

// Warming counts what is handed out too, wakes nothing, and leaves a warm pool alone.
TEST_F(ObjectPoolTest, WarmingTopsThePoolUpToACount) {
    ObjectPool::CreatePool(bullet, 1);
    GameObject* out = ObjectPool::Spawn(bullet);
    // One copy is out and none waits, so a target of 4 makes three more.
    ObjectPool::WarmPool(bullet, 4);
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 3);
    EXPECT_EQ(ObjectPool::CountSpawned(bullet), 1);
    for (GameObject* go : ObjectPool::GetPooled(bullet)) EXPECT_EQ(go->GetComponent<Bullet>()->enables, 0);
    // Four copies exist already, so a target of 2 neither adds nor destroys one.
    ObjectPool::WarmPool(bullet, 2);
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 3);
    // The copy that was out joins the three that wait. The total stays at 4.
    ObjectPool::Recycle(out);
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 4);
    // A template without a pool gets one.
    auto other = std::make_shared<Template>("Other", [](GameObject&) {});
    ObjectPool::WarmPool(other, 2);
    EXPECT_EQ(ObjectPool::CountPooled(other), 2);
}

TEST_F(ObjectPoolTest, RecycledInstancesAreHandedOutAgain) {
    ObjectPool::CreatePool(bullet, 2);
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 2);
    for (GameObject* go : ObjectPool::GetPooled(bullet)) {
        EXPECT_FALSE(go->activeSelf());
        EXPECT_EQ(go->transform()->parent(), ObjectPool::instance()->transform());
        EXPECT_EQ(go->GetComponent<Bullet>()->enables, 0) << "pooled copies do not wake before their spawn";
    }
    // Making sleeping copies touches the template's own active flag. Left off, it would show in
    // whatever is instantiated from the template afterwards.
    EXPECT_TRUE(bullet->activeSelf()) << "the template gets its active state back";

    engine::Transform* holder = GameObject::Create("holder")->transform();
    // The position is read back as local to the given parent.
    GameObject* a = ObjectPool::Spawn(bullet, holder, Vector3(1, 2, 3), engine::Quaternions::identity);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform()->parent(), holder);
    EXPECT_EQ(a->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(ObjectPool::IsSpawned(a));
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 1);

    // Changed while the copy is out, so that the later spawn has something to reset.
    a->transform()->SetLocalScale(Vector3(5));
    ObjectPool::Recycle(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(ObjectPool::IsSpawned(a));
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 2);
    // The waiting list is now the untouched copy followed by a, so this call clears the way to a.
    ObjectPool::Spawn(bullet);  // takes the one left from the start
    GameObject* again = ObjectPool::Spawn(bullet);
    EXPECT_EQ(again, a) << "recycled ones go to the back of the list";
    EXPECT_EQ(again->transform()->localScale(), Vector3(1)) << "spawn resets the scale";
    // One enable for each of its two spawns; the recycle in between switched it off.
    EXPECT_EQ(again->GetComponent<Bullet>()->enables, 2);

    GameObject* fresh = ObjectPool::Spawn(bullet);  // list empty: a new instance, still tracked
    EXPECT_TRUE(ObjectPool::IsSpawned(fresh));
    // The untouched copy, a and the fresh one are all out. An instance made on demand counts like
    // one made ahead.
    EXPECT_EQ(ObjectPool::CountSpawned(bullet), 3);
}

// One instance goes through three rounds. Awake appears in round 0 alone, later rounds bring just
// OnEnable, and the parent comes before its children both when waking and when being disabled.
TEST_F(ObjectPoolTest, SpawnsAndRecyclesCallTheLifeCycleInOrderEveryTime) {
    // root R -> arm A -> hand H; a hidden effect F -> spark S, which stays hidden.
    engine::TemplatePtr figure = std::make_shared<Template>("Figure", [this](GameObject& root) {
        root.AddComponent<engine::test::Recorder>(&journal, "R");
        GameObject* arm = GameObject::Create("arm", root.transform());
        arm->AddComponent<engine::test::Recorder>(&journal, "A");
        GameObject::Create("hand", arm->transform())->AddComponent<engine::test::Recorder>(&journal, "H");
        GameObject* fx = GameObject::Create("fx", root.transform());
        fx->AddComponent<engine::test::Recorder>(&journal, "F");
        // Switched off in its own right, so F and S stay out of the journal. A spawn that
        // activated children as well as the root would make them appear there.
        fx->SetActive(false);
        GameObject::Create("spark", fx->transform())->AddComponent<engine::test::Recorder>(&journal, "S");
    });
    ObjectPool::CreatePool(figure, 1);
    EXPECT_TRUE(journal.lines.empty()) << "pooled copies wait asleep";
    const engine::Quaternion turned = engine::Quaternions::Euler(Vector3(0, 90, 0));
    // Becomes false once its object is destroyed, so the check after the loop shows that recycling
    // kept the instance alive.
    Ref<GameObject> first;
    for (int round = 0; round < 3; ++round) {
        journal.Clear();
        GameObject* go = ObjectPool::Spawn(figure, Vector3(1, 2, 3), turned);
        if (round == 0) {
            first = go;
            EXPECT_THAT(journal.lines, ::testing::ElementsAre("R.Awake", "R.OnEnable", "A.Awake", "A.OnEnable", "H.Awake",
                                                              "H.OnEnable"));
        } else {
            EXPECT_EQ(go, first.Get()) << "the same instance every time";
            EXPECT_THAT(journal.lines, ::testing::ElementsAre("R.OnEnable", "A.OnEnable", "H.OnEnable")) << round;
        }
        // Without a parent it stays under the pool, which lies at the origin: the pose is the world's.
        EXPECT_EQ(go->transform()->parent(), ObjectPool::instance()->transform());
        EXPECT_NEAR(glm::length(go->transform()->position() - Vector3(1, 2, 3)), 0, 1e-5);
        EXPECT_TRUE(ObjectPool::GetPooledByName("Figure").empty()) << "only waiting instances count as pooled";
        Step();
        // Cleared after the frame, so anything recorded during the Step stays out of the check on
        // disabling.
        journal.Clear();
        ObjectPool::Recycle(go);
        EXPECT_THAT(journal.lines, ::testing::ElementsAre("R.OnDisable", "A.OnDisable", "H.OnDisable")) << round;
        EXPECT_EQ(ObjectPool::GetPooledByName("Figure").size(), 1u);
        Step();
    }
    EXPECT_TRUE(first);

    // A pool object that has been moved cannot hold them: they go to the scene's root instead.
    ObjectPool::instance()->transform()->SetPosition(Vector3(0, 10, 0));
    GameObject* go = ObjectPool::Spawn(figure, Vector3(1, 2, 3), turned);
    EXPECT_EQ(go->transform()->parent(), nullptr);
    EXPECT_EQ(go->transform()->position(), Vector3(1, 2, 3));
    ObjectPool::Recycle(go);
    // Recycling brings it back under the pool although it was spawned outside, and although the
    // pool has moved.
    EXPECT_EQ(go->transform()->parent(), ObjectPool::instance()->transform());
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(ObjectPoolTest, ASecondCreatePoolKeepsTheFirst) {
    ObjectPool::CreatePool(bullet, 1);
    GameObject* first = ObjectPool::GetPooled(bullet).front();
    // The size of 5 is ignored and nothing is topped up; WarmPool is the call that raises the
    // count of an existing pool.
    ObjectPool::CreatePool(bullet, 5);
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 1);
    EXPECT_EQ(ObjectPool::GetPooled(bullet).front(), first);
}

TEST_F(ObjectPoolTest, WithoutAPoolSpawnInstantiatesAndRecycleDestroys) {
    // No pool exists for the template, so this is a plain instance that the pool does not track.
    GameObject* go = ObjectPool::Spawn(bullet, Vector3(0, 1, 0));
    Ref<GameObject> ref(go);
    EXPECT_FALSE(ObjectPool::IsSpawned(go));
    ObjectPool::Recycle(go);
    // Destruction waits for the frame, so go may still be read here, already moved under the pool
    // object. After the Step only the Ref can be asked.
    EXPECT_EQ(go->transform()->parent(), ObjectPool::instance()->transform());
    Step();
    EXPECT_FALSE(ref);
}

TEST_F(ObjectPoolTest, DestroyedInstancesAreSkipped) {
    ObjectPool::CreatePool(bullet, 2);
    auto pooled = ObjectPool::GetPooled(bullet);
    engine::Object::Destroy(pooled[0]);
    Step();
    EXPECT_EQ(ObjectPool::Spawn(bullet), pooled[1]) << "the destroyed one at the front is passed over";

    // The last waiting copy was handed out just above, so this one and the next are new instances.
    GameObject* doomed = ObjectPool::Spawn(bullet);
    GameObject* kept = ObjectPool::Spawn(bullet);
    engine::Object::Destroy(doomed);
    Step();
    // Three are tracked as spawned: pooled[1], doomed and kept. Two go back to the waiting list,
    // and the destroyed one drops out of both counts.
    ObjectPool::RecycleAll(bullet);
    EXPECT_EQ(ObjectPool::CountSpawned(bullet), 0) << "the destroyed one is only forgotten";
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 2);  // pooled[1] and kept
    EXPECT_FALSE(kept->activeSelf());
    EXPECT_EQ(ObjectPool::CountAllPooled(), 2);
}

TEST_F(ObjectPoolTest, StartupPoolsFollowTheirMode) {
    engine::TemplatePtr poolTemplate = std::make_shared<Template>("Pool", [this](GameObject& root) {
        auto* pool = root.AddComponent<ObjectPool>();
        // In Start mode the copies are not there straight after Instantiate; the first Step makes
        // them.
        pool->startupPoolMode = StartupPoolMode::Start;
        pool->startupPools = {{3, bullet}};
    });
    GameObject* go = engine::Object::Instantiate(*poolTemplate);
    EXPECT_EQ(ObjectPool::instance(), go->GetComponent<ObjectPool>());
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 0);
    Step();
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 3);
    // An explicit call after the automatic one leaves 3 copies, not 6.
    ObjectPool::CreateStartupPools();
    EXPECT_EQ(ObjectPool::CountPooled(bullet), 3) << "start-up pools are made once";

    ObjectPool::RemovePooledByName("Bullet");
    // The list is looked at after four frames, so do not count on it being empty directly after
    // the removal call.
    Run(4);
    EXPECT_TRUE(ObjectPool::GetPooledByName("Bullet").empty());
}

}  // namespace
}  // namespace game
