// Getting in and out: the prompt in a vehicle's zone, the interact key, the seat, the door (or
// the other side), the controls shown, the announcements, and the cases that refuse.
#include <gtest/gtest.h>

#include "engine/physics/CharacterController.h"
#include "engine/ui/Graphic.h"
#include "engine/vehicles/WaterVolume.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/world/VehicleEntry.h"
#include "tests/game/world/HomeWorld.h"

namespace game::test {
namespace {

using engine::KeyCode;

// Keeps the payload of every OnSwitchControl event in arrival order. Tests compare the whole list,
// so a repeated or missing announcement fails as surely as a wrong one.
struct SwitchLog : engine::Behaviour {
    std::vector<VehicleController*> seen;  // null for on foot
    void OnEnable() override {
        EventDispatcher::Instance()->RegisterListener(EventID::OnSwitchControl, EventCallback::Bind<&SwitchLog::On>(this));
    }
    void On(const engine::Any& p) { seen.push_back(VehicleController::FromPayload(p)); }
};

// The car stands at the origin and the player seven units along +x, turned -90 degrees so that
// plain forward input leads to it. Each test starts on foot, outside the car's zone.
class VehicleEntryTest : public HomeWorld {
protected:
    // Player and entry are put together while inactive and switched on only when their fields are
    // set, so neither is enabled half wired.
    VehicleEntryTest() {
        car = Vehicle("Car", VehicleControlType::Car, {0, 0, 0});
        Wake();
        playerGo = GameObject::Create("Player");
        playerGo->SetActive(false);
        playerGo->SetTag("Player");
        playerGo->SetLayer(8);
        playerGo->transform()->SetPositionAndRotation({7, 0.1f, 0}, engine::Quaternions::Euler(0, -90, 0));
        playerGo->AddComponent<engine::CharacterController>()->SetCenter({0, 1, 0});
        player = playerGo->AddComponent<PlayerController>();
        // Every layer except 8, the player's own, counts as ground; otherwise the player could
        // stand on its own collider.
        player->GroundLayers = ~(1 << 8);
        body = GameObject::Create("Body", playerGo->transform());
        playerGo->SetActive(true);

        onFoot = GameObject::Create("Joystick");
        driving = GameObject::Create("Pedals");
        prompt = GameObject::Create("Prompt");
        auto* text = GameObject::Create("Text", prompt->transform())->AddComponent<engine::ui::Text>();
        GameObject* go = GameObject::Create("Entry");
        go->SetActive(false);
        entry = go->AddComponent<VehicleEntry>();
        entry->player = player;
        entry->playerBody = body;
        entry->onFootControls = {onFoot};
        entry->vehicleControls = {driving};
        entry->prompt = prompt;
        entry->promptText = text;
        log = go->AddComponent<SwitchLog>();
        go->SetActive(true);
        promptText = text;
        // Lets the player settle on the ground before the first check.
        Run(10, kDt);
    }
    // The move input is static and outlives the fixture, so it is zeroed to keep one test's
    // walking out of the next.
    ~VehicleEntryTest() override { InputManager::MoveInput({0, 0}); }

    // Walks toward the car until its zone reports the player.
    void WalkUp() {
        InputManager::MoveInput({0, 1});
        // Stops at the first frame in the zone, or after 120 frames if the car is never reached;
        // the assertion below then reports it.
        for (int i = 0; i < 120 && !entry->Nearby(); ++i) Step(kDt);
        InputManager::MoveInput({0, 0});
        Run(10, kDt);
        ASSERT_EQ(entry->Nearby(), car.controller);
    }
    // Down in frame 0 and up in frame 1 makes one press; the three further frames let its effects
    // show.
    void PressE() {
        engine::InputScript s;
        s.Key(0, KeyCode::E, true).Key(1, KeyCode::E, false);
        Play(s);
        Run(3, kDt);
    }
    bool Seated() const { return entry->Driving() != nullptr; }
    Vector3 feet() const { return playerGo->transform()->position(); }

    TestVehicle car;
    GameObject* playerGo = nullptr;
    PlayerController* player = nullptr;
    GameObject* body = nullptr;
    GameObject* onFoot = nullptr;
    GameObject* driving = nullptr;
    GameObject* prompt = nullptr;
    engine::ui::Text* promptText = nullptr;
    VehicleEntry* entry = nullptr;
    SwitchLog* log = nullptr;
};

TEST_F(VehicleEntryTest, InTheZoneTheKeyGetsInAndOutAtTheDoor) {
    EXPECT_FALSE(prompt->activeSelf());
    EXPECT_TRUE(onFoot->activeSelf());
    EXPECT_FALSE(driving->activeSelf());
    WalkUp();
    EXPECT_TRUE(prompt->activeSelf());
    EXPECT_EQ(promptText->text(), "Get in (E)");

    PressE();
    ASSERT_TRUE(Seated());
    // One entry exactly: getting in is announced once.
    EXPECT_EQ(log->seen, std::vector<VehicleController*>{car.controller});
    EXPECT_FALSE(player->enabled());
    EXPECT_FALSE(player->controller()->enabled());
    EXPECT_FALSE(body->activeSelf());
    EXPECT_FALSE(onFoot->activeSelf());
    EXPECT_TRUE(driving->activeSelf());
    EXPECT_TRUE(car.cam->gameObject()->activeSelf());
    EXPECT_EQ(manager->currentVehicle.Get(), car.kit);
    EXPECT_EQ(promptText->text(), "Get out (E)");

    // Driving with the same keys carries the player along in the seat.
    engine::InputScript w;
    w.Key(0, KeyCode::W, true).Key(90, KeyCode::W, false);
    Play(w);
    Run(92, kDt);
    EXPECT_GT(car.kit->transform()->position().z, 5);
    // The player object is hidden, not left behind: after 90 frames of driving it is still within
    // a thousandth of a unit of the seat.
    EXPECT_NEAR(glm::length(feet() - car.controller->TfSit()->position()), 0, 1e-3f);
    // Too fast to get out: not offered, and the key does nothing.
    EXPECT_FALSE(prompt->activeSelf());
    PressE();
    EXPECT_TRUE(Seated());

    Run(300, kDt);  // coasts to a stop
    EXPECT_TRUE(prompt->activeSelf());
    EXPECT_EQ(promptText->text(), "Get out (E)");
    PressE();
    ASSERT_FALSE(Seated());
    // Still only two entries, so the key pressed at speed announced nothing.
    EXPECT_EQ(log->seen, (std::vector<VehicleController*>{car.controller, nullptr}));
    const Vector3 door = car.controller->TfDoor()->position();
    // Only x and z are held against the door here; the height is checked ten frames later, once
    // the player has come to rest.
    EXPECT_NEAR(feet().x, door.x, 0.05f);
    EXPECT_NEAR(feet().z, door.z, 0.05f);
    Run(10, kDt);
    EXPECT_TRUE(player->Grounded);
    EXPECT_NEAR(feet().y, 0.08f, 0.05f);
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(body->activeSelf());
    EXPECT_TRUE(onFoot->activeSelf());
    EXPECT_FALSE(driving->activeSelf());
    EXPECT_FALSE(car.cam->gameObject()->activeSelf());
    EXPECT_EQ(manager->currentVehicle.Get(), nullptr);
    // Beside it, still in its zone: the prompt offers getting in again.
    EXPECT_EQ(entry->Nearby(), car.controller);
    EXPECT_EQ(promptText->text(), "Get in (E)");
}

TEST_F(VehicleEntryTest, ABlockedOrWetDoorGetsOutOnTheOtherSide) {
    WalkUp();
    // The second round has no walk of its own: it relies on the first leaving the player within
    // the car's zone, though on the other side.
    for (bool wall : {true, false}) {
        SCOPED_TRACE(wall ? "a wall" : "water");
        PressE();
        ASSERT_TRUE(Seated());
        GameObject* in = GameObject::Create("InTheWay");
        // Centred at x -2.5 and 1.6 wide, the obstacle spans -3.3 to -1.7 and ten units along z,
        // which covers the door's side and leaves x 1.8 free.
        in->transform()->SetPosition({-2.5f, 1.5f, 0});
        if (wall) in->AddComponent<engine::BoxCollider>()->SetSize({1.6f, 3, 10});
        else in->AddComponent<engine::WaterVolume>()->size = {1.6f, 3, 10};
        Run(2, kDt);
        ASSERT_TRUE(entry->GetOut());
        EXPECT_NEAR(feet().x, 1.8f, 0.05f);
        EXPECT_NEAR(feet().z, 0, 0.05f);
        // Removed at once, so that the wall is gone before the water takes its place.
        engine::Object::DestroyImmediate(in);
        Run(5, kDt);
    }
}

TEST_F(VehicleEntryTest, OutsideIdleNothingGetsInAndAVehicleGoneSetsThePlayerDown) {
    WalkUp();
    GameStateManager::SetCurrentState(GameState::Play);
    Step(kDt);
    EXPECT_FALSE(prompt->activeSelf());
    PressE();
    EXPECT_FALSE(Seated());
    // The refused key press must not announce a switch either.
    EXPECT_TRUE(log->seen.empty());

    GameStateManager::SetCurrentState(GameState::Idle);
    PressE();
    ASSERT_TRUE(Seated());
    // The car goes while the player sits in it. The entry has to notice by itself, give control
    // back and announce null, as for an ordinary exit.
    engine::Object::Destroy(car.root);
    Run(3, kDt);
    EXPECT_FALSE(Seated());
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(player->controller()->enabled());
    EXPECT_EQ(log->seen, (std::vector<VehicleController*>{car.controller, nullptr}));
    EXPECT_FALSE(prompt->activeSelf());
}

}  // namespace
}  // namespace game::test
