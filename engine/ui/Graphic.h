#pragma once
// Drawable UI elements: images and texts. Their rectangles come from the RectTransform on
// the same object; raycastTarget makes them take pointer hits. Layout (image fill, text lines
// and glyph positions) is computed here, headless, so the renderer draws exactly what was
// measured. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

class RectTransform;

class Graphic : public Behaviour {
public:
    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // Colour alpha times the canvas groups above.
    float EffectiveAlpha() const;
    void Awake() override;

private:
    Color color_ = Color::White();
};

// What part of an image a fill draws, in the unit square (0..1 from the bottom-left; the drawn
// rectangle and the sprite's uvs map onto it linearly): one rectangle (linear fills, whole
// images), or for radial fills a fan of triangles around the pivot, from points[i] to
// points[i + 1]: the start ray, each corner the sweep passes, the end ray.
struct ImageFill {
    bool isRectangle = true;
    Vector2 min{0, 0}, max{1, 1};
    Vector2 pivot{0.5f, 0.5f};
    int pointCount = 0;
    std::array<Vector2, 6> points{};

    bool empty() const { return isRectangle ? !(max.x > min.x && max.y > min.y) : pointCount < 2; }
    // Of the unit square (1 when whole).
    float Area() const;
    bool Contains(Vector2 p) const;
};

class Image final : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // The values `fillOrigin` takes for each method; anything else reads as the first.
    enum OriginHorizontal { Left = 0, Right = 1 };
    enum OriginVertical { Bottom = 0, Top = 1 };
    enum Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum Origin180 { Bottom180 = 0, Left180 = 1, Top180 = 2, Right180 = 3 };
    enum Origin360 { Bottom360 = 0, Right360 = 1, Top360 = 2, Left360 = 3 };

    const SpritePtr& sprite() const { return sprite_; }
    void SetSprite(SpritePtr s) { sprite_ = std::move(s); }
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where a linear fill starts (the edge) or a radial one turns (the corner, edge or ray).
    int fillOrigin = 0;
    // Radial fills grow clockwise from their origin, else counter-clockwise.
    bool fillClockwise = true;
    // Simple and filled images keep the sprite's proportions inside their rectangle.
    bool preserveAspect = false;
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { fillAmount_ = Mathf::Clamp01(v); }

    // The sprite drawn: the white sprite when none is set.
    SpritePtr DrawnSprite() const { return sprite_ ? sprite_ : Sprites::White(); }
    // The rectangle the sprite fills within `rect`: `rect` itself, or with preserveAspect the
    // largest one of the sprite's proportions, placed along the spare axis by `pivot`.
    Rect DrawnRect(const Rect& rect, Vector2 pivot) const;
    // What the image draws of its rectangle: all of it unless Filled.
    ImageFill Fill() const;

private:
    SpritePtr sprite_;
    float fillAmount_ = 1.0f;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct TextGlyph {
    uint32_t codepoint = 0;
    int face = 0;    // index into Font::faces(), -1 for a missing glyph
    float x = 0;     // left of the advance box, from the rectangle's left edge
    float y = 0;     // baseline, from the rectangle's top edge downwards
    float size = 0;  // font size of this glyph
    float advance = 0;
    Color color;
    bool bold = false, italic = false;
};

struct TextLine {
    int firstGlyph = 0;
    int glyphCount = 0;
    float width = 0;
    float height = 0;
    float baseline = 0;  // from the top edge
};

struct TextLayout {
    std::vector<TextGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0;   // widest line
    float height = 0;  // sum of line heights
    int fontSize = 0;  // the size used (after best fit)
    bool fits = true;
};

struct TextSettings {
    int fontSize = 14;
    Color color = Color::Black();
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = true;
    bool wrap = true;             // horizontal overflow Wrap (false: Overflow)
    bool truncate = false;        // vertical overflow Truncate: lines that do not fit are dropped
    float lineSpacing = 1.0f;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
};

// Lays out `text` in a box of width x height (canvas units). Rich-text tags: <size=N>,
// <color=#RRGGBB[AA]> or a colour name, <b>, <i>, each closed by its </...>; anything else
// is text. Lines break at '\n', and, when wrapping, at spaces and between CJK characters.
TextLayout LayoutText(const std::string& text, const TextSettings& settings, float width, float height);
// The text without rich-text tags, as the player reads it.
std::string StripRichText(const std::string& text);

class Text final : public Graphic {
public:
    Text() { SetColor(Color(0.196f, 0.196f, 0.196f, 1)); }

    const std::string& text() const { return text_; }
    void SetText(std::string t) {
        if (t != text_) {
            text_ = std::move(t);
            Touch();
        }
    }
    int fontSize() const { return settings_.fontSize; }
    void SetFontSize(int s) { settings_.fontSize = s; Touch(); }
    TextAnchor alignment() const { return settings_.alignment; }
    void SetAlignment(TextAnchor a) { settings_.alignment = a; Touch(); }
    bool supportRichText() const { return settings_.richText; }
    void SetSupportRichText(bool v) { settings_.richText = v; Touch(); }
    bool resizeTextForBestFit() const { return settings_.bestFit; }
    void SetResizeTextForBestFit(bool v) { settings_.bestFit = v; Touch(); }
    void SetBestFitRange(int minSize, int maxSize) { settings_.minSize = minSize; settings_.maxSize = maxSize; Touch(); }
    void SetWrap(bool wrap) { settings_.wrap = wrap; Touch(); }
    void SetLineSpacing(float s) { settings_.lineSpacing = s; Touch(); }
    void SetFontStyle(FontStyle s) { settings_.fontStyle = s; Touch(); }

    // Laid out in the current rectangle, recomputed when the text, settings or size changed.
    const TextLayout& Layout();
    // Size the text wants without wrapping (layout groups use it; cached until the text changes).
    float preferredWidth();
    float preferredHeight();

private:
    void Touch() {
        dirty_ = true;
        preferredWidth_ = -1;
    }
    std::string text_;
    TextSettings settings_;
    float preferredWidth_ = -1;  // cached: layout groups ask every frame
    TextLayout layout_;
    bool dirty_ = true;
    float laidWidth_ = -1, laidHeight_ = -1;
    Color laidColor_;
};

}  // namespace engine::ui
