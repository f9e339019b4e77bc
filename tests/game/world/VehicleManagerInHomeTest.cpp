// Driving input of the home area: the calls the keys and buttons make, their order, the game
// state they need, boosts held and repeated, the unbound strafe keys, which vehicle is current.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/OnScreenControls.h"
#include "game/world/VehicleEntry.h"
#include "tests/game/world/HomeWorld.h"

namespace game::test {
namespace {

using engine::KeyCode;
using engine::VehicleCall;

// Two vehicles share one manager, and neither is current until a test calls Drive. Most checks
// step one frame and compare the calls the kit received in it, so order and repeats count as well
// as kind.
class VehicleManagerInHomeTest : public HomeWorld {
protected:
    VehicleManagerInHomeTest() {
        car = Vehicle("Car", VehicleControlType::Car, {0, 0, 0});
        moto = Vehicle("Moto", VehicleControlType::Moto, {10, 0, 0});
        Wake();
    }
    // Copies the last frame's calls into a vector, so the result stays valid over later steps and
    // compares directly with an expected list.
    std::vector<VehicleCall> Calls(const TestVehicle& v) const {
        auto c = v.kit->lastFrameCalls();
        return {c.begin(), c.end()};
    }
    TestVehicle car, moto;
};

TEST_F(VehicleManagerInHomeTest, KeysCallInTheirOrderEachFrameOnlyInIdle) {
    // Both strafe keys start as None, so they are bound here to take part in the order.
    manager->strafeLeft = KeyCode::Q;
    manager->strafeRight = KeyCode::E;
    Drive(car);
    engine::InputScript s;
    // Apart from Space, the keys go down in the reverse of the expected order. A match therefore
    // shows that the manager sets the order, not the sequence of key events.
    for (KeyCode k : {KeyCode::B, KeyCode::E, KeyCode::Q, KeyCode::D, KeyCode::A, KeyCode::S, KeyCode::W, KeyCode::Space})
        s.Key(0, k, true);
    // Only Space is released; the other seven keys stay down for the rest of the test, through all
    // the state changes.
    s.Key(1, KeyCode::Space, false);
    Play(s);
    Step(kDt);
    // Pressed this frame: boost, then the one-shot (ignored while the boost runs).
    EXPECT_EQ(Calls(car), (std::vector<VehicleCall>{VehicleCall::Accelerate, VehicleCall::Brake, VehicleCall::TurnLeft,
                                                    VehicleCall::TurnRight, VehicleCall::StrafeLeft,
                                                    VehicleCall::StrafeRight, VehicleCall::Boost,
                                                    VehicleCall::OneShotBoost}));
    // The second vehicle gets nothing, as calls go to the current one alone.
    EXPECT_TRUE(Calls(moto).empty());
    Step(kDt);
    // Released this frame: the boost stops before the held one-shot starts its own.
    EXPECT_EQ(Calls(car), (std::vector<VehicleCall>{VehicleCall::Accelerate, VehicleCall::Brake, VehicleCall::TurnLeft,
                                                    VehicleCall::TurnRight, VehicleCall::StrafeLeft,
                                                    VehicleCall::StrafeRight, VehicleCall::StopBoost,
                                                    VehicleCall::OneShotBoost}));
    EXPECT_TRUE(car.kit->isBoosting());

    // Every other state: the same held keys make no call, the car stands still.
    const Vector3 at = car.kit->transform()->position();
    for (GameState st : {GameState::LoadMain, GameState::LoadGame, GameState::Play, GameState::Pause,
                         GameState::GameOver, GameState::InShop}) {
        SCOPED_TRACE(std::string(ToString(st)));
        GameStateManager::SetCurrentState(st);
        Step(kDt);
        EXPECT_TRUE(Calls(car).empty());
    }
    // A further second with the keys still down; the 0.2 allows for a little leftover motion.
    Run(60, kDt);
    EXPECT_NEAR(glm::length(car.kit->transform()->position() - at), 0, 0.2f);
    // Back in Idle the held keys call again without a new press.
    GameStateManager::SetCurrentState(GameState::Idle);
    Step(kDt);
    EXPECT_FALSE(Calls(car).empty());
}

TEST_F(VehicleManagerInHomeTest, ButtonEventsMakeOneCallEachForTheCurrentVehicleInIdle) {
    // Pairs each button event with the single call it should cause.
    struct Case {
        EventID id;
        VehicleCall call;
    };
    const Case cases[] = {{EventID::OnBtnVehicleAccelerator, VehicleCall::Accelerate},
                          {EventID::OnBtnVehicleBrake, VehicleCall::Brake},
                          {EventID::OnBtnVehicleLeft, VehicleCall::TurnLeft},
                          {EventID::OnBtnVehicleRight, VehicleCall::TurnRight}};
    // No vehicle yet: nothing to call.
    for (const Case& c : cases) Post(c.id);
    Step(kDt);
    EXPECT_TRUE(Calls(car).empty());
    Drive(moto);
    for (const Case& c : cases) {
        Post(c.id);
        Step(kDt);
        // The event was posted once before the step, so the list holds exactly one call and
        // nothing from the keys.
        EXPECT_EQ(Calls(moto), std::vector<VehicleCall>{c.call});
        GameStateManager::SetCurrentState(GameState::Play);
        // The same event in Play is lost, not saved up: the next round in Idle expects its own
        // call alone.
        Post(c.id);
        Step(kDt);
        EXPECT_TRUE(Calls(moto).empty());
        GameStateManager::SetCurrentState(GameState::Idle);
    }
}

// The script covers two frames. In the first, both triggers are past the press point, the stick is
// left and A and B are down. In the second, the left trigger drops to 0.2, the stick swings right
// and both buttons come up, while the right trigger stays at 0.8.
TEST_F(VehicleManagerInHomeTest, ThePadDrivesLikeTheKeys) {
    using engine::GamepadButton;
    using engine::GamepadStick;
    using engine::GamepadTrigger;
    Drive(car);
    engine::InputScript s;
    s.PadTrigger(0, 0, GamepadTrigger::Right, 0.8f).PadTrigger(0, 0, GamepadTrigger::Left, 0.6f);
    s.PadStick(0, 0, GamepadStick::Left, {-0.7f, 0}).PadButton(0, 0, GamepadButton::A, true);
    s.PadButton(0, 0, GamepadButton::B, true);
    s.PadTrigger(1, 0, GamepadTrigger::Left, 0.2f).PadStick(1, 0, GamepadStick::Left, {0.9f, 0});
    s.PadButton(1, 0, GamepadButton::A, false).PadButton(1, 0, GamepadButton::B, false);
    Play(s);
    Step(kDt);
    EXPECT_EQ(Calls(car), (std::vector<VehicleCall>{VehicleCall::Accelerate, VehicleCall::Brake, VehicleCall::TurnLeft,
                                                    VehicleCall::Boost, VehicleCall::OneShotBoost}));
    Step(kDt);
    // A trigger short of the press point counts for nothing.
    EXPECT_EQ(Calls(car), (std::vector<VehicleCall>{VehicleCall::Accelerate, VehicleCall::TurnRight,
                                                    VehicleCall::StopBoost}));
    // The right trigger and the stick are still held over, so the silence that follows comes from
    // this switch and not from a pad at rest.
    manager->usePad = false;
    Step(kDt);
    EXPECT_TRUE(Calls(car).empty());
}

// One pointer-down must last: the button posts anew in each of the five frames, with no further
// pointer events.
TEST_F(VehicleManagerInHomeTest, AnOnScreenButtonHeldPostsItsEventEveryFrame) {
    Drive(car);
    GameObject* go = GameObject::Create("Accelerator");
    auto* button = go->AddComponent<engine::ui::OnScreenButton>();
    go->AddComponent<UIVehicleButton>()->eventID = EventID::OnBtnVehicleAccelerator;
    engine::ui::PointerEventData e;
    e.pointerId = 3;
    button->OnPointerDown(e);
    for (int f = 0; f < 5; ++f) {
        Step(kDt);
        EXPECT_EQ(Calls(car), std::vector<VehicleCall>{VehicleCall::Accelerate}) << "frame " << f;
    }
    // The release comes before the step, so that very frame already makes no call.
    button->OnPointerUp(e);
    Step(kDt);
    EXPECT_TRUE(Calls(car).empty());
}

TEST_F(VehicleManagerInHomeTest, SpaceBoostsUntilReleased) {
    Drive(car);
    engine::InputScript s;
    // Space goes up in frame 150. The loop covers frames 0 to 149, and the single step after it is
    // the release frame.
    s.Key(0, KeyCode::Space, true).Key(150, KeyCode::Space, false);
    Play(s);
    for (int f = 0; f < 150; ++f) {
        Step(kDt);
        ASSERT_TRUE(car.kit->isBoosting()) << "frame " << f;  // 2.5 s, far past a one-shot's second
    }
    Step(kDt);
    EXPECT_FALSE(car.kit->isBoosting());
}

TEST_F(VehicleManagerInHomeTest, HoldingBBoostsForASecondAgainAndAgain) {
    Drive(car);
    engine::InputScript s;
    s.Key(0, KeyCode::B, true).Key(150, KeyCode::B, false);
    Play(s);
    std::vector<int> starts, ends;
    bool was = false;
    // Runs 90 frames past the release, enough for the boost begun near frame 120 to end near 180
    // and for a wrong fourth one to show.
    for (int f = 0; f < 240; ++f) {
        Step(kDt);
        const bool now = car.kit->isBoosting();
        // Compares each frame with the one before, so only the changes are noted: a rise is a
        // start, a fall an end.
        if (now && !was) starts.push_back(f);
        if (!now && was) ends.push_back(f);
        was = now;
    }
    // Held 2.5 s: boosts at 0, 1 and 2 s, each a second long; released, the last runs out.
    ASSERT_EQ(starts.size(), 3u);
    ASSERT_EQ(ends.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Starts are expected near frames 0, 60 and 120. Each restart may slip by a frame, so two
        // are allowed here and one for the length of a boost.
        EXPECT_NEAR(starts[i], 60 * static_cast<int>(i), 2);
        EXPECT_NEAR(ends[i] - starts[i], 60, 1);
    }
}

TEST_F(VehicleManagerInHomeTest, StrafeKeysAreUnboundUntilSet) {
    EXPECT_EQ(manager->strafeLeft, KeyCode::None);
    EXPECT_EQ(manager->strafeRight, KeyCode::None);
    Drive(car);
    // Every key on the keyboard held: no strafe.
    engine::InputScript all;
    // With all keys down, a default binding to any of them would show up as a strafe call.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) all.Key(0, static_cast<KeyCode>(k), true);
    Play(all);
    Run(3, kDt);
    for (VehicleCall c : Calls(car)) EXPECT_TRUE(c != VehicleCall::StrafeLeft && c != VehicleCall::StrafeRight);
    // C is already down when it is bound, so the call in the next frame shows that strafing
    // follows a held key and needs no fresh press.
    manager->strafeRight = KeyCode::C;
    Step(kDt);
    const auto calls = Calls(car);
    // Searches the list instead of comparing it whole, because the other held keys make calls too.
    EXPECT_NE(std::find(calls.begin(), calls.end(), VehicleCall::StrafeRight), calls.end());
}

TEST_F(VehicleManagerInHomeTest, SwitchControlPicksAVehicleOfTheAreaOrNone) {
    Drive(car);
    EXPECT_EQ(manager->currentVehicle.Get(), car.kit);
    // A vehicle elsewhere (not under the manager) leaves the current one as it was.
    GameObject* elsewhere = GameObject::Create("Elsewhere");
    // Its parent is outside the manager's hierarchy, which is what makes it a stray.
    TestVehicle stray = Vehicle("Stray", VehicleControlType::Car, {0, 0, 30}, 0.5f, elsewhere->transform());
    Run(2, kDt);
    Drive(stray);
    EXPECT_EQ(manager->currentVehicle.Get(), car.kit);
    Drive(moto);
    EXPECT_EQ(manager->currentVehicle.Get(), moto.kit);
    // None, a payload of another type, or a controller without a kit: on foot.
    for (const engine::Any& payload : {engine::Any{}, engine::Any{42}, engine::Any{std::string("Car")}}) {
        // Made current again for each payload, so that the null below is a change and not left
        // over from the round before.
        Drive(moto);
        Post(EventID::OnSwitchControl, payload);
        EXPECT_EQ(manager->currentVehicle.Get(), nullptr);
    }
    Drive(moto);
    GameObject* bare = GameObject::Create("Bare");
    // The payload has the right type this time, but there is no kit to drive, so it counts as on
    // foot.
    auto* noKit = bare->AddComponent<VehicleController>();
    Post(EventID::OnSwitchControl, engine::Ref<VehicleController>(noKit));
    EXPECT_EQ(manager->currentVehicle.Get(), nullptr);
}

}  // namespace
}  // namespace game::test
