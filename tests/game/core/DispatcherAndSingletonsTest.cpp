/*
 * Checks three small services: the queue that carries work from other threads to the main one, the
 * singleton bases, and the logger. Queued work waits for a frame, so those tests enqueue, check
 * that nothing ran, then step. The singleton tests make a second component or destroy the first,
 * step so that destruction takes effect, and look at who is registered. The logger test sends
 * lines through each call and reads them back from both the engine log and the crash log's
 * records.
 */
#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "game/core/Logger.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/Singletons.h"
#include "engine/core/Scene.h"
#include "engine/services/CrashLog.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;

class MainThreadDispatcherTest : public engine::test::EngineTest {};

TEST_F(MainThreadDispatcherTest, AnActionFromAnotherThreadRunsInTheNextFrame) {
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    // Asking for the dispatcher does not make one, unlike the lazy singletons below: it has to be
    // placed in the scene, and until then the answer is null with a logged line.
    EXPECT_EQ(MainThreadDispatcher::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("MainThreadDispatcher could not find the MainThreadDispatcher object. Please ensure you "
                             "have added the MainThreadDispatcher object with this script to your scene."))
        << "a missing dispatcher is logged, not thrown";
    GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    Step();

    // A default thread id stands for no thread, so it cannot match the main thread's by accident
    // if the action does not run.
    std::thread::id ranOn;
    int frameRan = -1;
    std::thread worker([&] {
        MainThreadDispatcher::Instance()->Enqueue([&] {
            ranOn = std::this_thread::get_id();
            frameRan = engine::Time::frameCount();
        });
    });
    // After the join the action is surely queued and no other thread touches these locals, so the
    // checks are free of races. The -1 below shows that Enqueue did not run the action itself.
    worker.join();
    EXPECT_EQ(frameRan, -1);
    Step();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // The step after the dispatcher was made was frame 1; the one that runs the action is frame 2.
    EXPECT_EQ(frameRan, 2);

    // An action may queue more; those run in the same update.
    std::vector<int> order;
    auto* d = MainThreadDispatcher::Instance();
    // The queue starts as two actions. The first writes 1 and queues a third behind the second,
    // which gives 1, 2, 3. The dispatcher must therefore accept an Enqueue while it is running its
    // queue.
    d->Enqueue([&] {
        order.push_back(1);
        d->Enqueue([&] { order.push_back(3); });
    });
    d->Enqueue([&] { order.push_back(2); });
    Step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainThreadDispatcherTest, ARoutineCanBeQueued) {
    auto* d = GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    int stage = 0;
    // The coroutine uses the captures stored in this lambda object, so the object has to outlive
    // the task. It does, being a local of the test.
    auto routine = [&]() -> engine::Task<> {
        stage = 1;
        co_await engine::NextFrame();
        stage = 2;
    };
    // Calling routine() only makes the task. Its body starts when the dispatcher runs it, hence
    // stage 0 here, 1 after the first step and 2 after the frame it waits for.
    d->Enqueue(routine());
    EXPECT_EQ(stage, 0);
    Step();
    EXPECT_EQ(stage, 1);
    Step();
    EXPECT_EQ(stage, 2);
}

struct Lazy : LazySingleton<Lazy> {
    static Lazy* Registered() { return instance.Get(); }
};
struct Simple : SimpleSingleton<Simple> {};

class SingletonTest : public engine::test::EngineTest {};

TEST_F(SingletonTest, LazySingletonKeepsTheFirstAndStaysGoneOnceDestroyed) {
    Lazy* first = Lazy::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "Lazy");
    auto* second = GameObject::Create("extra")->AddComponent<Lazy>();
    // The Ref reads as empty once the component is destroyed, where the plain pointer would
    // dangle.
    engine::Ref<Lazy> secondRef(second);
    Step();
    EXPECT_FALSE(secondRef) << "a second instance destroys itself";
    EXPECT_EQ(Lazy::Instance(), first);

    engine::Object::Destroy(first->gameObject());
    Step();
    // After its destruction the singleton is not made again, although the first call to Instance()
    // did make one. Callers must be ready for null from then on.
    EXPECT_EQ(Lazy::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("[Singleton] Singleton was already destroyed by quiting game. Returning null"));
}

// Each rule makes a class of its own, with its own instance and its own counter, so the rules
// cannot disturb one another.
template <Duplicate rule>
struct Manager : Singleton<Manager<rule>, rule> {
    static inline int awake = 0;
    void Awake() override {
        // RegisterInstance says whether this component took the place, and the rest of Awake
        // depends on it. The "this->" is needed because the base class depends on the template
        // parameter.
        if (this->RegisterInstance()) ++awake;
    }
};

class SingletonRuleTest : public engine::test::EngineTest {
protected:
    // Who is the instance, and who is left, when a second manager is made next to the first.
    template <Duplicate rule>
    void CheckSecond(bool secondIsInstance, bool firstLives, bool secondLives) {
        using M = Manager<rule>;
        // The counter is static and outlives a test, so it starts again from zero here.
        M::awake = 0;
        engine::Ref<M> first(GameObject::Create("first")->AddComponent<M>());
        engine::Ref<M> second(GameObject::Create("second")->AddComponent<M>());
        Step();
        // Read after the step, when a component that its rule destroys is gone and its Ref is
        // empty.
        EXPECT_EQ(M::instance.Get(), secondIsInstance ? second.Get() : first.Get());
        EXPECT_EQ(static_cast<bool>(first), firstLives);
        EXPECT_EQ(static_cast<bool>(second), secondLives);
        EXPECT_EQ(M::awake, secondIsInstance ? 2 : 1) << "only a component that takes the place goes on waking";
    }
};

TEST_F(SingletonRuleTest, TheRuleDecidesWhoStaysWhenASecondIsMade) {
    {
        SCOPED_TRACE("Replaces");
        // The arguments say whether the second is the instance, whether the first lives and
        // whether the second lives. Here the first loses its place but stays in the scene.
        CheckSecond<Duplicate::Replaces>(true, true, true);
    }
    {
        SCOPED_TRACE("IsIgnored");
        // The second stays in the scene without being the instance, so both are alive but only the
        // first has the place.
        CheckSecond<Duplicate::IsIgnored>(false, true, true);
    }
    {
        SCOPED_TRACE("DestroysItself");
        CheckSecond<Duplicate::DestroysItself>(false, true, false);
    }
    {
        SCOPED_TRACE("ReplacesAndDestroysOld");
        CheckSecond<Duplicate::ReplacesAndDestroysOld>(true, false, true);
    }
}

TEST_F(SingletonRuleTest, AMissingInstanceIsLoggedAndNull) {
    using M = Manager<Duplicate::Replaces>;
    // The name passed in goes into the log line, which tells the reader who asked for the missing
    // manager.
    EXPECT_EQ(M::Require("Test"), nullptr);
    EXPECT_TRUE(log.Contains("[Singleton] Test: no " + engine::TypeNameOf<M>()));
    engine::Ref<M> made(GameObject::Create("made")->AddComponent<M>());
    EXPECT_EQ(M::Require("Test"), made.Get());
    engine::Object::Destroy(made->gameObject());
    Step();
    EXPECT_EQ(M::Require("Test"), nullptr) << "a destroyed instance reads null";
}

TEST_F(SingletonTest, SimpleSingletonTakesTheLastCreated) {
    Simple* made = Simple::Instance();
    EXPECT_EQ(made->gameObject()->name(), "Simple");
    auto* later = GameObject::Create("later")->AddComponent<Simple>();
    // The opposite of the lazy rule: the newest component takes the place, even though an instance
    // had already been handed out.
    EXPECT_EQ(Simple::Instance(), later);
}

// A persistent singleton's Awake may reach Instance() again (directly or through another
// singleton) without freezing the game.
struct SelfAwareService : PersistentLazySingleton<SelfAwareService> {
    static inline SelfAwareService* seenInAwake = nullptr;
    // This runs while the outer Instance() call is still making the object, so the inner call must
    // return the same object and not wait for the outer one.
    void Awake() override { seenInAwake = Instance(); }
};

TEST_F(SingletonTest, APersistentSingletonMayReachItselfFromAwake) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in a child process. If Instance() freezes there, the alarm ends the child
    // after five seconds and the test fails instead of hanging. The exit code is 0 only when Awake
    // saw the same object that the caller got.
    EXPECT_EXIT(
        {
            alarm(5);
            SelfAwareService* s = SelfAwareService::Instance();
            std::_Exit(s && SelfAwareService::seenInAwake == s ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A lazy singleton reached while a scene is being built (its Awake waits for the build's end)
// is there at once, and only one is made.
struct LazyService : LazySingleton<LazyService> {};

TEST_F(SingletonTest, ALazySingletonReachedWhileASceneIsBuiltIsThere) {
    LazyService* first = nullptr;
    LazyService* second = nullptr;
    // Both calls are made inside the builder, which LoadSceneImmediate runs below. If registration
    // waited for Awake, the second call would find nothing and make another.
    engine::SceneManager::RegisterScene("Level", [&](engine::Scene&) {
        first = LazyService::Instance();
        second = LazyService::Instance();
    });
    engine::SceneManager::LoadSceneImmediate("Level");
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(engine::Object::FindObjectsOfType<LazyService>().size(), 1u);
}

class LoggerTest : public engine::test::EngineTest {};

TEST_F(LoggerTest, LinesGoToTheLogAndTheBreadcrumbs) {
    Logger::d(std::vector<std::string>{"a", "b"});
    Logger::d("ids", {3, 1, 4});
    Logger::d("ids", {});
    Logger::w("careful");
    Logger::e("broken");
    Logger::LogEditor("head", "body");
    auto lines = log.Entries();
    // Six calls but five lines: LogEditor adds none to the log here.
    ASSERT_EQ(lines.size(), 5u);
    // Each word is followed by a space, the last one too, whereas the numbers below have " - "
    // only between them.
    EXPECT_EQ(lines[0].message, "a b ");
    EXPECT_EQ(lines[1].message, "ids: 3 - 1 - 4");
    EXPECT_EQ(lines[2].message, "ids: ");
    EXPECT_EQ(lines[3].type, engine::LogType::Warning);
    EXPECT_EQ(lines[4].type, engine::LogType::Error);

    Logger::CrashlyticsSetKey("level", "3");
    EXPECT_EQ(engine::CrashLog::CustomKeys().at("level"), "3");
    auto records = engine::CrashLog::RecentRecords();
    ASSERT_GE(records.size(), 5u);
    // Searched and not compared whole, because a record may carry more than the message.
    EXPECT_NE(records[0].find("a b "), std::string::npos);
    EXPECT_NE(records[4].find("broken"), std::string::npos);
}

}  // namespace
}  // namespace game
