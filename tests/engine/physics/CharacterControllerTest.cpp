// The character controller on small courses: floor, wall, step, slopes and a ledge.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

constexpr float kSpeed = 3.0f;

class ControllerTest : public PhysicsTest {
protected:
    ControllerTest() {
        player = GameObject::Create("Player");
        player->SetTag("Player");
        player->transform()->SetPosition({0, 0.1f, 0});
        cc = player->AddComponent<CharacterController>();
        cc->SetCenter({0, 1, 0});  // feet at the transform
    }

    // Walks like the player does: horizontal speed plus gravity kept small while grounded.
    void Walk(const Vector3& direction, int frames) {
        for (int i = 0; i < frames; ++i) {
            Tick();
            fall = cc->isGrounded() && fall < 0 ? -2.0f : fall - 15.0f * kStep;
            cc->Move(Vector::Normalized(direction) * kSpeed * kStep + Vector3(0, fall * kStep, 0));
            lowest = std::min(lowest, pos().y);
            highest = std::max(highest, pos().y);
        }
    }
    Vector3 pos() const { return player->transform()->position(); }

    // A ramp rising along +Z from z = 1, `degrees` steep.
    void Ramp(float degrees) {
        GameObject* ramp = GameObject::Create("Ramp");
        float len = 6;
        float rad = degrees * Mathf::Deg2Rad;
        // A thin slab turned about X; its top face starts at the floor at z = 1.
        ramp->transform()->SetRotation(Quaternions::Euler(-degrees, 0, 0));
        Vector3 alongSlope(0, std::sin(rad), std::cos(rad));
        Vector3 normal(0, std::cos(rad), -std::sin(rad));
        ramp->transform()->SetPosition(Vector3(0, 0, 1) + alongSlope * (len / 2) - normal * 0.25f);
        ramp->AddComponent<BoxCollider>()->SetSize({6, 0.5f, len});
    }

    GameObject* player;
    CharacterController* cc;
    float fall = 0;
    float lowest = 1e9f, highest = -1e9f;
};

TEST_F(ControllerTest, WalksAcrossTheFloorStandingOnItsSkin) {
    Floor(0);
    Walk({0, 0, 1}, 50);  // one second
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Below));
    EXPECT_NEAR(pos().z, kSpeed * 50 * kStep, 0.02f);
    EXPECT_NEAR(pos().y, cc->skinWidth(), 0.01f);
    EXPECT_NEAR(cc->velocity().z, kSpeed, 0.01f);
    EXPECT_NEAR(cc->velocity().x, 0.0f, 1e-4f);
}

TEST_F(ControllerTest, StopsAtAWallAndSlidesAlongIt) {
    Floor(0);
    Box("Wall", {0, 1.5f, 2.1f}, {20, 3, 0.2f});  // face at z = 2
    Walk({0, 0, 1}, 60);
    const float stop = 2.0f - cc->radius() - cc->skinWidth();
    EXPECT_NEAR(pos().z, stop, 0.02f);
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->velocity().z, 0.0f, 0.05f);

    // Pushing diagonally into it keeps the distance and moves along it.
    float x0 = pos().x;
    Walk({1, 0, 1}, 50);
    EXPECT_NEAR(pos().z, stop, 0.02f);
    EXPECT_NEAR(pos().x - x0, kSpeed * std::sqrt(0.5f) * 50 * kStep, 0.1f);
}

TEST_F(ControllerTest, ClimbsAStepBelowItsStepOffsetAndIsBlockedFromTheSideByAHigherOne) {
    struct Case {
        float height;
        bool climbs;
    };
    // 0.35: just over the step offset, met by the round bottom of the capsule; 0.5 and 0.9:
    // higher up the curve, where its edge looks like ground to a test by height alone.
    for (Case c : {Case{0.25f, true}, Case{0.35f, false}, Case{0.5f, false}, Case{0.9f, false}}) {
        SCOPED_TRACE(c.height);
        GameObject* floor = Floor(0);
        GameObject* step = Box("Step", {0, c.height / 2, 4}, {10, c.height, 6});  // front face at z = 1
        player->transform()->SetPosition({0, 0.1f, 0});
        fall = 0;
        Walk({0, 0, 1}, 60);
        if (c.climbs) {
            EXPECT_NEAR(pos().y, c.height + cc->skinWidth(), 0.02f);
            EXPECT_GT(pos().z, 2.5f);
            EXPECT_TRUE(cc->isGrounded());
            EXPECT_FALSE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
        } else {
            EXPECT_NEAR(pos().y, cc->skinWidth(), 0.02f);
            // The round bottom (radius and skin) meets the step's edge, or its face above that.
            const float r = cc->radius() + cc->skinWidth();
            const float below = std::max(r - c.height, 0.0f);
            EXPECT_NEAR(pos().z, 1.0f - std::sqrt(r * r - below * below), 0.02f);
            // Pressed into the face: blocked at the side, standing on the floor.
            EXPECT_EQ(cc->collisionFlags(), CollisionFlags::Sides | CollisionFlags::Below);
        }
        Object::DestroyImmediate(step);
        Object::DestroyImmediate(floor);
    }
}

TEST_F(ControllerTest, WalksUpAGentleSlopeButNotASteepOne) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (Case c : {Case{25.0f, true}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        GameObject* floor = Floor(0);
        Ramp(c.degrees);
        player->transform()->SetPosition({0, 0.1f, 0});
        fall = 0;
        highest = -1e9f;
        Walk({0, 0, 1}, 75);
        if (c.climbs) {
            EXPECT_GT(pos().y, 1.0f);
            EXPECT_TRUE(cc->isGrounded());
        } else {
            // Never higher than one step, and held at the foot of the slope.
            EXPECT_LT(highest, cc->stepOffset());
            EXPECT_LT(pos().z, 1.0f);
        }
        Object::DestroyImmediate(GameObject::Find("Ramp"));
        Object::DestroyImmediate(floor);
    }
}

TEST_F(ControllerTest, WalksOffALedgeFallsAndLands) {
    Floor(0, {0, 0, 0}, {10, 1, 4});  // ends at z = 2
    Floor(-3, {0, 0, 0}, {40, 1, 40});
    Walk({0, 0, 1}, 10);
    ASSERT_TRUE(cc->isGrounded());
    bool leftGround = false, landed = false;
    for (int i = 0; i < 150 && !landed; ++i) {
        Walk({0, 0, 1}, 1);
        if (!cc->isGrounded()) leftGround = true;
        if (leftGround && cc->isGrounded()) landed = true;
    }
    EXPECT_TRUE(leftGround);
    ASSERT_TRUE(landed);
    EXPECT_NEAR(pos().y, -3.0f + cc->skinWidth(), 0.02f);
    EXPECT_GT(pos().z, 2.0f);
}

TEST_F(ControllerTest, IsPushedOutByAColliderMovedIntoItAndBlocksBodies) {
    Floor(0);
    Walk({0, 0, 1}, 1);
    const float z0 = pos().z;
    // A door swung shut into the capsule: the next Move steps out of it.
    GameObject* door = Box("Door", {0, 1.5f, z0 + 0.3f}, {4, 3, 0.2f});
    door->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Tick();
    cc->Move({0, -0.01f, 0});
    EXPECT_LT(pos().z, z0 + 0.3f - 0.1f - cc->radius() + 0.01f);

    // A ball dropped on the head stays on top of it for a while instead of passing through.
    GameObject* ball = Ball("Ball", {pos().x, 3.0f, pos().z}, 0.2f);
    Tick(10);
    EXPECT_GT(ball->transform()->position().y, 2.0f);
}

TEST_F(ControllerTest, ABallRolledAtAStandingCharacterBouncesOffIt) {
    Floor(0);
    GameObject* ball = Ball("Ball", {0, 0.3f, 4}, 0.3f);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetVelocity({0, 0, -6});
    for (int i = 0; i < 5; ++i) {
        Tick();
        cc->Move({0, -2.0f * kStep, 0});
    }
    const Vector3 start = pos();
    float nearest = 1e9f;
    for (int i = 0; i < 60; ++i) {
        Tick();
        cc->Move({0, -2.0f * kStep, 0});  // a script keeps it on the ground every frame
        nearest = std::min(nearest, ball->transform()->position().z - pos().z);
    }
    // The character is an obstacle: not shoved along, not lifted, not passed through.
    EXPECT_NEAR(pos().x, start.x, 0.01f);
    EXPECT_NEAR(pos().z, start.z, 0.01f);
    EXPECT_NEAR(pos().y, cc->skinWidth(), 0.01f);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_GT(nearest, cc->radius() + 0.3f - 0.2f);  // a step's worth of overlap at most
    EXPECT_GT(ball->transform()->position().z, pos().z);
    EXPECT_GT(rb->velocity().z, -0.5f);  // stopped or bounced back
}

TEST_F(ControllerTest, JumpStopsUnderACeiling) {
    Floor(0);
    Box("Ceiling", {0, 2.75f, 0}, {10, 0.5f, 10});  // underside at 2.5
    Walk({0, 0, 1}, 2);
    CollisionFlags flags = cc->Move({0, 1, 0});
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Above));
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_NEAR(pos().y, 2.5f - cc->height() - cc->skinWidth(), 0.01f);
}

TEST_F(ControllerTest, MoveOnADisabledControllerWarnsAndStays) {
    Floor(0);
    cc->SetEnabled(false);
    EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_NEAR(pos().x, 0.0f, 1e-6f);
    EXPECT_EQ(log.Messages(LogType::Warning), std::vector<std::string>{"CharacterController.Move called on inactive controller"});
}

}  // namespace
}  // namespace engine::test
