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
#include "engine/ui/Canvas.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/ControlsPanel.h"
#include "game/player/InputManager.h"
#include "game/hud/UIController.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineTest.h"
#include "game/ui/Localization.h"
#include "game/world/EnvironmentManager.h"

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
        // The level's start points, wired as the battle wires them.
        auto* environment = GameObject::Create("Environment");
        for (Vector3 p : {Vector3(2, 0, 2), Vector3(-3, 0, 4)})
            GameObject::Create(EnvironmentManager::kStartPointName, environment->transform())->transform()->SetPosition(p);
        environment->AddComponent<EnvironmentManager>()->EditorConfig();
        rig = BuildPlayerRig();
        rig.manager->startPoints = std::make_shared<EnvironmentStartPoints>();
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
    // The frozen rig body rode along with the walking, turning player. Head bob and breathing
    // add a little height each frame (a few centimetres at most), never sideways.
    const Vector3 d = eye->position() - rig.cameraTarget->transform()->position();
    EXPECT_LT(std::abs(d.x) + std::abs(d.z), 1e-3f);
    EXPECT_LT(std::abs(d.y), 0.05f);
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

// The same rig with the controls panel on a 1920x1080 canvas, driven by fingers.
class ControlsPanelTest : public PlayerRigTest {
protected:
    ControlsPanelTest() {
        engine::Screen::SetSize(1920, 1080);
        auto* canvas = GameObject::Create("HUD");
        canvas->AddComponent<engine::ui::Canvas>();
        engine::ui::RectTransform::Of(canvas)->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {1920, 1080});
        panel = BuildControlsPanel(canvas->transform());
        Step(kDt);
    }
    // A finger pressed at `from`, dragged by `by` over `frames` frames, then lifted.
    static engine::InputScript Drag(engine::Vector2 from, engine::Vector2 by, int frames) {
        engine::InputScript s;
        s.Touch(0, 0, engine::TouchPhase::Began, from);
        for (int f = 1; f <= frames; ++f) s.Touch(f, 0, engine::TouchPhase::Moved, from + by * (float(f) / frames));
        s.TouchEnd(frames + 1, 0);
        return s;
    }
    float yaw() const { return rig.player->transform()->eulerAngles().y; }
    ControlsPanel panel;
};

TEST_F(ControlsPanelTest, ADragThatStartsOnTheFireButtonShootsAndTurnsNothing) {
    const engine::Vector2 fire{1920 - 220, 260};
    engine::Input::PlayScript(Drag(fire, {-600, 200}, 10));
    bool shot = false;
    for (int i = 0; i < 12; ++i) {
        Step(kDt);
        shot = shot || InputManager::shooting;
    }
    EXPECT_TRUE(shot);
    EXPECT_EQ(yaw(), 0);
    EXPECT_EQ(rig.controller->pitch(), 0);
    Step(kDt);
    EXPECT_FALSE(InputManager::shooting);
}

TEST_F(ControlsPanelTest, ADragOnOpenScreenTurnsTheViewByItsPixels) {
    // 200 pixels right and 40 down over 10 frames: 200 x 30 / 60 = 100 degrees of yaw, 20 of pitch.
    engine::Input::PlayScript(Drag({1100, 700}, {200, -40}, 10));
    Run(13, kDt);
    EXPECT_NEAR(yaw(), 100, 0.05f);
    EXPECT_NEAR(rig.controller->pitch(), 20, 0.05f);
}

TEST_F(ControlsPanelTest, TheJoystickWalksAndAFingerRestingOnItLeavesTheLookToASecondFinger) {
    engine::InputScript s;
    s.Touch(0, 0, engine::TouchPhase::Began, {300, 300});
    for (int f = 1; f <= 60; ++f) s.Touch(f, 0, engine::TouchPhase::Moved, {300, 420});  // full forward
    s.Touch(30, 1, engine::TouchPhase::Began, {1200, 600}).Touch(31, 1, engine::TouchPhase::Moved, {1230, 600});
    s.TouchEnd(32, 1).TouchEnd(61, 0);
    engine::Input::PlayScript(s);
    const Vector3 p0 = pos();
    Run(63, kDt);
    EXPECT_NEAR(yaw(), 15, 0.05f);  // 30 pixels
    EXPECT_GT(pos().z - p0.z, 2.5f);
    EXPECT_EQ(InputManager::move, engine::Vector2(0, 0));  // released
}

}  // namespace
TEST_F(ControlsPanelTest, AmmoLabelsFollowThePlayersLanguage) {
    GameObject::Create("Localization")->AddComponent<game::LocalizedManager>();
    game::LocalizedManager::SetLocalized("de-DE");
    // The labels wait hidden until the ammunition runs low; shown, they speak the language.
    panel.controller->txtLow->gameObject()->SetActive(true);
    panel.controller->txtOut->gameObject()->SetActive(true);
    panel.controller->txtReload->gameObject()->SetActive(true);
    Step(kDt);
    EXPECT_EQ(panel.controller->txtLow->text(), "Wenig Munition");
    EXPECT_EQ(panel.controller->txtOut->text(), "Keine Munition");
    EXPECT_EQ(panel.controller->txtReload->text(), "Nachladen");
    game::LocalizedManager::SetLocalized("ja-JP");
    EXPECT_EQ(panel.controller->txtOut->text(), "弾切れ");
    EXPECT_EQ(panel.controller->txtReload->text(), "リロード中");
}

}  // namespace game
