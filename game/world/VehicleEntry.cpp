// Getting in and out of vehicles, its prompt, and the on-screen vehicle buttons.
#include "game/world/VehicleEntry.h"

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"
#include "engine/input/InputActions.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/vehicles/VehicleBehaviour.h"
#include "engine/vehicles/WaterVolume.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/world/VehicleController.h"

namespace game {

using engine::Any;
using engine::Transform;
using engine::Vector3;

// Moves the player between walking and driving, with seated_ and driving_ as the shared state.
// Zone events fill zones_, Nearby picks a vehicle from it, and Ins_OnInteract leads to GetIn or
// GetOut depending on seated_. GetIn switches the player's own movement off and posts the vehicle;
// GetOut looks for a free spot and leaves the switch back to Restore, which Update also uses when
// the vehicle vanishes. LateUpdate holds the player at the seat, and UpdatePrompt runs each frame
// because speed and game state change without an event here.
VehicleEntry::VehicleEntry() = default;
// Defined here because the header only forward-declares InputActionAsset, and unique_ptr needs the
// complete type to delete it.
VehicleEntry::~VehicleEntry() = default;

void VehicleEntry::Awake() {
    RegisterInstance();
    actions_ = std::make_unique<engine::InputActionAsset>(engine::InputActionAsset::Load("input/PlayerActions"));
}

void VehicleEntry::OnEnable() {
    if (auto* bus = EventDispatcher::Current()) {
        bus->RegisterListener(EventID::OnVehicleInteractEnter, EventCallback::Bind<&VehicleEntry::OnZoneEnter>(this));
        bus->RegisterListener(EventID::OnVehicleInteractExit, EventCallback::Bind<&VehicleEntry::OnZoneExit>(this));
    }
    // Controls and body are brought back in line with seated_, which outlives a disable.
    ShowDriving(seated_);
    UpdatePrompt();
}

void VehicleEntry::OnDisable() {
    if (auto* bus = EventDispatcher::Current()) {
        bus->RemoveListener(EventID::OnVehicleInteractEnter, EventCallback::Bind<&VehicleEntry::OnZoneEnter>(this));
        bus->RemoveListener(EventID::OnVehicleInteractExit, EventCallback::Bind<&VehicleEntry::OnZoneExit>(this));
    }
}

void VehicleEntry::OnZoneEnter(const Any& payload) {
    VehicleController* v = VehicleController::FromPayload(payload);
    if (!v) return;
    // A vehicle is listed once, in order of entry; Nearby relies on that order.
    if (std::find(zones_.begin(), zones_.end(), engine::Ref<VehicleController>(v)) == zones_.end()) zones_.emplace_back(v);
}

void VehicleEntry::OnZoneExit(const Any& payload) {
    VehicleController* v = VehicleController::FromPayload(payload);
    // Dead entries go too.
    std::erase_if(zones_, [v](const engine::Ref<VehicleController>& z) { return !z || z.Get() == v; });
}

// Searches from the newest entry back: after entering A and then B it returns B, and A again once
// B is left or disabled. Dead references are skipped.
VehicleController* VehicleEntry::Nearby() const {
    for (auto it = zones_.rbegin(); it != zones_.rend(); ++it)
        if (VehicleController* v = it->Get(); v && v->isActiveAndEnabled()) return v;
    return nullptr;
}

void VehicleEntry::ShowDriving(bool driving) {
    for (const auto& go : onFootControls)
        if (go) go->SetActive(!driving);
    for (const auto& go : vehicleControls)
        if (go) go->SetActive(driving);
    if (engine::GameObject* body = playerBody.Get()) body->SetActive(!driving);
}

void VehicleEntry::KeepAtSeat() {
    PlayerController* p = player.Get();
    VehicleController* v = driving_.Get();
    Transform* seat = v ? v->TfSit() : nullptr;
    if (!p || !seat) return;
    // Only the seat's heading is copied, so the player stays upright when the vehicle pitches or
    // rolls. Without a seat the function has already returned and the player stays put.
    p->transform()->SetPositionAndRotation(seat->position(), engine::Quaternions::Euler(0, seat->eulerAngles().y, 0));
}

bool VehicleEntry::GetIn(VehicleController* vehicle) {
    PlayerController* p = player.Get();
    // All checks come before the first change, so a refusal leaves the player untouched.
    if (!vehicle || !vehicle->Vehicle() || seated_ || !p || GameStateManager::CurrentState() != GameState::Idle)
        return false;
    // Out of the world's physics while seated: no walking, no gravity, no zones.
    if (auto* cc = p->controller()) cc->SetEnabled(false);
    p->SetEnabled(false);
    // Input held at the moment of getting in is cleared, so it does not linger as a walk, jump or
    // sprint.
    InputManager::MoveInput({0, 0});
    InputManager::JumpInput(false);
    InputManager::SprintInput(false);
    // Both fields must be set before the calls below: KeepAtSeat reads driving_ and UpdatePrompt
    // reads both.
    driving_ = vehicle;
    seated_ = true;
    KeepAtSeat();
    ShowDriving(true);
    EventDispatcherExtension::PostEvent(this, EventID::OnSwitchControl, engine::Ref<VehicleController>(vehicle));
    UpdatePrompt();
    return true;
}

// The common way back on foot. The state is reset even when the player is gone, so the component
// cannot stay stuck in driving.
void VehicleEntry::Restore(const Vector3& feet, float yaw) {
    PlayerController* p = player.Get();
    if (p) {
        // The order matters: the player is moved while the character controller is still off,
        // physics is told of the new position, and only then is the controller switched on, so it
        // starts from the new spot.
        p->transform()->SetPositionAndRotation(feet, engine::Quaternions::Euler(0, yaw, 0));
        engine::Physics::SyncTransforms();
        if (auto* cc = p->controller()) cc->SetEnabled(true);
        p->SetEnabled(true);
    }
    driving_.Reset();
    seated_ = false;
    ShowDriving(false);
    // An empty payload means no vehicle: the vehicle cameras go off and the driving input lets go
    // of its vehicle.
    EventDispatcherExtension::PostEvent(this, EventID::OnSwitchControl, Any{});
    UpdatePrompt();
}

bool VehicleEntry::GetOut() {
    VehicleController* v = driving_.Get();
    PlayerController* p = player.Get();
    if (!seated_ || !v || !p) return false;
    engine::VehicleBehaviour* kit = v->Vehicle();
    if (kit && glm::length(kit->velocity()) > maxExitSpeed) return false;

    const int layer = p->gameObject()->layer();
    // Takes the player's own layer out, so the probes cannot hit the player; layer 3, for example,
    // clears bit 8.
    const int mask = engine::Physics::DefaultRaycastLayers & ~(1 << layer);
    constexpr auto noTriggers = engine::QueryTriggerInteraction::Ignore;
    const Transform* body = kit ? kit->transform() : v->transform();
    const Vector3 centre = body->position();
    const Vector3 door = v->TfDoor() ? v->TfDoor()->position() : centre + body->right() * 2.0f;
    // The door mirrored through the centre at the door's height: with the centre at x = 10 and the
    // door at x = 12, this gives x = 8.
    const Vector3 other{2 * centre.x - door.x, door.y, 2 * centre.z - door.z};
    // The forward direction is flattened first, so a vehicle on a slope still gives a level
    // direction. The distance is the door's horizontal distance plus 2 m: a door 2 m out puts this
    // spot 4 m back.
    const Vector3 behind = centre - engine::Vector::Normalized(engine::Vector::ProjectOnPlane(body->forward(), engine::Vectors::up)) *
                                        (glm::length(engine::Vector3(door.x - centre.x, 0, door.z - centre.z)) + 2.0f);
    const float yaw = kit ? kit->heading() : body->eulerAngles().y;
    // The door first; the other side or the back when a wall stands there; dry ground before
    // the bottom of a pond.
    std::optional<Vector3> wet;
    for (const Vector3& spot : {door, other, behind}) {
        engine::RaycastHit ground;
        // The ray starts 1.5 m above the spot, so ground a little higher than the door is still
        // found.
        if (!engine::Physics::Raycast(spot + Vector3(0, 1.5f, 0), engine::Vectors::down, ground, groundSearch, mask,
                                      noTriggers))
            continue;
        const Vector3 feet = ground.point;
        const Vector3 half{0.35f, 0.8f, 0.35f};
        // The box is about the size of a standing person: 0.7 m wide and from 0.15 to 1.75 m above
        // the ground. The gap at the bottom keeps the ground itself from counting as an obstacle.
        if (engine::Physics::CheckBox(feet + Vector3(0, 0.95f, 0), half, engine::Quaternions::identity, mask, noTriggers))
            continue;
        float surface = 0;
        if (engine::WaterVolume::Find(feet + Vector3(0, 0.1f, 0), surface)) {
            // Only the first wet spot is kept, so the door is still preferred if no dry spot turns
            // up.
            if (!wet) wet = feet;
            continue;
        }
        Restore(feet, yaw);
        return true;
    }
    if (wet) {
        Restore(*wet, yaw);
        return true;
    }
    // Nothing has been changed at this point: the player stays seated and can try again elsewhere.
    engine::Debug::LogWarning("[VehicleEntry] no room to get out of " + v->gameObject()->name());
    return false;
}

void VehicleEntry::Ins_OnInteract() {
    if (seated_) GetOut();
    else GetIn(Nearby());
}

void VehicleEntry::Update() {
    // The vehicle went away under the player: back on foot where they are.
    if (seated_ && !driving_) {
        const Vector3 at = player ? player->transform()->position() : Vector3(0);
        Restore(at, player ? player->transform()->eulerAngles().y : 0);
    }
    const engine::InputAction* interact = actions_ ? actions_->FindAction(kInteractAction) : nullptr;
    if (interact && interact->WasPressedThisFrame()) Ins_OnInteract();
    UpdatePrompt();
}

void VehicleEntry::LateUpdate() {
    if (seated_) KeepAtSeat();
}

void VehicleEntry::UpdatePrompt() {
    const char* text = nullptr;
    if (VehicleController* v = driving_.Get(); seated_ && v) {
        // Offered once slow enough: while driving it would only cover the road.
        const engine::VehicleBehaviour* kit = v->Vehicle();
        // The same limit as in GetOut, so the prompt does not offer an exit that would be refused
        // for speed.
        if (!kit || glm::length(kit->velocity()) <= maxExitSpeed) text = kGetOutText;
    } else if (!seated_ && Nearby() && GameStateManager::CurrentState() == GameState::Idle) {
        text = kGetInText;
    }
    if (engine::GameObject* go = prompt.Get(); go && go->activeSelf() != (text != nullptr)) go->SetActive(text != nullptr);
    // Written when it changes only: the texts are built strings.
    if (engine::ui::Text* t = promptText.Get(); t && text && text != shownText_) t->SetText(std::string(text) + keyHint);
    // Kept while the prompt is hidden, so showing the same text again does not rebuild the string.
    if (text) shownText_ = text;
}

void UIVehicleButton::Awake() {
    if (!button) button = GetComponent<engine::ui::OnScreenButton>();
}

void UIVehicleButton::Update() {
    // The event carries no payload; the receiver decides which vehicle it applies to.
    if (engine::ui::OnScreenButton* b = button.Get(); b && b->isHeld())
        EventDispatcherExtension::PostEvent(this, eventID);
}

}  // namespace game
