// The home scene as the game builds it: every kind of vehicle ready at its spot, the cameras
// and the getting-in piece wired, the keys driving only in Idle, and the catalog's vehicles
// served by the template store for the battle to spawn.
#include <gtest/gtest.h>

#include <set>

#include "app/CoreScene.h"
#include "app/LevelScene.h"
#include "app/ScriptedRun.h"
#include "app/BattleScene.h"
#include "app/VehicleTemplates.h"
#include "engine/assets/Addressables.h"
#include "engine/core/DateTime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/vehicles/VehicleBehaviour.h"
#include "game/content/GameContent.h"
#include "game/content/ItemsInGameAsset.h"
#include "game/core/GameStateManager.h"
#include "game/player/PlayerController.h"
#include "game/world/CameraInHome.h"
#include "game/world/VehicleController.h"
#include "game/world/VehicleEntry.h"
#include "game/world/VehicleManagerInHome.h"
#include "tests/support/EngineTest.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Vector3;
using game::VehicleControlType;
using game::VehicleController;

constexpr float kDt = 1.0f / 60;

// The touch layout for the life of a test; desktop again after it.
struct TouchLayoutSwitch {
    // The layout has to be set before the scenes are built. The fixture holds this as a member,
    // which is initialised ahead of its constructor's body, where the loading is done.
    explicit TouchLayoutSwitch(bool on) { SetTouchLayout(on); }
    ~TouchLayoutSwitch() { SetTouchLayout(false); }
};

// The loading is done in the constructor, where ASSERT cannot be used, so failures are recorded
// with EXPECT and the test body still runs.
class HomeScene : public engine::test::EngineTest {
protected:
    explicit HomeScene(bool touch) : touch_(touch) {
        // As the game starts: start-up (without the wait for an app-open ad), then Idle loads
        // the home scene.
        RegisterScenes();
        engine::Clock::FollowFrameTime(engine::Clock::UtcNow());
        // Set before the core scene loads, since start-up begins with it.
        game::GameContent::Config()->gameConfig.SetTimeToWaitOpenAd(0);
        EXPECT_TRUE(engine::SceneManager::LoadSceneImmediate(kCoreScene));
        // Idle alone is not enough: the state changes before the home scene is in. The loop
        // therefore also waits for the scene and for a player, for at most 600 frames, or 10 s.
        for (int i = 0; i < 600 && !(game::GameStateManager::CurrentState() == game::GameState::Idle &&
                                     engine::SceneManager::GetSceneByName(kIdleScene) && game::PlayerController::Tf());
             ++i)
            Run(1, kDt);
        EXPECT_TRUE(game::PlayerController::Tf()) << "the home area is in";
        Run(120, kDt);  // everything settles on the ground (or the water)
    }
    // Returns the first vehicle whose object name starts with the prefix, or null when there is
    // none, so callers check the result before use.
    VehicleController* Find(const std::string& prefix) const {
        for (auto* v : engine::Object::FindObjectsOfType<VehicleController>())
            if (v->gameObject()->name().rfind(prefix, 0) == 0) return v;
        return nullptr;
    }

private:
    TouchLayoutSwitch touch_;
};

class HomeSceneTest : public HomeScene {
protected:
    HomeSceneTest() : HomeScene(false) {}
};

class HomeSceneTouchTest : public HomeScene {
protected:
    HomeSceneTouchTest() : HomeScene(true) {}
};

TEST_F(HomeSceneTest, EveryKindOfVehicleStandsReadyAtItsSpot) {
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty()) << log.Messages(engine::LogType::Error).front();
    auto* manager = engine::Object::FindObjectOfType<game::VehicleManagerInHome>();
    ASSERT_NE(manager, nullptr);
    // A set, because several vehicles may share a kind and only the presence of each kind matters.
    std::set<VehicleControlType> kinds;
    for (const auto& kit : manager->allVehicles) {
        ASSERT_TRUE(kit);
        auto* v = kit->GetComponentInParent<VehicleController>();
        ASSERT_NE(v, nullptr);
        SCOPED_TRACE(v->gameObject()->name());
        kinds.insert(v->VCT());
        // The controller was found by going up from the kit; this checks that it leads back down
        // to the same kit.
        EXPECT_EQ(v->Vehicle(), kit.Get());
        ASSERT_TRUE(v->col);
        EXPECT_NE(v->col->attachedRigidbody(), nullptr);
        ASSERT_TRUE(v->cam);
        EXPECT_FALSE(v->cam->gameObject()->activeSelf());
        EXPECT_NE(v->TfDoor(), nullptr);
        EXPECT_NE(v->TfSit(), nullptr);
        auto* zone = v->GetComponentInChildren<game::VehicleInteract>();
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->vehicle.Get(), v);
        // Resting where it was put, on the ground or afloat, not sunk into either.
        const bool boat = v->VCT() == VehicleControlType::boat;
        EXPECT_TRUE(boat ? kit->isInWater() : kit->isGrounded());
        EXPECT_NEAR(glm::length(kit->velocity()), 0, 0.05f);
        if (!boat) {
            // The kit's origin rests one sphere radius above the spot. The comparison counts as 1
            // for a hover car and 0 for the others, so only that kind adds its hover height: with
            // a radius of 0.5 and a hover height of 1 it would be 1.5 against 0.5. Boats are left
            // out, as they rest on water.
            EXPECT_NEAR(kit->transform()->position().y - v->transform()->position().y,
                        kit->sphereRadius() + kit->settings().hoverHeight * (v->VCT() == VehicleControlType::HoverCar),
                        0.05f);
        }
    }
    for (VehicleControlType k : {VehicleControlType::Car, VehicleControlType::Moto, VehicleControlType::Helicopter,
                                 VehicleControlType::HoverCar, VehicleControlType::boat})
        EXPECT_TRUE(kinds.count(k)) << static_cast<int>(k);

    // The player walks on foot in third person, the getting-in piece holding them.
    game::CameraInHome* cameras = game::CameraInHome::instance.Get();
    ASSERT_NE(cameras, nullptr);
    EXPECT_TRUE(cameras->camPlayer3rd->gameObject()->activeSelf());
    EXPECT_FALSE(cameras->camPlayer1st->gameObject()->activeSelf());
    EXPECT_NE(game::CameraInHome::MainCamera(), nullptr);
    ASSERT_TRUE(game::VehicleEntry::instance);
    ASSERT_TRUE(game::VehicleEntry::instance->player);
    EXPECT_TRUE(game::VehicleEntry::instance->player->Grounded);
    EXPECT_NE(ReportLine(1).find("\"vehicle\":null,\"nearVehicle\":null,\"vehiclePosition\":null"), std::string::npos);
}

TEST_F(HomeSceneTest, TheSameKeysDriveTheCarOnlyInIdle) {
    VehicleController* jeep = Find("Vehicle_Jeep");
    ASSERT_NE(jeep, nullptr);
    ASSERT_TRUE(game::VehicleEntry::instance->GetIn(jeep));
    auto hold = [&](float seconds) {
        engine::InputScript s;
        const int frames = static_cast<int>(seconds / kDt);
        // The release falls on frame number `frames`, and one frame more is run so that it is
        // played too and no key stays down for the next hold.
        s.Key(0, engine::KeyCode::W, true).Key(frames, engine::KeyCode::W, false);
        engine::Input::PlayScript(s);
        const Vector3 from = jeep->Vehicle()->transform()->position();
        Run(frames + 1, kDt);
        return glm::length(jeep->Vehicle()->transform()->position() - from);
    };
    // (LoadMain stands for the states around a battle's load: LoadGame itself would swap the home
    // scene for the battle.)
    for (game::GameState st : {game::GameState::Play, game::GameState::Pause, game::GameState::LoadMain}) {
        SCOPED_TRACE(std::string(game::ToString(st)));
        game::GameStateManager::SetCurrentState(st);
        EXPECT_LT(hold(2), 0.01f);
    }
    game::GameStateManager::SetCurrentState(game::GameState::Idle);
    // The same keys do move the car here, so the stillness above came from the state and not from
    // a script that does nothing.
    EXPECT_GT(hold(2), 8);
}

// On a touch screen: the prompt is a button, and getting in swaps the on-foot controls for the
// vehicle buttons.
TEST_F(HomeSceneTouchTest, TheTappedPromptGetsInAndSwapsTheControls) {
    game::VehicleEntry* entry = game::VehicleEntry::instance.Get();
    ASSERT_NE(entry, nullptr);
    auto* stick = engine::Object::FindObjectOfType<engine::ui::OnScreenJoystick>(true);
    ASSERT_NE(stick, nullptr);
    ASSERT_EQ(entry->vehicleControls.size(), 1u);
    GameObject* pedals = entry->vehicleControls[0].Get();
    GameObject* prompt = entry->prompt.Get();
    ASSERT_TRUE(pedals && prompt);
    // The stick may be hidden through a parent, so it is asked whether it is active in the
    // hierarchy, while the pedals are switched on and off by their own object.
    EXPECT_TRUE(stick->gameObject()->activeInHierarchy());
    EXPECT_FALSE(pedals->activeSelf());
    EXPECT_EQ(pedals->GetComponentsInChildren<game::UIVehicleButton>(true).size(), 4u);

    VehicleController* jeep = Find("Vehicle_Jeep");
    ASSERT_NE(jeep, nullptr);
    entry->player->transform()->SetPosition(jeep->TfDoor()->position() + Vector3(0, 0.1f, 0));
    // The player was moved by setting the transform, so physics is told of the new place before
    // the frames that let the door's zone notice them and bring up the prompt.
    engine::Physics::SyncTransforms();
    Run(5, kDt);
    ASSERT_TRUE(prompt->activeSelf());
    EXPECT_EQ(prompt->GetComponentInChildren<engine::ui::Text>()->text(), "Get in");  // a tap, no key
    // The press takes effect at once: the driver and the swapped controls are checked without
    // another frame.
    prompt->GetComponent<engine::ui::Button>()->Press();
    EXPECT_EQ(entry->Driving(), jeep);
    EXPECT_FALSE(stick->gameObject()->activeInHierarchy());
    EXPECT_TRUE(pedals->activeSelf());
}

TEST_F(HomeSceneTest, TheBoatLeavesTheJettyAndStaysAfloat) {
    VehicleController* boat = Find("Boat");
    ASSERT_NE(boat, nullptr);
    ASSERT_TRUE(game::VehicleEntry::instance->GetIn(boat));
    engine::VehicleBehaviour* kit = boat->Vehicle();
    const Vector3 from = kit->transform()->position();
    for (int i = 0; i < 120; ++i) {
        // The throttle is given again before each step and goes straight to the kit, so this test
        // does not depend on the keys or the game state.
        kit->ControlAcceleration();
        Step(kDt);
    }
    EXPECT_GT(glm::length(kit->transform()->position() - from), 6);
    EXPECT_TRUE(kit->isInWater());
}

TEST_F(HomeSceneTest, TheCatalogsVehiclesComeFromTheTemplateStore) {
    // The callback answers null to each lookup, which is enough here: only the category and the
    // template path of the items are used.
    auto items = game::ItemsInGameAsset::Load("items", [](std::string_view) { return nullptr; });
    ASSERT_TRUE(items);
    int vehicles = 0;
    for (const auto& item : items->list) {
        if (!item || item->category != game::ItemCategory::Vehicle) continue;
        ASSERT_TRUE(item->templatePath);
        const std::string address = *item->templatePath;
        SCOPED_TRACE(address);
        ++vehicles;
        EXPECT_TRUE(engine::Addressables::HasTemplate(address));
        auto handle = engine::Addressables::LoadAssetAsync(address);
        // One frame for the load to finish; the status is checked before the result is used.
        Step(kDt);
        ASSERT_EQ(handle.Status(), engine::AsyncOperationStatus::Succeeded);
        // As the battle places one: 5 m above the hit point, turned to some whole degree.
        const Vector3 hit{-30.0f - 15.0f * static_cast<float>(vehicles), 0, 60};
        GameObject* v = engine::Object::Instantiate(*handle.Result(), nullptr, hit + Vector3(0, 5, 0),
                                                    engine::Quaternions::Euler(0, 137, 0));
        // 180 frames give 3 s to fall the 5 m and come to rest.
        Run(180, kDt);
        auto* kit = v->GetComponentInChildren<engine::VehicleBehaviour>();
        ASSERT_NE(kit, nullptr);
        EXPECT_TRUE(kit->isGrounded());
        // The ground here is at height 0, so a settled kit sits at its sphere radius.
        EXPECT_NEAR(kit->transform()->position().y, kit->sphereRadius(), 0.05f);
        // The turn given at spawning must survive the fall and the landing.
        EXPECT_NEAR(kit->heading(), 137, 0.01f);
        EXPECT_FALSE(v->GetComponent<VehicleController>()->cam->gameObject()->activeSelf());
    }
    // Without this count the test would pass on a catalog with no vehicles, as the loop would
    // check nothing.
    EXPECT_EQ(vehicles, 3);
    EXPECT_EQ(VehicleTemplate("Vehicles/NoSuchVehicle"), nullptr);
}

}  // namespace
}  // namespace app
