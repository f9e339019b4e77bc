// Scroll view motion: drags with a rubber band past the edges, inertia, springing back, the
// wheel; and the rectangular clip.
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Moves a content rectangle under a viewport and works out the rectangle that clips it. Pointer
// and wheel handlers turn screen input into a new anchored position, while LateUpdate springs,
// glides, measures the drag speed and reports changes. Both paths measure with Bounds, ask Offset
// how far the content would stand off an edge, and write through MoveContentTo. Bounds and Offset
// work in view units and the content's position is in its parent's units, so ViewToAnchored's
// factor k is multiplied in on the way to a position and divided out on the way to Offset.
RectTransform* RectMask2D::rectTransform() const { return RectTransform::Of(gameObject()); }
Rect RectMask2D::ScreenRect() const { return rectTransform()->ScreenRect(); }

// Takes the higher of the lower edges and the lower of the upper ones: 0..10 with 5..20 gives
// 5..10.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that only touch count as apart: 0..10 and 10..20 give x0 = x1 = 10, so the result
    // is empty.
    if (x1 <= x0 || y1 <= y0) return Rect(a.x, a.y, 0, 0);
    return Rect::MinMax(x0, y0, x1, y1);
}

namespace {

// How far a drag past the edge moves the content: less and less the further it is pulled.
float RubberDelta(float overStretching, float viewSize) {
    // Guards the division by viewSize below.
    if (viewSize <= 0) return 0;
    // The result keeps the sign of the pull and stays below viewSize however far the finger goes.
    // A pull of 100 in a view of 200 gives 100 * 0.55 / 200 = 0.275, then (1 - 1 / 1.275) * 200,
    // about 43.
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

}  // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return RectTransform::Of(gameObject());
}

// Goes through the screen because content and view may sit under different parents and scales: the
// distance in pixels from the view's lower-left corner, divided by the view's pixels per unit, is
// in view units.
bool ScrollRect::Bounds(Rect& view, Rect& contentRect) const {
    RectTransform* c = content.Get();
    if (!c) return false;
    RectTransform* v = ViewRect();
    const RectTransform::Frame vf = v->ComputeFrame();
    view = Rect(-v->pivot().x * vf.size.x, -v->pivot().y * vf.size.y, vf.size.x, vf.size.y);
    // The content's corners in the view's space.
    const Rect screen = c->ScreenRect();
    // A zero scale would divide by zero below, so it counts as 1; a mirrored view still gets
    // positive sizes.
    const Vector2 unit(vf.unit.x != 0 ? std::abs(vf.unit.x) : 1.0f, vf.unit.y != 0 ? std::abs(vf.unit.y) : 1.0f);
    const Vector2 viewLow = vf.ScreenRect().min();
    Vector2 lo = (screen.min() - viewLow) / unit + view.min();
    Vector2 size = screen.size() / unit;
    // A content smaller than the view counts as filling it, from the side its pivot is on, so
    // a short list stays at its top.
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = view.size()[axis] - size[axis];
        if (excess > 0) {
            // With a view 300 high, content 100 high and pivot y = 1, the low edge drops by 200
            // and the height becomes 300, so the top edge stays put. Pivot 0 keeps the bottom edge
            // instead.
            lo[axis] -= excess * c->pivot()[axis];
            size[axis] = view.size()[axis];
        }
    }
    contentRect = Rect(lo, size);
    return true;
}

Vector2 ScrollRect::ViewToAnchored() const {
    RectTransform* c = content.Get();
    if (!c) return {1, 1};
    const RectTransform::Frame vf = ViewRect()->ComputeFrame();
    const RectTransform::Frame cf = c->ComputeFrame();
    // The content's anchored position is in its parent's units: its own frame's unit over its scale.
    const Vector3 ls = c->localScale();
    // A frame's unit includes the object's own scale, so dividing that out leaves the parent's
    // pixels per unit. If a view unit is 2 pixels and a parent unit 1 pixel, the factor is 2.
    Vector2 parentUnit(ls.x != 0 ? cf.unit.x / ls.x : 1.0f, ls.y != 0 ? cf.unit.y / ls.y : 1.0f);
    auto ratio = [](float a, float b) { return b != 0 ? std::abs(a / b) : 1.0f; };
    return {ratio(vf.unit.x, parentUnit.x), ratio(vf.unit.y, parentUnit.y)};
}

Vector2 ScrollRect::Offset(const Vector2& delta) const {
    Vector2 offset(0, 0);
    Rect view, c;
    if (movementType == MovementType::Unrestricted || !Bounds(view, c)) return offset;
    // Starts from where the content is now, so callers pass the distance from its current
    // position, not from the start of a drag.
    Vector2 lo = c.min() + delta, hi = c.max() + delta;
    if (horizontal) {
        // Negative fromLeft is a gap on the left, positive fromRight one on the right. View 0..100
        // and content -20..130 moved by 30 becomes 10..160: fromLeft is -10, so the content must
        // go back 10. Bounds makes the content at least as large as the view, so one correction
        // per axis is enough. The 0.001 margin keeps rounding from starting a spring.
        const float fromLeft = view.xMin() - lo.x, fromRight = view.xMax() - hi.x;
        if (fromLeft < -0.001f)
            offset.x = fromLeft;
        else if (fromRight > 0.001f)
            offset.x = fromRight;
    }
    if (vertical) {
        const float fromTop = view.yMax() - hi.y, fromBottom = view.yMin() - lo.y;
        if (fromTop > 0.001f)
            offset.y = fromTop;
        else if (fromBottom < -0.001f)
            offset.y = fromBottom;
    }
    return offset;
}

void ScrollRect::MoveContentTo(Vector2 anchored) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vector2 now = c->anchoredPosition();
    // An axis that is switched off keeps its present position, whatever the caller worked out for
    // it.
    if (!horizontal) anchored.x = now.x;
    if (!vertical) anchored.y = now.y;
    if (anchored != now) c->SetAnchoredPosition(anchored);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (!c || !isActiveAndEnabled()) return;
    // Measured in the view, which stays still while the content moves under the finger.
    pointerStart_ = ViewRect()->ScreenToLocal(e.position);
    contentStart_ = c->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (!dragging_ || !c || !isActiveAndEnabled()) return;
    const Vector2 k = ViewToAnchored();
    // The whole way since the press, not the step since the last event, so rounding and rubber
    // band losses do not add up.
    const Vector2 moved = ViewRect()->ScreenToLocal(e.position) - pointerStart_;
    Vector2 position = contentStart_ + moved * k;
    // Past an edge: clamped, or pulled only part of the way (a rubber band).
    const Vector2 offset = Offset((position - c->anchoredPosition()) / k);
    // Puts the content exactly on the edge, which is all Clamped needs. Elastic then takes the
    // softened pull off again, so a finger 100 past the edge of a 200 unit view leaves the content
    // about 43 past it.
    position += offset * k;
    if (movementType == MovementType::Elastic) {
        Rect view, bounds;
        Bounds(view, bounds);
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width) * k.x;
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height) * k.y;
    }
    MoveContentTo(position);
}

// velocity_ is kept: the next LateUpdate glides on with it.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (!c || !isActiveAndEnabled()) return;
    // The edges are measured below, so the content must have its current size first.
    LayoutRebuilder::ForceRebuildLayoutImmediate(c);
    // The wheel away from the user shows what lies above: the content moves down.
    Vector2 delta(e.scrollDelta.x, -e.scrollDelta.y);
    // A view that scrolls one way only takes either wheel there.
    if (vertical && !horizontal) {
        // The larger movement wins: (3, -1) in a vertical view becomes (0, 3).
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    // Holds until the end of the next LateUpdate, where it softens the spring.
    scrolling_ = true;
    const Vector2 k = ViewToAnchored();
    Vector2 position = c->anchoredPosition() + delta * scrollSensitivity * k;
    if (movementType == MovementType::Clamped) position += Offset((position - c->anchoredPosition()) / k) * k;
    MoveContentTo(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    LayoutRebuilder::ForceRebuildLayoutImmediate(c);
    const float dt = Time::unscaledDeltaTime();
    const Vector2 k = ViewToAnchored();
    // A frame of no length would divide by zero in the drag speed.
    if (dt > 0) {
        const Vector2 offset = Offset({0, 0});
        // While a finger holds the content, its position belongs to OnDrag.
        if (!dragging_ && (offset != Vector2(0, 0) || velocity_ != Vector2(0, 0))) {
            Vector2 position = c->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                if (movementType == MovementType::Elastic && offset[axis] != 0) {
                    // Springs back inside; a wheel step springs more gently.
                    float speed = velocity_[axis];
                    const float smooth = scrolling_ ? elasticity * 3 : elasticity;
                    position[axis] = Mathf::SmoothDamp(position[axis], position[axis] + offset[axis] * k[axis], speed,
                                                       std::max(smooth, 1e-4f), std::numeric_limits<float>::infinity(), dt);
                    if (std::abs(speed) < 1) speed = 0;
                    velocity_[axis] = speed;
                } else if (inertia) {
                    // Raising to the power dt makes the glide the same at any frame rate: at 0.135
                    // and 1/60 s about 0.967 of the speed is left per frame. The clamp keeps a
                    // rate above 1 from speeding it up.
                    velocity_[axis] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
                    if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
                    position[axis] += velocity_[axis] * dt;
                } else {
                    velocity_[axis] = 0;
                }
            }
            // A glide may have carried the content over an edge in this step.
            if (movementType == MovementType::Clamped)
                position += Offset((position - c->anchoredPosition()) / k) * k;
            MoveContentTo(position);
        }
        if (dragging_ && inertia) {
            // The speed the finger gave it, smoothed over the last frames.
            const Vector2 now = (c->anchoredPosition() - prevPosition_) / dt;
            velocity_ = velocity_ + (now - velocity_) * std::min(1.0f, dt * 10);
        }
    }
    Rect view, bounds;
    Bounds(view, bounds);
    const Vector2 position = c->anchoredPosition();
    // Size changes count too, since they shift the normalized position without moving the content.
    if (!reported_ || view != prevView_ || bounds != prevContent_ || position != prevPosition_) {
        reported_ = true;
        // Stored before the handlers run, so content moved by a handler differs next frame and is
        // reported then.
        prevView_ = view;
        prevContent_ = bounds;
        prevPosition_ = position;
        onValueChanged.Invoke(normalizedPosition());
    }
    scrolling_ = false;
}

// A drag cut off here does not resume on enabling: OnDrag waits for a new OnBeginDrag.
void ScrollRect::OnDisable() {
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {0, 0};
}

float ScrollRect::NormalizedAlong(int axis) const {
    Rect view, c;
    if (!Bounds(view, c)) return 0;
    const float hidden = c.size()[axis] - view.size()[axis];
    // Nothing is hidden, so there is no range to divide by; the side the content is displaced to
    // decides between 0 and 1.
    if (hidden <= 0.001f) return view.min()[axis] > c.min()[axis] + 0.001f ? 1.0f : 0.0f;
    // View from 0 to 100 and content from -150 to 150: hidden is 200, and 150 / 200 reads 0.75.
    // Content pulled past an edge reads below 0 or above 1.
    return (view.min()[axis] - c.min()[axis]) / hidden;
}

void ScrollRect::SetNormalizedAlong(int axis, float value) {
    RectTransform* c = content.Get();
    Rect view, bounds;
    if (!c || !Bounds(view, bounds)) return;
    LayoutRebuilder::ForceRebuildLayoutImmediate(c);
    // Measured again because the rebuild may have resized the content.
    Bounds(view, bounds);
    const float hidden = bounds.size()[axis] - view.size()[axis];
    // With 200 hidden and the view's low edge at 0, value 1 wants the content's low edge at -200,
    // which brings its top edge to the view's top.
    const float wantedMin = view.min()[axis] - value * hidden;
    Vector2 position = c->anchoredPosition();
    const float moved = (wantedMin - bounds.min()[axis]) * ViewToAnchored()[axis];
    if (std::abs(moved) > 0.01f) {
        position[axis] += moved;
        // Set by code: the axis the caller asked for moves whatever the view allows by drags.
        c->SetAnchoredPosition(position);
        velocity_[axis] = 0;
    }
}

Vector2 ScrollRect::normalizedPosition() const { return {NormalizedAlong(0), NormalizedAlong(1)}; }
void ScrollRect::SetNormalizedPosition(const Vector2& v) {
    // Each axis measures afresh and changes its own coordinate, so the second call keeps the first
    // one's move.
    SetNormalizedAlong(0, v.x);
    SetNormalizedAlong(1, v.y);
}
float ScrollRect::horizontalNormalizedPosition() const { return NormalizedAlong(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedAlong(0, v); }
float ScrollRect::verticalNormalizedPosition() const { return NormalizedAlong(1); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedAlong(1, v); }

}  // namespace engine::ui
