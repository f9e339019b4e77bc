#pragma once
// Render data: text in the world (damage numbers, name labels), glyphs from the font atlas.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

enum class TextAlignment : uint8_t { Left, Center, Right };

// Drawn while enabled on an active object.
class TextMesh final : public Behaviour {
public:
    TextMesh() = default;

    // UTF-8; '\n' breaks lines.
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // Alpha fades the text.
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    // A line is characterSize x fontSize / 10 world units tall; fontSize 0 reads as 10.
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = std::max(size, 0); }
    float characterSize() const { return characterSize_; }
    void SetCharacterSize(float s) { characterSize_ = std::max(s, 0.0f); }
    TextAnchor anchor() const { return anchor_; }
    void SetAnchor(TextAnchor a) { anchor_ = a; }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment a) { alignment_ = a; }
    // World height of one line.
    float LineHeight() const { return characterSize_ * static_cast<float>(fontSize_ == 0 ? 10 : fontSize_) / 10.0f; }

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class>
    friend class RenderList;
    std::string text_;
    Color color_ = Color::White();
    int fontSize_ = 0;
    float characterSize_ = 1.0f;
    TextAnchor anchor_ = TextAnchor::MiddleCenter;
    TextAlignment alignment_ = TextAlignment::Center;
    int renderIndex_ = -1;
};

}  // namespace engine
