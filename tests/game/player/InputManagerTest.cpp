// Touch look and its UI rules, weapon selection from the panel and the desktop bindings.
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "engine/platform/Preferences.h"
#include "engine/ui/Controls.h"
#include "game/ui/Settings.h"
#include "game/ui/UIAnimation.h"
#include "game/ui/UIManager.h"
#include "tests/game/player/PlayerWorld.h"

namespace game::test {
namespace {

using engine::InputScript;
using engine::KeyCode;
using engine::TouchPhase;

// Plays scripted touches, keys and mouse events through real frames and reads back what
// InputManager publishes in its static fields. Looks samples look once per frame, so its index i
// matches frame i of the script; the other tests call Play and then Step or Run themselves. The
// fields are shared by the on-screen controls and the desktop bindings, which is why several tests
// check what one source leaves of the other's values.
class PlayerInputTest : public PlayerWorld {
protected:
    // Plays the script and records `look` after each of its frames.
    std::vector<Vector2> Looks(const InputScript& s, int frames) {
        Play(s);
        std::vector<Vector2> out;
        for (int i = 0; i < frames; ++i) {
            Step(kDt);
            out.push_back(InputManager::look);
            // mouseX and mouseY must mirror look on the same frame, so a test that goes through
            // Looks checks them as well.
            EXPECT_EQ(InputManager::mouseX, InputManager::look.x);
            EXPECT_EQ(InputManager::mouseY, InputManager::look.y);
        }
        return out;
    }
};

// The touch tests need kOpen to lie clear of the UI and kOnButton to lie on a control; a layout
// change that moves either breaks them.
const Vector2 kOpen{800, 500};
const Vector2 kOnButton{1700, 200};

TEST_F(PlayerInputTest, AFingerOnOpenScreenLooksByItsDeltaAndRestingLooksNowhere) {
    InputScript s;
    s.Touch(0, 0, TouchPhase::Began, kOpen).Touch(1, 0, TouchPhase::Moved, kOpen + Vector2(12, -5));
    s.Touch(2, 0, TouchPhase::Moved, kOpen + Vector2(12, -5)).TouchEnd(3, 0);
    auto looks = Looks(s, 5);
    EXPECT_EQ(looks[0], Vector2(0, 0));
    EXPECT_EQ(looks[1], Vector2(12, -5));
    EXPECT_EQ(looks[2], Vector2(0, 0));  // stationary
    EXPECT_EQ(looks[3], Vector2(0, 0));  // lifted
    EXPECT_EQ(looks[4], Vector2(0, 0));  // no finger
}

TEST_F(PlayerInputTest, AFingerThatStartsOnAButtonNeverTurnsTheView) {
    InputScript s;
    s.Touch(0, 0, TouchPhase::Began, kOnButton);
    // Slides 150 a frame, from x 1700 down to 800 on frame 6, well away from where it began. Where
    // the touch started decides, not where it is now.
    for (int f = 1; f <= 6; ++f) s.Touch(f, 0, TouchPhase::Moved, kOnButton - Vector2(150.0f * f, 0));
    for (auto v : Looks(s, 7)) EXPECT_EQ(v, Vector2(0, 0));
}

TEST_F(PlayerInputTest, ASecondFingerLooksWhileTheFirstRestsOnAControl) {
    InputScript s;
    s.Touch(0, 0, TouchPhase::Began, kOnButton).Touch(0, 1, TouchPhase::Began, kOpen);
    // Finger 0 repeats its position while finger 1 moves by (-7, 3), so the look must be exactly
    // finger 1's delta.
    s.Touch(1, 0, TouchPhase::Moved, kOnButton).Touch(1, 1, TouchPhase::Moved, kOpen + Vector2(-7, 3));
    auto looks = Looks(s, 2);
    EXPECT_EQ(looks[1], Vector2(-7, 3));
}

TEST_F(PlayerInputTest, AFingerDraggedOntoAButtonStopsTurningAtOnce) {
    InputScript s;
    s.Touch(0, 0, TouchPhase::Began, kOpen).Touch(1, 0, TouchPhase::Moved, kOpen + Vector2(400, 0));
    // The step from (1200, 500) to (1700, 200) is a delta of (500, -300), and it has to be dropped
    // on the very frame of arrival.
    s.Touch(2, 0, TouchPhase::Moved, kOnButton);  // arrives on the button
    s.Touch(3, 0, TouchPhase::Moved, kOnButton);  // and rests there
    auto looks = Looks(s, 4);
    EXPECT_EQ(looks[1], Vector2(400, 0));
    EXPECT_EQ(looks[2], Vector2(0, 0));
    EXPECT_EQ(looks[3], Vector2(0, 0));
    const float yaw0 = yaw();
    Run(10, kDt);
    EXPECT_FLOAT_EQ(yaw(), yaw0);
}

// A plain TEST without the fixture, so no world has been built and the static call finds no
// manager.
TEST(PlayerInputNoWorld, WeaponInputWithoutAnInstanceDoesNothing) {
    EXPECT_NO_FATAL_FAILURE(InputManager::WeaponInput(2));
}

class PlayerInputWithWeaponTest : public PlayerWorld {
protected:
    PlayerInputWithWeaponTest() : PlayerWorld(true) {}
};

TEST_F(PlayerInputTest, WeaponInputBeforeThePlayerHasAWeaponControllerDoesNothing) {
    EXPECT_FALSE(input->hasWeapon);
    auto* late = playerGo->AddComponent<FakeWeapon>();
    InputManager::WeaponInput(1);
    EXPECT_TRUE(late->selected.empty());  // looked up when the manager was enabled
}

TEST_F(PlayerInputWithWeaponTest, NumberKeysAndTheWheelSelectWeapons) {
    EXPECT_TRUE(input->hasWeapon);
    InputScript s;
    s.Key(0, KeyCode::Alpha3, true).Key(1, KeyCode::Alpha3, false);
    // Key 3 gives index 2, its release adds nothing, then scroll -1 steps up to 3 and two scrolls
    // of +1 step down to 2 and 1.
    s.Scroll(2, {0, -1}).Scroll(3, {0, 1}).Scroll(4, {0, 1});
    Play(s);
    Run(6, kDt);
    EXPECT_EQ(weapon->selected, (std::vector<int>{2, 3, 2, 1}));
}

TEST_F(PlayerInputTest, DesktopKeysMoveJumpAndReleaseWithoutHoldingTheFlags) {
    InputScript s;
    s.Key(0, KeyCode::W, true).Key(0, KeyCode::D, true).Key(0, KeyCode::R, true);
    s.Key(2, KeyCode::W, false).Key(2, KeyCode::D, false).Key(2, KeyCode::R, false);
    Play(s);
    Step(kDt);
    // W and D together give (1, 1), scaled to length 1: 1 / sqrt(2) = 0.7071 on each axis.
    EXPECT_NEAR(InputManager::x, 0.7071f, 1e-3f);
    EXPECT_NEAR(InputManager::y, 0.7071f, 1e-3f);
    EXPECT_TRUE(InputManager::reloading);
    // Covers script frames 1 and 2; the keys come up on frame 2.
    Run(2, kDt);
    EXPECT_EQ(InputManager::move, Vector2(0, 0));
    EXPECT_FALSE(InputManager::reloading);
    // Idle desktop bindings leave what the on-screen controls wrote.
    InputManager::MoveInput({0, 1});
    InputManager::ShotInput(true);
    Run(2, kDt);
    EXPECT_EQ(InputManager::move, Vector2(0, 1));
    EXPECT_TRUE(InputManager::shooting);
}

// Capture decides mouse look and the mouse button only: keys and pads fire without it, and the
// click that takes the mouse fires nothing.
TEST_F(PlayerInputTest, FireFromKeysAndPadsNeedsNoCaptureAndTheMouseButtonDoes) {
    struct Case {
        const char* name;
        void (*press)(InputScript&, int frame, bool down);
        bool captured;
        bool fires;
    };
    const Case cases[] = {
        {"Enter", [](InputScript& s, int f, bool d) { s.Key(f, KeyCode::Return, d); }, false, true},
        {"right trigger",
         [](InputScript& s, int f, bool d) { s.PadTrigger(f, 0, engine::GamepadTrigger::Right, d ? 1.0f : 0.0f); }, false,
         true},
        {"mouse", [](InputScript& s, int f, bool d) { s.MouseButton(f, 0, d); }, false, false},
        {"mouse captured", [](InputScript& s, int f, bool d) { s.MouseButton(f, 0, d); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputManager::mouseCaptured = c.captured;
        InputScript s;
        c.press(s, 0, true);
        c.press(s, 2, false);
        Play(s);
        Step(kDt);
        EXPECT_EQ(InputManager::shooting, c.fires);
        Run(3, kDt);
        EXPECT_FALSE(InputManager::shooting);
    }

    // Pressed before the capture, still held after it: no shot until the next press.
    InputManager::mouseCaptured = false;
    Play(InputScript().MouseButton(0, 0, true).MouseButton(3, 0, false).MouseButton(4, 0, true).MouseButton(6, 0, false));
    Step(kDt);
    InputManager::mouseCaptured = true;
    Run(2, kDt);
    EXPECT_FALSE(InputManager::shooting);
    Run(2, kDt);
    EXPECT_TRUE(InputManager::shooting);
    Run(2, kDt);
    EXPECT_FALSE(InputManager::shooting);
}

// The mouse looks only while captured, at its own sensitivity: 100 pixels at 0.08° a pixel are
// 8°, where a finger's drag of 100 pixels turns 50°.
TEST_F(PlayerInputTest, TheMouseLooksOnlyWhileCapturedAtItsOwnSensitivity) {
    Play(InputScript().MouseDelta(0, {100, 50}).MouseDelta(1, {100, 50}));
    Step(kDt);
    EXPECT_EQ(InputManager::look, Vector2(0, 0));
    InputManager::mouseCaptured = true;
    const float yaw0 = yaw();
    Step(kDt);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(yaw0, yaw()), 8, 1e-3f);
    EXPECT_NEAR(player->pitch(), -4, 1e-3f);  // the mouse pushed away looks up
}

TEST_F(PlayerInputTest, MouseSensitivityIsAStoredSettingWithinLimits) {
    using engine::Preferences;
    const char* key = InputManager::kMouseSensitivityKey;
    EXPECT_FLOAT_EQ(InputManager::MouseSensitivity(), InputManager::kDefaultMouseSensitivity);
    const std::pair<float, float> stored[] = {
        {0.05f, 0.05f}, {5, InputManager::kMaxMouseSensitivity}, {-1, InputManager::kMinMouseSensitivity},
        {std::numeric_limits<float>::quiet_NaN(), InputManager::kDefaultMouseSensitivity},
    };
    for (auto [value, read] : stored) {
        Preferences::SetFloat(key, value);
        EXPECT_FLOAT_EQ(InputManager::MouseSensitivity(), read) << value;
    }
    Preferences::SetString(key, "fast");
    EXPECT_FLOAT_EQ(InputManager::MouseSensitivity(), InputManager::kDefaultMouseSensitivity);
    Preferences::SetFloat(key, 0.12f);

    // The settings screen's slider shows the stored value and stores what the player sets.
    auto* go = GameObject::Create("AnySliderName");
    auto* slider = go->AddComponent<UISlider>();
    slider->slider = go->AddComponent<engine::ui::Slider>();
    InputManager::BindMouseSensitivitySlider(*slider);
    EXPECT_FLOAT_EQ(slider->Value(), 0.12f);
    EXPECT_FLOAT_EQ(slider->MinValue(), InputManager::kMinMouseSensitivity);
    EXPECT_FLOAT_EQ(slider->MaxValue(), InputManager::kMaxMouseSensitivity);
    slider->SetValue(0.03f);
    EXPECT_FLOAT_EQ(InputManager::MouseSensitivity(), 0.03f);
    EXPECT_FALSE(Preferences::HasKey("AnySliderName"));
    Preferences::Reload();  // what was saved to disk
    EXPECT_FLOAT_EQ(InputManager::MouseSensitivity(), 0.03f);
}

// Reload, fire, jump and the slot keys tapped within one frame (down and up between two
// snapshots, as a touchpad's tap sends them) still act once.
TEST_F(PlayerInputWithWeaponTest, QuickTapsWithinOneFrameAct) {
    InputManager::mouseCaptured = true;
    InputScript s;
    for (KeyCode k : {KeyCode::R, KeyCode::Space, KeyCode::Alpha2}) s.Key(1, k, true).Key(1, k, false);
    s.MouseButton(1, 0, true).MouseButton(1, 0, false);
    Play(s);
    Step(kDt);
    const float y0 = pos().y;
    Step(kDt);
    EXPECT_TRUE(InputManager::shooting);
    EXPECT_TRUE(InputManager::reloading);
    EXPECT_EQ(weapon->selected, std::vector<int>{1});
    Step(kDt);
    EXPECT_FALSE(InputManager::shooting);
    EXPECT_FALSE(InputManager::reloading);
    Run(10, kDt);
    EXPECT_GT(pos().y, y0 + 0.3f) << "the jump was taken";
    EXPECT_EQ(weapon->selected, std::vector<int>{1});
}

// While a popup (the item menu) is shown, and until it has faded out, the keys and the wheel
// belong to it: nothing fires, the view stays, the wheel changes no weapon. A hidden popup gives
// them back.
TEST_F(PlayerInputWithWeaponTest, AnOpenPopupTakesFiringLookingAndTheWheel) {
    GameObject::Create("UIRoot")->AddComponent<UIManager>();
    auto* popupGo = GameObject::Create("Popup");
    auto* popup = popupGo->AddComponent<UIAnimation>();
    popup->navigation = NavigationType::Popup;
    InputManager::mouseCaptured = true;
    Step(kDt);
    popup->Show();
    Step(kDt);
    ASSERT_TRUE(InputManager::PopupOpen());

    const float yaw0 = yaw();
    InputScript s;
    s.Key(0, KeyCode::Return, true).Key(0, KeyCode::RightArrow, true).MouseDelta(0, {80, 0}).Scroll(1, {0, -1});
    s.Key(3, KeyCode::Return, false).Key(3, KeyCode::RightArrow, false);
    Play(s);
    Run(4, kDt);
    EXPECT_FALSE(InputManager::shooting);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(yaw0, yaw()), 0, 1e-4f);
    EXPECT_TRUE(weapon->selected.empty());

    popup->Hide();
    Step(kDt);
    EXPECT_TRUE(InputManager::PopupOpen()) << "still fading out";
    Run(30, kDt);
    ASSERT_FALSE(InputManager::PopupOpen());
    Play(InputScript().Key(0, KeyCode::Return, true).Scroll(0, {0, -1}).Key(2, KeyCode::Return, false));
    Step(kDt);
    EXPECT_TRUE(InputManager::shooting);
    EXPECT_EQ(weapon->selected, std::vector<int>{1});
}

}  // namespace
}  // namespace game::test
