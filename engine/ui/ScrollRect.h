#pragma once
// A scroll view: a content rectangle moved inside a viewport by pointer drags (with inertia
// once let go), the mouse wheel and code. With Elastic movement the content may be pulled past
// its edges and springs back; with Clamped it stops at them; Unrestricted lets it go anywhere.
// Put a RectMask2D on the viewport so rows outside it are neither drawn nor hit, and a
// raycast target on it (an Image) so drags in empty space reach the view. A drag that starts on
// a button inside lets the button go: a swipe through the list never clicks a row. Timing uses
// real (unscaled) time, so a paused game still scrolls. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class RectTransform;

class ScrollRect final : public Behaviour,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    // The visible window; none: this object's rectangle.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the content takes, roughly, to spring back inside (Elastic).
    float elasticity = 0.1f;
    bool inertia = true;
    // How much of the speed is left after one second of gliding (0 stops at once).
    float decelerationRate = 0.135f;
    // Canvas units the content moves per wheel step.
    float scrollSensitivity = 40.0f;
    // Raised once in a frame in which the view moved (or its content or viewport changed),
    // with the normalized position.
    UIEvent<Vector2> onValueChanged;

    // Canvas units per second of the content's own space.
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(const Vector2& v) { velocity_ = v; }
    void StopMovement() { velocity_ = {0, 0}; }
    bool dragging() const { return dragging_; }

    // 0 shows the content's left (bottom) edge, 1 its right (top) edge; a content no larger than
    // the view reads 0 or 1. Setting it moves the content at once and stops any glide along
    // that axis; values past 0..1 pull the content past its edges.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(const Vector2& v);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    RectTransform* ViewRect() const;
    // The content's and the view's rectangles in the view's space; false without content.
    bool Bounds(Rect& view, Rect& contentRect) const;
    // How far the content must move (view units) to sit inside after moving by `delta`.
    Vector2 Offset(const Vector2& delta) const;
    // View units to units of the content's own anchored position.
    Vector2 ViewToAnchored() const;
    void MoveContentTo(Vector2 anchored);
    float NormalizedAlong(int axis) const;
    void SetNormalizedAlong(int axis, float value);

    Vector2 velocity_{0, 0};
    bool dragging_ = false;
    bool scrolling_ = false;
    Vector2 pointerStart_{0, 0};  // view units
    Vector2 contentStart_{0, 0};  // anchored units
    // What the last frame reported, to raise onValueChanged only on a change.
    Vector2 prevPosition_{0, 0};
    Rect prevView_, prevContent_;
    bool reported_ = false;
};

}  // namespace engine::ui
