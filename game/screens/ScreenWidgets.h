#pragma once
// Small pieces the screens share: the press feedback of a button (it dips while held and asks
// for the click sound when it clicks) and the result screen's confetti, a burst of paper bits
// drawn as UI images that flutter down over the screen. Both run on real time, so they move
// while the game clock is stopped. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Button;
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace engine::ui

namespace game {

class ButtonFeedback : public engine::Behaviour, public engine::ui::IPointerDownHandler, public engine::ui::IPointerUpHandler {
public:
    static constexpr float kPressedScale = 0.94f;
    static constexpr float kTime = 0.08f;
    // Asked for on the bus when the button clicks; empty: none.
    std::string clickSound = "sfx_click";

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;

private:
    void OnClick();
    void ScaleTo(float s);
    engine::ui::Button* button_ = nullptr;
};

// Keeps a one-line label within a width: whenever its text changes (a language loads) it takes
// the largest font size up to maxSize whose line fits maxWidth. For the labels of buttons,
// which a row sizes to their text.
class LabelFit : public engine::Behaviour {
public:
    engine::ui::Text* text = nullptr;
    float maxWidth = 0;
    int maxSize = 40;
    int minSize = 16;

    void Fit();
    void LateUpdate() override;

private:
    std::string fitted_;
};

// A filled image that shows a slider's value (the slider moves only a fill rectangle itself;
// a filled picture keeps its rounded ends whatever the value).
class SliderFill : public engine::Behaviour {
public:
    engine::ui::Slider* slider = nullptr;
    engine::ui::Image* fill = nullptr;
    void LateUpdate() override;
};

class UIConfetti : public engine::Behaviour {
public:
    static constexpr int kDefaultPieces = 90;
    int pieces = kDefaultPieces;
    // Seconds the bits fall before they fade out.
    float duration = 2.6f;
    float fadeTime = 0.6f;
    // Colours of a celebration, and the muted flakes of a loss.
    std::vector<engine::Color> cheerfulColors{{1, 0.78f, 0.2f, 1}, {0.3f, 0.8f, 0.4f, 1}, {0.3f, 0.6f, 1, 1},
                                              {0.95f, 0.35f, 0.35f, 1}, {0.85f, 0.45f, 0.95f, 1}};
    std::vector<engine::Color> sombreColors{{0.45f, 0.45f, 0.5f, 1}, {0.6f, 0.25f, 0.25f, 1}, {0.3f, 0.3f, 0.33f, 1}};

    bool isPlaying() const { return playing_; }
    // A fresh burst over the whole rectangle of this object.
    void Play(bool cheerful = true);
    void Stop();

    void Awake() override;
    void Update() override;

private:
    struct Piece {
        engine::ui::Image* image = nullptr;
        engine::ui::RectTransform* rect = nullptr;
        engine::Vector2 position, velocity, size;
        float phase = 0, spin = 0, sway = 0;
    };
    float Next();  // 0..1 from the burst's own sequence, so the game's random numbers stay as they are
    void Build();
    std::vector<Piece> pieces_;
    uint32_t seed_ = 0x9e3779b9u;
    float elapsed_ = 0;
    bool playing_ = false;
};

}  // namespace game
