// Joystick, hold button and look zone.
#include "engine/ui/OnScreenControls.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Turns pointer events into a stick value, a held state and a look delta. Each control stores the
// id of the pointer that pressed it, and a second press is ignored until that one ends. State is
// updated before the events are raised, so handlers read the new values.
void OnScreenJoystick::OnPointerDown(PointerEventData& e) {
    if (pointerId_ != kNone) return;
    pointerId_ = e.pointerId;
    RectTransform* r = RectTransform::Of(gameObject());
    origin_ = floating ? r->ScreenToLocal(e.position) : Vector2(0, 0);
    Update(e.position);
}

void OnScreenJoystick::OnDrag(PointerEventData& e) {
    if (e.pointerId == pointerId_) Update(e.position);
}

void OnScreenJoystick::OnPointerUp(PointerEventData& e) {
    if (e.pointerId == pointerId_) Release();
}

void OnScreenJoystick::Update(const Vector2& screen) {
    Vector2 local = RectTransform::Of(gameObject())->ScreenToLocal(screen) - origin_;
    float range = movementRange > 0 ? movementRange : 1.0f;
    Vector2 v = local / range;
    float len = glm::length(v);
    // Shortens the vector but keeps its direction: an offset of (120, 160) over range 100 is (1.2,
    // 1.6), length 2, and becomes (0.6, 0.8).
    if (len > 1.0f) v /= len;
    v.x = Mathf::Clamp(v.x, -1.0f, 1.0f);
    v.y = Mathf::Clamp(v.y, -1.0f, 1.0f);
    if (handle) handle->SetAnchoredPosition(origin_ + v * range);
    Set(v);
}

void OnScreenJoystick::Release() {
    pointerId_ = kNone;
    if (handle) handle->SetAnchoredPosition({0, 0});
    Set({0, 0});
}

void OnScreenJoystick::Set(const Vector2& v) {
    // Equal values raise nothing, so releasing an idle stick on disable is silent.
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

void OnScreenButton::OnPointerDown(PointerEventData& e) {
    if (held_) return;
    held_ = true;
    pointerId_ = e.pointerId;
    ++presses_;
    onDown.Invoke();
    onHeldChanged.Invoke(true);
}

void OnScreenButton::OnPointerUp(PointerEventData& e) {
    if (!held_ || e.pointerId != pointerId_) return;
    held_ = false;
    onUp.Invoke();
    onHeldChanged.Invoke(false);
}

// A disabled button ends its hold as a release would, so listeners are not left in the held state.
void OnScreenButton::OnDisable() {
    if (held_) {
        held_ = false;
        onUp.Invoke();
        onHeldChanged.Invoke(false);
    }
}

Vector2 LookZone::ConsumeDelta() {
    Vector2 d = delta_;
    delta_ = {0, 0};
    return d;
}

void LookZone::OnPointerDown(PointerEventData& e) {
    if (pressed_) return;
    pressed_ = true;
    pointerId_ = e.pointerId;
}

void LookZone::OnDrag(PointerEventData& e) {
    if (!pressed_ || e.pointerId != pointerId_) return;
    // Several drags between two reads add up until ConsumeDelta clears them.
    delta_ += e.delta;
    onLook.Invoke(e.delta);
}

void LookZone::OnPointerUp(PointerEventData& e) {
    if (e.pointerId == pointerId_) pressed_ = false;
}

void LookZone::OnDisable() {
    pressed_ = false;
    delta_ = {0, 0};
}

}  // namespace engine::ui
