#pragma once
// Tween shorthands for UI objects: anchored position, canvas-group alpha, graphic alpha and
// colour. Each tween has the tweened component as its target (Tweens::Kill(component) stops
// them) and dies with it. Transform tweens (scale, rotation, depth): engine/tween/TransformTweens.h.

#include "engine/tween/Tween.h"

namespace engine::ui {

class RectTransform;
class CanvasGroup;
class Graphic;

namespace UITweens {
TweenHandle DOAnchorPos(RectTransform* rect, const Vector2& to, float duration);
TweenHandle DOAnchorPosY(RectTransform* rect, float y, float duration);
TweenHandle DOFade(CanvasGroup* group, float to, float duration);
TweenHandle DOFade(Graphic* graphic, float to, float duration);
TweenHandle DOColor(Graphic* graphic, const Color& to, float duration);
}  // namespace UITweens

}  // namespace engine::ui
