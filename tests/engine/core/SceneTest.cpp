/*
 * Loads, unloads and swaps scenes and checks the exact frame and order in which it happens. The
 * fixture registers scenes that each build one object with a Recorder, and its scene event
 * listeners write into the same journal, so one list of lines shows life-cycle calls and scene
 * events in sequence. Immediate loads set up a state; asynchronous operations are then driven by
 * stepping frames.
 */
#include <gmock/gmock.h>

#include "engine/async/Task.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

class SceneTest : public EngineTest {
protected:
    // The builders run when a scene is loaded, not here, so a test's journal holds lines only from
    // the scenes it asks for.
    SceneTest() {
        SceneManager::RegisterScene("Core", [this](Scene&) {
            GameObject::Create("manager")->AddComponent<Recorder>(&journal, "core");
        });
        SceneManager::RegisterScene("Home", [this](Scene&) {
            GameObject::Create("house")->AddComponent<Recorder>(&journal, "home");
        });
        SceneManager::RegisterScene("Battle", [this](Scene&) {
            GameObject::Create("arena")->AddComponent<Recorder>(&journal, "battle");
        });
        SceneManager::sceneLoaded.Add(Delegate<Scene&, LoadSceneMode>::From(
            [this](Scene& s, LoadSceneMode) { journal.Add("loaded " + s.name()); }));
        SceneManager::sceneUnloaded.Add(
            Delegate<Scene&>::From([this](Scene& s) { journal.Add("unloaded " + s.name()); }));
    }
};

TEST_F(SceneTest, AdditiveLoadCompletesOnALaterFrame) {
    SceneManager::LoadSceneImmediate("Core");
    EXPECT_THAT(journal.lines, ElementsAre("core.Awake", "core.OnEnable", "loaded Core"));
    journal.Clear();

    AsyncOperation op = SceneManager::LoadSceneAsync("Home", LoadSceneMode::Additive);
    EXPECT_FALSE(op.isDone());
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    bool completed = false;
    op.OnCompleted([&](AsyncOperation&) { completed = true; });
    Step();
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(completed);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetSceneAt(1)->name(), "Home");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Core") << "an additive load leaves the active scene";
    // The load is carried out between Update and LateUpdate. Home therefore wakes in this frame
    // but gets no Start or Update yet, since those phases have already passed.
    EXPECT_THAT(journal.lines, ElementsAre("core.Start", "core.Update", "home.Awake", "home.OnEnable", "loaded Home",
                                           "core.LateUpdate"));

    EXPECT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneAt(1)));
    EXPECT_EQ(GameObject::Create("new")->scene()->name(), "Home") << "new objects go to the active scene";
}

TEST_F(SceneTest, UnloadDestroysTheScenesObjectsButNeverTheLastScene) {
    Scene* core = SceneManager::LoadSceneImmediate("Core");
    SceneManager::LoadSceneImmediate("Home", LoadSceneMode::Additive);
    // A Ref turns false once its object is gone, so it can still be tested after the unload, when
    // a raw pointer would dangle.
    Ref<GameObject> house(GameObject::Find("house"));
    journal.Clear();

    AsyncOperation op = SceneManager::UnloadSceneAsync("Home");
    EXPECT_TRUE(house);
    Step();
    EXPECT_TRUE(op.isDone());
    EXPECT_FALSE(house);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    // Home still gets its full Start and Update in the frame that unloads it, and "unloaded" is
    // reported only after its objects had their OnDestroy.
    EXPECT_THAT(journal.lines, ElementsAre("core.Start", "home.Start", "core.Update", "home.Update", "home.OnDisable",
                                           "home.OnDestroy", "unloaded Home", "core.LateUpdate"));

    // A refused operation reports done at once, so isDone alone does not mean success; IsValid
    // tells the two apart.
    AsyncOperation refused = SceneManager::UnloadSceneAsync(core);
    EXPECT_TRUE(refused.isDone());
    EXPECT_FALSE(refused.IsValid());
    EXPECT_TRUE(core->isLoaded());

    AsyncOperation unknown = SceneManager::LoadSceneAsync("Nowhere", LoadSceneMode::Additive);
    EXPECT_FALSE(unknown.IsValid());
    EXPECT_TRUE(log.Contains("Scene 'Nowhere' couldn't be loaded because it has not been registered."));
}

TEST_F(SceneTest, KeptObjectsSurviveASingleLoadAndAreFound) {
    SceneManager::LoadSceneImmediate("Core");
    GameObject* keeper = GameObject::Create("keeper");
    auto* rec = keeper->AddComponent<Recorder>(&journal, "keeper");
    Object::DontDestroyOnLoad(keeper);
    Ref<GameObject> manager(GameObject::Find("manager"));

    SceneManager::LoadSceneAsync("Battle", LoadSceneMode::Single);
    Step();
    EXPECT_FALSE(manager);
    // The keeper's own scene is not counted: only Battle is, although the keeper is alive
    // elsewhere.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Battle");
    EXPECT_EQ(keeper->scene()->name(), "DontDestroyOnLoad");
    auto all = Object::FindObjectsOfType<Recorder>();
    EXPECT_THAT(all, ::testing::UnorderedElementsAre(rec, GameObject::Find("arena")->GetComponent<Recorder>()));
    EXPECT_EQ(Object::FindObjectOfType<Recorder>(), all[0]);
}

TEST_F(SceneTest, ACoroutineCanAwaitASwapOfTheContentScene) {
    SceneManager::LoadSceneImmediate("Core");
    SceneManager::LoadSceneImmediate("Home", LoadSceneMode::Additive);
    // The captures live in the lambda object and not in the coroutine, so `swap` has to outlive
    // the running task.
    auto swap = [&]() -> Task<> {
        co_await SceneManager::UnloadSceneAsync(SceneManager::GetSceneAt(1));
        journal.Add("frame " + std::to_string(Time::frameCount()));
        co_await SceneManager::LoadSceneAsync("Battle", LoadSceneMode::Additive);
        journal.Add("frame " + std::to_string(Time::frameCount()));
        // Battle has taken index 1, which Home's unload freed.
        SceneManager::SetActiveScene(SceneManager::GetSceneAt(1));
    };
    Task<> t = swap();
    t.Start();
    journal.Clear();
    Run(3);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(SceneManager::GetSceneAt(0)->name(), "Core");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Battle");
    std::vector<std::string> frames;
    for (auto& l : journal.lines)
        if (l.rfind("frame", 0) == 0) frames.push_back(l);
    // Each await costs one frame: the unload ends in frame 1, and the load requested there
    // completes in frame 2, not in the same frame.
    EXPECT_THAT(frames, ElementsAre("frame 1", "frame 2"));
}

}  // namespace
}  // namespace engine::test
