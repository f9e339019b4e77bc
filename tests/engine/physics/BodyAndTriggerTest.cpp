// Trigger enter and exit, forces and explosions, interpolation and joints on small scenes.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

// Small scenes of boxes, balls and joints are advanced in fixed steps and checked through
// positions, velocities and the calls they cause. In the trigger tests the zone and the crate log
// into one shared vector, so the order of its strings is the order of calls across both objects.
// Moving something only sets its transform, and the enter call comes with the next step, so those
// tests move first, tick, then compare. The later tests build their own bodies and read the
// results back from transforms and rigidbodies.
class TriggerTest : public PhysicsTest {
protected:
    TriggerTest() {
        zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
        zone->AddComponent<TriggerLog>()->lines = &lines;
        // A kinematic crate moved by code passes through the zone along +X.
        crate = Box("Crate", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
        // The zone has no body, and two bodiless colliders report nothing, so the crate must carry
        // one. Kinematic keeps gravity from moving it between ticks.
        crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
        crate->AddComponent<TriggerLog>()->lines = &lines;
    }
    void MoveCrateTo(float x) {
        crate->transform()->SetPosition({x, 0, 0});
        Tick();
    }
    std::vector<std::string> lines;
    GameObject* zone;
    GameObject* crate;
};

TEST_F(TriggerTest, EnterAndExitOnceEachOnBothObjects) {
    // The zone spans x -1 to 1 and the crate is 0.25 wide to each side, so both ends of the walk
    // lie well outside. The many steps spent overlapping must add no further calls.
    for (float x = -3; x <= 3; x += 0.25f) MoveCrateTo(x);
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone enter Crate", "Crate enter Zone", "Zone exit Crate", "Crate exit Zone"}));
}

TEST_F(TriggerTest, DestroyedInsideExitsOnceAndNothingFollows) {
    MoveCrateTo(0);
    ASSERT_EQ(lines.size(), 2u);
    lines.clear();
    Object::Destroy(crate);
    // Several steps, so that a repeated exit or a late call for the dead crate would show up in
    // the log.
    Tick(5);
    // The dying crate's own behaviours are already switched off when its collider leaves.
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone exit Crate"}));
}

TEST_F(TriggerTest, DisabledInsideExitsAndEntersAgainWhenEnabled) {
    MoveCrateTo(0);
    lines.clear();
    auto* box = crate->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    // There is no tick before this check: disabling the collider delivers both exits inside
    // SetEnabled. The enter after enabling, by contrast, needs a step.
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone exit Crate", "Crate exit Zone"}));
    Tick(3);
    EXPECT_EQ(lines.size(), 2u);
    box->SetEnabled(true);
    Tick();
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Zone enter Crate");
}

TEST_F(TriggerTest, ZoneSwitchedOffFromItsOwnEnterCallReportsTheExitOnce) {
    // A pickup hides itself when touched.
    struct Hider : Behaviour {
        void OnTriggerEnter(Collider&) override { gameObject()->SetActive(false); }
    };
    zone->AddComponent<Hider>();
    MoveCrateTo(0);
    Tick(3);
    // The zone's own exit is absent because its behaviours are inactive by then. The crate still
    // gets its enter before its exit.
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone enter Crate", "Crate enter Zone", "Crate exit Zone"}));
}

TEST_F(TriggerTest, ObjectDestroyedByAnEarlierCallIsSkipped) {
    // The zone destroys whatever touches it at once; a second crate entering in the same step
    // still gets its calls, and nothing is called on the dead one.
    struct Crusher : Behaviour {
        void OnTriggerEnter(Collider& other) override { Object::DestroyImmediate(other.gameObject()); }
    };
    zone->AddComponent<Crusher>();
    GameObject* second = Box("Second", {0, 0.5f, 3}, {0.5f, 0.5f, 0.5f});
    second->AddComponent<Rigidbody>()->SetIsKinematic(true);
    second->AddComponent<TriggerLog>()->lines = &lines;
    // Both crates are placed before a single tick so that both pairs begin in the same step;
    // MoveCrateTo would tick between them. At y -0.5 and 0.5, with half height 0.25, they fit in
    // the zone without touching each other.
    crate->transform()->SetPosition({0, -0.5f, 0});
    second->transform()->SetPosition({0, 0.5f, 0});
    Tick(3);
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone enter Crate", "Zone enter Second"}));
    EXPECT_EQ(GameObject::Find("Crate"), nullptr);
    EXPECT_EQ(GameObject::Find("Second"), nullptr);
}

TEST_F(TriggerTest, StaticCollidersAndFallingBodiesAndControllers) {
    // Nothing moves in a static pair: no calls.
    Box("Rock", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    Tick(3);
    EXPECT_TRUE(lines.empty());

    // A dynamic ball falls through the zone; a controller walks into it.
    GameObject* ball = Ball("Ball", {0, 4, 0}, 0.25f);
    ball->AddComponent<TriggerLog>()->lines = &lines;
    Tick(80);
    EXPECT_LT(ball->transform()->position().y, -3.0f);
    GameObject* player = GameObject::Create("Player");
    player->transform()->SetPosition({0, -1, -4});
    auto* cc = player->AddComponent<CharacterController>();
    // Thirty moves of 0.1 take the player from z -4 to -1, the near face of the zone, so it enters
    // but never leaves. It has no TriggerLog, so only the zone's line appears.
    for (int i = 0; i < 30; ++i) {
        cc->Move({0, 0, 0.1f});
        Tick();
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone enter Ball", "Ball enter Zone", "Zone exit Ball",
                                               "Ball exit Zone", "Zone enter Player"}));
}

// A ball asleep on a floor: the scene of the sleeping-body cases below.
class SleepingBallTest : public PhysicsTest {
protected:
    SleepingBallTest() {
        floor = Floor(0);
        ball = Ball("Ball", {0, 0.5f, 0}, 0.5f);
        ball->AddComponent<TriggerLog>()->lines = &lines;
        rb = ball->GetComponent<Rigidbody>();
        Tick(250);
    }
    std::vector<std::string> lines;
    GameObject* floor;
    GameObject* ball;
    Rigidbody* rb;
};

TEST_F(SleepingBallTest, ATriggerSwitchedOnAroundItSeesItEnterAndLeave) {
    ASSERT_TRUE(rb->IsSleeping());
    // A kill zone made in place and switched on.
    GameObject* zone = GameObject::Create("Zone");
    zone->SetActive(false);
    zone->transform()->SetPosition({0, 1, 0});
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({3, 2, 3});
    box->SetIsTrigger(true);
    zone->AddComponent<TriggerLog>()->lines = &lines;
    zone->SetActive(true);
    Tick(3);
    // Calls go in the order the colliders were made: the ball's first.
    EXPECT_EQ(lines, (std::vector<std::string>{"Ball enter Zone", "Zone enter Ball"}));
    EXPECT_TRUE(rb->IsSleeping());  // looking did not wake it

    lines.clear();
    rb->AddForce({8, 0, 0}, ForceMode::VelocityChange);
    Tick(50);
    EXPECT_EQ(lines, (std::vector<std::string>{"Ball exit Zone", "Zone exit Ball"}));
}

TEST_F(PhysicsTest, ASleepingBodyFallsWhenWhatItRestsOnGoesAway) {
    struct Case {
        const char* what;
        bool crate;  // the ball rests on a crate (a body, asleep on a floor) rather than on a static floor
        void (*remove)(GameObject* floor);
    };
    const Case cases[] = {
        {"destroyed", false, [](GameObject* f) { Object::Destroy(f); }},
        {"collider disabled", false, [](GameObject* f) { f->GetComponent<BoxCollider>()->SetEnabled(false); }},
        {"moved away by code", false, [](GameObject* f) { f->transform()->SetPosition({100, -0.5f, 0}); }},
        {"collider's centre moved down", false, [](GameObject* f) { f->GetComponent<BoxCollider>()->SetCenter({0, -3, 0}); }},
        // A body on a dynamic one: the lower body goes.
        {"body below destroyed", true, [](GameObject* f) { Object::Destroy(f); }},
    };
    // One floor and one ball per case, side by side.
    std::vector<GameObject*> floors, balls;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float x = 10.0f * static_cast<float>(i);
        if (cases[i].crate) {
            Box("Ground", {x, -2.5f, 0}, {4, 1, 4});
            floors.push_back(Box("Crate", {x, -1, 0}, {2, 2, 2}));
            floors.back()->AddComponent<Rigidbody>()->SetMass(20);
        } else {
            floors.push_back(Box("Floor", {x, -0.5f, 0}, {4, 1, 4}));
        }
        balls.push_back(Ball("Ball", {x, 0.5f, 0}, 0.5f));
    }
    Tick(250);
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(balls[i]->GetComponent<Rigidbody>()->IsSleeping()) << cases[i].what;
        cases[i].remove(floors[i]);
    }
    Tick(30);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_LT(balls[i]->transform()->position().y, -0.5f) << cases[i].what;
}

TEST_F(PhysicsTest, VelocitiesSetByCodeKeepFrozenAxesStill) {
    for (bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "body in the world" : "set before the body joins");
        GameObject* go = Ball("Frozen", {0, 0, registered ? 0.0f : 10.0f}, 0.25f, false);
        auto* rb = go->GetComponent<Rigidbody>();
        const Vector3 start = go->transform()->position();
        if (!registered) go->SetActive(false);
        rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezePositionZ |
                           RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationY);
        rb->SetVelocity({1, 1, 1});
        rb->SetAngularVelocity({1, 1, 1});
        if (!registered) go->SetActive(true);
        Tick(25);
        Vector3 p = go->transform()->position();
        EXPECT_NEAR(p.x - start.x, 0.5f, 1e-3f);
        EXPECT_NEAR(p.y, start.y, 1e-5f);
        EXPECT_NEAR(p.z, start.z, 1e-5f);
        EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-6f);
        EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-6f);
        Vector3 w = rb->angularVelocity();
        EXPECT_NEAR(w.x, 0.0f, 1e-6f);
        EXPECT_NEAR(w.y, 0.0f, 1e-6f);
        EXPECT_NEAR(w.z, 1.0f, 1e-3f);
        Object::DestroyImmediate(go);
    }
}

TEST_F(PhysicsTest, ExplosionPushesAFreeBodyAwayAndLeavesAFrozenOneAndAFarOne) {
    GameObject* free = Ball("Free", {1, 0, 0}, 0.25f, false);
    GameObject* frozen = Ball("Frozen", {-1, 0, 0}, 0.25f, false);
    GameObject* far = Ball("Far", {0, 0, 8}, 0.25f, false);
    frozen->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
    for (GameObject* go : {free, frozen, far})
        go->GetComponent<Rigidbody>()->AddExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::Impulse);
    Tick(10);
    Vector3 p = free->transform()->position();
    EXPECT_GT(p.x, 1.5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    // At distance 1 of radius 5 the push fades to 10 * 0.8 = 8. Impulse divides by mass, so this
    // equals the velocity only while the body keeps a mass of 1.
    EXPECT_NEAR(free->GetComponent<Rigidbody>()->velocity().x, 10.0f * (1 - 1.0f / 5), 1e-3f);
    EXPECT_EQ(frozen->transform()->position(), Vector3(-1, 0, 0));
    EXPECT_EQ(far->transform()->position(), Vector3(0, 0, 8));

    // The upward modifier lifts: the same push from below the centre line.
    GameObject* lifted = Ball("Lifted", {1, 0, 20}, 0.25f, false);
    // The modifier of 1 lowers the point the push comes from by one unit. Without it the blast
    // would be level with the ball and v.y would stay zero.
    lifted->GetComponent<Rigidbody>()->AddExplosionForce(10, {0, 0, 20}, 5, 1, ForceMode::VelocityChange);
    Tick();
    Vector3 v = lifted->GetComponent<Rigidbody>()->velocity();
    EXPECT_GT(v.y, 0.1f);
    EXPECT_NEAR(v.y, v.x, 1e-3f);  // from (0, -1) to (1, 0): 45 degrees up
}

TEST_F(PhysicsTest, ForceModesScaleByMassAsNamed) {
    struct Case {
        ForceMode mode;
        float velocity;  // after one step of a push of 10 on mass 2
    };
    // The expected speeds are 0.1, 0.2, 5 and 10: the first two modes act over the step time, and
    // only Force and Impulse divide by mass.
    const Case cases[] = {{ForceMode::Force, 10.0f / 2 * kStep}, {ForceMode::Acceleration, 10.0f * kStep},
                          {ForceMode::Impulse, 10.0f / 2}, {ForceMode::VelocityChange, 10.0f}};
    float z = 0;
    for (const Case& c : cases) {
        // Each ball sits 5 further along Z, so it cannot touch the earlier ones, which are still
        // drifting along X.
        GameObject* go = Ball("B", {0, 0, z += 5}, 0.25f, false);
        auto* rb = go->GetComponent<Rigidbody>();
        rb->SetMass(2);
        rb->AddForce({10, 0, 0}, c.mode);
        Tick();
        EXPECT_NEAR(rb->velocity().x, c.velocity, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST_F(PhysicsTest, BodiesFallSettleAndSleepAndWakeOnAPush) {
    Floor(0);
    GameObject* ball = Ball("Ball", {0, 3, 0}, 0.5f);
    auto* rb = ball->GetComponent<Rigidbody>();
    Tick(250);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce({0, 0, 5}, ForceMode::VelocityChange);
    // Checked before any tick, because the push itself must wake the body.
    EXPECT_FALSE(rb->IsSleeping());
    Tick(10);
    EXPECT_GT(ball->transform()->position().z, 0.5f);
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(PhysicsTest, InterpolatedBodyMovesEveryFrameBetweenSteps) {
    GameObject* go = Ball("Ball", {0, 0, 0}, 0.25f, false);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    rb->SetVelocity({1, 0, 0});
    // Frames of 5 ms against steps of 20 ms: the transform advances every frame, trailing the body.
    float last = -1;
    for (int i = 0; i < 40; ++i) {
        Step(0.005f);
        float x = go->transform()->position().x;
        if (i > 4) {
            EXPECT_GT(x, last) << i;
        }
        EXPECT_LE(x, rb->position().x + 1e-5f);
        EXPECT_GE(x, rb->position().x - kStep - 1e-5f);
        last = x;
    }
}

TEST_F(PhysicsTest, NestedBodiesAreWrittenBackParentFirst) {
    // Limbs of a ragdoll: bodies on a parent and its child, each moved by Bullet.
    Floor(0);
    GameObject* hips = Box("Hips", {0, 3, 0}, {1, 1, 1});
    hips->AddComponent<Rigidbody>();
    GameObject* leg = GameObject::Create("Leg", hips->transform());
    // The leg starts at world height 4, one above the hips, and both must land at 0.5. Its local
    // height therefore has to change, and writing the hips after the leg would drag the leg off
    // its simulated place.
    leg->transform()->SetLocalPosition({3, 1, 0});
    leg->AddComponent<BoxCollider>();
    leg->AddComponent<Rigidbody>();
    Tick(100);
    EXPECT_NEAR(hips->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(leg->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(leg->transform()->position().x, 3.0f, 0.03f);
    EXPECT_NEAR(leg->GetComponent<Rigidbody>()->position().x, 3.0f, 0.03f);

    // Back to animation: kinematic bodies follow their transforms and do not fall.
    for (auto* rb : {hips->GetComponent<Rigidbody>(), leg->GetComponent<Rigidbody>()}) rb->SetIsKinematic(true);
    // Measured rather than taken as zero, since the landing tolerance of 0.03 is wider than the
    // 1e-3 used below.
    const float legAboveHips = leg->transform()->position().y - hips->transform()->position().y;
    hips->transform()->SetPosition({0, 4, 0});
    Tick(20);
    EXPECT_NEAR(leg->transform()->position().y, 4 + legAboveHips, 1e-3f);
    RaycastHit hit;
    // The ray shows that the leg's collider followed too, not just its transform. Its top is half
    // a unit above its centre, hence 4.5.
    ASSERT_TRUE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), leg);
    EXPECT_NEAR(hit.point.y, 4.5f + legAboveHips, 1e-3f);
}

// A pooled object's body is switched off and on again (and a freed body's Bullet object is
// used again by the next): each time it starts as a new one would, awake, with only what was
// set while it was off, whatever its shape.
TEST_F(PhysicsTest, ABodySwitchedOffAndOnAgainStartsAfresh) {
    Floor(0);
    GameObject* ball = Ball("Ball", {0, 3, 0}, 0.5f);
    auto* rb = ball->GetComponent<Rigidbody>();
    // A body whose shape is two child boxes (a compound), and a body with no collider at all.
    GameObject* crate = GameObject::Create("Crate");
    crate->transform()->SetPosition({5, 3, 0});
    for (float x : {-0.5f, 0.5f}) {
        GameObject* part = GameObject::Create("Part", crate->transform());
        part->transform()->SetLocalPosition({x, 0, 0});
        part->AddComponent<BoxCollider>();
    }
    crate->AddComponent<Rigidbody>();
    GameObject* shell = GameObject::Create("Shell");
    shell->transform()->SetPosition({-5, 3, 0});
    shell->AddComponent<Rigidbody>();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Tick(250);
        EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
        EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
        EXPECT_TRUE(rb->IsSleeping());
        EXPECT_LT(shell->transform()->position().y, -10.0f);  // nothing under it: it falls on
        for (GameObject* go : {ball, crate, shell}) go->SetActive(false);
        ball->transform()->SetPosition({0, 3, 0});
        crate->transform()->SetPosition({5, 3, 0});
        shell->transform()->SetPosition({-5, 3, 0});
        rb->SetVelocity({2, 0, 0});  // set while off: applied when it is on again
        rb->AddForce({0, 0, 50}, ForceMode::Force);  // no body: nothing to push, nothing kept
        for (GameObject* go : {ball, crate, shell}) go->SetActive(true);
        EXPECT_FALSE(rb->IsSleeping());
        EXPECT_NEAR(rb->velocity().x, 2, 1e-4f);
        Tick(1);
        EXPECT_LT(ball->transform()->position().y, 3.0f);  // falling at once
        EXPECT_NEAR(ball->transform()->position().z, 0, 1e-4f);
        rb->SetVelocity({0, 0, 0});
        ball->transform()->SetPosition({0, ball->transform()->position().y, 0});
    }

    // A freed body's Bullet object serves the next body made, which sits where it is made.
    Object::DestroyImmediate(shell);
    GameObject* next = Ball("Next", {10, 2, 0}, 0.5f);
    Tick(150);
    EXPECT_NEAR(next->transform()->position().x, 10, 1e-3f);
    EXPECT_NEAR(next->transform()->position().y, 0.5f, 0.02f);
}

// Nested bodies are written back parent first whatever order they were made in.
TEST_F(PhysicsTest, NestedBodiesMadeChildFirstAreWrittenBackParentFirst) {
    Floor(0);
    GameObject* hips = GameObject::Create("Hips");
    hips->SetActive(false);
    hips->transform()->SetPosition({0, 3, 0});
    hips->AddComponent<BoxCollider>();
    GameObject* leg = GameObject::Create("Leg", hips->transform());
    leg->transform()->SetLocalPosition({3, 1, 0});
    leg->AddComponent<BoxCollider>();
    leg->AddComponent<Rigidbody>();
    hips->SetActive(true);  // the leg's body is registered first
    hips->AddComponent<Rigidbody>();
    auto* legBody = leg->GetComponent<Rigidbody>();
    for (int i = 0; i < 30; ++i) {  // while both fall, the leg's transform is where its body is
        Tick();
        EXPECT_NEAR(glm::distance(leg->transform()->position(), legBody->position()), 0, 1e-4f) << i;
    }
    Tick(70);
    EXPECT_NEAR(hips->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(leg->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(leg->transform()->position().x, 3.0f, 0.03f);
}

TEST_F(PhysicsTest, JointHoldsAHangingBodyAtItsAnchor) {
    GameObject* hook = Ball("Hook", {0, 5, 0}, 0.1f, false);
    hook->GetComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* weight = GameObject::Create("Weight");
    weight->transform()->SetPosition({0, 4, 0});
    weight->AddComponent<SphereCollider>()->SetRadius(0.2f);
    weight->AddComponent<Rigidbody>();
    auto* joint = weight->AddComponent<CharacterJoint>();
    joint->SetAnchor({0, 1, 0});  // at the hook
    joint->SetConnectedBody(hook->GetComponent<Rigidbody>());
    Tick(100);
    // Length rather than height is compared, so a swinging weight passes as well. Without the
    // joint, two seconds of falling would take it far away.
    EXPECT_NEAR(glm::length(weight->transform()->position() - Vector3(0, 5, 0)), 1.0f, 0.05f);

    Object::Destroy(joint);
    // One second of free fall covers nearly 5 units, enough to drop from about 4 to below zero,
    // which shows that the joint alone was holding the weight.
    Tick(50);
    EXPECT_LT(weight->transform()->position().y, 0.0f);
}

TEST_F(PhysicsTest, JointToTheWorldHoldsTheBodyAtItsAnchor) {
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform()->SetPosition({0, 6, 0});
    lamp->AddComponent<SphereCollider>()->SetRadius(0.2f);
    lamp->AddComponent<Rigidbody>();
    lamp->AddComponent<CharacterJoint>()->SetAnchor({0, 1, 0});  // hangs from (0, 7, 0)
    Tick(100);
    EXPECT_LT(Vector::Distance(lamp->transform()->position(), {0, 6, 0}), 0.05f);

    // Pushed aside, it swings about the anchor and stays a metre from it.
    lamp->GetComponent<Rigidbody>()->AddForce({3, 0, 0}, ForceMode::VelocityChange);
    Tick(20);
    EXPECT_GT(lamp->transform()->position().x, 0.2f);
    EXPECT_NEAR(Vector::Distance(lamp->transform()->position(), {0, 7, 0}), 1.0f, 0.05f);
}

}  // namespace
}  // namespace engine::test
