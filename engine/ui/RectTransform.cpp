// Rectangle layout through the parent chain to screen pixels.
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

// Computes rectangles from anchors, pivot, size delta and the transform's local position.
// ComputeFrame climbs to a root and FrameIn applies one level at a time on the way back down. A
// frame holds the corner in screen pixels, the pixels per local unit and the size in local units;
// the other queries derive from it. Frames are not cached, so a query repeats the climb and sees
// current values.
Vector2 RectTransform::anchoredPosition() const {
    const Vector3& p = transform()->localPosition();
    return {p.x, p.y};
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    const Vector3& p = transform()->localPosition();
    transform()->SetLocalPosition({v.x, v.y, p.z});
}
float RectTransform::localDepth() const { return transform()->localPosition().z; }
void RectTransform::SetLocalDepth(float z) {
    const Vector3& p = transform()->localPosition();
    transform()->SetLocalPosition({p.x, p.y, z});
}
Vector3 RectTransform::localScale() const { return transform()->localScale(); }
void RectTransform::SetLocalScale(const Vector3& s) { transform()->SetLocalScale(s); }

void RectTransform::Set(const Vector2& aMin, const Vector2& aMax, const Vector2& pivot, const Vector2& pos,
                        const Vector2& size) {
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    pivot_ = pivot;
    sizeDelta_ = size;
    SetAnchoredPosition(pos);
}

void RectTransform::Stretch() { Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}); }

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Vector2 parent = ParentSize();
    // Solves FrameIn's size formula for the delta: 150 units in a parent of 200 with anchors 0 and
    // 1 gives -50.
    sizeDelta_[axis] = size - parent[axis] * (anchorMax_[axis] - anchorMin_[axis]);
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform()->parent();
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

// Adds a missing component, so the result is null only for a null object or a failed add.
RectTransform* RectTransform::Of(GameObject* go) {
    if (!go) return nullptr;
    if (auto* r = go->GetComponent<RectTransform>()) return r;
    return go->AddComponent<RectTransform>();
}

RectTransform::Frame RectTransform::RootFrame() const {
    auto* own = gameObject()->GetComponent<Canvas>();
    Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (own) {
        float s = own->scaleFactor();
        // Keeps the division below valid for a zero, negative or NaN scale.
        if (!(s > 0)) s = 1.0f;
        // The canvas covers the screen in its own units: 1920 pixels at scale 2 are 960 units.
        return {{0, 0}, {s, s}, screen / s};
    }
    // Outside any canvas: laid out in the screen itself, pixel for pixel.
    return FrameIn({{0, 0}, {1, 1}, screen});
}

RectTransform::Frame RectTransform::FrameIn(const Frame& pf) const {
    Vector2 size = pf.size * (anchorMax_ - anchorMin_) + sizeDelta_;
    // The point between the anchors, at the pivot's fraction, from which the anchored position is
    // measured.
    Vector2 reference = pf.size * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
    Vector2 pivotScreen = pf.origin + pf.unit * (reference + anchoredPosition());
    Vector3 ls = transform()->localScale();
    Vector2 unit = pf.unit * Vector2(ls.x, ls.y);
    // Steps back from the pivot to the corner. Scale goes into unit, not size, so rect() is
    // unaffected by it.
    return {pivotScreen - unit * (size * pivot_), unit, size};
}

RectTransform::Frame RectTransform::ComputeFrame() const {
    auto* own = gameObject()->GetComponent<Canvas>();
    RectTransform* parent = parentRect();
    // A nested canvas that is not a root is laid out in its parent like any other rectangle.
    if ((own && own->isRootCanvas()) || !parent) return RootFrame();
    return FrameIn(parent->ComputeFrame());
}

Rect RectTransform::Frame::ScreenRect() const {
    Vector2 px = size * unit;
    Vector2 lo = glm::min(origin, origin + px);  // a negative scale mirrors the rectangle
    return Rect(lo.x, lo.y, std::abs(px.x), std::abs(px.y));
}

Vector2 RectTransform::ParentSize() const {
    auto* own = gameObject()->GetComponent<Canvas>();
    // A root canvas has no rectangle above it to measure against, so its own size stands in.
    if (own && own->isRootCanvas()) return ComputeFrame().size;
    RectTransform* parent = parentRect();
    if (!parent) return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    return parent->ComputeFrame().size;
}

Rect RectTransform::rect() const {
    Vector2 size = ComputeFrame().size;
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

Rect RectTransform::ScreenRect() const { return ComputeFrame().ScreenRect(); }

bool RectTransform::ContainsScreenPoint(const Vector2& p) const { return ScreenRect().Contains(p); }

Vector2 RectTransform::PixelsPerUnit() const { return ComputeFrame().unit; }

Vector2 RectTransform::ScreenToLocal(const Vector2& p) const {
    Frame f = ComputeFrame();
    // A zero scale would divide by zero, so that axis uses 1.
    Vector2 unit(f.unit.x != 0 ? f.unit.x : 1.0f, f.unit.y != 0 ? f.unit.y : 1.0f);
    // Undoes the frame, then moves zero to the pivot: with origin 100, unit 2, size 50 and pivot
    // 0.5, pixel 150 gives 25 - 25 = 0.
    return (p - f.origin) / unit - f.size * pivot_;
}

}  // namespace engine::ui
