#pragma once
// Getting in and out of the home area's vehicles. While the player stands in a vehicle's
// interaction zone a prompt offers getting in (and, driving, getting out once slow) (the interact key, the pad's Y or the prompt's
// button); getting in hides the player's body and on-foot controls, stops walking, keeps the
// player at the seat and posts OnSwitchControl with the vehicle. Getting out (once the vehicle
// is slow) puts the player on the ground at the door (or the other side, or behind, when the
// door is blocked or over water), gives the on-foot controls back and posts OnSwitchControl with none.
// UIVehicleButton posts an on-screen vehicle button's event every frame it is held.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/EventID.h"
#include "game/core/Singletons.h"

namespace engine {
class InputActionAsset;
namespace ui {
class OnScreenButton;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class PlayerController;
class VehicleController;

// `instance`: the last one created.
class VehicleEntry : public Singleton<VehicleEntry> {
public:
    static constexpr const char* kInteractAction = "OnFoot/Interact";
    static constexpr const char* kGetInText = "Get in";
    static constexpr const char* kGetOutText = "Get out";

    engine::Ref<PlayerController> player;
    // The player's visible body, hidden while driving (the vehicle shows its own driver).
    engine::Ref<engine::GameObject> playerBody;
    std::vector<engine::Ref<engine::GameObject>> onFootControls;   // hidden while driving
    std::vector<engine::Ref<engine::GameObject>> vehicleControls;  // shown while driving
    // Shown while there is something to do; its text says what (and the key, when `keyHint`).
    engine::Ref<engine::GameObject> prompt;
    engine::Ref<engine::ui::Text> promptText;
    std::string keyHint = " (E)";
    float maxExitSpeed = 4;      // m/s
    float groundSearch = 60;     // metres below the door the ground is looked for

    VehicleController* Driving() const { return driving_.Get(); }
    // The zone the player stands in (the last one entered), or null.
    VehicleController* Nearby() const;

    // In Idle, on foot, with a vehicle: false when nothing happened.
    bool GetIn(VehicleController* vehicle);
    bool GetOut();
    // The prompt's button and the interact key: in when near one, out when driving.
    void Ins_OnInteract();

    VehicleEntry();
    ~VehicleEntry() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

private:
    void OnZoneEnter(const engine::Any& payload);
    void OnZoneExit(const engine::Any& payload);
    void ShowDriving(bool driving);
    void KeepAtSeat();
    void UpdatePrompt();
    void Restore(const engine::Vector3& feet, float yaw);

    std::vector<engine::Ref<VehicleController>> zones_;
    engine::Ref<VehicleController> driving_;
    bool seated_ = false;
    const char* shownText_ = nullptr;
    std::unique_ptr<engine::InputActionAsset> actions_;
};

// On an on-screen button: its event every frame while the button is held.
class UIVehicleButton : public engine::Behaviour {
public:
    EventID eventID = EventID::OnBtnVehicleAccelerator;
    engine::Ref<engine::ui::OnScreenButton> button;  // found on the object when left empty

    void Awake() override;
    void Update() override;
};

}  // namespace game
