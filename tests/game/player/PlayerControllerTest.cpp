// Walking, sprinting, jumping, gravity and looking on real frames with real physics.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/ParticleSystem.h"
#include "engine/render/VirtualCamera.h"
#include "engine/platform/Preferences.h"
#include "tests/game/player/PlayerWorld.h"

namespace game::test {
namespace {

class PlayerMoveTest : public PlayerWorld {};

constexpr float kHeldApex = 1.4385f;  // measured at 60 frames a second

TEST_F(PlayerMoveTest, StandsOnTheFloorPressedDownAtTwoMetresASecond) {
    EXPECT_TRUE(player->Grounded);
    EXPECT_NEAR(pos().y, 0.08f, 0.03f);  // on its skin
    // -2 to stick, plus this frame's gravity.
    EXPECT_FLOAT_EQ(player->verticalVelocity(), -2 + player->Gravity * kDt);
}

TEST_F(PlayerMoveTest, WalkAndSprintRampUpRoundedAndSnapToTheirSpeeds) {
    struct Case {
        bool sprint;
        float target;
    };
    for (Case c : {Case{false, 4}, Case{true, 6}}) {
        SCOPED_TRACE(c.target);
        playerGo->transform()->SetPosition({0, 0.08f, -15});
        Settle();
        InputManager::SprintInput(c.sprint);
        InputManager::MoveInput({0, 1});
        Step(kDt);
        // From rest: a sixth of the way at SpeedChangeRate 10 and 60 frames a second, to 3 decimals.
        EXPECT_FLOAT_EQ(player->speed(), std::nearbyint(c.target / 6 * 1000) / 1000);
        float last = player->speed();
        int frames = 1;
        while (player->speed() != c.target && frames < 120) {
            Step(kDt);
            ++frames;
            EXPECT_GT(player->speed(), last);
            EXPECT_FLOAT_EQ(player->speed() * 1000, std::nearbyint(player->speed() * 1000));
            last = player->speed();
        }
        EXPECT_EQ(player->speed(), c.target);  // within 0.1 it snaps
        EXPECT_LT(frames, 40);
        const float z0 = pos().z;
        Run(30, kDt);
        EXPECT_NEAR(pos().z - z0, c.target * 0.5f, 0.02f);
        InputManager::MoveInput({0, 0});
        Run(5, kDt);
    }
    InputManager::SprintInput(false);
}

TEST_F(PlayerMoveTest, ReleasingTheJoystickStopsDeadRatherThanGliding) {
    // With no input there is no direction, so nothing moves on the release frame and the next
    // frame reads a standing controller: the speed reads one step down, then 0.
    InputManager::MoveInput({0, 1});
    Run(60, kDt);
    ASSERT_EQ(player->speed(), 4);
    InputManager::MoveInput({0, 0});
    const float z0 = pos().z;
    Step(kDt);
    EXPECT_FLOAT_EQ(player->speed(), 3.333f);
    EXPECT_NEAR(pos().z, z0, 1e-4f);
    Step(kDt);
    EXPECT_EQ(player->speed(), 0);
}

TEST_F(PlayerMoveTest, TheWallStopsTheWalk) {
    InputManager::MoveInput({0, 1});
    Run(180, kDt);
    EXPECT_NEAR(pos().z, 6 - 0.5f, 0.1f);
    InputManager::MoveInput({0, 0});
}

TEST_F(PlayerMoveTest, JumpTakesOffAtSixAndTheGroundCheckKeepsPushingWhileItTouches) {
    InputManager::JumpInput(true);
    Step(kDt);
    // Take-off at sqrt(2 * 1.2 * 15) = 6, less this frame's gravity.
    EXPECT_FLOAT_EQ(player->verticalVelocity(), 6 + player->Gravity * kDt);
    InputManager::JumpInput(false);
    float apex = pos().y, y0 = 0.08f;
    int airborne = 0;
    for (int i = 0; i < 120; ++i) {
        Step(kDt);
        apex = std::max(apex, pos().y);
        if (!player->Grounded) ++airborne;
    }
    EXPECT_TRUE(player->Grounded);
    // A one-frame tap: gravity is taken on the take-off frame, so at 60 frames a second the
    // apex falls a little short of JumpHeight.
    EXPECT_NEAR(apex - y0, 1.151f, 0.01f);
    EXPECT_EQ(airborne, 40);
}

TEST_F(PlayerMoveTest, AHeldJumpIsStartedAgainWhileTheGroundSphereStillTouches) {
    // The ground sphere reaches 0.36 m above the feet; every grounded frame with the button
    // held restarts the take-off, so a held jump rises higher than JumpHeight.
    float apex = 0;
    for (int i = 0; i < 40; ++i) {
        InputManager::JumpInput(true);
        Step(kDt);
        apex = std::max(apex, pos().y - 0.08f);
    }
    InputManager::JumpInput(false);
    EXPECT_GT(apex, 1.2f);
    EXPECT_NEAR(apex, kHeldApex, 0.01f);
}

TEST_F(PlayerMoveTest, HoldingJumpJumpsAgainAfterEachLandingAndTheTimeout) {
    InputManager::JumpInput(true);
    std::vector<int> takeOffs;
    bool wasRising = false;
    int landedAt = -1;
    std::vector<int> waits;
    for (int f = 0; f < 240; ++f) {
        InputManager::JumpInput(true);  // a held button is written every frame
        const bool wasGrounded = player->Grounded;
        Step(kDt);
        const bool rising = player->verticalVelocity() > 0;
        if (rising && !wasRising) {
            takeOffs.push_back(f);
            if (landedAt >= 0) waits.push_back(f - landedAt);
        }
        if (!wasGrounded && player->Grounded) landedAt = f;
        wasRising = rising;
    }
    InputManager::JumpInput(false);
    ASSERT_GE(takeOffs.size(), 2u);
    // The jump counter (0.1 s) runs from the landing: 6 to 7 frames at 60 a second.
    for (int w : waits) {
        EXPECT_GE(w, 6);
        EXPECT_LE(w, 8);
    }
    EXPECT_FALSE(waits.empty());
}

TEST_F(PlayerMoveTest, InTheAirTheCountersResetAndRunAndTheFallIsCappedAtTerminalVelocity) {
    playerGo->transform()->SetPosition({30, 500, 0});  // beyond the edge, high up
    Run(2, kDt);  // the ground check of the first frame comes after its jump and gravity
    EXPECT_FALSE(player->Grounded);
    EXPECT_FLOAT_EQ(player->jumpTimeoutDelta(), player->JumpTimeout);
    EXPECT_LT(player->fallTimeoutDelta(), player->FallTimeout);
    Run(20, kDt);
    EXPECT_LT(player->fallTimeoutDelta(), 0);
    Run(300, kDt);  // 53 / 15 = 3.5 s to reach the cap
    EXPECT_FLOAT_EQ(player->verticalVelocity(), -PlayerController::kTerminalVelocity);
    const float y0 = pos().y;
    Step(kDt);
    EXPECT_NEAR(y0 - pos().y, 53 * kDt, 1e-3f);
}

TEST_F(PlayerMoveTest, WalkingOffTheEdgeFalls) {
    playerGo->transform()->SetPosition({8, 0.08f, 0});
    Settle();
    InputManager::MoveInput({1, 0});
    Run(60, kDt);
    InputManager::MoveInput({0, 0});
    EXPECT_FALSE(player->Grounded);
    EXPECT_LT(pos().y, -1);
}


class PlayerLookTest : public PlayerWorld {
protected:
    // One frame of look delta, as a finger would give it.
    void Look(Vector2 px, float dt = kDt) {
        engine::InputScript s;
        s.Touch(0, 0, engine::TouchPhase::Began, {800, 500}).Touch(1, 0, engine::TouchPhase::Moved, Vector2(800, 500) + px);
        s.TouchEnd(2, 0);
        Play(s);
        Step(dt);
        Step(dt);
        Step(dt);
    }
    float pitch() const { return player->pitch(); }
};

TEST_F(PlayerLookTest, LookSpeedAimFactorAndScaledTime) {
    struct Case {
        bool aiming;
        float timeScale;
        float degrees;  // for a 10-pixel move in one 1/60 s frame at sensitivity 30
    };
    for (Case c : {Case{false, 1, 5}, Case{true, 1, 2.5f}, Case{false, 0.5f, 2.5f}}) {
        SCOPED_TRACE(c.degrees);
        InputManager::AimInput(c.aiming);
        engine::Time::SetTimeScale(c.timeScale);
        const float y0 = yaw(), p0 = pitch();
        Look({10, 10});
        EXPECT_NEAR(engine::Mathf::DeltaAngle(y0, yaw()), c.degrees, 1e-3f);
        EXPECT_NEAR(pitch() - p0, -c.degrees, 1e-3f);  // finger up looks up: pitch goes negative
    }
    InputManager::AimInput(false);
    engine::Time::SetTimeScale(1);
}

// A drag, the look keys and the mouse turn as far in the same time at any frame rate: a drag's
// and the mouse's pixels are distances, the keys' rate is multiplied by the frame time once.
TEST_F(PlayerLookTest, LookingTurnsAsFarAtAnyFrameRate) {
    struct Source {
        const char* name;
        float sensitivity;  // stored mouse sensitivity
        void (*frame)(engine::InputScript&, int frame, int frames);
        float degrees;  // after half a second
    };
    const Source sources[] = {
        {"drag of 100 px", 0,
         [](engine::InputScript& s, int f, int n) {
             s.Touch(f, 0, f == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved,
                     {800 + 100.0f * static_cast<float>(f) / static_cast<float>(n - 1), 500});
         },
         50},
        {"look key held", 0, [](engine::InputScript& s, int f, int) { if (f == 0) s.Key(0, engine::KeyCode::RightArrow, true); },
         150},
        {"mouse, 100 px", 0.08f, [](engine::InputScript& s, int f, int n) { s.MouseDelta(f, {100.0f / static_cast<float>(n), 0}); },
         8},
        // 1 px a frame at 0.02° is below the look threshold each frame, but not in sum.
        {"slow mouse", 0.02f, [](engine::InputScript& s, int f, int n) { s.MouseDelta(f, {60.0f / static_cast<float>(n), 0}); },
         1.2f},
    };
    for (float fps : {30.0f, 60.0f, 120.0f}) {
        for (const Source& src : sources) {
            SCOPED_TRACE(std::string(src.name) + " at " + std::to_string(static_cast<int>(fps)) + " fps");
            engine::Preferences::SetFloat(InputManager::kMouseSensitivityKey, src.sensitivity);
            InputManager::mouseCaptured = src.sensitivity > 0;
            const int frames = static_cast<int>(fps / 2);
            engine::InputScript s;
            for (int f = 0; f < frames; ++f) src.frame(s, f, frames);
            s.Key(frames, engine::KeyCode::RightArrow, false).TouchEnd(frames, 0);
            const float y0 = yaw();
            Play(s);
            Run(frames, 1.0f / fps);
            EXPECT_NEAR(engine::Mathf::DeltaAngle(y0, yaw()), src.degrees, 0.06f);
            Run(2, 1.0f / fps);
        }
    }
    InputManager::mouseCaptured = false;
}

TEST_F(PlayerLookTest, TheCameraTargetCarriesThePitchOnlyAndThePitchIsClamped) {
    Look({120, -60});  // yaw 60, pitch +30 (down)
    EXPECT_NEAR(yaw(), 60, 1e-2f);
    const Vector3 e = cameraTarget->transform()->localEulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-2f);
    EXPECT_NEAR(e.y, 0, 1e-2f);
    // Its world heading is the player's, not twice it.
    const Vector3 f = cameraTarget->transform()->forward();
    EXPECT_NEAR(std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg, 60, 0.05f);
    for (int i = 0; i < 5; ++i) Look({0, -400});
    EXPECT_EQ(pitch(), 90);
    for (int i = 0; i < 10; ++i) Look({0, 400});
    EXPECT_EQ(pitch(), -90);
}

TEST_F(PlayerLookTest, TinyLooksBelowTheThresholdTurnNothing) {
    Look({0.05f, 0.05f});  // squared length 0.005
    EXPECT_EQ(yaw(), 0);
    EXPECT_EQ(pitch(), 0);
    Look({0.2f, 0});  // above it: turns
    EXPECT_NEAR(yaw(), 0.1f, 1e-3f);
}

TEST_F(PlayerLookTest, ADeadPlayerDoesNotMoveButStillLooks) {
    player->isDead = true;
    InputManager::MoveInput({0, 1});
    const Vector3 p0 = pos();
    Run(30, kDt);
    EXPECT_EQ(pos(), p0);
    InputManager::MoveInput({0, 0});
    Look({10, 0});
    EXPECT_NEAR(yaw(), 5, 1e-3f);
}

TEST_F(PlayerLookTest, TheHardLockedVirtualCameraShowsTheLookOfTheSameFrame) {
    auto* go = GameObject::Create("VirtualCamera");
    auto* vcam = go->AddComponent<engine::VirtualCamera>();
    vcam->SetFollow(cameraTarget->transform());
    vcam->body = engine::CameraBody::HardLockToTarget;
    vcam->aim = engine::CameraAim::SameAsFollowTarget;
    engine::InputScript s;
    s.Touch(0, 0, engine::TouchPhase::Began, {800, 500}).Touch(1, 0, engine::TouchPhase::Moved, {840, 460});
    Play(s);
    Step(kDt);
    Step(kDt);  // the look is applied after the frame updates of this frame
    EXPECT_NEAR(yaw(), 20, 1e-3f);
    const engine::Transform* t = go->transform();
    EXPECT_LT(engine::Vector::Distance(t->position(), cameraTarget->transform()->position()), 1e-4f);
    EXPECT_LT(engine::Quaternions::Angle(t->rotation(), engine::Quaternions::Euler(20, 20, 0)), 0.01f);
}

TEST_F(PlayerMoveTest, SpeedLinesPlayWhileFasterThanTheirThreshold) {
    auto* go = GameObject::Create("SpeedLines", playerGo->transform());
    go->SetActive(false);
    auto* lines = go->AddComponent<engine::ParticleSystem>();
    lines->main.playOnAwake = false;
    go->SetActive(true);
    player->useSpeedLines = true;
    player->speedLines = lines;
    player->minSpeedToUseSpeedLines = 1;
    Step(kDt);
    EXPECT_FALSE(lines->isPlaying());
    InputManager::MoveInput({0, 1});
    Run(30, kDt);
    EXPECT_TRUE(lines->isEmitting());
    EXPECT_FLOAT_EQ(lines->emission.rateOverTime, 70);
    InputManager::MoveInput({0, 0});
    Run(2, kDt);
    EXPECT_FALSE(lines->isEmitting());
    // Again while the last particles still fly: emitting restarts.
    InputManager::MoveInput({0, 1});
    Run(30, kDt);
    EXPECT_TRUE(lines->isEmitting());
    InputManager::MoveInput({0, 0});
}

}  // namespace
}  // namespace game::test
