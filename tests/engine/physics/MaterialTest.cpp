// Friction and bounciness per collider, and continuous collision for fast bodies.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

using Combine = PhysicMaterialCombine;

// Builds a material in one expression for the case tables. Both combine modes default to Average,
// so a case spells out a mode only where the mode is what it tests.
PhysicMaterial Surface(float friction, float bounciness, Combine frictionCombine = Combine::Average,
                       Combine bounceCombine = Combine::Average) {
    PhysicMaterial m;
    m.friction = friction;
    m.bounciness = bounciness;
    m.frictionCombine = frictionCombine;
    m.bounceCombine = bounceCombine;
    return m;
}

TEST_F(PhysicsTest, BouncinessOfBothSurfacesSetsTheRebound) {
    struct Case {
        const char* what;
        PhysicMaterial ball, floor;
        // Both bounds are exclusive. A low of -1 sets no real lower limit, since it is also the
        // value rebound starts from, and a high of 0.05 means that the ball stays down.
        float low, high;  // rebound height after a 2 m drop
    };
    const PhysicMaterial plain;
    // Rebound height grows with the square of the speed kept. Averaging 0.8 with the plain 0 gives
    // 0.4, so the ball returns to 0.16 of 2 m, or 0.32 m. A combined value of 1 returns it to
    // nearly the full 2 m.
    const Case cases[] = {
        {"neither bounces", plain, plain, -1.0f, 0.05f},
        // Average: 0.4 keeps 0.4 of the speed, 0.16 of the height.
        {"a bouncy ball on a plain floor, averaged", Surface(0.6f, 0.8f), plain, 0.2f, 0.45f},
        {"the ball asks for the maximum", Surface(0.6f, 1.0f, Combine::Average, Combine::Maximum), plain, 1.6f, 2.2f},
        {"maximum outranks the floor's minimum", Surface(0.6f, 1.0f, Combine::Average, Combine::Maximum),
         Surface(0.6f, 0.0f, Combine::Average, Combine::Minimum), 1.6f, 2.2f},
        {"minimum outranks average", Surface(0.6f, 1.0f), Surface(0.6f, 0.0f, Combine::Average, Combine::Minimum), -1.0f, 0.05f},
    };
    // One lane per case, far enough apart not to meet.
    std::vector<GameObject*> balls;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The floors are 4 m wide and 5 m apart, which leaves a gap of 1 m between lanes.
        const float x = 5.0f * static_cast<float>(i);
        GameObject* floor = Box("Floor", {x, -0.5f, 0}, {4, 1, 4});
        floor->GetComponent<BoxCollider>()->SetMaterial(cases[i].floor);
        GameObject* ball = Ball("Ball", {x, 2.25f, 0}, 0.25f);
        ball->GetComponent<SphereCollider>()->SetMaterial(cases[i].ball);
        balls.push_back(ball);
    }
    std::vector<float> rebound(std::size(cases), -1.0f);
    std::vector<bool> landed(std::size(cases), false);
    // Three seconds cover a fall of about 0.64 s and an equally long rise after a full bounce.
    for (int step = 0; step < 150; ++step) {
        Tick();
        for (size_t i = 0; i < balls.size(); ++i) {
            const float bottom = balls[i]->transform()->position().y - 0.25f;
            // Heights are recorded only once the ball has been near the floor; otherwise the 2 m
            // it starts from would count as its rebound.
            if (bottom < 0.05f) landed[i] = true;
            if (landed[i]) rebound[i] = std::max(rebound[i], bottom);
        }
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(landed[i]);
        EXPECT_GT(rebound[i], cases[i].low);
        EXPECT_LT(rebound[i], cases[i].high);
    }
}

// A crate sliding at speed v stops after v * v / (2 g friction). At 5 m/s that gives about 2.1 m
// for 0.6, 3.2 m for 0.4 and 4.2 m for 0.3, far enough apart to tell the combined values from one
// another within the 20 percent allowed.
TEST_F(PhysicsTest, FrictionOfBothSurfacesSetsHowFarACrateSlides) {
    struct Case {
        const char* what;
        PhysicMaterial crate, floor;
        float friction;  // the combined value: a crate at 5 m/s stops after 25 / (2 g friction)
    };
    const PhysicMaterial plain;
    const Case cases[] = {
        {"plain on plain", plain, plain, 0.6f},
        {"averaged", Surface(0.2f, 0), plain, 0.4f},
        {"the crate multiplies", Surface(0.5f, 0, Combine::Multiply), plain, 0.3f},
        {"ice: the floor's minimum", plain, Surface(0.0f, 0, Combine::Minimum), 0.0f},
    };
    std::vector<GameObject*> crates;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float z = 4.0f * static_cast<float>(i);
        // The floor reaches from x = -5 to 25, so even the crate without friction, which gets to
        // 10, is still on it at the end.
        GameObject* floor = Box("Floor", {10, -0.5f, z}, {30, 1, 3});
        floor->GetComponent<BoxCollider>()->SetMaterial(cases[i].floor);
        GameObject* crate = Box("Crate", {0, 0.5f, z}, {1, 1, 1});
        crate->GetComponent<BoxCollider>()->SetMaterial(cases[i].crate);
        // With rotation frozen, friction at the bottom face cannot tip the crate, and the distance
        // depends on friction alone.
        crate->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
        crates.push_back(crate);
    }
    Tick(5);  // settled on the floor
    for (GameObject* c : crates) c->GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
    // The slowest of the crates that stop, with friction 0.3, needs 5 / (9.81 * 0.3) or about 1.7
    // s, so two seconds let them all come to rest.
    Tick(100);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const float slid = crates[i]->transform()->position().x;
        // This case needs its own check because the stopping distance divides by the friction.
        if (cases[i].friction == 0) {
            EXPECT_NEAR(slid, 10.0f, 0.3f);  // two seconds at full speed
        } else {
            const float expected = 25.0f / (2 * 9.81f * cases[i].friction);
            EXPECT_NEAR(slid, expected, expected * 0.2f);
        }
    }
}

// Friction has a lower limit of 0, and bounciness is held between 0 and 1. NaN is tried as well
// because it compares false with everything, so a clamp can let it through depending on how its
// comparisons are written.
TEST_F(PhysicsTest, MaterialValuesAreKeptInRange) {
    GameObject* go = Box("Box", {0, 0, 0}, {1, 1, 1});
    auto* box = go->GetComponent<BoxCollider>();
    box->SetMaterial(Surface(-2.0f, 3.0f));
    EXPECT_EQ(box->material().friction, 0.0f);
    EXPECT_EQ(box->material().bounciness, 1.0f);
    box->SetMaterial(Surface(std::numeric_limits<float>::quiet_NaN(), -1.0f));
    EXPECT_EQ(box->material().friction, 0.0f);
    EXPECT_EQ(box->material().bounciness, 0.0f);
}

TEST_F(PhysicsTest, AFastSmallBodyPassesAThinWallOnlyWithoutContinuousCollision) {
    struct Case {
        CollisionDetectionMode mode;
        bool stopped;
    };
    // 100 m/s is 2 m a step: the 5 cm wall falls between two steps of a 5 cm ball.
    for (Case c : {Case{CollisionDetectionMode::Discrete, false}, Case{CollisionDetectionMode::Continuous, true},
                   Case{CollisionDetectionMode::ContinuousDynamic, true}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameObject* wall = Box("Wall", {3.05f, 0, 0}, {0.05f, 4, 4});
        // Gravity is off so that the shot flies straight along X. It is at x = 2 after one step
        // and at 4 after two, with the wall between 3.025 and 3.075.
        GameObject* shot = Ball("Shot", {0, 0, 0}, 0.05f, false);
        auto* rb = shot->GetComponent<Rigidbody>();
        rb->SetCollisionDetectionMode(c.mode);
        rb->SetVelocity({100, 0, 0});
        Tick(5);
        // A stopped ball rests with its centre near 2.975, the wall's near face less the radius.
        // One that passes has gone some 10 m after five steps, so the two limits cannot be
        // confused.
        if (c.stopped)
            EXPECT_LT(shot->transform()->position().x, 3.0f);
        else
            EXPECT_GT(shot->transform()->position().x, 3.1f);
        // Both objects are destroyed at once because the next round builds its wall and shot in
        // the same places.
        Object::DestroyImmediate(shot);
        Object::DestroyImmediate(wall);
    }
}

}  // namespace
}  // namespace engine::test
