/*
 * Checks what makes two delegates equal, how an event adds, removes and calls them, and what
 * happens when a subscriber throws or its target is destroyed. Listeners append their name and the
 * value to a shared vector, so one comparison shows who ran, in which order and with which
 * argument. Equality comes first because removal from an event looks for an equal entry.
 */
#include "engine/core/Delegate.h"

#include <gmock/gmock.h>

#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

struct Listener {
    std::vector<std::string>* out;
    std::string name;
    void OnValue(int v) { out->push_back(name + std::to_string(v)); }
    void Other(int v) { out->push_back(name + "other" + std::to_string(v)); }
};

TEST(Delegates, IdentityIsTargetAndHandler) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    using D = Delegate<int>;
    EXPECT_EQ(D::Bind<&Listener::OnValue>(&a), D::Bind<&Listener::OnValue>(&a));
    EXPECT_NE(D::Bind<&Listener::OnValue>(&a), D::Bind<&Listener::OnValue>(&b));
    EXPECT_NE(D::Bind<&Listener::OnValue>(&a), D::Bind<&Listener::Other>(&a));
    // Both FromLambda calls share this key's address and the target, which is enough for equality
    // even though each lambda has its own type.
    static const char key = 0;
    EXPECT_EQ(D::FromLambda(&a, &key, [](int) {}), D::FromLambda(&a, &key, [](int) { /* another body */ }));
    // Without a target and key, an identical body gives an unequal delegate, so a caller that
    // wants to unsubscribe later must keep the original.
    auto anon = D::From([](int) {});
    EXPECT_EQ(anon, anon);
    EXPECT_NE(anon, D::From([](int) {}));
}

TEST(Delegates, EventAddRemoveAndSnapshotRules) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    Event<int> ev;
    auto da = Delegate<int>::Bind<&Listener::OnValue>(&a);
    ev += da;
    ev += Delegate<int>::Bind<&Listener::OnValue>(&b);
    ev += da;
    ev.Invoke(1);
    EXPECT_THAT(out, ElementsAre("a1", "b1", "a1"));

    out.clear();
    // The entries were a, b, a. Dropping the last leaves a, b; dropping the first would leave b, a
    // and fail the order check below.
    ev -= da;  // the most recent equal entry goes
    ev -= Delegate<int>::Bind<&Listener::Other>(&a);  // absent: nothing happens
    ev.Invoke(2);
    EXPECT_THAT(out, ElementsAre("a2", "b2"));

    // Changes made during an invocation apply to the next one.
    out.clear();
    Event<int> ev2;
    // Runs first and edits the list under the running call: b is still called for 3, and the newly
    // added a is not.
    ev2 += Delegate<int>::From([&](int v) {
        out.push_back("first" + std::to_string(v));
        ev2 += Delegate<int>::Bind<&Listener::OnValue>(&a);
        ev2 -= Delegate<int>::Bind<&Listener::OnValue>(&b);
    });
    ev2 += Delegate<int>::Bind<&Listener::OnValue>(&b);
    ev2.Invoke(3);
    EXPECT_THAT(out, ElementsAre("first3", "b3"));
}

TEST(Delegates, AThrowingSubscriberStopsTheRest) {
    std::vector<std::string> out;
    Listener a{&out, "a"};
    Event<int> ev;
    ev += Delegate<int>::From([](int) { throw std::runtime_error("no"); });
    ev += Delegate<int>::Bind<&Listener::OnValue>(&a);
    EXPECT_THROW(ev.Invoke(1), std::runtime_error);
    EXPECT_TRUE(out.empty());
}

struct Target : Behaviour {
    int calls = 0;
    void Hit(int) { ++calls; }
};

class DelegateEngineTest : public EngineTest {};

TEST_F(DelegateEngineTest, ADestroyedTargetIsSkipped) {
    auto* t = GameObject::Create("t")->AddComponent<Target>();
    Event<int> ev;
    ev += Delegate<int>::Bind<&Target::Hit>(t);
    ev.Invoke(1);
    EXPECT_EQ(t->calls, 1);
    // The counter is read before this line because t dangles afterwards.
    Object::DestroyImmediate(t->gameObject());
    EXPECT_NO_THROW(ev.Invoke(2));  // would otherwise call into freed memory
    // The dead entry is skipped but stays in the list, so the count does not drop.
    EXPECT_EQ(ev.Count(), 1);
}

}  // namespace
}  // namespace engine::test
