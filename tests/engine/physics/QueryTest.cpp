// Ray casts, sphere tests, the layer matrix and the handedness conversion, on small scenes.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

// These are layer numbers. Query masks want the bit, 1 << kWallLayer, while SetLayer and
// IgnoreLayerCollision take the number itself.
constexpr int kWallLayer = 8;
constexpr int kCrateLayer = 9;

// Along +Z from the origin: a trigger at z 3, a wall (layer 8) at z 5, a crate body (layer 9)
// at z 10 and an object on the Ignore Raycast layer at z 1.
class RayScene : public PhysicsTest {
protected:
    // The near faces seen from the origin lie half a depth before each centre: the hidden box at
    // 0.75, the zone at 2.5, the wall at 4.5 and the crate at 9.5. The distances expected in the
    // tests come from these. Several tests query without a Tick, so the colliders must be found as
    // soon as they are made.
    RayScene() {
        trigger = Box("Zone", {0, 0, 3}, {2, 2, 1}, 0, true);
        wall = Box("Wall", {0, 0, 5}, {2, 2, 1}, kWallLayer);
        crate = Box("Crate", {0, 0, 10}, {2, 2, 1}, kCrateLayer);
        // Being kinematic keeps the crate from falling when a test steps the world, while a hit on
        // it still has a body to name.
        crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
        // This box stands nearest to the origin, so a default query that failed to leave out its
        // layer would report it before anything else.
        Box("Hidden", {0, 0, 1}, {2, 2, 0.5f}, 2);
    }
    GameObject* trigger;
    GameObject* wall;
    GameObject* crate;
};

// Each case hides the nearer objects by mask or trigger choice until the expected one comes first.
// UseGlobal follows the world's setting, which lets triggers be hit until the test switches it off
// further down.
TEST_F(RayScene, NearestHitRespectsLayerMasksAndTriggerChoice) {
    struct Case {
        const char* what;
        int mask;
        QueryTriggerInteraction q;
        const char* expected;  // null: no hit
        float distance;
    };
    const int all = Physics::DefaultRaycastLayers;
    const Case cases[] = {
        {"triggers hit by default", all, QueryTriggerInteraction::UseGlobal, "Zone", 2.5f},
        {"triggers ignored", all, QueryTriggerInteraction::Ignore, "Wall", 4.5f},
        {"wall layer masked out", all & ~(1 << kWallLayer), QueryTriggerInteraction::Ignore, "Crate", 9.5f},
        {"only an empty layer", 1 << 5, QueryTriggerInteraction::Collide, nullptr, 0},
        {"ignore-raycast layer asked for", 1 << 2, QueryTriggerInteraction::Ignore, "Hidden", 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, c.mask, c.q);
        // The flag is compared first, and a correct miss skips the rest, because hit.collider is
        // only worth reading after a hit.
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject()->name(), c.expected);
        EXPECT_EQ(hit.transform, hit.collider->transform());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        // The face looking back at the ray: -Z in engine space after the round trip through Bullet.
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    }

    // From here on, a call that leaves out the trigger argument passes through the zone, so the
    // same ray that first found the zone now finds the wall.
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Wall");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, all, QueryTriggerInteraction::Ignore)) << "short of the wall";

    // A ray starting inside the wall (as a shot through it does) finds what lies beyond.
    ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Crate");
}

TEST_F(RayScene, HitOnABodyNamesItAndRaycastAllIsSortedByDistance) {
    RaycastHit hit;
    // Coming from z = 20 the ray meets the crate's far face, so the normal is +Z here. Together
    // with the -Z of the forward rays this shows that the sign follows the face that was hit and
    // is not fixed.
    ASSERT_TRUE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, hit, 100.0f, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject(), crate);
    EXPECT_EQ(hit.rigidbody, crate->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);

    // AllLayers takes in the hidden box that the default mask leaves out. The order is part of
    // what is tested, since Bullet itself promises none for the hits along a ray.
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, Physics::AllLayers, QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->gameObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Hidden", "Zone", "Wall", "Crate"}));
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
}

TEST_F(RayScene, ColliderMovedByCodeIsHitWhereItIsAfterTheStepAndGoneOnceDisabled) {
    wall->transform()->SetPosition({0, 0, 7});
    // The new position reaches the physics world with the step, so the ray is cast after it. The
    // front face is then at 6.5, which is 2.5 from the start at z = 4.
    Tick();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 4}, {0, 0, 1}, hit, 100.0f, 1 << kWallLayer));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);

    // Scaled up, it is hit where its scaled face is.
    wall->transform()->SetLocalScale({1, 1, 3});
    Tick();
    ASSERT_TRUE(Physics::Raycast({0, 0, 4}, {0, 0, 1}, hit, 100.0f, 1 << kWallLayer));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

    // Unlike a move, switching the collider or its object off or on shows in the very next query,
    // with no Tick between.
    wall->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 4}, {0, 0, 1}, 100.0f, 1 << kWallLayer));
    wall->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 4}, {0, 0, 1}, 100.0f, 1 << kWallLayer));
    wall->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 4}, {0, 0, 1}, 100.0f, 1 << kWallLayer));
}

TEST_F(RayScene, LineAndBoxQueriesSeeLayersTriggersAndTurns) {
    const auto ignore = QueryTriggerInteraction::Ignore;
    const int all = Physics::DefaultRaycastLayers;
    RaycastHit hit;
    // Lines: the segment only.
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 4}, hit));
    EXPECT_EQ(hit.collider->gameObject(), trigger);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4}, all, ignore));  // the wall starts at 4.5
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 6}, hit, all, ignore));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 6}, all & ~(1 << kWallLayer), ignore));
    // A line of no length has no direction to cast along and counts as a miss.
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 0}));

    // Box casts: the box's front face travels, and a turned box is long where it is turned.
    ASSERT_TRUE(Physics::BoxCast({0, 0, -3}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), trigger);
    EXPECT_NEAR(hit.distance, 5.0f, 0.02f);
    ASSERT_TRUE(Physics::BoxCast({0, 0, -3}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, hit, Quaternions::identity, 100, all, ignore));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    EXPECT_NEAR(hit.distance, 7.0f, 0.02f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The quarter turn lays the half length of 2 along Z, so the front starts at -1 and reaches
    // the wall after 5.5. Unturned, the front would start at -2.9 and travel 7.4.
    const Quaternion quarter = Quaternions::Euler(0, 90, 0);
    ASSERT_TRUE(Physics::BoxCast({0, 0, -3}, {2, 0.1f, 0.1f}, {0, 0, 1}, hit, quarter, 100, all, ignore));
    EXPECT_NEAR(hit.distance, 5.5f, 0.02f);
    // The wall is 7 away for this box, so a limit of 6 ends the cast before it.
    EXPECT_FALSE(Physics::BoxCast({0, 0, -3}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, hit, Quaternions::identity, 6.0f, all, ignore));
    // A half extent of zero leaves no volume to sweep, and the cast reports a miss although the
    // zone is in its path.
    EXPECT_FALSE(Physics::BoxCast({0, 0, -3}, {0, 0.5f, 0.5f}, {0, 0, 1}, hit));  // no box

    // Box tests.
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject()->name());
        return out;
    };
    // Upright, the box spans z 3.4 to 4.4: it reaches into the zone, which ends at 3.5, and stops
    // short of the wall at 4.5. Turned by 45 degrees about Y, its corner reaches 3.9 + 0.5 *
    // sqrt(2), about 4.61, and touches the wall.
    const Vector3 half(0.5f, 0.5f, 0.5f), near(0, 0, 3.9f);
    EXPECT_EQ(names(Physics::OverlapBox(near, half)), std::vector<std::string>{"Zone"});
    EXPECT_TRUE(names(Physics::OverlapBox(near, half, Quaternions::identity, Physics::AllLayers, ignore)).empty());
    EXPECT_EQ(names(Physics::OverlapBox(near, half, Quaternions::Euler(0, 45, 0), Physics::AllLayers, ignore)),
              std::vector<std::string>{"Wall"});
    EXPECT_TRUE(Physics::CheckBox(near, half));
    EXPECT_FALSE(Physics::CheckBox(near, half, Quaternions::identity, all, ignore));
    EXPECT_TRUE(Physics::CheckBox(near, half, Quaternions::Euler(0, 45, 0), 1 << kWallLayer, ignore));
    EXPECT_FALSE(Physics::CheckBox(near, half, Quaternions::Euler(0, 45, 0), 1 << kCrateLayer, ignore));
}

TEST_F(PhysicsTest, SphereTestsSeeLayersAndTriggers) {
    Floor(0);
    Box("Zone", {3, 1, 0}, {1, 1, 1}, 0, true);
    Box("Rock", {-3, 0.5f, 0}, {1, 1, 1}, kWallLayer);

    // The ground check of a walking figure: a sphere just below the feet touches the floor.
    EXPECT_TRUE(Physics::CheckSphere({0, 0.14f, 0}, 0.5f, 1 << 0, QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(Physics::CheckSphere({0, 0.6f, 0}, 0.5f, 1 << 0, QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(Physics::CheckSphere({3, 1, 0}, 0.3f, Physics::AllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_TRUE(Physics::CheckSphere({3, 1, 0}, 0.3f, Physics::AllLayers, QueryTriggerInteraction::Collide));

    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject()->name());
        // The names are sorted because the order of overlap results is not what this test is
        // about, and the expected lists are alphabetical.
        std::sort(out.begin(), out.end());
        return out;
    };
    // The rock and the zone both begin 2.5 m from the sphere's centre, on opposite sides, so a
    // radius of 3.2 reaches them both as well as the floor.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0.5f, 0}, 3.2f)), (std::vector<std::string>{"Floor", "Rock", "Zone"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0.5f, 0}, 3.2f, Physics::AllLayers, QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"Floor", "Rock"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0.5f, 0}, 3.2f, 1 << kWallLayer)), (std::vector<std::string>{"Rock"}));

    RaycastHit hit;
    // The sphere's lowest point starts at 4.5 and the rock's top is at 1, so it travels 3.5. The
    // last check limits the cast to 3 and must miss.
    ASSERT_TRUE(Physics::SphereCast({-3, 5, 0}, 0.5f, {0, -1, 0}, hit, 10.0f, 1 << kWallLayer));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Rock");
    EXPECT_NEAR(hit.distance, 3.5f, 0.02f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(Physics::SphereCast({-3, 5, 0}, 0.5f, {0, -1, 0}, hit, 3.0f, 1 << kWallLayer));
}

// Bullet is right-handed and this engine is not, so positions, velocities and turns are converted
// in both directions. A conversion missed on one side would show as a wrong sign in the motion
// along Z or in the turn about Y.
TEST_F(PhysicsTest, EngineAxesSurviveTheTripThroughBullet) {
    // Linear motion along +Z and a turn about +Y must come back as the same motion in engine space.
    GameObject* go = Ball("Ball", {0, 5, 0}, 0.5f, false);
    auto* rb = go->GetComponent<Rigidbody>();
    // Without angular drag the spin keeps its rate, so 50 steps, one second, give a full quarter
    // turn.
    rb->SetAngularDrag(0);
    rb->SetVelocity({0, 0, 2});
    rb->SetAngularVelocity({0, Mathf::PI / 2, 0});  // a quarter turn per second
    Tick(50);
    EXPECT_NEAR(go->transform()->position().z, 2.0f, 0.02f);
    EXPECT_NEAR(go->transform()->position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-3f);
    EXPECT_NEAR(rb->angularVelocity().y, Mathf::PI / 2, 1e-3f);
    // After a quarter turn about +Y the forward axis points along +X in this engine.
    Vector3 expected = Quaternions::AngleAxis(90, Vectors::up) * Vectors::forward;
    Vector3 forward = go->transform()->forward();
    EXPECT_NEAR(forward.x, expected.x, 0.02f);
    EXPECT_NEAR(forward.z, expected.z, 0.02f);

    // A transform placed by code is where the body continues from.
    go->transform()->SetPosition({10, 5, -3});
    // The body keeps its velocity of 2 m/s through the move, so one step takes it from -3 to
    // -2.96. Had the simulation kept its own position, it would have put the object back near the
    // old place.
    Tick();
    EXPECT_NEAR(go->transform()->position().x, 10.0f, 1e-3f);
    EXPECT_NEAR(go->transform()->position().z, -3.0f + 2 * kStep, 1e-3f);
}

TEST_F(PhysicsTest, LayerMatrixLetsOneLayerFallThroughAnother) {
    Floor(0)->SetLayer(kWallLayer);
    GameObject* ghost = Ball("Ghost", {-2, 2, 0}, 0.5f);
    ghost->SetLayer(kCrateLayer);
    GameObject* solid = Ball("Solid", {2, 2, 0}, 0.5f);
    // The pair is set in one order and read back in the other, because ignoring holds for both
    // layers alike. The solid ball stays on layer 0 and shows that the floor still stops the rest.
    Physics::IgnoreLayerCollision(kWallLayer, kCrateLayer);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kCrateLayer, kWallLayer));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, kWallLayer));
    Tick(60);
    EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.05f);
    EXPECT_LT(ghost->transform()->position().y, -1.0f);

    // Turned back on, and with the ghost moved onto the floor again, it rests there.
    Physics::IgnoreLayerCollision(kWallLayer, kCrateLayer, false);
    ghost->transform()->SetPosition({-2, 1, 0});
    // Falling for 1.2 s has brought the ghost to almost 12 m/s. Moving the transform does not
    // clear that, so the velocity is set to zero for it to settle from half a metre above its
    // resting height.
    ghost->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    Tick(60);
    EXPECT_NEAR(ghost->transform()->position().y, 0.5f, 0.05f);
}

// The cart has no collider of its own; its two children make up the shape of its body. Hits have
// to name the child that was touched as the collider and the cart as the body.
TEST_F(PhysicsTest, ChildCollidersFormOneBodyAndAreReportedOneByOne) {
    Floor(0);
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->SetPosition({0, 3, 0});
    auto* rb = cart->AddComponent<Rigidbody>();
    auto child = [&](const char* name, float x) {
        GameObject* go = GameObject::Create(name, cart->transform());
        go->transform()->SetLocalPosition({x, 0, 0});
        go->AddComponent<BoxCollider>();
        return go;
    };
    child("Left", -1);
    GameObject* right = child("Right", 1);
    Tick(100);
    EXPECT_NEAR(cart->transform()->position().y, 0.5f, 0.05f);
    // With the right box still at x = 1, the cart has come down level and has not tipped over or
    // drifted.
    EXPECT_NEAR(right->transform()->position().x, 1.0f, 0.05f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), right);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.transform, cart->transform());  // the body that was hit, not its part
    EXPECT_EQ(right->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    RaycastHit swept;
    ASSERT_TRUE(Physics::SphereCast({1, 5, 0}, 0.2f, {0, -1, 0}, swept));
    EXPECT_EQ(swept.collider->gameObject(), right);
    EXPECT_EQ(swept.transform, cart->transform());
    // This ray passes through the left box and then the floor. The first hit names the cart, and
    // the floor, which has no body, is named by its own transform.
    std::vector<RaycastHit> all = Physics::RaycastAll({-1, 5, 0}, {0, -1, 0});
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].transform, cart->transform());
    EXPECT_EQ(all[1].transform, GameObject::Find("Floor")->transform());

    // A box put under the cart later rides along with it from the next step.
    GameObject* load = Box("Load", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    load->transform()->SetParent(cart->transform());
    // At this height the load sits at x = 0 between the side boxes, which leave the span from -0.5
    // to 0.5 open. The ray down the middle can therefore meet nothing but the load before the
    // floor.
    load->transform()->SetLocalPosition({0, 0.75f, 0});
    // The load was made as a collider of its own, and this step is what joins it to the cart's
    // body; the hit below must name that body.
    Tick();
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), load);
    EXPECT_EQ(hit.rigidbody, rb);
    rb->SetVelocity({0, 0, 2});
    Tick(50);
    EXPECT_NEAR(load->transform()->position().z, cart->transform()->position().z, 1e-4f);
    EXPECT_GT(load->transform()->position().z, 0.1f);  // friction on the floor slows it
}

}  // namespace
}  // namespace engine::test
