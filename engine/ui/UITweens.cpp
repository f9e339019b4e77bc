// UI tween shorthands.
#include "engine/ui/UITweens.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui::UITweens {

// The lambdas hold the raw pointer, so the link to the component is what keeps them from running
// after it is gone. Both axes are written at each step, which overrides a DOAnchorPosY running on
// the same rectangle.
TweenHandle DOAnchorPos(RectTransform* r, const Vector2& to, float duration) {
    return Tweens::To<Vector2>([r] { return r->anchoredPosition(); }, [r](Vector2 v) { r->SetAnchoredPosition(v); }, to,
                               duration)
        ->SetTarget(r)
        ->SetLink(r);
}

TweenHandle DOAnchorPosY(RectTransform* r, float y, float duration) {
    // The setter reads x afresh at each step instead of capturing it at the start, so other code
    // can move the rectangle sideways meanwhile.
    return Tweens::To<float>([r] { return r->anchoredPosition().y; },
                             [r](float v) { r->SetAnchoredPosition({r->anchoredPosition().x, v}); }, y, duration)
        ->SetTarget(r)
        ->SetLink(r);
}

TweenHandle DOFade(CanvasGroup* g, float to, float duration) {
    return Tweens::To<float>([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration)
        ->SetTarget(g)
        ->SetLink(g);
}

TweenHandle DOFade(Graphic* g, float to, float duration) {
    return Tweens::To<float>([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration)
        ->SetTarget(g)
        ->SetLink(g);
}

TweenHandle DOColor(Graphic* g, const Color& to, float duration) {
    // Interpolates and writes a whole Color, whereas DOFade goes through the alpha accessors
    // alone.
    return Tweens::To<Color>([g] { return g->color(); }, [g](Color c) { g->SetColor(c); }, to, duration)
        ->SetTarget(g)
        ->SetLink(g);
}

}  // namespace engine::ui::UITweens
