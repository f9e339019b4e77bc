// Button press feedback and the confetti burst.
#include "game/screens/ScreenWidgets.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIAnimation.h"

namespace game {

using engine::Vector2;
namespace ui = engine::ui;

// Supplies four small UI behaviours: a press dip for buttons, a font fitter for labels, an image
// fill that copies a slider and a confetti burst. The button reacts to pointer and click events,
// while the label and the slider fill are checked in LateUpdate, after the frame's Update calls.
// The confetti builds its pieces once; Play scatters them, Update moves them and Stop hides them
// for the next burst.
void ButtonFeedback::Awake() {
    button_ = GetComponent<ui::Button>();
    if (button_) button_->onClick.AddListener(ui::UIEvent<>::Listener::Bind<&ButtonFeedback::OnClick>(this));
}

void ButtonFeedback::OnDisable() {
    // A button hidden while held comes back at its own size.
    engine::Tweens::Kill(transform(), false);
    transform()->SetLocalScale(engine::Vector3(1));
}

// Kills the running tween first, so a quick release does not leave two tweens pulling the scale
// different ways.
void ButtonFeedback::ScaleTo(float s) {
    engine::Tweens::Kill(transform(), false);
    engine::TransformTweens::DOScale(transform(), s, kTime)->SetUpdate(true);
}

void ButtonFeedback::OnPointerDown(ui::PointerEventData&) {
    if (button_ && !button_->IsInteractable()) return;
    ScaleTo(kPressedScale);
}

void ButtonFeedback::OnPointerUp(ui::PointerEventData&) {
    if (transform()->localScale().x < 1) ScaleTo(1);
}

void ButtonFeedback::OnClick() { UIAnimation::SoundPlay(clickSound); }

void LabelFit::Fit() {
    if (!text) return;
    fitted_ = text->text();
    // Starts again from the largest size, so a shorter text can grow back. With the default sizes
    // it tries 40, 38, 36 and so on until the line fits or 16 is reached.
    int size = maxSize;
    text->SetFontSize(size);
    while (size > minSize && text->preferredWidth() > maxWidth) text->SetFontSize(size -= 2);
}

void LabelFit::LateUpdate() {
    if (text && text->text() != fitted_) Fit();
}

void SliderFill::LateUpdate() {
    if (slider && fill) fill->SetFillAmount(slider->normalizedValue());
}

float UIConfetti::Next() {
    // xorshift32: a sequence of the burst's own.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The low 24 bits over 0xffffff give 0 to 1 with both ends possible.
    return static_cast<float>(seed_ & 0xffffff) / static_cast<float>(0xffffff);
}

void UIConfetti::Awake() { Build(); }

void UIConfetti::Build() {
    // Play calls this again after Awake; once pieces exist, a changed `pieces` has no effect.
    if (!pieces_.empty() || pieces <= 0) return;
    pieces_.resize(static_cast<size_t>(pieces));
    for (Piece& p : pieces_) {
        auto* go = engine::GameObject::Create("Confetti", transform());
        p.rect = ui::RectTransform::Of(go);
        p.rect->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {16, 24});
        p.image = go->AddComponent<ui::Image>();
        p.image->raycastTarget = false;
        go->SetActive(false);
    }
}

void UIConfetti::Play(bool cheerful) {
    Build();
    const std::vector<engine::Color>& colors = cheerful ? cheerfulColors : sombreColors;
    const engine::Rect area = ui::RectTransform::Of(gameObject())->rect();
    const float w = area.width > 0 ? area.width : 1920, h = area.height > 0 ? area.height : 1080;
    for (Piece& p : pieces_) {
        const float big = cheerful ? 1.0f : 0.8f;
        p.size = Vector2(10 + 12 * Next(), 16 + 16 * Next()) * big;
        // Starts above the top edge at staggered heights: for h = 1080, y lies between 560 and
        // 1208.
        p.position = {(Next() - 0.5f) * w, h * 0.5f + 20 + Next() * h * 0.6f};
        p.velocity = {(Next() - 0.5f) * 160, -(120 + Next() * 220) * (cheerful ? 1.0f : 0.6f)};
        p.phase = Next() * 6.2832f;
        p.spin = 4 + Next() * 8;
        p.sway = 30 + Next() * 60;
        // The 0.999 keeps a draw of exactly 1 inside the list: with five colours it gives 4.995,
        // so index 4.
        engine::Color c = colors.empty() ? engine::Color::White() : colors[static_cast<size_t>(Next() * 0.999f * static_cast<float>(colors.size()))];
        p.image->SetColor(c);
        p.rect->SetSizeDelta(p.size);
        p.rect->SetAnchoredPosition(p.position);
        p.image->gameObject()->SetActive(true);
    }
    elapsed_ = 0;
    playing_ = true;
}

void UIConfetti::Stop() {
    playing_ = false;
    for (Piece& p : pieces_) p.image->gameObject()->SetActive(false);
}

void UIConfetti::Update() {
    if (!playing_) return;
    const float dt = engine::Time::unscaledDeltaTime();
    elapsed_ += dt;
    const float total = duration + fadeTime;
    if (elapsed_ >= total) {
        Stop();
        return;
    }
    // With the default times alpha is 1 up to 2.6 s and 0.5 at 2.9 s.
    const float alpha = elapsed_ <= duration ? 1.0f : 1.0f - (elapsed_ - duration) / fadeTime;
    for (Piece& p : pieces_) {
        p.phase += p.spin * dt;
        // Paper drifts: a little gravity against a lot of air, and a sway from side to side.
        p.velocity.y = std::max(p.velocity.y - 240 * dt, -320.0f);
        p.position += p.velocity * dt;
        const float flip = std::abs(std::cos(p.phase));
        p.rect->SetSizeDelta({p.size.x * (0.25f + 0.75f * flip), p.size.y});
        // The sway is added only to the drawn place, so it does not build up in `p.position`.
        p.rect->SetAnchoredPosition({p.position.x + std::sin(p.phase * 0.5f) * p.sway, p.position.y});
        p.image->SetAlpha(alpha);
    }
}

}  // namespace game
