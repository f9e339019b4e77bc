/*
 * Builds a small physics scene for tests that drive vehicles and hands out pointers to its parts.
 * The constructor puts the game state in Idle and makes a floor and an inactive parent object
 * carrying the manager. Vehicle() then assembles one complete vehicle per call, and Wake()
 * configures the manager and activates the parent. After that a test switches control through the
 * event dispatcher with Drive() and OnFoot(), and feeds input with Play(). Vehicles belong before
 * Wake(), because the manager is configured there while everything is still inactive.
 */
#pragma once
// A small home area for the vehicle tests: the state machine in Idle, a floor, vehicles laid
// out as the game's are (root with VehicleController, sphere, kit with the model first, door,
// seat, driver figure, interaction zone, camera) under a VehicleManagerInHome, and a helper
// that records the bus's OnSwitchControl payloads.

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/VirtualCamera.h"
#include "engine/vehicles/VehicleBehaviour.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/world/CameraInHome.h"
#include "game/world/VehicleController.h"
#include "game/world/VehicleManagerInHome.h"
#include "tests/support/EngineTest.h"

namespace game::test {

using engine::GameObject;
using engine::Vector3;

inline constexpr float kDt = 1.0f / 60;

// Pointers into the scene that own nothing; Vehicle() fills them all. The door and seat are
// reached through controller->tfDoor and controller->tfSit.
struct TestVehicle {
    GameObject* root = nullptr;
    VehicleController* controller = nullptr;
    engine::VehicleBehaviour* kit = nullptr;
    engine::SphereCollider* sphere = nullptr;
    engine::VirtualCamera* cam = nullptr;
    GameObject* driver = nullptr;
};

class HomeWorld : public engine::test::EngineTest {
protected:
    HomeWorld() {
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        EventDispatcher::Instance();
        GameStateManager::Idle();
        GameObject* floor = GameObject::Create("Floor");
        // The box is 1 high and centred half a unit below zero, so its top is at y = 0 and heights
        // passed to Vehicle() count from the ground.
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
        vehicles = GameObject::Create("Vehicles");
        // Switched off before the manager is added, so that neither it nor the vehicles parented
        // here start up half built.
        vehicles->SetActive(false);
        manager = vehicles->AddComponent<VehicleManagerInHome>();
    }

    // Built inactive, woken by Wake().
    TestVehicle Vehicle(const std::string& name, VehicleControlType vct, const Vector3& at, float r = 0.5f,
                        engine::Transform* parent = nullptr) {
        TestVehicle v;
        v.root = GameObject::Create(name, parent ? parent : vehicles->transform());
        v.root->transform()->SetPosition(at);
        v.controller = v.root->AddComponent<VehicleController>();
        v.controller->vct = vct;
        GameObject* ball = GameObject::Create("Sphere", v.root->transform());
        v.sphere = ball->AddComponent<engine::SphereCollider>();
        v.sphere->SetRadius(r);
        ball->AddComponent<engine::Rigidbody>();
        GameObject* kitGo = GameObject::Create("Kit", v.root->transform());
        // Made before Zone, which keeps it the kit's first child; anything created under kitGo
        // earlier would shift it.
        GameObject* model = GameObject::Create("Model", kitGo->transform());
        GameObject* door = GameObject::Create("Door", model->transform());
        door->transform()->SetLocalPosition({-1.8f, 0, 0});
        GameObject* seat = GameObject::Create("Seat", model->transform());
        seat->transform()->SetLocalPosition({-0.4f, 0.5f, 0});
        v.driver = GameObject::Create("Driver", seat->transform());
        v.driver->SetActive(false);
        GameObject* zone = GameObject::Create("Zone", kitGo->transform());
        zone->SetLayer(2);
        auto* box = zone->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        // Reaches 2.5 to either side of the kit, so the door at x = -1.8 lies inside the zone.
        box->SetSize({5, 3, 7});
        zone->AddComponent<VehicleInteract>()->vehicle = v.controller;
        v.kit = kitGo->AddComponent<engine::VehicleBehaviour>();
        GameObject* camGo = GameObject::Create("Camera", v.root->transform());
        v.cam = camGo->AddComponent<engine::VirtualCamera>();
        camGo->AddComponent<VCamTargetAssigner>()->target = kitGo->transform();
        camGo->SetActive(false);
        v.controller->tfDoor = door->transform();
        v.controller->tfSit = seat->transform();
        v.controller->driver = v.driver;
        // Runs last, once the references above are set and the whole hierarchy exists.
        v.controller->Config();
        return v;
    }
    void Wake() {
        manager->EditorConfig();
        vehicles->SetActive(true);
        Run(5, kDt);
    }
    static void Post(EventID id, const engine::Any& payload = {}) { EventDispatcher::Instance()->PostEvent(id, payload); }
    static void Drive(const TestVehicle& v) { Post(EventID::OnSwitchControl, engine::Ref<VehicleController>(v.controller)); }
    // The same event as Drive() but with an empty payload: a listener tells leaving a vehicle from
    // entering one by whether a controller is inside.
    static void OnFoot() { Post(EventID::OnSwitchControl); }
    void Play(const engine::InputScript& s) { engine::Input::PlayScript(s); }

    GameObject* vehicles = nullptr;
    VehicleManagerInHome* manager = nullptr;
};

}  // namespace game::test
