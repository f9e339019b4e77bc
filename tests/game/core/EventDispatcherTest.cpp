/*
 * Checks the event bus: who is called by a post, in what order, and what happens when callbacks
 * change the list while it is being walked. Listeners register under an event id in an early,
 * normal or late bucket, and a post goes through the buckets in that order. The test listeners
 * append their names to one shared list, so its content is the exact order of the calls. A removal
 * only marks a registration; the list itself is squeezed later, between frames, so a running post
 * can go on.
 */
#include "game/core/EventDispatcher.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/core/Scene.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using ::testing::ElementsAre;

// Writes its name to the shared list, with the payload behind it when there is one: "early:5" for
// a post with 5, plain "early" without. A payload has to be an int.
struct Listener {
    std::vector<std::string>* out;
    std::string name;
    void On(const engine::Any& p) { out->push_back(name + (p.has_value() ? ":" + std::to_string(engine::any_cast<int>(p)) : "")); }
    // The callback holds this object's address, so the listener must outlive its registration and
    // stay where it is. Two callbacks made for the same listener count as equal, which is why a
    // fresh Cb() can be used for removal.
    EventCallback Cb() { return EventCallback::Bind<&Listener::On>(this); }
};

class EventDispatcherTest : public engine::test::EngineTest {
protected:
    EventDispatcher& bus() { return *EventDispatcher::Instance(); }
    std::vector<std::string> out;
    Listener early{&out, "early"}, normal{&out, "normal"}, late{&out, "late"};
    static constexpr int kId = static_cast<int>(EventID::OnHit);
};

TEST_F(EventDispatcherTest, BucketsDeliverEarlyNormalLateWhateverTheRegistrationOrder) {
    // Registered in reverse on purpose: the bucket decides the order, not the time of
    // registration.
    bus().RegisterListener(kId, late.Cb(), DispatcherType::Late);
    bus().RegisterListener(kId, normal.Cb());
    bus().RegisterListener(kId, early.Cb(), DispatcherType::Early);
    bus().PostEvent(kId, 5);
    EXPECT_THAT(out, ElementsAre("early:5", "normal:5", "late:5"));

    out.clear();
    bus().PostEvent(EventID::OnDeath);  // nobody listens: nothing happens
    bus().RegisterListener(kId, normal.Cb(), static_cast<DispatcherType>(3));  // not a bucket: ignored
    bus().PostEvent(kId);
    // Each name appears once, so the registration with the unknown bucket value added nothing.
    EXPECT_THAT(out, ElementsAre("early", "normal", "late"));
}

TEST_F(EventDispatcherTest, TwiceRegisteredDeliversTwiceAndOneRemovalLeavesOne) {
    bus().RegisterListener(kId, normal.Cb());
    bus().RegisterListener(kId, normal.Cb());
    bus().PostEvent(kId);
    EXPECT_EQ(out.size(), 2u);
    out.clear();
    // Takes away one registration, not every equal one, so adds and removals have to be paired.
    bus().RemoveListener(kId, normal.Cb());
    bus().PostEvent(kId);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(EventDispatcherTest, AnEmptiedEntryStaysUntilTheNextPost) {
    bus().RegisterListener(kId, normal.Cb());
    bus().RemoveListener(kId, normal.Cb());
    // HasEntry tells whether the bucket's entry exists, not whether somebody listens. The entry is
    // dropped by the next post.
    EXPECT_TRUE(bus().HasEntry(kId, DispatcherType::Normal));
    bus().PostEvent(kId);
    EXPECT_FALSE(bus().HasEntry(kId, DispatcherType::Normal));
    EXPECT_TRUE(out.empty());
}

TEST_F(EventDispatcherTest, ChangesDuringAPostFollowTheSnapshotRules) {
    // Removes itself: still called in this post, not in the next.
    EventCallback self;
    int selfCalls = 0;
    // The address of this variable is the lambda's identity. Lambdas cannot be compared, so the
    // bus needs the key to find the registration again on removal.
    static const char selfKey = 0;
    // The lambda captures self by reference, so by the time it is called it sees the finished
    // callback and can remove it.
    self = EventCallback::FromLambda(nullptr, &selfKey, [&](const engine::Any&) {
        ++selfCalls;
        bus().RemoveListener(kId, self);
    });
    bus().RegisterListener(kId, self);
    // Adds to its own bucket (next post) and to a later bucket (this post).
    static const char adderKey = 0;
    bool added = false;
    bus().RegisterListener(kId, EventCallback::FromLambda(nullptr, &adderKey, [&](const engine::Any&) {
        // Lets the additions happen once; otherwise every post would register two more listeners.
        if (added) return;
        added = true;
        // The early bucket is the one being walked now, so this listener waits for the next post.
        // The late bucket has not been read yet, so the one added there is called in this post.
        bus().RegisterListener(kId, normal.Cb(), DispatcherType::Early);
        bus().RegisterListener(kId, late.Cb(), DispatcherType::Late);
    }), DispatcherType::Early);

    bus().PostEvent(kId);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_THAT(out, ElementsAre("late")) << "a later bucket is read after the early one ran";
    out.clear();
    bus().PostEvent(kId);
    EXPECT_EQ(selfCalls, 1);
    // In the second post the early bucket holds the adder, which now does nothing, and then
    // normal; late follows from its own bucket. The listener that removed itself is gone.
    EXPECT_THAT(out, ElementsAre("normal", "late"));
}

TEST_F(EventDispatcherTest, AFailingCallbackStopsTheRestOfThePost) {
    bus().RegisterListener(kId, EventCallback::From([](const engine::Any&) { throw std::runtime_error("listener failed"); }),
                           DispatcherType::Early);
    bus().RegisterListener(kId, normal.Cb());
    // The exception reaches whoever posted the event. The early bucket failed, so the normal one
    // is not reached and the list stays empty.
    EXPECT_THROW(bus().PostEvent(kId), std::runtime_error);
    EXPECT_TRUE(out.empty());
}

TEST_F(EventDispatcherTest, TheSingletonIsMadeOnceKeptAcrossLoadsAndGoneAfterItsDestruction) {
    EventDispatcher* d = EventDispatcher::Instance();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(EventDispatcher::Instance(), d);
    EXPECT_EQ(d->gameObject()->name(), "(singleton)EventDispatcher");
    // Being in this scene is what keeps the bus and its registrations when another scene is
    // loaded.
    EXPECT_EQ(d->gameObject()->scene()->name(), "DontDestroyOnLoad");

    // The sender may be null: the call goes to the single bus whoever sends it.
    EventDispatcherExtension::RegisterListener(nullptr, EventID::OnUIKillAll, normal.Cb());
    EventDispatcherExtension::PostEvent(nullptr, EventID::OnUIKillAll);
    EXPECT_THAT(out, ElementsAre("normal"));

    engine::Object::Destroy(d->gameObject());
    Step();
    EXPECT_EQ(EventDispatcher::Instance(), nullptr);
    EXPECT_EQ(EventDispatcher::Instance(), nullptr);
    const std::string warning =
        "[Singleton] Instance 'EventDispatcher' already destroyed on application quit. Won't create again - returning "
        "null.";
    // Two calls after the destruction, two warnings: the line is written on each request, not just
    // the first.
    EXPECT_EQ(log.Count(warning), 2);
    // Posting must stay harmless once the bus is gone, since objects may still send events while
    // the game shuts down.
    EXPECT_NO_THROW(EventDispatcherExtension::PostEvent(nullptr, EventID::OnUIKillAll));
}

TEST_F(EventDispatcherTest, AnExistingDispatcherInTheSceneIsFoundNotCreated) {
    auto* placed = engine::GameObject::Create("Bus")->AddComponent<EventDispatcher>();
    // The search for a component already in the scene comes before making one, so a bus placed by
    // hand is used under its own name.
    EXPECT_EQ(EventDispatcher::Instance(), placed);
    engine::GameObject::Create("Bus2")->AddComponent<EventDispatcher>();
    EXPECT_EQ(EventDispatcher::Instance(), placed) << "a second one does not replace the registered one";
}

// A listener that runs an action of the test when it is called.
struct Hook {
    std::vector<std::string>* out;
    std::string name;
    // Runs after the name is written, so whatever the action causes shows up behind it in the
    // list. It may be empty.
    std::function<void()> action;
    void On(const engine::Any&) {
        out->push_back(name);
        if (action) action();
    }
    EventCallback Cb() { return EventCallback::Bind<&Hook::On>(this); }
};

TEST_F(EventDispatcherTest, APostCallsWhatWasRegisteredWhenItBeganWhateverTheCallbacksChange) {
    std::vector<Hook> hooks;
    hooks.reserve(6);
    for (const char* n : {"a", "b", "c", "d"}) hooks.push_back({&out, n, nullptr});
    // Held by pointer because the callbacks keep each hook's address, which must not change as
    // this vector grows.
    std::vector<std::unique_ptr<Hook>> late;  // registered by a callback, many, so the list's storage moves
    // Bound only after the vector has its four hooks, since their addresses are now in the
    // callbacks.
    for (auto& h : hooks) bus().RegisterListener(kId, h.Cb());
    int nested = 0;
    // Runs in both the outer and the inner post and adds a thousand listeners each time. The
    // second removal of c finds nothing left to remove.
    hooks[0].action = [&] {
        bus().RemoveListener(kId, hooks[2].Cb());  // not called yet: still called in this post
        for (int i = 0; i < 1000; ++i) {
            late.push_back(std::make_unique<Hook>(Hook{&out, "late", nullptr}));
            bus().RegisterListener(kId, late.back()->Cb());
        }
    };
    // The inner post calls this hook again, so the counter lets only the first call post; without
    // it the posts would nest without end.
    hooks[1].action = [&] {
        // A post from inside a post sees the list as it stands now.
        if (nested++ == 0) {
            out.push_back("[");
            bus().PostEvent(kId);
            out.push_back("]");
        }
    };
    bus().PostEvent(kId);
    // Cuts off "a", "b", "[" at the front and "]", "c", "d" at the back, leaving just the calls of
    // the inner post.
    std::vector<std::string> inner(out.begin() + 3, out.end() - 3);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 3), (std::vector<std::string>{"a", "b", "["}));
    EXPECT_EQ(std::vector<std::string>(out.end() - 3, out.end()), (std::vector<std::string>{"]", "c", "d"}));
    ASSERT_EQ(inner.size(), 1003u) << "the inner post: a (adding 1,000 more), b, d and the thousand, not c";
    EXPECT_EQ(inner[0], "a");
    EXPECT_EQ(inner[1], "b");
    EXPECT_EQ(inner[2], "d");
    EXPECT_EQ(std::count(inner.begin(), inner.end(), "late"), 1000);

    // With the action gone, the last post adds nothing more. What it finds is a, b, d and the
    // thousand from each of the two earlier runs of a.
    hooks[0].action = nullptr;
    out.clear();
    bus().PostEvent(kId);
    EXPECT_EQ(out.size(), 3u + 2000u) << "a, b, d and the two thousand added";
    EXPECT_EQ(std::count(out.begin(), out.end(), "c"), 0);
}

TEST_F(EventDispatcherTest, RemovalsKeepTheOrderAndAreSqueezedOutBetweenFrames) {
    std::vector<Hook> hooks;
    for (int i = 0; i < 40; ++i) hooks.push_back({&out, std::to_string(i), nullptr});
    // A second loop, because filling the vector may move its hooks and the callbacks need their
    // final addresses.
    for (auto& h : hooks) bus().RegisterListener(kId, h.Cb());
    bus().RegisterListener(kId, hooks[7].Cb());  // 7 twice: the later one goes first
    for (int i = 0; i < 40; i += 2) bus().RemoveListener(kId, hooks[static_cast<size_t>(i)].Cb());
    bus().RemoveListener(kId, hooks[7].Cb());
    // 41 registrations were made; 20 even ones and the second 7 are removed, which leaves 21
    // marked places among 20 live ones.
    EXPECT_EQ(bus().RemovedRegistrationsHeld(), 21u) << "a post may be walking the list: nothing moves during a frame";
    bus().PostEvent(kId);
    bus().gameObject()->SetActive(false);  // an inactive bus is squeezed all the same
    Step();
    EXPECT_EQ(bus().RemovedRegistrationsHeld(), 0u) << "half the list: squeezed out";
    out.clear();
    bus().PostEvent(kId);
    std::vector<std::string> odd;
    for (int i = 1; i < 40; i += 2) odd.push_back(std::to_string(i));
    EXPECT_EQ(out, odd) << "the first 7 stays, in its place";

    // Removed and registered again many times over: the list does not grow.
    for (int frame = 0; frame < 50; ++frame) {
        // Twenty rounds leave 20 removed places beside 20 live ones, half the list again, so the
        // step at the end of each frame must bring the count back to 0.
        for (int round = 0; round < 20; ++round) {
            bus().RemoveListener(kId, hooks[13].Cb());
            bus().RegisterListener(kId, hooks[13].Cb());
        }
        Step();
        ASSERT_EQ(bus().RemovedRegistrationsHeld(), 0u);
    }
    out.clear();
    bus().PostEvent(kId);
    EXPECT_EQ(out.size(), 20u);
    // Registering again puts a listener at the end: 13 has lost its old place between 11 and 15.
    EXPECT_EQ(out.back(), "13");

    // Clearing during a post: the post goes on with what it began with; the next calls nothing.
    out.clear();
    // Hook 1 is the first in the list, so the bus is cleared before the other 19 have been called;
    // they are called all the same.
    hooks[1].action = [&] { bus().ClearAllListener(); };
    bus().PostEvent(kId);
    EXPECT_EQ(out.size(), 20u);
    out.clear();
    bus().PostEvent(kId);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(bus().HasListeners(kId));
    Step();
    EXPECT_EQ(bus().RemovedRegistrationsHeld(), 0u);
}

}  // namespace
}  // namespace game
