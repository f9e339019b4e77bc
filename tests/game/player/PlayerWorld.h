/*
 * Builds the whole scene in the fixture's constructor, so a test body starts with the player
 * already standing on the floor. The screen size and the shared singletons come first, then the
 * canvas and colliders, and last the input and player objects, which are wired together while
 * inactive and then switched on. FakeWeapon takes the place of a weapon controller: a test sets
 * its public fields to choose what it reports and reads back the selections it was asked for.
 * Tests then drive the player through input scripts and read its position and yaw.
 */
#pragma once
// A small battle ground for the player tests: a 1920x1080 UI with a fire button at the bottom
// right, a floor with an edge at x = 10, a wall at z = 6, the shared input manager and a player
// on layer 8 whose camera target is a child.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/player/WeaponLink.h"
#include "tests/support/EngineTest.h"

namespace game::test {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

inline constexpr float kDt = 1.0f / 60;
inline constexpr int kPlayerLayer = 8;

// A weapon controller stand-in: records selections, aims on request.
struct FakeWeapon : engine::Behaviour, IPlayerWeapon {
    bool aiming = false;
    bool hasDefinition = true;
    // Left empty, it reports that there is no aiming speed, which is a different answer from a
    // speed of 0.
    std::optional<float> aimSpeed;
    int current = 0;
    int count = 4;
    std::vector<int> selected;
    bool isAiming() const override { return aiming; }
    bool IsAimingWithDefinition() const override { return aiming && hasDefinition; }
    std::optional<float> MovementSpeedWhileAiming() const override { return aimSpeed; }
    void SelectWeapon(int index) override {
        // Each request is kept in call order, repeats included, and the index is not checked
        // against count.
        selected.push_back(index);
        current = index;
    }
    int CurrentWeaponIndex() const override { return current; }
    int WeaponCount() const override { return count; }
    std::optional<WeaponUpdateView> ReadUpdate(const engine::Any&) const override { return std::nullopt; }
};

class PlayerWorld : public engine::test::EngineTest {
protected:
    // Without withWeapon the weapon pointer stays null, so a test that touches it must pass true.
    explicit PlayerWorld(bool withWeapon = false) {
        engine::Screen::SetSize(1920, 1080);
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        EventDispatcher::Instance();

        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        fireButton = GameObject::Create("FireButton", canvas->transform());
        // Bottom-right 300x300 square: screen x 1570..1870, y 50..350.
        engine::ui::RectTransform::Of(fireButton)->Set({1, 0}, {1, 0}, {0.5f, 0.5f}, {-200, 200}, {300, 300});
        fireButton->AddComponent<engine::ui::Image>();

        floor = Box("Floor", {0, -0.5f, 0}, {20, 1, 40});  // top at y 0, edge at x = 10
        wall = Box("Wall", {0, 1.5f, 6.5f}, {20, 3, 1});   // face at z = 6

        auto* inputGo = GameObject::Create("Input");
        // The object stays inactive until the wiring below is complete, so playerGo is already set
        // when the component is switched on.
        inputGo->SetActive(false);
        input = inputGo->AddComponent<InputManager>();

        playerGo = GameObject::Create("Player");
        playerGo->SetActive(false);
        playerGo->SetLayer(kPlayerLayer);
        playerGo->SetTag("Player");
        // Starts 0.1 above the floor's top, so the player has to drop onto it during Settle.
        playerGo->transform()->SetPosition({0, 0.1f, 0});
        cc = playerGo->AddComponent<engine::CharacterController>();
        cc->SetCenter({0, 1, 0});
        if (withWeapon) weapon = playerGo->AddComponent<FakeWeapon>();
        player = playerGo->AddComponent<PlayerController>();
        // Sets every bit except bit 8, so the ground mask leaves out the player's own layer.
        player->GroundLayers = ~(1 << kPlayerLayer);
        cameraTarget = GameObject::Create("CameraTarget", playerGo->transform());
        cameraTarget->transform()->SetLocalPosition({0, 1.6f, 0});
        player->CameraTarget = cameraTarget;
        input->playerGo = playerGo;

        inputGo->SetActive(true);
        playerGo->SetActive(true);
        Settle();
    }

    // Size is the full extent around the centre: the floor's width of 20 centred on x 0 ends at x
    // = 10.
    GameObject* Box(const char* name, const Vector3& centre, const Vector3& size) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(centre);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        return go;
    }
    // Lets the player land and its counters run out.
    void Settle() { Run(30, kDt); }
    void Play(const engine::InputScript& script) { engine::Input::PlayScript(script); }
    Vector3 pos() const { return playerGo->transform()->position(); }
    float yaw() const { return playerGo->transform()->eulerAngles().y; }

    GameObject* fireButton = nullptr;
    GameObject* floor = nullptr;
    GameObject* wall = nullptr;
    InputManager* input = nullptr;
    GameObject* playerGo = nullptr;
    engine::CharacterController* cc = nullptr;
    PlayerController* player = nullptr;
    FakeWeapon* weapon = nullptr;
    GameObject* cameraTarget = nullptr;
};

}  // namespace game::test
