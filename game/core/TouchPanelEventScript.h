#pragma once
// A full-screen touch panel. Pointer input on it is forwarded to four class-wide callbacks,
// each taking the pointer's screen position as (x, y, 0). Invoking one with no subscriber
// does nothing, so they can always be called.

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace game {

using PointDelegate = engine::Delegate<engine::Vector3>;

class TouchPanelEventScript : public engine::Behaviour {
public:
    static inline engine::Event<engine::Vector3> OnPointerDownHandle;
    static inline engine::Event<engine::Vector3> OnDragHandle;
    static inline engine::Event<engine::Vector3> OnDragEndHandle;
    static inline engine::Event<engine::Vector3> OnDragBeginHandle;

    // Pointer notifications from the UI toolkit, with screen positions in pixels.
    // A press also begins a drag; the toolkit's own begin- and end-drag add nothing.
    void OnPointerDown(const engine::Vector2& screenPosition);
    void OnDrag(const engine::Vector2& screenPosition);
    void OnPointerUp(const engine::Vector2& screenPosition);
    void OnBeginDrag(const engine::Vector2&) {}
    void OnEndDrag(const engine::Vector2&) {}

private:
    static inline engine::ResetHook reset_{[] {
        OnPointerDownHandle.Clear();
        OnDragHandle.Clear();
        OnDragEndHandle.Clear();
        OnDragBeginHandle.Clear();
    }};
};

}  // namespace game
