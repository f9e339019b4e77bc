#pragma once
// The layout rectangle of a UI object, placed in its parent's rectangle by anchors, a pivot,
// an anchored position and a size delta. It lives next to the object's Transform: the
// Transform's local x and y are the anchored position (the pivot's offset from the anchors'
// reference point), its local z is the depth, and its local scale scales the rectangle about
// the pivot. Rotation is kept for drawing but ignored by hit tests. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace engine::ui {

class Canvas;

class RectTransform final : public Component {
public:
    RectTransform() = default;

    const Vector2& anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& v) { anchorMin_ = v; }
    const Vector2& anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& v) { anchorMax_ = v; }
    const Vector2& pivot() const { return pivot_; }
    void SetPivot(const Vector2& v) { pivot_ = v; }
    const Vector2& sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& v) { sizeDelta_ = v; }

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& p);
    // Local depth (the Transform's local z).
    float localDepth() const;
    void SetLocalDepth(float z);
    Vector3 localScale() const;
    void SetLocalScale(const Vector3& s);

    // Anchors, pivot, position and size in one call; the usual way builders author a rectangle.
    void Set(const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& pivot, const Vector2& anchoredPosition,
             const Vector2& sizeDelta);
    // Fills the parent (anchors 0..1, no offsets).
    void Stretch();
    // Sets the size along one axis (0 = x, 1 = y) whatever the anchors, keeping the pivot.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in its own space: origin at the pivot, in canvas units.
    Rect rect() const;
    // Size of the parent's rectangle that the anchors refer to (the screen over the scale
    // factor for a root canvas).
    Vector2 ParentSize() const;
    RectTransform* parentRect() const;

    // The rectangle on the screen in pixels (origin lower left, y up), through every parent's
    // anchors, pivot, position and scale, and the root canvas's scale factor.
    Rect ScreenRect() const;
    bool ContainsScreenPoint(const Vector2& screenPoint) const;
    // Canvas units of this rectangle's space per screen pixel inverse: pixels per unit.
    Vector2 PixelsPerUnit() const;
    // A screen point in this rectangle's space (origin at the pivot).
    Vector2 ScreenToLocal(const Vector2& screenPoint) const;

    // The nearest canvas on this object or above.
    Canvas* canvas() const;

    // The RectTransform of an object, added when missing (UI builders use this).
    static RectTransform* Of(GameObject* go);

    // Where a rectangle sits on the screen. Walks that visit a tree top-down (the raycast) pass
    // the parent's frame to FrameIn instead of resolving each rectangle from the root again.
    struct Frame {
        Vector2 origin;  // lower-left corner on the screen, pixels
        Vector2 unit;    // pixels per canvas unit along x and y
        Vector2 size;    // canvas units
        Rect ScreenRect() const;
    };
    Frame ComputeFrame() const;
    Frame FrameIn(const Frame& parent) const;
    // The frame of a root canvas, or of a rectangle outside any canvas.
    Frame RootFrame() const;

private:

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
};

}  // namespace engine::ui
