// The home area's camera switching, orbit and drag panel.
#include "game/world/CameraInHome.h"

#include "engine/render/Camera.h"
#include "engine/core/Time.h"
#include "engine/render/VirtualCamera.h"
#include "game/player/InputManager.h"
#include "game/core/EventDispatcher.h"
#include "game/world/VehicleController.h"

namespace game {

using engine::Any;

// Chooses the home area's active camera and steers its orbit by dragging and by the player's own
// turning. Control and weapon events update currentVCT and is3rd, and TurnOnCamera derives from
// these two which camera object is active. HomeDragPanel passes pointer events to the CameraInHome
// instance, which sets the orbit axes from values saved when the press began. OrbitFollow instead
// adds each frame's change in yaw and pitch to the axes of its own free-look camera.
void CameraInHome::OnEnable() {
    if (auto* bus = EventDispatcher::Current()) {
        bus->RegisterListener(EventID::OnSwitchControl, EventCallback::Bind<&CameraInHome::OnSwitchControl>(this));
        bus->RegisterListener(EventID::OnWeaponChange, EventCallback::Bind<&CameraInHome::OnWeaponChange>(this));
    }
    // Each enable starts again on foot in third person, whatever was active before.
    is3rd = true;
    currentVCT = VehicleControlType::None;
    // Starting values for a drag move that arrives before any drag begin has saved the real ones.
    xAxisValueBegin = 0;
    yAxisValueBegin = 0.5f;
    // The camera objects start as these values say.
    TurnOnCamera(currentVCT);
}

void CameraInHome::OnDisable() {
    if (auto* bus = EventDispatcher::Current()) {
        // The method and object must match those bound in OnEnable for the listener to be found.
        bus->RemoveListener(EventID::OnSwitchControl, EventCallback::Bind<&CameraInHome::OnSwitchControl>(this));
        bus->RemoveListener(EventID::OnWeaponChange, EventCallback::Bind<&CameraInHome::OnWeaponChange>(this));
    }
}

// On foot exactly one view is chosen by is3rd; with any vehicle type both camera objects are
// switched off. An unset camera is skipped.
void CameraInHome::TurnOnCamera(VehicleControlType vct) {
    currentVCT = vct;
    const bool onFoot = currentVCT == VehicleControlType::None;
    if (engine::VirtualCamera* c = camPlayer1st.Get()) c->gameObject()->SetActive(onFoot && !is3rd);
    if (engine::FreeLookCamera* c = camPlayer3rd.Get()) c->gameObject()->SetActive(onFoot && is3rd);
}

void CameraInHome::OnSwitchControl(const Any& payload) {
    const VehicleController* v = VehicleController::FromPayload(payload);
    // A payload that yields no vehicle counts as being on foot.
    TurnOnCamera(v ? v->VCT() : VehicleControlType::None);
}

void CameraInHome::OnWeaponChange(const Any& payload) {
    const auto* change = engine::any_cast<HomeWeaponChange>(&payload);
    if (!change) return;
    const WeaponType t = change->second;
    // These types use third person and all others first person. In a vehicle only the choice is
    // stored: both cameras stay off until control returns to walking.
    is3rd = t == WeaponType::None || t == WeaponType::Pistol || t == WeaponType::Rifle;
    TurnOnCamera(currentVCT);
}

void CameraInHome::OnDragBeginHandle() {
    if (engine::FreeLookCamera* c = camPlayer3rd.Get()) {
        xAxisValueBegin = c->m_XAxis.value;
        yAxisValueBegin = c->m_YAxis.value;
    }
}

// Both axes are computed from the whole offset since the press, so repeated events do not add up.
// From 30 and 0.5, a drag of 200 right and 200 up gives 50 and 0.3.
void CameraInHome::OnDragMoveHandle(const engine::Vector2& point, const engine::Vector2& begin) {
    engine::FreeLookCamera* c = camPlayer3rd.Get();
    if (!c) return;
    c->m_XAxis.value = (point.x - begin.x) * 0.1f + xAxisValueBegin;
    // Dragging up lowers the orbit.
    c->m_YAxis.value = yAxisValueBegin + (point.y - begin.y) * -0.001f;
}

// The target is read once here, so assigning another one later does not move the camera over to
// it.
void VCamTargetAssigner::Start() {
    virtualCamera = GetComponent<engine::VirtualCamera>();
    engine::VirtualCamera* cam = virtualCamera.Get();
    engine::Transform* t = target.Get();
    if (!cam || !t) return;
    cam->SetFollow(t);
    cam->SetLookAt(t);
}

namespace {
// Gives a signed angle, 350 becoming -10, so that passing the horizontal does not look like a jump
// of almost 360 degrees.
float Pitch(const engine::Transform* t) { return engine::Mathf::DeltaAngle(0, t->localEulerAngles().x); }
}  // namespace

// Takes the current angles as the baseline, so the first LateUpdate adds only what changed since,
// not the whole angle.
void OrbitFollow::Start() {
    camera_ = GetComponent<engine::FreeLookCamera>();
    if (engine::Transform* p = player.Get()) lastYaw_ = p->eulerAngles().y;
    if (engine::Transform* p = lookPivot.Get()) lastPitch_ = Pitch(p);
    if (engine::FreeLookCamera* c = camera_.Get(); c && player) c->m_XAxis.value = lastYaw_;
}

void OrbitFollow::LateUpdate() {
    engine::FreeLookCamera* c = camera_.Get();
    if (!c) return;
    if (engine::Transform* p = player.Get()) {
        const float yaw = p->eulerAngles().y;
        // The shortest difference is added: from 350 to 10 the orbit turns by 20, not by -340.
        c->m_XAxis.value += engine::Mathf::DeltaAngle(lastYaw_, yaw);
        lastYaw_ = yaw;
        const engine::Vector2 mv = InputManager::move;
        // Compares squared length, so input must exceed 0.1 before the player turns to the view.
        if (mv.x * mv.x + mv.y * mv.y > 0.01f) {
            // Turned here, not followed: the orbit stays where it looks.
            const float view = c->m_XAxis.Effective();
            const float step = turnToViewRate * engine::Time::deltaTime();
            // The turn is limited to this frame's step and cannot overshoot. At 360 degrees a
            // second and 0.02 s the step is 7.2, so a yaw of 350 with the view at 10 becomes
            // 357.2.
            const float turned = yaw + engine::Mathf::Clamp(engine::Mathf::DeltaAngle(yaw, view), -step, step);
            p->SetRotation(engine::Quaternions::Euler(0, turned, 0));
            // Without this the next frame would add this turn to the orbit, and the player would
            // chase a view that keeps moving away.
            lastYaw_ = p->eulerAngles().y;
        }
    }
    // Runs whether or not the player moves or is set. With heightPerDegree at 0.01, a pitch going
    // from -5 to 10 adds 0.15.
    if (engine::Transform* p = lookPivot.Get()) {
        const float pitch = Pitch(p);
        // Looking down (pitch up) raises the camera; the axis clamps itself.
        c->m_YAxis.value += (pitch - lastPitch_) * heightPerDegree;
        lastPitch_ = pitch;
    }
}

// The press must save the axis values before OnDrag measures its offset from pressPosition.
void HomeDragPanel::OnPointerDown(engine::ui::PointerEventData&) {
    if (CameraInHome* c = CameraInHome::instance.Get()) c->OnDragBeginHandle();
}

void HomeDragPanel::OnDrag(engine::ui::PointerEventData& e) {
    if (CameraInHome* c = CameraInHome::instance.Get()) c->OnDragMoveHandle(e.position, e.pressPosition);
}

}  // namespace game
