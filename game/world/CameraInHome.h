#pragma once
// The home area's cameras: the player's first-person camera, the free-look orbit around the
// player (third person) and, while a vehicle is driven, none of them (the vehicle's own camera
// takes over). OnSwitchControl and OnWeaponChange pick which one shows; a drag on the home
// screen's panel turns the orbit. VCamTargetAssigner points a virtual camera at a target, and
// OrbitFollow turns the orbit with the player. Main thread only.

#include <utility>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "game/core/Singletons.h"
#include "game/core/WeaponType.h"
#include "game/world/VehicleControlType.h"

namespace engine {
class Camera;
class FreeLookCamera;
class VirtualCamera;
}  // namespace engine

namespace game {

// The home OnWeaponChange payload: the weapon's transform and its type. The weapon
// controller's own payload (a definition) and anything else are ignored here.
using HomeWeaponChange = std::pair<engine::Ref<engine::Transform>, WeaponType>;

// `instance`: the last one created.
class CameraInHome : public Singleton<CameraInHome> {
public:
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Transform> tfCamera;  // the third-person rig
    engine::Ref<engine::FreeLookCamera> camPlayer3rd;
    engine::Ref<engine::VirtualCamera> camPlayer1st;

    bool is3rd = true;
    VehicleControlType currentVCT = VehicleControlType::None;
    float xAxisValueBegin = 0;
    float yAxisValueBegin = 0.5f;

    static engine::Camera* MainCamera() { return instance ? instance->mainCamera.Get() : nullptr; }
    static engine::Transform* TfCamera3rd() { return instance ? instance->tfCamera.Get() : nullptr; }
    static bool Is3rd() { return instance ? instance->is3rd : true; }

    // On foot the first- or third-person camera by is3rd; in a vehicle neither.
    void TurnOnCamera(VehicleControlType vct);

    void OnDragBeginHandle();
    void OnDragMoveHandle(const engine::Vector2& point, const engine::Vector2& begin);

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnSwitchControl(const engine::Any& payload);
    void OnWeaponChange(const engine::Any& payload);
};

// Next to a virtual camera: at start it follows `target` and looks at it.
class VCamTargetAssigner : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::VirtualCamera> virtualCamera;

    void Start() override;
};

// On the free-look camera: the orbit turns as the player turns (and rises and falls as the
// player looks down and up), and a player walking turns to where the orbit looks, so "forward"
// is away from the camera after a drag has turned it too.
class OrbitFollow : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> player;      // its yaw
    engine::Ref<engine::Transform> lookPivot;   // its pitch (the player's camera target)
    float heightPerDegree = 1.0f / 150;        // orbit height (0..1) per degree of pitch
    float turnToViewRate = 540;                // degrees a second while walking

    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::FreeLookCamera> camera_;
    float lastYaw_ = 0;
    float lastPitch_ = 0;
};

// The home screen's drag panel: a press starts a drag of the orbit, moving turns it.
class HomeDragPanel : public engine::Behaviour, public engine::ui::IPointerDownHandler, public engine::ui::IDragHandler {
public:
    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnDrag(engine::ui::PointerEventData& e) override;
};

}  // namespace game
