// The collision, trigger-stay and controller-hit calls, and the world's counts, on small scenes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/physics/Collision.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

// What one collision call carried, copied out of the call.
struct Seen {
    std::string other;
    int contacts = 0;
    // These stay zero, and the collider pointers below stay null, when a call has no contact to
    // copy from, as with the ball's exit from the floor.
    Vector3 point{0}, normal{0}, relativeVelocity{0}, impulse{0};
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
};

// Takes the first contact only, and only when there is one, so a call without contacts leaves the
// defaults in place. The copy is made inside the handler so that a test can look at it after Tick
// has returned.
Seen Copy(const Collision& c) {
    Seen s;
    s.other = c.gameObject->name();
    s.contacts = c.contactCount();
    if (s.contacts > 0) {
        s.point = c.GetContact(0).point;
        s.normal = c.GetContact(0).normal;
        s.thisCollider = c.GetContact(0).thisCollider;
        s.otherCollider = c.GetContact(0).otherCollider;
    }
    s.relativeVelocity = c.relativeVelocity;
    s.impulse = c.impulse;
    s.rigidbody = c.rigidbody;
    s.transform = c.transform;
    return s;
}

// The enter and exit handlers write through lines without checking it, so it must be set before
// the first contact; CallbackTest::Log does that as it adds the component. A later enter or exit
// overwrites the stored copy, so the two fields hold the latest call of their kind.
struct CollisionLog : Behaviour {
    std::vector<std::string>* lines = nullptr;
    Seen enter, exit;
    int stays = 0;
    void OnCollisionEnter(const Collision& c) override {
        lines->push_back(gameObject()->name() + " enter " + c.gameObject->name());
        enter = Copy(c);
    }
    // Stays are counted and not written to lines, because their number depends on how long a body
    // takes to fall asleep and would spoil the exact comparisons of lines.
    void OnCollisionStay(const Collision&) override { ++stays; }
    void OnCollisionExit(const Collision& c) override {
        lines->push_back(gameObject()->name() + " exit " + c.gameObject->name());
        exit = Copy(c);
    }
};

class CallbackTest : public PhysicsTest {
protected:
    // Call this before the Tick whose contacts matter. Logs made here share one list, which is
    // what lets a test check the order of calls across different objects.
    CollisionLog* Log(GameObject* go) {
        auto* l = go->AddComponent<CollisionLog>();
        l->lines = &lines;
        return l;
    }
    std::vector<std::string> lines;
};

TEST_F(CallbackTest, ABallLandingOnTheFloorEntersStaysWhileAwakeAndExitsWhenItJumps) {
    GameObject* floor = Floor(0);
    GameObject* ball = Ball("Ball", {0, 2.5f, 0}, 0.5f);  // falls 2 m: about 6.3 m/s on landing
    CollisionLog* floorLog = Log(floor);
    CollisionLog* ballLog = Log(ball);
    // The 2 m fall takes about 0.64 s, or 32 steps of 0.02 s, so some 28 of the 60 steps remain
    // for the stay calls counted below.
    Tick(60);
    // The floor's collider was made first, so its side is called first.
    ASSERT_EQ(lines, (std::vector<std::string>{"Floor enter Ball", "Ball enter Floor"}));

    const Seen& b = ballLog->enter;
    ASSERT_GE(b.contacts, 1);
    EXPECT_NEAR(b.point.y, 0.0f, 0.08f);  // within the landing step's overlap
    EXPECT_NEAR(b.normal.y, 1.0f, 1e-3f);  // from the floor toward the ball
    EXPECT_EQ(b.thisCollider, ball->GetComponent<SphereCollider>());
    EXPECT_EQ(b.otherCollider, floor->GetComponent<BoxCollider>());
    // The floor has a collider but no Rigidbody, so the ball is told of no body and the transform
    // falls back to the floor's own.
    EXPECT_EQ(b.rigidbody, nullptr);
    EXPECT_EQ(b.transform, floor->transform());
    EXPECT_NEAR(b.relativeVelocity.y, 6.3f, 0.3f);  // the floor rising toward the ball, as they met
    EXPECT_GT(b.impulse.y, 0.0f);

    // The floor's call describes the same contact from the other side: thisCollider and
    // otherCollider trade places, and the normal, relative velocity and impulse change sign.
    const Seen& f = floorLog->enter;
    EXPECT_NEAR(f.normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(f.thisCollider, floor->GetComponent<BoxCollider>());
    EXPECT_EQ(f.rigidbody, ball->GetComponent<Rigidbody>());
    EXPECT_EQ(f.transform, ball->transform());
    EXPECT_NEAR(f.relativeVelocity.y, -b.relativeVelocity.y, 1e-5f);
    EXPECT_NEAR(f.impulse.y, -b.impulse.y, 1e-5f);

    // Resting: a stay every step while awake, none once asleep.
    EXPECT_GT(ballLog->stays, 10);
    auto* rb = ball->GetComponent<Rigidbody>();
    // Six seconds are enough for the ball to come to rest and fall asleep; the assertion after it
    // guards the stay counts, which would prove nothing with the ball still awake.
    Tick(300);
    ASSERT_TRUE(rb->IsSleeping());
    const int asleep = ballLog->stays;
    Tick(20);
    EXPECT_EQ(ballLog->stays, asleep);
    EXPECT_EQ(floorLog->stays, ballLog->stays);

    // Dropping the enter lines leaves just what the jump causes. VelocityChange ignores mass, so
    // the ball leaves at 5 m/s and is about 0.8 m up after 10 steps, well clear of the floor.
    lines.clear();
    rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    Tick(10);
    EXPECT_EQ(lines, (std::vector<std::string>{"Floor exit Ball", "Ball exit Floor"}));
    // By the time of the exit the pair no longer touches, so the call names the other object but
    // carries no contact points.
    EXPECT_EQ(ballLog->exit.contacts, 0);
    EXPECT_EQ(ballLog->exit.other, "Floor");
}

// The cart has the body but no collider, and the wheel has the collider but no body. Calls for the
// wheel's contacts go to the cart, while the floor and the zone are still named by the collider's
// own object, so the floor logs "Wheel" and not "Cart".
TEST_F(CallbackTest, ABodysObjectHearsWhatItsChildCollidersTouch) {
    Floor(0);
    // As a trigger the zone reports the wheel without stopping it. It spans y 1.25 to 1.75,
    // between the wheel's start at 2.5 and the floor, so its enter and exit both come before the
    // landing.
    GameObject* zone = Box("Zone", {0, 1.5f, 0}, {4, 0.5f, 4}, 0, true);
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->SetPosition({0, 3, 0});
    auto* rb = cart->AddComponent<Rigidbody>();
    GameObject* wheel = GameObject::Create("Wheel", cart->transform());
    wheel->transform()->SetLocalPosition({0, -0.5f, 0});
    auto* wheelCollider = wheel->AddComponent<SphereCollider>();
    CollisionLog* cartLog = Log(cart);
    // The trigger log writes to the same list as the collision logs, so one comparison covers the
    // order of both kinds of call.
    cart->AddComponent<TriggerLog>()->lines = &lines;
    CollisionLog* floorLog = Log(GameObject::Find("Floor"));
    (void)zone;
    Tick(80);
    EXPECT_EQ(lines, (std::vector<std::string>{"Cart enter Zone", "Cart exit Zone", "Floor enter Wheel", "Cart enter Floor"}));
    EXPECT_EQ(cartLog->enter.thisCollider, wheelCollider);
    EXPECT_EQ(floorLog->enter.rigidbody, rb);
    EXPECT_EQ(floorLog->enter.transform, cart->transform());  // the body, as ray hits name it
    EXPECT_EQ(floorLog->enter.other, "Wheel");
}

// Three components on the floor hear each landing in turn: the log, one that throws and one that
// may destroy the other object. A failure in one must not silence the next, and a destroyed object
// must not be called.
TEST_F(CallbackTest, CallsSurviveThrowsDestructionAndDisabling) {
    struct Thrower : Behaviour {
        void OnCollisionEnter(const Collision&) override { throw std::runtime_error("bad landing"); }
    };
    struct Crusher : Behaviour {
        void OnCollisionEnter(const Collision& c) override {
            // This destroys the ball while its contact is still being reported. The floor's side
            // comes first, so the ball's own enter is still due at that moment and has to be
            // dropped. The name check spares the box, whose enter is expected.
            if (c.gameObject->name() == "Doomed") Object::DestroyImmediate(c.gameObject);
        }
    };
    GameObject* floor = Floor(0);
    Log(floor);
    floor->AddComponent<Thrower>();
    floor->AddComponent<Crusher>();
    GameObject* doomed = Ball("Doomed", {0, 1, 0}, 0.5f);
    Log(doomed);
    GameObject* box = Box("Box", {5, 1, 0}, {1, 1, 1});
    box->AddComponent<Rigidbody>();
    Log(box);
    // Both objects start half a metre above the floor and land after about 16 steps. The floor
    // then hears two landings, and its Thrower throws at each, which gives the two logged errors.
    Tick(40);
    // The throw is logged and the rest still run; the crushed ball hears nothing after it died.
    EXPECT_EQ(log.Count("OnCollisionEnter: bad landing"), 2);
    EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"Floor enter Doomed", "Floor enter Box", "Box enter Floor"}));

    // A collider switched off while touching leaves at once.
    lines.clear();
    // No Tick runs between this call and the check, so both exits must be delivered from within
    // SetEnabled. The five steps afterwards show that they are not sent a second time.
    box->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(lines, (std::vector<std::string>{"Floor exit Box", "Box exit Floor"}));
    Tick(5);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(CallbackTest, TriggerStayEveryStepWhileSomethingAwakeIsInside) {
    struct StayCounter : Behaviour {
        int stays = 0;
        void OnTriggerStay(Collider&) override { ++stays; }
    };
    GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto* counter = zone->AddComponent<StayCounter>();
    // The crate starts outside, with its near side at x = -2.75 against the zone's at -1, and is
    // moved in before any step has run. The first step therefore reports an enter and no stay, and
    // the next five add one stay each.
    GameObject* crate = Box("Crate", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
    crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
    crate->transform()->SetPosition({0, 0, 0});
    Tick();  // the enter
    EXPECT_EQ(counter->stays, 0);
    Tick(5);
    EXPECT_EQ(counter->stays, 5);
    // The step that finds the crate gone does not count as a stay either, so the total remains 5.
    crate->transform()->SetPosition({-3, 0, 0});
    Tick(5);
    EXPECT_EQ(counter->stays, 5);

    // A body asleep in a trigger is not reported staying.
    Floor(-1);
    // The ball is placed exactly at rest: its lowest point is at -1, the top of the floor, and its
    // centre lies within the zone's -1 to 1. It can fall asleep there without leaving the trigger.
    GameObject* ball = Ball("Ball", {0, -0.5f, 0}, 0.5f);
    Tick(300);
    ASSERT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
    const int before = counter->stays;
    Tick(10);
    EXPECT_EQ(counter->stays, before);
}

// What a Move touched, with a push for light bodies as gameplay scripts write it.
struct HitLog : Behaviour {
    // Holds one list of names per NextMove, and starts with an empty one so that back() is valid
    // before the first NextMove.
    std::vector<std::vector<std::string>> perMove{{}};
    std::vector<ControllerColliderHit> last;
    float pushSpeed = 0;
    bool stepBack = false;
    void OnControllerColliderHit(const ControllerColliderHit& hit) override {
        perMove.back().push_back(hit.gameObject->name());
        last.push_back(hit);
        // The push needs a body that is free to move. The limit on moveDirection.y leaves out hits
        // from the downward part of a Move, so a body the character stands on is not pushed.
        if (pushSpeed > 0 && hit.rigidbody && !hit.rigidbody->isKinematic() && hit.moveDirection.y > -0.3f)
            hit.rigidbody->SetVelocity(Vector3(hit.moveDirection.x, 0, hit.moveDirection.z) * pushSpeed);
        if (stepBack) {
            // The flag is cleared before the nested Move, because that Move reports its own hits
            // to this same method and would otherwise start another one without end.
            stepBack = false;
            hit.controller->Move({0, -0.01f, -0.01f});  // a Move from inside the call reports its own
        }
    }
    // Call this before the outer Move. A nested Move does not call it, so its hits land in the
    // same list as those of the Move around it.
    void NextMove() {
        perMove.emplace_back();
        last.clear();
    }
};

TEST_F(CallbackTest, ControllerHitsNameEachColliderOncePerMoveAndLetScriptsPushBodies) {
    Floor(0);
    Box("Wall", {0, 1.5f, 2.1f}, {20, 3, 0.2f});  // face at z = 2
    GameObject* player = GameObject::Create("Player");
    player->transform()->SetPosition({0, 0.1f, 0});
    auto* cc = player->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    auto* hits = player->AddComponent<HitLog>();
    // Forty moves of 0.1 m would cover 4 m, twice the distance to the wall, so the last one is
    // surely pressed against it while still pushing down on the floor.
    for (int i = 0; i < 40; ++i) {
        Tick();
        hits->NextMove();
        cc->Move({0, -0.05f, 0.1f});
    }
    // The wall comes before the floor because the sideways part of a Move is reported before the
    // downward part. The hits' moveDirection shows the same split: +Z for the wall and straight
    // down for the floor, not the slanted motion that was asked for.
    EXPECT_EQ(hits->perMove.back(), (std::vector<std::string>{"Wall", "Floor"}));
    ASSERT_EQ(hits->last.size(), 2u);
    const ControllerColliderHit& wall = hits->last[0];
    EXPECT_EQ(wall.controller, cc);
    EXPECT_EQ(wall.collider, GameObject::Find("Wall")->GetComponent<BoxCollider>());
    EXPECT_EQ(wall.rigidbody, nullptr);
    EXPECT_NEAR(wall.normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(wall.point.z, 2.0f, 0.02f);
    EXPECT_NEAR(wall.moveDirection.z, 1.0f, 1e-3f);
    const ControllerColliderHit& ground = hits->last[1];
    EXPECT_NEAR(ground.moveDirection.y, -1.0f, 1e-3f);
    EXPECT_NEAR(ground.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(ground.point.y, 0.0f, 0.02f);

    // Walking into a crate: the script pushes it ahead.
    player->transform()->SetPosition({-3, 0.1f, 0});
    GameObject* crate = Box("Crate", {-1, 0.5f, 0}, {1, 1, 1});
    crate->AddComponent<Rigidbody>()->SetMass(5);
    hits->pushSpeed = 2;
    // The moves add up to 2 m at 2.5 m/s, and the crate's near face starts at x = -1.5. The crate
    // must end up beyond -0.5 and the player beyond -2, so the crate has to be driven ahead and
    // not act as a wall.
    for (int i = 0; i < 40; ++i) {
        Tick();
        hits->NextMove();
        cc->Move({0.05f, -0.05f, 0});
    }
    EXPECT_GT(crate->transform()->position().x, -0.5f);
    EXPECT_GT(player->transform()->position().x, -2.0f);

    // A Move made from inside the call reports its own hits and leaves the outer one's whole.
    player->transform()->SetPosition({10, 0.1f, 0});
    Tick();
    hits->pushSpeed = 0;
    hits->stepBack = true;
    hits->NextMove();
    cc->Move({0, -0.05f, 0});
    // The first "Floor" belongs to the outer Move and the second to the nested one. If both shared
    // one record of colliders already named, the second would be missing.
    EXPECT_EQ(hits->perMove.back(), (std::vector<std::string>{"Floor", "Floor"}));
    EXPECT_FALSE(hits->stepBack);
}

TEST_F(CallbackTest, StatsCountTheWorld) {
    Floor(0);
    Box("Zone", {5, 1, 0}, {1, 1, 1}, 0, true);
    Ball("A", {0, 0.5f, 0}, 0.5f);
    Ball("B", {3, 0.5f, 0}, 0.5f);
    GameObject* k = Box("Kinematic", {0, 5, 5}, {1, 1, 1});
    k->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* player = GameObject::Create("Player");
    player->transform()->SetPosition({20, 5, 20});
    player->AddComponent<CharacterController>();
    Tick();
    PhysicsStats s = Physics::stats();
    // The two balls and the kinematic box are bodies, but the kinematic one is not counted as
    // awake. The zone is counted as a trigger and not as a static collider, and the character
    // controller appears in neither of those counts.
    EXPECT_EQ(s.rigidbodies, 3);
    EXPECT_EQ(s.awakeRigidbodies, 2);
    EXPECT_EQ(s.staticColliders, 1);
    EXPECT_EQ(s.triggers, 1);
    EXPECT_EQ(s.characterControllers, 1);
    EXPECT_EQ(s.touchingPairs, 2);  // the two balls on the floor
    Tick(300);
    EXPECT_EQ(Physics::stats().awakeRigidbodies, 0);
}

}  // namespace
}  // namespace engine::test
