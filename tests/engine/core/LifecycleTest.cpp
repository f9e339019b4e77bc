/*
 * Fixes the order in which the engine calls behaviours and the moments at which objects wake,
 * start, update and die. Recorder components write each callback into one shared journal; a test
 * acts, advances frames with Step or Run, and compares the lines exactly. Clearing the journal
 * between phases keeps each comparison to the calls of that phase. Other tests use small
 * behaviours with counters or flags to cover spawning, templates, exceptions, application
 * notifications, scaled time and fixed steps.
 */
#include <gmock/gmock.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

class Lifecycle : public EngineTest {
protected:
    // Refers to the fixture's own journal, so clearing either name clears both.
    Journal& j = journal;
};

TEST_F(Lifecycle, CallsRunInPlatformOrder) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>(&j, "a");
    EXPECT_THAT(j.lines, ElementsAre("a.Awake", "a.OnEnable"));  // at once, before any frame
    j.Clear();

    Step();
    EXPECT_THAT(j.lines, ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
    j.Clear();
    Step();
    EXPECT_THAT(j.lines, ElementsAre("a.Update", "a.LateUpdate"));
    j.Clear();

    // Both switches call back at once, without a frame, while Destroy adds nothing to the journal
    // until the next frame ends.
    go->SetActive(false);
    go->SetActive(true);
    Object::Destroy(go);
    EXPECT_THAT(j.lines, ElementsAre("a.OnDisable", "a.OnEnable"));
    j.Clear();
    Step();  // still updated in the frame it was destroyed in, then torn down at its end
    EXPECT_THAT(j.lines, ElementsAre("a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(Lifecycle, DisabledOrInactiveBehavioursWaitForTheirStart) {
    GameObject* go = GameObject::Create("a");
    go->SetActive(false);
    // Adding to an inactive object delays even Awake, unlike the immediate wake on an active one.
    auto* r = go->AddComponent<Recorder>(&j, "a");
    Step();
    EXPECT_TRUE(j.lines.empty()) << "nothing runs on an object that was never active";

    // Disabling before activation separates the two conditions: Awake needs only an active object,
    // while OnEnable and Start also need an enabled behaviour.
    r->SetEnabled(false);
    go->SetActive(true);
    Step();
    EXPECT_THAT(j.lines, ElementsAre("a.Awake")) << "a disabled behaviour wakes but does not start";
    j.Clear();

    r->SetEnabled(true);
    Step();
    EXPECT_THAT(j.lines, ElementsAre("a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"));
    j.Clear();
    r->SetEnabled(false);
    r->SetEnabled(true);
    Step();
    EXPECT_THAT(j.lines, ElementsAre("a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate"))
        << "Start runs once in a behaviour's life";
}

// Creates one recording child, from either Start or Update as the flag says. The done flag matters
// in Update, which would otherwise spawn another child every frame.
struct Spawner : Behaviour {
    Spawner(Journal* j, bool inStart) : journal(j), spawnInStart(inStart) {}
    Journal* journal;
    bool spawnInStart;
    bool done = false;
    void Spawn() {
        if (done) return;
        done = true;
        GameObject::Create("child")->AddComponent<Recorder>(journal, "new");
    }
    void Start() override {
        if (spawnInStart) Spawn();
    }
    void Update() override {
        journal->Add("spawner.Update");
        if (!spawnInStart) Spawn();
    }
};

TEST_F(Lifecycle, BehaviourCreatedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
    GameObject::Create("s")->AddComponent<Spawner>(&j, false);
    Step();
    EXPECT_THAT(j.lines, ElementsAre("spawner.Update", "new.Awake", "new.OnEnable"))
        << "no Update or LateUpdate before Start";
    // In the next frame the pending Start runs ahead of all updates, so new.Start comes even
    // before the older spawner's Update.
    j.Clear();
    Step();
    EXPECT_THAT(j.lines, ElementsAre("new.Start", "spawner.Update", "new.Update", "new.LateUpdate"));
}

TEST_F(Lifecycle, BehaviourCreatedDuringStartStartsAndUpdatesInTheSameFrame) {
    // Behaviours created while starts are being run join the same round. The child therefore
    // starts before spawner.Update and gets its own updates in this frame.
    GameObject::Create("s")->AddComponent<Spawner>(&j, true);
    Step();
    EXPECT_THAT(j.lines, ElementsAre("new.Awake", "new.OnEnable", "new.Start", "spawner.Update", "new.Update",
                                     "new.LateUpdate"));
}

// Captures what is already built when Awake runs. seenInAwake stays -1 if Awake never ran, would
// be 0 if it ran before the builder set value, and is 7 when it ran afterwards.
struct Configured : Behaviour {
    int value = 0;
    int seenInAwake = -1;
    bool childSeenActive = false;
    void Awake() override {
        seenInAwake = value;
        childSeenActive = transform()->childCount() > 0 && transform()->GetChild(0)->gameObject()->activeInHierarchy();
    }
};

TEST_F(Lifecycle, TemplatesWakeOnlyOnceTheWholeTreeIsBuilt) {
    // The builder runs again for each Instantiate and captures locals by reference, so the
    // template must not be used after this test's scope ends.
    Template tmpl("Crate", [&](GameObject& root) {
        auto* c = root.AddComponent<Configured>();
        GameObject::Create("lid", root.transform())->AddComponent<Recorder>(&j, "lid");
        c->value = 7;  // authored after AddComponent: Awake must already see it
    });
    GameObject* go = Object::Instantiate(tmpl, nullptr, Vector3(1, 2, 3), Quaternions::identity);
    auto* c = go->GetComponent<Configured>();
    EXPECT_EQ(go->name(), "Crate(Clone)");
    EXPECT_EQ(c->seenInAwake, 7);
    EXPECT_TRUE(c->childSeenActive);
    EXPECT_THAT(j.lines, ElementsAre("lid.Awake", "lid.OnEnable"));
    EXPECT_EQ(go->transform()->position(), Vector3(1, 2, 3));

    // Under a parent the given pose is a world pose, as everywhere on this platform.
    GameObject* mount = GameObject::Create("mount");
    mount->transform()->SetPosition({10, 0, 0});
    mount->transform()->SetEulerAngles({0, 90, 0});
    GameObject* mounted = Object::Instantiate(tmpl, mount->transform(), Vector3(10, 0, 1), Quaternions::identity);
    EXPECT_EQ(mounted->transform()->parent(), mount->transform());
    EXPECT_NEAR(glm::length(mounted->transform()->position() - Vector3(10, 0, 1)), 0.0f, 1e-4f);
    // The requested point lies (0, 0, 1) from the mount in world space. The mount's 90 degree turn
    // about Y carries local -X to world +Z, so the local position is (-1, 0, 0).
    EXPECT_NEAR(glm::length(mounted->transform()->localPosition() - Vector3(-1, 0, 0)), 0.0f, 1e-4f);
    EXPECT_LT(Quaternions::Angle(mounted->transform()->rotation(), Quaternions::identity), 0.01f);
    j.Clear();

    j.Clear();
    // An inactive template gives a clone whose whole tree sleeps; the callbacks come only when the
    // clone itself is activated.
    tmpl.SetActive(false);
    GameObject* sleeping = Object::Instantiate(tmpl);
    EXPECT_FALSE(sleeping->activeSelf());
    EXPECT_TRUE(j.lines.empty());
    sleeping->SetActive(true);
    EXPECT_THAT(j.lines, ElementsAre("lid.Awake", "lid.OnEnable"));
}

TEST_F(Lifecycle, DestroyIsDeferredAndRefsReadNullAfterwards) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    auto* rec = child->AddComponent<Recorder>(&j, "child");
    Ref<GameObject> parentRef(parent);
    Ref<Recorder> recRef(rec);
    Ref<Transform> childTransform(child->transform());
    j.Clear();

    // Only the parent is named, but the child goes with it. Until the frame ends the child can
    // still be found and still gets its Start and updates.
    Object::Destroy(parent);
    EXPECT_TRUE(parentRef) << "destruction waits for the end of the frame";
    EXPECT_EQ(GameObject::Find("child"), child);
    Step();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(recRef);
    EXPECT_FALSE(childTransform);
    EXPECT_TRUE(recRef == nullptr);
    EXPECT_EQ(GameObject::Find("child"), nullptr);
    EXPECT_THAT(j.lines, ElementsAre("child.Start", "child.Update", "child.LateUpdate", "child.OnDisable",
                                     "child.OnDestroy"));
    // A dead reference compares equal to null, yet using it throws instead of reaching the
    // destroyed object.
    EXPECT_THROW(recRef->enabled(), MissingReferenceException);
}

TEST_F(Lifecycle, DelayedDestroyAndComponentDestroy) {
    GameObject* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>(&j, "a");
    Ref<Recorder> rr(r);
    Ref<GameObject> ref(go);
    Object::Destroy(r);
    Step();
    EXPECT_FALSE(rr);
    EXPECT_TRUE(ref) << "destroying a component leaves its object";
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);

    Object::Destroy(go, 0.5f);
    // 29 frames make about 0.483 s, short of the 0.5 s delay; two more make about 0.517 s.
    // Stopping a frame either side of 30 keeps rounding from deciding the result.
    Run(29, 1.0f / 60);
    EXPECT_TRUE(ref);
    Run(2, 1.0f / 60);
    EXPECT_FALSE(ref);

    GameObject* other = GameObject::Create("b");
    // A transform cannot be destroyed by itself; the request ends in a logged message.
    Object::Destroy(other->transform());
    Step();
    EXPECT_TRUE(log.Contains("Can't destroy Transform component of 'b'. If you want to destroy the game object, "
                             "please call 'Destroy' on the game object instead."));
}

struct Thrower : Behaviour {
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(Lifecycle, AnExceptionInOneBehaviourIsLoggedAndTheOthersRun) {
    GameObject::Create("bad")->AddComponent<Thrower>();
    GameObject::Create("good")->AddComponent<Recorder>(&j, "good");
    // Drops the Awake and OnEnable lines, leaving only what the frame with the exception produces.
    j.Clear();
    Step();
    EXPECT_THAT(j.lines, ElementsAre("good.Start", "good.Update", "good.LateUpdate"));
    EXPECT_TRUE(log.Contains("Update of 'bad': boom"));
}

struct AppListener : Behaviour {
    std::vector<std::string> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void OnApplicationQuit() override { seen.push_back("quit"); }
};

TEST_F(Lifecycle, ApplicationNotificationsReachActiveObjectsOnly) {
    auto* on = GameObject::Create("on")->AddComponent<AppListener>();
    GameObject* offObject = GameObject::Create("off");
    auto* off = offObject->AddComponent<AppListener>();
    // Deactivated after the component was added, so the listener has already woken and is left out
    // purely because its object is inactive.
    offObject->SetActive(false);
    engine().SendApplicationPause(true);
    engine().SendApplicationFocus(false);
    engine().SendApplicationPause(false);
    engine().SendApplicationQuit();
    EXPECT_THAT(on->seen, ElementsAre("pause", "blur", "resume", "quit"));
    EXPECT_TRUE(off->seen.empty());
}

TEST_F(Lifecycle, TimeFollowsScaleAndClamp) {
    Time::SetTimeScale(0.5f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    Step(2.0f);  // a hitch is clamped to maximumDeltaTime
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::maximumDeltaTime());
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime() * 0.5f);
    // The clamp limits the deltas only: real time still advances by the full 0.1 + 2.0 s.
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 2.1f);
    EXPECT_EQ(Time::frameCount(), 2);
    // A negative scale is refused and the earlier 0.5 stays.
    Time::SetTimeScale(-1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

struct FixedCounter : Behaviour {
    int fixed = 0;
    float dtSeen = 0;
    void FixedUpdate() override {
        ++fixed;
        // Inside a fixed step deltaTime reads the fixed step length, here 0.02, although the
        // frames that drive it last 0.01 s.
        dtSeen = Time::deltaTime();
    }
};

TEST_F(Lifecycle, StartRunsBeforeTheFirstFixedUpdate) {
    struct Fixed : Recorder {
        using Recorder::Recorder;
        void FixedUpdate() override { Rec("FixedUpdate"); }
    };
    GameObject::Create("f")->AddComponent<Fixed>(&journal, "f");
    journal.Clear();
    Step(0.02f);  // one fixed step
    EXPECT_THAT(journal.lines, ElementsAre("f.Start", "f.FixedUpdate", "f.Update", "f.LateUpdate"));
}

TEST_F(Lifecycle, FixedStepsCatchUpWithGameTime) {
    auto* f = GameObject::Create("f")->AddComponent<FixedCounter>();
    Step(0.01f);  // less than one fixed step
    EXPECT_EQ(f->fixed, 0);
    // The 0.01 s left from the first frame is carried over. Eleven frames give 0.11 s; five steps
    // use 0.10 s and 0.01 s remains.
    Run(10, 0.01f);  // 0.11 s in all: five 0.02 s steps
    EXPECT_EQ(f->fixed, 5);
    EXPECT_FLOAT_EQ(f->dtSeen, 0.02f);
    // One second of real frames at scale 0 adds no game time, so nothing builds up towards another
    // step.
    Time::SetTimeScale(0);
    Run(10, 0.1f);
    EXPECT_EQ(f->fixed, 5) << "no fixed steps while time stands still";
}

}  // namespace
}  // namespace engine::test
