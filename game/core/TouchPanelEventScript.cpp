/*
 * Forwards a press, a drag move and a release on the panel to static events, widening each 2D
 * position to a point with z = 0. A press raises the pointer-down event first and the drag-begin
 * event right after it, with the same point.
 */
#include "game/core/TouchPanelEventScript.h"

namespace game {

namespace {
engine::Vector3 ToPoint(const engine::Vector2& p) { return {p.x, p.y, 0.0f}; }
}  // namespace

void TouchPanelEventScript::OnPointerDown(const engine::Vector2& screenPosition) {
    OnPointerDownHandle.Invoke(ToPoint(screenPosition));
    OnDragBeginHandle.Invoke(ToPoint(screenPosition));
}

void TouchPanelEventScript::OnDrag(const engine::Vector2& screenPosition) {
    OnDragHandle.Invoke(ToPoint(screenPosition));
}

void TouchPanelEventScript::OnPointerUp(const engine::Vector2& screenPosition) {
    OnDragEndHandle.Invoke(ToPoint(screenPosition));
}

}  // namespace game
