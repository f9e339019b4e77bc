/*
 * Exercises the dispatcher that hands a posted payload to the callbacks registered for an event
 * id. Listeners append a line to a shared string vector, so a test reads both the order and the
 * payload of deliveries from that one vector. Registration places a callback in one of the Early,
 * Normal and Late buckets, and a post runs them in that order. The tests also pin down what
 * happens when listeners change during a post, when one throws, and how the single instance is
 * found, created and destroyed.
 */
#include "game/core/EventDispatcher.h"

#include <gmock/gmock.h>

#include "engine/core/Scene.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using ::testing::ElementsAre;

struct Listener {
    std::vector<std::string>* out;
    std::string name;
    // A payload of 5 on the listener named early gives "early:5", and an empty payload gives just
    // "early". A payload that is present must hold an int, because the cast asks for exactly that
    // type.
    void On(const engine::Any& p) { out->push_back(name + (p.has_value() ? ":" + std::to_string(engine::any_cast<int>(p)) : "")); }
    // Each call binds a new callback, and the tests count on two of them comparing equal:
    // RemoveListener is handed a fresh one, not the one that was registered. The callback points
    // at this object, so the listener must stay where it is while registered.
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
    bus().RegisterListener(kId, late.Cb(), DispatcherType::Late);
    bus().RegisterListener(kId, normal.Cb());
    bus().RegisterListener(kId, early.Cb(), DispatcherType::Early);
    bus().PostEvent(kId, 5);
    EXPECT_THAT(out, ElementsAre("early:5", "normal:5", "late:5"));

    out.clear();
    bus().PostEvent(EventID::OnDeath);  // nobody listens: nothing happens
    // Had the value 3 been accepted as a bucket, "normal" would turn up twice in the list expected
    // below.
    bus().RegisterListener(kId, normal.Cb(), static_cast<DispatcherType>(3));  // not a bucket: ignored
    bus().PostEvent(kId);
    EXPECT_THAT(out, ElementsAre("early", "normal", "late"));
}

TEST_F(EventDispatcherTest, TwiceRegisteredDeliversTwiceAndOneRemovalLeavesOne) {
    bus().RegisterListener(kId, normal.Cb());
    bus().RegisterListener(kId, normal.Cb());
    bus().PostEvent(kId);
    EXPECT_EQ(out.size(), 2u);
    out.clear();
    bus().RemoveListener(kId, normal.Cb());
    bus().PostEvent(kId);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(EventDispatcherTest, AnEmptiedEntryStaysUntilTheNextPost) {
    bus().RegisterListener(kId, normal.Cb());
    bus().RemoveListener(kId, normal.Cb());
    // Removing the last listener leaves the entry in place, and the post below is what clears it,
    // so HasEntry does not tell whether somebody is listening.
    EXPECT_TRUE(bus().HasEntry(kId, DispatcherType::Normal));
    bus().PostEvent(kId);
    EXPECT_FALSE(bus().HasEntry(kId, DispatcherType::Normal));
    EXPECT_TRUE(out.empty());
}

TEST_F(EventDispatcherTest, ChangesDuringAPostFollowTheSnapshotRules) {
    // Removes itself: still called in this post, not in the next.
    EventCallback self;
    int selfCalls = 0;
    // Only the address matters: it gives the lambda an identity, which lets the callback be
    // matched on removal.
    static const char selfKey = 0;
    self = EventCallback::FromLambda(nullptr, &selfKey, [&](const engine::Any&) {
        ++selfCalls;
        bus().RemoveListener(kId, self);
    });
    bus().RegisterListener(kId, self);
    // Adds to its own bucket (next post) and to a later bucket (this post).
    static const char adderKey = 0;
    bool added = false;
    bus().RegisterListener(kId, EventCallback::FromLambda(nullptr, &adderKey, [&](const engine::Any&) {
        // The adder runs in both posts. Without this guard the second post would register late
        // again and deliver it twice.
        if (added) return;
        added = true;
        bus().RegisterListener(kId, normal.Cb(), DispatcherType::Early);
        bus().RegisterListener(kId, late.Cb(), DispatcherType::Late);
    }), DispatcherType::Early);

    bus().PostEvent(kId);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_THAT(out, ElementsAre("late")) << "a later bucket is read after the early one ran";
    out.clear();
    bus().PostEvent(kId);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_THAT(out, ElementsAre("normal", "late"));
}

TEST_F(EventDispatcherTest, AFailingCallbackStopsTheRestOfThePost) {
    // Placed in the Early bucket so that the throw surely comes before the normal listener has its
    // turn.
    bus().RegisterListener(kId, EventCallback::From([](const engine::Any&) { throw std::runtime_error("listener failed"); }),
                           DispatcherType::Early);
    bus().RegisterListener(kId, normal.Cb());
    EXPECT_THROW(bus().PostEvent(kId), std::runtime_error);
    EXPECT_TRUE(out.empty());
}

TEST_F(EventDispatcherTest, TheSingletonIsMadeOnceKeptAcrossLoadsAndGoneAfterItsDestruction) {
    EventDispatcher* d = EventDispatcher::Instance();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(EventDispatcher::Instance(), d);
    EXPECT_EQ(d->gameObject()->name(), "(singleton)EventDispatcher");
    EXPECT_EQ(d->gameObject()->scene()->name(), "DontDestroyOnLoad");

    EventDispatcherExtension::RegisterListener(nullptr, EventID::OnUIKillAll, normal.Cb());
    EventDispatcherExtension::PostEvent(nullptr, EventID::OnUIKillAll);
    EXPECT_THAT(out, ElementsAre("normal"));

    engine::Object::Destroy(d->gameObject());
    // Destruction is carried out by the step, so Instance() is asked only afterwards.
    Step();
    EXPECT_EQ(EventDispatcher::Instance(), nullptr);
    EXPECT_EQ(EventDispatcher::Instance(), nullptr);
    const std::string warning =
        "[Singleton] Instance 'EventDispatcher' already destroyed on application quit. Won't create again - returning "
        "null.";
    // Both Instance() calls above log the warning once, which makes two. The count is taken before
    // the final post so that nothing logged there can change it.
    EXPECT_EQ(log.Count(warning), 2);
    EXPECT_NO_THROW(EventDispatcherExtension::PostEvent(nullptr, EventID::OnUIKillAll));
}

TEST_F(EventDispatcherTest, AnExistingDispatcherInTheSceneIsFoundNotCreated) {
    auto* placed = engine::GameObject::Create("Bus")->AddComponent<EventDispatcher>();
    EXPECT_EQ(EventDispatcher::Instance(), placed);
    engine::GameObject::Create("Bus2")->AddComponent<EventDispatcher>();
    EXPECT_EQ(EventDispatcher::Instance(), placed) << "a second one does not replace the registered one";
}

TEST_F(EventDispatcherTest, ReplacedListsAreFreedAtTheEndOfTheFrameEvenWhenTheBusIsInactive) {
    auto* bus = EventDispatcher::Instance();
    auto cb = EventCallback::From([](const engine::Any&) {});
    bus->RegisterListener(EventID::OnHit, cb);
    bus->RegisterListener(EventID::OnHit, cb);
    bus->RemoveListener(EventID::OnHit, cb);
    // The first registration has no earlier list to replace. The second registration and the
    // removal each replace one, which leaves two waiting to be freed.
    EXPECT_EQ(bus->RetiredListCount(), 2u);
    bus->gameObject()->SetActive(false);
    Step();
    EXPECT_EQ(bus->RetiredListCount(), 0u);
}

}  // namespace
}  // namespace game
