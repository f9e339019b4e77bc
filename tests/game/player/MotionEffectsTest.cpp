// Sway clamps, shot shake accumulation, field-of-view return, the death tumble, the tilt on
// release and the weapon bob at rest.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/VirtualCamera.h"
#include "game/player/MotionEffects.h"
#include "tests/game/player/PlayerWorld.h"

namespace game::test {
namespace {

// Runs the camera and weapon motion components on real frames in the shared player world, here
// with a fake weapon. A test fills in a component through Make, drives it through InputManager,
// the weapon's aiming flag or a posted event, then runs frames and measures the local position and
// rotation it ends up with. Because input, time scale and aiming outlive a single step, tests put
// them back before the next case or phase.
class MotionEffectsTest : public PlayerWorld {
protected:
    MotionEffectsTest() : PlayerWorld(true) {}
    // A component on a new child of `parent`, authored before it wakes.
    template <class T, class F>
    T* Make(const char* name, engine::Transform* parent, F&& author) {
        auto* go = GameObject::Create(name, parent);
        // An active object would wake the component inside AddComponent, before author had filled
        // in its fields. It wakes at the SetActive(true) below instead.
        go->SetActive(false);
        T* c = go->AddComponent<T>();
        author(*c);
        go->SetActive(true);
        return c;
    }
    static bool Finite(const engine::Quaternion& q) {
        // One NaN or infinite component is enough to spoil a rotation, so all four are checked.
        return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
    }
};

TEST_F(MotionEffectsTest, SwayIsClampedAndAimingDividesItByFive) {
    struct Case {
        bool aiming;
        float side, roll;
    };
    // The aiming row is the first row over five: -0.06 / 5 = -0.012 and -5 / 5 = -1.
    for (Case c : {Case{false, -0.06f, -5}, Case{true, -0.012f, -1}}) {
        SCOPED_TRACE(c.aiming);
        auto* sway = Make<WeaponSway>("Holder", cameraTarget->transform(), [&](WeaponSway& s) { s.weapon = weapon; });
        weapon->aiming = c.aiming;
        InputManager::controllerX = 10;  // a hard stick push: inputX -50
        // Two seconds, enough for the smoothed motion to reach its clamp within the tolerances
        // below.
        Run(120, kDt);
        InputManager::controllerX = 0;
        EXPECT_NEAR(sway->transform()->localPosition().x, c.side, 1e-4f);
        // Euler angles read back from 0 to 360, so a roll of -5 may appear as 355; DeltaAngle
        // brings it back to -5.
        EXPECT_NEAR(engine::Mathf::DeltaAngle(0, sway->transform()->localEulerAngles().z), c.roll, 1e-2f);
        // Removed at once so that the first case's holder is gone before the second one is made.
        engine::Object::DestroyImmediate(sway->gameObject());
    }
    weapon->aiming = false;
}

TEST_F(MotionEffectsTest, ShotShakesAddUpTheirTimes) {
    auto* vcamGo = GameObject::Create("VirtualCamera");
    vcamGo->SetActive(false);
    auto* vcam = vcamGo->AddComponent<engine::VirtualCamera>();
    vcam->noise.profile = engine::NoiseProfile::Handheld();
    auto* shake = vcamGo->AddComponent<CameraShake>();
    shake->cm = vcam;
    vcamGo->SetActive(true);
    EXPECT_EQ(vcam->noise.amplitudeGain, 0);
    CameraShake::ShootShake(0.2f);
    // The gain is raised inside the call itself, before a frame has run.
    EXPECT_EQ(vcam->noise.amplitudeGain, 3);
    Run(6, kDt);  // 0.1 s later, 0.1 s left
    // Adds to the time left: 0.1 + 0.2 = 0.3 s. After 17 more frames, 0.283 s, the shake still
    // runs, whereas a timer restarted at 0.2 s would have ended. After 19 frames, 0.317 s, it is
    // over.
    CameraShake::ShootShake(0.2f);
    Run(17, kDt);  // 0.383 s after the first shot
    EXPECT_EQ(vcam->noise.amplitudeGain, 3);
    Run(2, kDt);  // 0.417 s: the 0.3 s left after the second shot have run out
    EXPECT_EQ(vcam->noise.amplitudeGain, 0);
    // The timer must stop at exactly 0, not run on below it.
    EXPECT_EQ(shake->shakeTimer, 0);
}

TEST_F(MotionEffectsTest, FieldOfViewReturnsToItsBaseUnlessAimingWithAWeapon) {
    auto* vcamGo = GameObject::Create("VirtualCamera");
    auto* vcam = vcamGo->AddComponent<engine::VirtualCamera>();
    vcam->lens.fieldOfView = 60;
    auto* fov = Make<CameraFOV>("Fov", nullptr, [&](CameraFOV& f) {
        f.cam = vcam;
        f.player = playerGo;
    });
    // The base is taken from the lens by the end of this frame, so the step has to come before the
    // zoom to 40; otherwise 40 could become the base.
    Step(kDt);
    EXPECT_EQ(fov->baseFOV, 60);
    vcam->lens.fieldOfView = 40;  // a zoom
    weapon->aiming = true;
    Run(30, kDt);
    EXPECT_EQ(vcam->lens.fieldOfView, 40);
    weapon->aiming = false;
    Step(kDt);
    // One frame covers 10 / 60, a sixth, of the 20 degree gap: 40 + 3.33 = 43.33.
    EXPECT_NEAR(vcam->lens.fieldOfView, 40 + 20 * (10 * kDt), 1e-3f);
    Run(60, kDt);
    EXPECT_NEAR(vcam->lens.fieldOfView, 60, 0.01f);
}

TEST_F(MotionEffectsTest, TheCameraTumblesOnlyWhenThePlayerDies) {
    // The rig's box is put on this layer below. Ignoring the layer against itself keeps the box
    // from colliding with whatever else is on it.
    engine::Physics::IgnoreLayerCollision(kPlayerLayer, kPlayerLayer);
    auto* dead = Make<CameraDead>("Rig", cameraTarget->transform(), [&](CameraDead& d) {
        d.gameObject()->SetLayer(kPlayerLayer);
        d.gameObject()->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
        d.rigid = d.gameObject()->AddComponent<engine::Rigidbody>();
        // A position away from zero makes the reset on enabling visible in the next check.
        d.transform()->SetLocalPosition({0.3f, 0.2f, 0});
    });
    EXPECT_EQ(dead->transform()->localPosition(), Vector3(0, 0, 0));  // reset when enabled
    // The event carries the object that died. The rig has to compare it with the player, so the
    // floor's death must leave it in place.
    EventDispatcher::Instance()->PostEvent(EventID::OnDeath, floor);
    Run(30, kDt);
    EXPECT_NEAR(engine::Vector::Magnitude(dead->transform()->localPosition()), 0, 1e-3f);
    EventDispatcher::Instance()->PostEvent(EventID::OnDeath, playerGo);
    Run(30, kDt);
    EXPECT_GT(engine::Vector::Magnitude(dead->transform()->localPosition()), 0.3f);
    Run(90, kDt);
    // Released, it falls to the floor, pushed back from the blast point ahead of it (a force of
    // 15 for one step: a small shove).
    const Vector3 p = dead->transform()->position();
    // The box is 0.3 high, so at rest its centre is half of that above a floor at 0.
    EXPECT_NEAR(p.y, 0.15f, 0.02f);
    EXPECT_LT(p.z, -0.01f);
    EXPECT_EQ(dead->rigid->constraints(), engine::RigidbodyConstraints::None);
}

TEST_F(MotionEffectsTest, TheTiltStaysFiniteOnTheReleaseFrameAndLevelsOut) {
    auto* tilt = Make<CameraTilt>("Tilt", cameraTarget->transform(), [&](CameraTilt& t) {
        t.player = player;
        t.tiltAmount = 2;
        t.tiltSpeed = 5;
    });
    InputManager::MoveInput({1, 0});
    Run(60, kDt);
    // A lean of -2 degrees reads back as 358.
    EXPECT_NEAR(tilt->transform()->localEulerAngles().z, 360 - 2, 0.05f);  // leans against the strafe
    InputManager::MoveInput({0, 0});
    // On this frame the input is already zero while the speed is not. Normalising or dividing by a
    // zero-length input could give NaN here, which would stay in a smoothed rotation.
    Step(kDt);
    ASSERT_GT(player->speed(), 0);  // still running down on the release frame
    EXPECT_TRUE(Finite(tilt->transform()->localRotation()));
    Run(120, kDt);
    EXPECT_LT(engine::Quaternions::Angle(tilt->transform()->localRotation(), engine::Quaternions::identity), 0.01f);
}

TEST_F(MotionEffectsTest, OriginalBobSwingsWhileWalkingAndSettlesBackWhenStanding) {
    auto* holder = Make<WeaponBob>("Bob", cameraTarget->transform(), [&](WeaponBob& b) {
        b.player = player;
        b.distance = 5;
        // A rest point away from the origin tells a return to rest apart from a slide to the
        // parent's zero.
        b.transform()->SetLocalPosition({0.2f, -0.2f, 0.4f});
    });
    InputManager::MoveInput({0, 1});
    float most = 0;
    for (int i = 0; i < 90; ++i) {
        Step(kDt);
        // The swing passes through the rest point, so one sample could read near 0; the largest of
        // 90 frames is kept.
        most = std::max(most, engine::Vector::Distance(holder->transform()->localPosition(), holder->midPoint));
    }
    EXPECT_GT(most, 0.005f);
    InputManager::MoveInput({0, 0});
    // Standing still: the timer runs down to 0 and, with no move input in the offset, the
    // weapon returns to its rest point rather than holding the last offset.
    Run(240, kDt);
    EXPECT_EQ(holder->timer, 0);
    // movement still holds a value with the timer at 0, so the return to rest has to come from the
    // missing input in the offset, not from movement fading out.
    EXPECT_NE(holder->movement, 0);
    EXPECT_NEAR(engine::Vector::Distance(holder->transform()->localPosition(), holder->midPoint), 0, 1e-4f);
}

TEST_F(MotionEffectsTest, DetailedBobLeansAgainstTheStrafeAndAimingScalesIt) {
    struct Case {
        bool aiming;
        float f;
    };
    for (Case c : {Case{false, 1}, Case{true, 0.2f}}) {
        SCOPED_TRACE(c.aiming);
        weapon->aiming = c.aiming;
        auto* bob = Make<WeaponBob>("Bob", cameraTarget->transform(), [&](WeaponBob& b) {
            b.bobMethod = BobMethod::Detailed;
            b.player = player;
            b.weapon = weapon;
            b.bobLimit = {0.01f, 0.01f, 0};
            b.movementLimit = {0.02f, 0, 0.02f};
            b.rotationMultiplier = {1, 1, 1};
        });
        InputManager::MoveInput({1, 0});
        for (int i = 0; i < 90; ++i) {
            Step(kDt);
            // The first half second is skipped while the lagging position is still on its way from
            // rest.
            if (i < 30) continue;
            // Towards f x (cos(bobSpeed) x 0.01 - 0.02): between -0.03 f and -0.01 f, give or take the lag.
            const float x = bob->transform()->localPosition().x;
            // The bounds add 0.005 f on each side for the lag: -0.035 to -0.005 from the hip,
            // -0.007 to -0.001 when aiming.
            EXPECT_LT(x, -0.005f * c.f);
            EXPECT_GT(x, -0.035f * c.f);
        }
        InputManager::MoveInput({0, 0});
        // Lets the player stop, so that the second case starts from rest like the first.
        Run(10, kDt);
        engine::Object::DestroyImmediate(bob->gameObject());
    }
    weapon->aiming = false;
}

TEST_F(MotionEffectsTest, PivotSwayTurnsAboutThePivotAndSettlesBack) {
    auto* pivot = GameObject::Create("Pivot", cameraTarget->transform());
    auto* sway = Make<WeaponSway>("Holder", pivot->transform(), [&](WeaponSway& s) {
        s.swayMethod = SwayMethod::PivotBased;
        s.mainCam = cameraTarget->transform();
        s.pivot = pivot->transform();
    });
    InputManager::controllerX = 5;  // inputX 50: turns left about world up
    Run(10, kDt);
    EXPECT_GT(engine::Quaternions::Angle(sway->transform()->localRotation(), engine::Quaternions::identity), 0.5f);
    EXPECT_GT(sway->transform()->localPosition().x, 0.01f);
    InputManager::controllerX = 0;
    Run(120, kDt);
    EXPECT_LT(engine::Quaternions::Angle(sway->transform()->localRotation(), engine::Quaternions::identity), 0.05f);
    EXPECT_LT(engine::Vector::Magnitude(sway->transform()->localPosition()), 1e-3f);
}

// The look input is pixels moved this frame: turning at the same speed gives half the pixels
// a frame at twice the frame rate. The sway follows the speed, so it comes out the same.
TEST_F(MotionEffectsTest, SwayIsTheSameAtThirtySixtyAndAHundredTwentyFramesASecond) {
    input->gameObject()->SetActive(false);  // the look is written here, frame by frame
    constexpr float kPixelsPerSecond = 720;    // 12 pixels a 60 Hz frame: inputX -1.2 (Simple), 12 (pivot)
    struct Pose {
        float side, roll, yaw;
    };
    auto run = [&](SwayMethod method, float fps) {
        auto* pivot = GameObject::Create("Pivot", cameraTarget->transform());
        auto* sway = Make<WeaponSway>("Holder", pivot->transform(), [&](WeaponSway& s) {
            s.swayMethod = method;
            s.weapon = weapon;
            s.mainCam = cameraTarget->transform();
            s.pivot = pivot->transform();
        });
        const float dt = 1 / fps;
        for (int i = 0; i < static_cast<int>(fps); ++i) {
            InputManager::mouseX = kPixelsPerSecond * dt;
            Step(dt);
        }
        InputManager::mouseX = 0;
        engine::Transform* t = sway->transform();
        const Vector3 e = t->localEulerAngles();
        Pose p{t->localPosition().x, engine::Mathf::DeltaAngle(0, e.z), engine::Mathf::DeltaAngle(0, e.y)};
        engine::Object::DestroyImmediate(pivot);
        return p;
    };
    for (float fps : {30.0f, 60.0f, 120.0f}) {
        SCOPED_TRACE(fps);
        // Simple: the pose follows the look speed: -1.2 x 0.02 across, -1.2 x 4 degrees of roll.
        const Pose simple = run(SwayMethod::Simple, fps);
        EXPECT_NEAR(simple.side, -0.024f, 2e-4f);
        EXPECT_NEAR(simple.roll, -4.8f, 0.02f);
        // Pivot: 12 x 2 degrees a second of turn against a pull of 7 a second settle at 24 / 7
        // degrees; the offset follows 12 x 0.15 / 100.
        const Pose pivot = run(SwayMethod::PivotBased, fps);
        EXPECT_NEAR(pivot.yaw, -24.0f / 7, 0.03f);
        EXPECT_NEAR(pivot.side, 0.018f, 2e-4f);
    }
}

TEST_F(MotionEffectsTest, TheWeaponDipsInTheAirAndSettlesOnTheGround) {
    auto* jm = Make<JumpMotion>("Holder", cameraTarget->transform(), [&](JumpMotion& j) {
        j.player = player;
        // The air curve ends at -1 after 0.3 s. The limits checked in the air are half of that end
        // value times the amounts set below: -1 x 0.1 gives -0.1, checked at -0.05, and -1 x 10
        // gives -10 degrees, checked at -5.
        j.jumpMotion = engine::AnimationCurve::Linear(0, 0, 0.3f, -1);
        j.groundedMotion = engine::AnimationCurve::Linear(0, 0.5f, 0.5f, 0);
        j.distance = 0.1f;
        j.rotationAmount = 10;
    });
    InputManager::JumpInput(true);
    Step(kDt);
    // Released after one frame, since a held button would restart the take-off while the ground
    // check still touches.
    InputManager::JumpInput(false);
    Run(20, kDt);
    ASSERT_FALSE(player->Grounded);
    EXPECT_LT(jm->transform()->localPosition().y, -0.05f);
    EXPECT_GT(jm->motion, 0);
    EXPECT_LT(engine::Mathf::DeltaAngle(0, jm->transform()->localEulerAngles().x), -5);
    // Must outlast both the rest of the jump and the 0.5 s grounded curve.
    Run(100, kDt);
    ASSERT_TRUE(player->Grounded);
    EXPECT_EQ(jm->motion, 0);
    // Past the grounded curve's last key it holds its end value.
    EXPECT_NEAR(jm->transform()->localPosition().y, 0, 1e-4f);
    EXPECT_LT(engine::Quaternions::Angle(jm->transform()->localRotation(), engine::Quaternions::identity), 0.01f);
}

TEST_F(MotionEffectsTest, HeadBobRunsAtWalkingSpeedAndReturnsToRestWhenStopped) {
    auto* bob = Make<HeadBob>("Head", cameraTarget->transform(), [&](HeadBob& h) { h.player = player; });
    // Starts far back to leave room: 100 frames at up to 4 m/s cover at most 6.7 m, and from z 0
    // the wall near 6 would cut the walk short.
    playerGo->transform()->SetPosition({0, 0.08f, -15});
    Settle();
    InputManager::MoveInput({0, 1});
    Run(40, kDt);  // up to walking speed
    ASSERT_EQ(player->speed(), player->MoveSpeed);
    const Vector3 rest{0, 0, 0};
    float most = 0;
    for (int i = 0; i < 60; ++i) {
        Step(kDt);
        // Tiny angles: read them off the forward vector, a quaternion's w rounds to 1.
        const Vector3 f = bob->transform()->localRotation() * engine::Vectors::forward;
        // The forward vector's y is the sine of the pitch, which for tiny angles equals the angle
        // in radians.
        most = std::max(most, std::abs(f.y) * engine::Mathf::Rad2Deg);
        EXPECT_GT(bob->transform()->localPosition().y, -0.05f);
    }
    EXPECT_GT(most, 0.01f);
    InputManager::MoveInput({0, 0});
    Run(300, kDt);
    EXPECT_LT(engine::Vector::Distance(bob->transform()->localPosition(), rest), 1e-3f);
    EXPECT_LT(engine::Quaternions::Angle(bob->transform()->localRotation(), engine::Quaternions::identity), 0.01f);
}

TEST_F(MotionEffectsTest, LookAtFacesThePlayerAtItsOwnHeightFromReadyToPlayUntilIdle) {
    auto* look = Make<LookAt>("Sign", nullptr, [](LookAt& l) { l.transform()->SetPosition({5, 3, 5}); });
    GameStateManager::Play();  // not from Ready: no target
    Step(kDt);
    EXPECT_EQ(look->lookAt(), nullptr);
    GameStateManager::Ready();
    GameStateManager::Play();
    Step(kDt);
    ASSERT_EQ(look->lookAt(), playerGo->transform());
    // From (5, 3, 5) to a player at the origin, with the height ignored, the direction is (-5, 0,
    // -5), or -0.7071 on x and z once normalised.
    const Vector3 f = look->transform()->forward();
    EXPECT_NEAR(f.y, 0, 1e-4f);
    EXPECT_NEAR(f.x, -0.7071f, 1e-3f);
    EXPECT_NEAR(f.z, -0.7071f, 1e-3f);
    GameStateManager::Idle();
    EXPECT_EQ(look->lookAt(), nullptr);
}

TEST_F(MotionEffectsTest, AutoDestroyReturnsTheObjectAfterItsGameTime) {
    auto* go = GameObject::Create("Shell");
    go->AddComponent<AutoDestroy>()->timeToDestroy = 0.5f;
    // The Ref tests false once the object is destroyed, where the raw pointer would dangle.
    engine::Ref<GameObject> ref(go);
    // With game time stopped, a full second of frames must not count towards the 0.5 s.
    engine::Time::SetTimeScale(0);
    Run(60, kDt);
    EXPECT_TRUE(ref);
    engine::Time::SetTimeScale(1);
    // 29 frames make 0.483 s, just short of the limit; the three after them bring it to 0.533 s.
    Run(29, kDt);
    EXPECT_TRUE(ref);
    Run(3, kDt);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace game::test
