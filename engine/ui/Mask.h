#pragma once
// A rectangular clip: what lies below this object is drawn, and takes pointer hits, only
// inside this object's rectangle (a scroll view's viewport). Nested clips intersect. Canvases
// below that sort on their own are drawn in their own turn and are not clipped. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Rect.h"

namespace engine::ui {

class RectTransform;

class RectMask2D final : public Behaviour {
public:
    RectTransform* rectTransform() const;
    // The clip on the screen, pixels.
    Rect ScreenRect() const;
};

// The part of `a` inside `b` (empty, at a's corner, when they do not overlap).
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace engine::ui
