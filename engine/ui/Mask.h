#pragma once
// A rectangular clip: what lies below this object is drawn, and takes pointer hits, only
// inside this object's rectangle (a scroll view's viewport). Nested clips intersect. Canvases
// below that sort on their own are drawn in their own turn and are not clipped. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Rect.h"

namespace engine::ui {

class RectTransform;

class RectMask2D final : public Behaviour {
public:
    RectTransform* rectTransform() const;
    // The clip on the screen, pixels.
    Rect ScreenRect() const;
    void OnEnable() override { ++enabled_; }
    void OnDisable() override { --enabled_; }
    // Clips enabled on active objects: walks over the UI look for clips only while there are any.
    static int EnabledCount() { return enabled_; }

private:
    static inline int enabled_ = 0;
    static inline ResetHook reset_{[] { enabled_ = 0; }};
};

// The part of `a` inside `b` (empty, at a's corner, when they do not overlap).
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace engine::ui
