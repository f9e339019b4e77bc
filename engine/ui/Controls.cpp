// Buttons, toggles and sliders.
#include "engine/ui/Controls.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
    // Button, Toggle and Slider input all asks this at the moment of the event, so a change in a
    // canvas group above takes effect without telling the control. The setters do not ask it.
    return interactable_ && isActiveAndEnabled() && CanvasGroup::InteractableOf(gameObject());
}

void Button::OnPointerClick(PointerEventData&) { Press(); }
void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::SetIsOn(bool value) {
    // An unchanged value ends here, which also stops a listener that sets the same value back from
    // looping. The new state is stored before the event, so listeners read it through isOn().
    if (value == isOn_) return;
    isOn_ = value;
    UpdateGraphic();
    onValueChanged.Invoke(isOn_);
}
// There is no equality test, so this redraws the graphic even when the value stays the same.
void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn_ = value;
    UpdateGraphic();
}
void Toggle::UpdateGraphic() {
    if (graphic) graphic->SetActive(isOn_);
}
void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

float Slider::Clamped(float v) const {
    // NaN and infinities become the minimum. A stored NaN would differ from everything, itself
    // included, and defeat the equality test in Set.
    if (!std::isfinite(v)) v = min_;
    // The ends may be given in reverse: min 10 and max 0 still clamp to 0..10.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = Mathf::Clamp(v, lo, hi);
    if (whole_) v = std::round(v);
    return v;
}
void Slider::Set(float v, bool notify) {
    // The comparison uses the clamped value: in a 0..1 range already at 1, SetValue(5) clamps to 1
    // and raises no event.
    float nv = Clamped(v);
    if (nv == value_) return;
    value_ = nv;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
void Slider::SetMinValue(float v) {
    min_ = v;
    // Passing the current value through Set again pulls it into the new range: value 2 with the
    // minimum raised to 5 becomes 5, and listeners hear of it.
    Set(value_, true);
}
void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool v) {
    whole_ = v;
    Set(value_, true);
}
// Equal ends would divide by zero. A reversed range works, as both differences change sign: min
// 10, max 0, value 4 gives -6 / -10 = 0.6.
float Slider::normalizedValue() const { return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_); }
void Slider::SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * Mathf::Clamp01(t)); }

void Slider::UpdateVisuals() {
    float t = Mathf::Clamp01(normalizedValue());
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    if (fillRect) {
        // Both anchors are read first so that the other axis keeps its layout. At t = 0.25 the
        // fill spans 0..0.25, or 0.75..1 when reversed.
        Vector2 mn = fillRect->anchorMin(), mx = fillRect->anchorMax();
        mn[axis] = reverse ? 1 - t : 0;
        mx[axis] = reverse ? 1 : t;
        fillRect->SetAnchorMin(mn);
        fillRect->SetAnchorMax(mx);
    }
    if (handleRect) {
        Vector2 mn = handleRect->anchorMin(), mx = handleRect->anchorMax();
        mn[axis] = mx[axis] = reverse ? 1 - t : t;
        handleRect->SetAnchorMin(mn);
        handleRect->SetAnchorMax(mx);
    }
}

void Slider::FromPointer(const Vector2& screen) {
    if (!IsInteractable()) return;
    Rect r = RectTransform::Of(gameObject())->ScreenRect();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    float len = horizontal ? r.width : r.height;
    if (len <= 0) return;
    // With r.x = 100 and width 200, a pointer at x = 150 gives 0.25, or 0.75 for RightToLeft.
    // Points past the ends are clamped in SetNormalizedValue, so a drag beyond the slider holds
    // the end value.
    float t = horizontal ? (screen.x - r.x) / len : (screen.y - r.y) / len;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}
void Slider::OnPointerDown(PointerEventData& e) { FromPointer(e.position); }
void Slider::OnDrag(PointerEventData& e) { FromPointer(e.position); }

}  // namespace engine::ui
