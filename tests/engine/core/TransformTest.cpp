/*
 * Checks the rotation helpers and the transform hierarchy against values worked out by hand. The
 * quaternion tests are pure maths and need no engine; the others build small hierarchies of
 * objects through the engine fixture and compare world values with local ones. Vectors are mostly
 * compared through ExpectNear, because rotations leave rounding errors.
 */
#include "engine/core/Transform.h"

#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

// Compares each component on its own, so a failure names the axis. Results in degrees are given a
// wider tolerance by their callers.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Quaternions, EulerAnglesApplyZThenXThenY) {
    // Y turns forward to the right, X pitches it down, Z rolls the right axis up.
    ExpectNear(Quaternions::Euler(0, 90, 0) * Vectors::forward, Vectors::right);
    ExpectNear(Quaternions::Euler(90, 0, 0) * Vectors::forward, Vectors::down);
    ExpectNear(Quaternions::Euler(0, 0, 90) * Vectors::right, Vectors::up);
    // Order: roll first, then pitch, then yaw.
    Quaternion composed = Quaternions::AngleAxis(30, Vectors::up) * Quaternions::AngleAxis(20, Vectors::right) *
                          Quaternions::AngleAxis(10, Vectors::forward);
    // In a product the rightmost factor acts first, so the roll of 10 stands last. Euler takes its
    // angles as x, y, z, hence 20, 30, 10 for the same rotation.
    ExpectNear(Quaternions::Euler(20, 30, 10) * Vector3(1, 2, 3), composed * Vector3(1, 2, 3));
}

TEST(Quaternions, EulerDecompositionRoundTrips) {
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 45, 5}, {80, 190, 270}, {300, 359, 1}, {0, 180, 0}};
    for (const Vector3& e : cases) {
        Vector3 back = Quaternions::ToEuler(Quaternions::Euler(e));
        // Compare as rotations: different triples can name one rotation.
        EXPECT_LT(Quaternions::Angle(Quaternions::Euler(back), Quaternions::Euler(e)), 1e-2f)
            << e.x << "," << e.y << "," << e.z;
        EXPECT_GE(back.x, 0.0f);
        EXPECT_LT(back.y, 360.0f);
    }
    // Comparing the triples themselves works here because the pitch is well below 90 degrees,
    // where the decomposition gives back the same angles.
    ExpectNear(Quaternions::ToEuler(Quaternions::Euler(10, 20, 30)), Vector3(10, 20, 30), 1e-3f);
    // Negative angles come back wrapped into the range from 0 to 360: -10 reads as 350.
    ExpectNear(Quaternions::ToEuler(Quaternions::Euler(-10, 0, 0)), Vector3(350, 0, 0), 1e-3f);
}

TEST(Quaternions, LookRotationKeepsUpAndHandlesDegenerateInput) {
    Quaternion q = Quaternions::LookRotation(Vector3(1, 0, 1));
    ExpectNear(q * Vectors::forward, glm::normalize(Vector3(1, 0, 1)));
    ExpectNear(q * Vectors::up, Vectors::up);
    // A zero direction has no heading and must not be normalised into NaN; the result is exactly
    // identity, so no tolerance is needed.
    EXPECT_EQ(Quaternions::LookRotation(Vector3(0)), Quaternions::identity);
    // Looking straight up leaves no sideways axis to derive from forward and up, yet forward must
    // still point where asked.
    ExpectNear(Quaternions::LookRotation(Vectors::up) * Vectors::forward, Vectors::up);
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, WorldValuesFollowTheParentChain) {
    Transform* parent = GameObject::Create("p")->transform();
    Transform* child = GameObject::Create("c", parent)->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    child->SetLocalPosition({0, 0, 1});

    ExpectNear(child->position(), {12, 0, 0});  // forward of the parent is +X, scaled by 2
    ExpectNear(child->forward(), Vectors::right);
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1});
    ExpectNear(parent->TransformDirection(Vectors::forward), Vectors::right);
    // A vector takes the parent's scale, so its length becomes 2, while the direction above is
    // only turned and keeps length 1.
    ExpectNear(parent->TransformVector(Vectors::forward), {2, 0, 0});
    ExpectNear(parent->InverseTransformDirection(Vectors::right), Vectors::forward);

    // The cache must notice a change anywhere up the chain.
    parent->SetPosition({0, 5, 0});
    ExpectNear(child->position(), {2, 5, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    Transform* a = GameObject::Create("a")->transform();
    a->SetPosition({5, 0, 0});
    a->SetEulerAngles({0, 90, 0});
    Transform* b = GameObject::Create("b")->transform();
    b->SetPosition({5, 0, 3});

    b->SetParent(a, true);
    ExpectNear(b->position(), {5, 0, 3});
    // The world offset from a is (0, 0, 3). With a yaw of 90 degrees a's right axis points along
    // -Z, so the offset is -3 along that axis.
    ExpectNear(b->localPosition(), {-3, 0, 0});
    // Without keeping the world pose, the local (-3, 0, 0) stays as it is and becomes the world
    // position.
    b->SetParent(nullptr, false);
    ExpectNear(b->position(), {-3, 0, 0});
    EXPECT_EQ(b->parent(), nullptr);

    b->SetParent(a, false);
    a->SetParent(b);  // a cycle is refused
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(log.Contains("Cannot make 'a' a child of its own descendant 'b'."));
}

TEST_F(TransformTest, RotateLookAtAndFind) {
    Transform* t = GameObject::Create("t")->transform();
    t->Rotate({0, 45, 0});
    t->Rotate({0, 45, 0});
    ExpectNear(t->forward(), Vectors::right);
    t->Rotate(Vectors::up, -90, Space::World);
    ExpectNear(t->forward(), Vectors::forward);

    t->SetPosition({0, 0, 0});
    t->LookAt(Vector3(0, 10, 10));
    ExpectNear(t->forward(), glm::normalize(Vector3(0, 1, 1)));
    // Looking up by 45 degrees is a pitch of -45, which reads back as 315.
    ExpectNear(t->eulerAngles(), {315, 0, 0}, 1e-3f);

    t->RotateAround(Vector3(1, 0, 0), Vectors::up, 180);
    // Half a turn about the point (1, 0, 0) carries the origin to the opposite side, at x = 2.
    ExpectNear(t->position(), {2, 0, 0});

    Transform* arm = GameObject::Create("arm", t)->transform();
    Transform* hand = GameObject::Create("hand", arm)->transform();
    EXPECT_EQ(t->Find("arm/hand"), hand);
    // A bare name matches direct children only; a grandchild needs its path, as above.
    EXPECT_EQ(t->Find("hand"), nullptr);
    EXPECT_TRUE(hand->IsChildOf(t));
    EXPECT_EQ(hand->root(), t);
    // The global search takes a path too, but one that starts with the name of the root.
    EXPECT_EQ(GameObject::Find("t/arm/hand"), hand->gameObject());

    Transform* second = GameObject::Create("second", t)->transform();
    second->SetAsFirstSibling();
    EXPECT_EQ(t->GetChild(0), second);
    EXPECT_EQ(arm->GetSiblingIndex(), 1);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveObjectDeactivates) {
    Journal& j = journal;
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* go = GameObject::Create("go");
    go->AddComponent<Recorder>(&j, "go");
    j.Clear();
    go->transform()->SetParent(off->transform());
    EXPECT_TRUE(go->activeSelf());
    EXPECT_FALSE(go->activeInHierarchy());
    // The object keeps its own active flag and only receives OnDisable, because the inactive
    // parent decides the state in the hierarchy. Detaching it below makes it active again without
    // a SetActive call.
    EXPECT_EQ(j.lines, std::vector<std::string>{"go.OnDisable"});
    go->transform()->SetParent(nullptr);
    EXPECT_TRUE(go->activeInHierarchy());
}

}  // namespace
}  // namespace engine::test
