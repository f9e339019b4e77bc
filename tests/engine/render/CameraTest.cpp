// The main camera, its projections, and virtual cameras driving it: priority, ties, blends,
// follow and look-at targets, noise and the free-look orbit.
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public EngineTest {
protected:
    Camera* MakeMainCamera() {
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        return go->AddComponent<Camera>();
    }
    // A virtual camera that stays where it is put and keeps its own rotation.
    VirtualCamera* MakeFixed(const char* name, Vector3 position, float fov, int priority) {
        auto* v = GameObject::Create(name)->AddComponent<VirtualCamera>();
        v->body = CameraBody::DoNothing;
        v->aim = CameraAim::DoNothing;
        v->transform()->SetPosition(position);
        v->lens.fieldOfView = fov;
        v->SetPriority(priority);
        return v;
    }
};

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject::Create("other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr) << "untagged";
    Camera* cam = MakeMainCamera();
    EXPECT_EQ(Camera::main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    cam->SetEnabled(true);
    cam->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    cam->gameObject()->SetActive(true);
    Object::Destroy(cam->gameObject());
    Step();
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, WorldAndScreenPointsRoundTrip) {
    Camera* cam = MakeMainCamera();
    cam->transform()->SetPosition({1, 2, 3});
    cam->transform()->SetRotation(Quaternions::Euler(0, 90, 0));  // looking along +X
    // Straight ahead lands in the middle of the 1280 x 720 surface, z the distance.
    ExpectNear(cam->WorldToScreenPoint({11, 2, 3}), {640, 360, 10});
    // Up in the world is up on the screen; the camera's right (-Z here) is right.
    Vector3 up = cam->WorldToViewportPoint({11, 3, 3});
    EXPECT_NEAR(up.x, 0.5f, 1e-4f);
    EXPECT_GT(up.y, 0.5f);
    EXPECT_GT(cam->WorldToViewportPoint({11, 2, 2}).x, 0.5f);
    for (Vector3 world : {Vector3{11, 2, 3}, Vector3{8, 4, 1}, Vector3{20, -3, 9}})
        ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world)), world);
    // At the edge of a 60 degree view, tan(30) x distance above the centre.
    Vector3 top = cam->ViewportToWorldPoint({0.5f, 1, 10});
    EXPECT_NEAR(top.y - 2, std::tan(30 * Mathf::Deg2Rad) * 10, 1e-3f);
}

TEST_F(CameraTest, TheLiveVirtualCameraIsTheHighestPriorityThenTheLatestActivated) {
    Camera* cam = MakeMainCamera();
    CameraBrain::Get().defaultBlend = {CameraBlendStyle::Cut, 0};
    VirtualCamera* low = MakeFixed("low", {0, 0, 0}, 40, 5);
    VirtualCamera* high = MakeFixed("high", {10, 0, 0}, 50, 20);
    Step();
    EXPECT_TRUE(high->isLive());
    EXPECT_FALSE(low->isLive());
    ExpectNear(cam->transform()->position(), {10, 0, 0});
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 50);

    // Equal priority: the one activated last wins, whatever the order they were made in.
    VirtualCamera* tie = MakeFixed("tie", {20, 0, 0}, 55, 20);
    Step();
    EXPECT_TRUE(tie->isLive());
    high->gameObject()->SetActive(false);
    high->gameObject()->SetActive(true);
    Step();
    EXPECT_TRUE(high->isLive()) << "re-activated last";

    // Raising a priority takes over on the next frame; losing every higher one falls back.
    low->SetPriority(100);
    Step();
    EXPECT_TRUE(low->isLive());
    ExpectNear(cam->transform()->position(), {0, 0, 0});
    Object::Destroy(low->gameObject());
    high->SetEnabled(false);
    Step();  // the destruction lands at the end of this frame
    Step();
    EXPECT_TRUE(tie->isLive());
    ExpectNear(cam->transform()->position(), {20, 0, 0});

    // With no virtual camera left the camera stays where it was.
    tie->gameObject()->SetActive(false);
    Step();
    EXPECT_EQ(CameraBrain::Get().activeVirtualCamera(), nullptr);
    ExpectNear(cam->transform()->position(), {20, 0, 0});
}

TEST_F(CameraTest, ASwitchBlendsPositionAndFieldOfViewOverTheBlendTime) {
    Camera* cam = MakeMainCamera();
    CameraBrain::Get().defaultBlend = {CameraBlendStyle::Linear, 1.0f};
    MakeFixed("a", {0, 0, 0}, 40, 10);
    Step(0.1f);
    ExpectNear(cam->transform()->position(), {0, 0, 0});  // the first live camera cuts in
    VirtualCamera* b = MakeFixed("b", {10, 0, 0}, 80, 20);
    Step(0.1f);
    EXPECT_TRUE(CameraBrain::Get().isBlending());
    ExpectNear(cam->transform()->position(), {0, 0, 0});
    Run(5, 0.1f);
    ExpectNear(cam->transform()->position(), {5, 0, 0}, 1e-2f);
    EXPECT_NEAR(cam->fieldOfView(), 60, 0.1f);
    Run(5, 0.1f);
    ExpectNear(cam->transform()->position(), {10, 0, 0});
    EXPECT_FALSE(CameraBrain::Get().isBlending());
    EXPECT_TRUE(b->isLive());

    // The default ease in and out is slower at the ends than in the middle.
    CameraBrain::Get().defaultBlend = {CameraBlendStyle::EaseInOut, 1.0f};
    b->gameObject()->SetActive(false);
    Step(0.1f);
    Run(1, 0.1f);
    float early = 10 - cam->transform()->position().x;
    Run(5, 0.1f);
    float middle = 10 - cam->transform()->position().x;
    // A linear blend would be 1 unit along after 0.1 s and 6 after 0.6 s.
    EXPECT_LT(early, 1.0f);
    EXPECT_GT(middle, 6.0f);
}

TEST_F(CameraTest, FollowAndLookAtPlaceTheCameraAndItsOwnTransform) {
    Camera* cam = MakeMainCamera();
    GameObject* target = GameObject::Create("target");
    target->transform()->SetPosition({0, 0, 10});
    target->transform()->SetRotation(Quaternions::Euler(0, 90, 0));  // facing +X
    auto* v = GameObject::Create("vcam")->AddComponent<VirtualCamera>();
    v->SetFollow(target->transform());
    v->SetLookAt(target->transform());
    v->followOffset = {0, 2, -6};
    Step();
    // Behind the target in its own frame: 6 units towards -X, 2 up, looking back at it.
    ExpectNear(v->transform()->position(), {-6, 2, 10});
    ExpectNear(cam->transform()->position(), {-6, 2, 10});
    ExpectNear(cam->transform()->forward(), Vector::Normalized(Vector3{6, -2, 0}));

    // A first-person camera: hard lock on position and rotation.
    v->body = CameraBody::HardLockToTarget;
    v->aim = CameraAim::SameAsFollowTarget;
    target->transform()->SetPosition({3, 1, 4});
    Step();
    ExpectNear(cam->transform()->position(), {3, 1, 4});
    ExpectNear(cam->transform()->forward(), {1, 0, 0});

    // A destroyed target leaves the camera where it was.
    Object::Destroy(target);
    Step();
    Step();
    ExpectNear(cam->transform()->position(), {3, 1, 4});
}

TEST_F(CameraTest, NoiseShakesTheCameraInProportionToItsAmplitudeGain) {
    Camera* cam = MakeMainCamera();
    VirtualCamera* v = MakeFixed("shaky", {0, 0, 0}, 60, 10);
    v->noise.profile = NoiseProfile::Handheld();
    v->noise.amplitudeGain = 0;
    Run(10, 0.05f);
    EXPECT_EQ(cam->transform()->rotation(), Quaternions::identity) << "no shake at amplitude 0";

    v->noise.amplitudeGain = 1;
    Step(0.05f);
    Vector3 one = v->noiseRotationOffset();
    EXPECT_GT(glm::length(one), 0.01f);
    EXPECT_GT(Quaternions::Angle(cam->transform()->rotation(), Quaternions::identity), 0.01f);
    // Same profile and time, three times the gain: three times the offset.
    v->noise.amplitudeGain = 3;
    v->noise.frequencyGain = 0;  // hold the noise time still
    Step(0.05f);
    ExpectNear(v->noiseRotationOffset(), one * 3.0f, 1e-4f);
}

TEST_F(CameraTest, TheFreeLookCameraOrbitsByItsAxisValues) {
    Camera* cam = MakeMainCamera();
    GameObject* player = GameObject::Create("player");
    player->transform()->SetPosition({0, 0, 0});
    auto* look = GameObject::Create("free look")->AddComponent<FreeLookCamera>();
    look->SetFollow(player->transform());
    look->orbits[0] = {4, 2};  // top
    look->orbits[1] = {2, 4};  // middle
    look->orbits[2] = {0, 6};  // bottom
    struct Case {
        float x, y;
        Vector3 position;
    };
    // Heading wraps into -180..180 and height clamps into 0..1, where they are stored.
    for (Case c : {Case{0, 0.5f, {0, 2, -4}}, Case{90, 0.5f, {-4, 2, 0}}, Case{450, 0.5f, {-4, 2, 0}},
                   Case{180, 1.0f, {0, 4, 2}}, Case{0, 0.0f, {0, 0, -6}}, Case{0, 0.25f, {0, 1, -5}},
                   Case{0, -3.0f, {0, 0, -6}}}) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        look->m_XAxis.value = c.x;
        look->m_YAxis.value = c.y;
        Step();
        ExpectNear(cam->transform()->position(), c.position);
        // Always looking at the player.
        ExpectNear(cam->transform()->forward(), Vector::Normalized(-c.position));
        EXPECT_GE(look->m_XAxis.value, -180);
        EXPECT_LE(look->m_XAxis.value, 180);
        EXPECT_GE(look->m_YAxis.value, 0);
        EXPECT_LE(look->m_YAxis.value, 1);
    }
    // A drag from the stored values moves from where the camera is.
    look->m_YAxis.value = -3;
    Step();
    look->m_YAxis.value += 0.25f;
    Step();
    ExpectNear(cam->transform()->position(), {0, 1, -5});
}

}  // namespace
}  // namespace engine::test
