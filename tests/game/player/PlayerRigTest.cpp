// The built player rig on a floor: keys walk it, a drag turns it, the camera shows the rig's
// pose in the same frame, and the death sends the game to WaitGameOver with the camera falling.
#include "game/player/PlayerRig.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/VirtualCamera.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;
constexpr float kDt = 1.0f / 60;

class PlayerRigTest : public engine::test::EngineTest {
protected:
    PlayerRigTest() {
        engine::Screen::SetSize(1280, 720);
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        auto* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
        for (Vector3 p : {Vector3(2, 0, 2), Vector3(-3, 0, 4)}) {
            auto* start = GameObject::Create("Start");
            start->SetTag("PlayerStart");
            start->transform()->SetPosition(p);
        }
        rig = BuildPlayerRig();
        GameStateManager::Ready();
        GameStateManager::Play();
        Run(30, kDt);
    }
    Vector3 pos() const { return rig.player->transform()->position(); }
    PlayerRig rig;
};

TEST_F(PlayerRigTest, StartsAtTheFirstPlayerStartWalksOnKeysAndTurnsOnADrag) {
    EXPECT_NEAR(pos().x, 2, 1e-3f);
    EXPECT_NEAR(pos().z, 2, 1e-3f);
    EXPECT_TRUE(rig.controller->Grounded);
    engine::InputScript s;
    s.Key(0, engine::KeyCode::W, true).Key(60, engine::KeyCode::W, false);
    s.Touch(70, 0, engine::TouchPhase::Began, {640, 360}).Touch(71, 0, engine::TouchPhase::Moved, {700, 360});
    s.TouchEnd(72, 0);
    engine::Input::PlayScript(s);
    Run(62, kDt);
    EXPECT_NEAR(pos().z, 2 + 4 * (1 - 0.1f) , 0.4f);  // about a second at 4 m/s after the ramp
    Run(12, kDt);
    // 60 pixels in one frame: 60 x 30 / 60 = 30 degrees.
    EXPECT_NEAR(rig.player->transform()->eulerAngles().y, 30, 1e-2f);
    const engine::Transform* cam = rig.virtualCamera->transform();
    const engine::Transform* eye = rig.cameraRig->transform();
    EXPECT_LT(engine::Vector::Distance(cam->position(), eye->position()), 1e-4f);
    EXPECT_LT(engine::Quaternions::Angle(cam->rotation(), eye->rotation()), 0.01f);
}

TEST_F(PlayerRigTest, TheKillCommandEndsInWaitGameOverAndTheCameraFalls) {
    const float eyeY = rig.cameraRig->transform()->position().y;
    rig.manager->KillPlayer();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitGameOver);
    EXPECT_TRUE(rig.controller->isDead);
    Run(90, kDt);
    EXPECT_LT(rig.cameraRig->transform()->position().y, eyeY - 1);
    // The virtual camera goes down with it.
    EXPECT_LT(rig.virtualCamera->transform()->position().y, eyeY - 1);
}

}  // namespace
}  // namespace game
