// Graphic basics, image fills and aspect, and text layout: rich-text runs, line breaking,
// alignment, best fit.
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }
void Graphic::Awake() { RectTransform::Of(gameObject()); }
float Graphic::EffectiveAlpha() const { return color_.a * CanvasGroup::AlphaOf(gameObject()); }

// ---- Image: aspect and fills

Rect Image::DrawnRect(const Rect& rect, Vector2 pivot) const {
    // The early return on an empty rectangle also keeps the ratio below from dividing by zero.
    if (!preserveAspect || (type != Type::Simple && type != Type::Filled) || rect.width <= 0 || rect.height <= 0) return rect;
    const SpritePtr s = DrawnSprite();
    float w = 1, h = 1;
    if (s->texture) {
        // The sprite's size in pixels is its share of the texture: 256 pixels wide with u from
        // 0.25 to 0.75 gives 128. The absolute value lets flipped UVs through, and a sprite
        // without a texture counts as square.
        w = static_cast<float>(s->texture->width()) * std::fabs(s->uvMax.x - s->uvMin.x);
        h = static_cast<float>(s->texture->height()) * std::fabs(s->uvMax.y - s->uvMin.y);
    }
    // Written as a negation so that NaN is turned away along with zero.
    if (!(w > 0) || !(h > 0)) return rect;
    const float spriteRatio = w / h, rectRatio = rect.width / rect.height;
    Rect r = rect;
    // The sprite keeps the rectangle's full extent on one axis, and the pivot divides the slack on
    // the other. A 2:1 sprite in a 100 by 100 rectangle becomes 50 high, and pivot.y 0.5 moves it
    // by 25.
    if (spriteRatio > rectRatio) {
        r.height = rect.width / spriteRatio;
        r.y += (rect.height - r.height) * pivot.y;
    } else {
        r.width = rect.height * spriteRatio;
        r.x += (rect.width - r.width) * pivot.x;
    }
    return r;
}

namespace {

// Where a ray from p (inside or on the unit square) at angle a leaves the square.
Vector2 SquareExit(Vector2 p, float a) {
    const Vector2 d{std::cos(a), std::sin(a)};
    // The nearest side ahead of the ray wins. A unit direction has at least one component well
    // above the epsilon, so this start value is always replaced. From the centre at angle 0, t is
    // 0.5 and the exit is (1, 0.5).
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - p.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -p.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - p.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -p.y / d.y);
    Vector2 q = p + d * t;
    // Clamping removes the rounding error that could put the exit just outside the square.
    return {Mathf::Clamp01(q.x), Mathf::Clamp01(q.y)};
}

// Twice the signed area of the triangle both vectors span; positive when b lies counter-clockwise
// from a.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

ImageFill Image::Fill() const {
    ImageFill f;
    // Past this line the amount is below 1, so a radial sweep always stops short of its full range
    // and a 360 fill never ends on its own starting ray.
    if (type != Type::Filled || fillAmount_ >= 1) return f;
    const float amount = fillAmount_;
    const int origin = fillOrigin;
    // An origin outside the method's range falls back to 0, which also keeps the table lookups
    // below in bounds.
    auto pick = [&](int count) { return origin >= 0 && origin < count ? origin : 0; };
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        // Origin 0 grows from the low side by moving max, the other from the high side by moving
        // min: an amount of 0.25 gives min 0.75.
        if (pick(2) == 0) f.max[axis] = amount;
        else f.min[axis] = 1 - amount;
        return f;
    }
    f.isRectangle = false;
    // Leaves a fan without points, which has no area and contains nothing.
    if (amount <= 0) return f;
    constexpr float kPi = Mathf::PI;
    // The pivot and, for a counter-clockwise fill, the angle it starts at; clockwise fills
    // start at the other end of the range (a 360 fill at the same ray).
    float range = 2 * kPi, start = 0;
    switch (fillMethod) {
        case FillMethod::Radial90: {
            static constexpr Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // The angle at which the quarter turn into the square begins. The corner (0, 1) starts
            // at -pi/2, pointing down, and turns counter-clockwise to 0, pointing right.
            static constexpr float low[4] = {0, -0.5f, 1, 0.5f};  // x pi
            const int o = pick(4);
            f.pivot = corners[o];
            range = kPi / 2;
            start = low[o] * kPi;
            break;
        }
        case FillMethod::Radial180: {
            static constexpr Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static constexpr float low[4] = {0, -0.5f, 1, 0.5f};
            const int o = pick(4);
            f.pivot = edges[o];
            range = kPi;
            start = low[o] * kPi;
            break;
        }
        default: {
            static constexpr float rays[4] = {-0.5f, 0, 0.5f, 1};  // bottom, right, top, left
            f.pivot = {0.5f, 0.5f};
            start = rays[pick(4)] * kPi;
            break;
        }
    }
    const bool cw = fillClockwise;
    // A clockwise fill runs back from the high end: Radial90 at origin 0 starts at pi/2, and half
    // an amount brings it down to pi/4.
    if (cw && range < 2 * kPi) start += range;
    const float sign = cw ? -1.0f : 1.0f;
    const float sweep = amount * range;
    // The fan's rays: the start, every corner the sweep passes (in sweep order), the end.
    float rel[4];
    int n = 0;
    static constexpr Vector2 squareCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Vector2& c : squareCorners) {
        const Vector2 d = c - f.pivot;
        // For Radial90 the pivot is itself a corner, and no direction leads from it to itself.
        if (glm::dot(d, d) < 1e-8f) continue;
        // The corner's angle from the start, counted in the direction of the sweep. fmod keeps the
        // sign, so negative results are lifted into the range from 0 to 2 pi.
        float r = (std::atan2(d.y, d.x) - start) * sign;
        r = std::fmod(r, 2 * kPi);
        if (r < 0) r += 2 * kPi;
        // The margins keep out corners that coincide with the start or end ray, which are added
        // separately. A counter-clockwise half fill from the bottom passes (1, 0) at 45 degrees
        // and (1, 1) at 135; the other two lie beyond its 180.
        if (r > 1e-5f && r < sweep - 1e-5f) rel[n++] = r;
    }
    for (int i = 1; i < n; ++i)  // at most four
        for (int k = i; k > 0 && rel[k] < rel[k - 1]; --k) std::swap(rel[k], rel[k - 1]);
    // Start, up to four corners and end make at most six points, so the points array must hold
    // six.
    f.points[static_cast<size_t>(f.pointCount++)] = SquareExit(f.pivot, start);
    for (int i = 0; i < n; ++i) f.points[static_cast<size_t>(f.pointCount++)] = SquareExit(f.pivot, start + sign * rel[i]);
    f.points[static_cast<size_t>(f.pointCount++)] = SquareExit(f.pivot, start + sign * sweep);
    return f;
}

float ImageFill::Area() const {
    if (isRectangle) return empty() ? 0.0f : (max.x - min.x) * (max.y - min.y);
    // Adds up the triangles between the pivot and neighbouring points; the absolute value is
    // needed because clockwise fans give negative cross products. The half fill from the bottom
    // gives 0.125 + 0.25 + 0.125 = 0.5 of the unit square.
    float a = 0;
    for (int i = 0; i + 1 < pointCount; ++i)
        a += std::fabs(Cross(points[static_cast<size_t>(i)] - pivot, points[static_cast<size_t>(i + 1)] - pivot)) * 0.5f;
    return a;
}

bool ImageFill::Contains(Vector2 p) const {
    if (isRectangle) return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    for (int i = 0; i + 1 < pointCount; ++i) {
        const Vector2 a = points[static_cast<size_t>(i)], b = points[static_cast<size_t>(i + 1)];
        // In a triangle without area all three tests are zero for points on its line, so it would
        // accept points far outside the fill.
        if (std::fabs(Cross(a - pivot, b - pivot)) < 1e-9f) continue;
        const float d0 = Cross(a - pivot, p - pivot), d1 = Cross(b - a, p - a), d2 = Cross(pivot - b, p - b);
        // A point is inside when the signs do not disagree, whichever way the fan turns. Zeros
        // count for neither side, so points on an edge are inside.
        const bool hasNeg = d0 < 0 || d1 < 0 || d2 < 0, hasPos = d0 > 0 || d1 > 0 || d2 > 0;
        if (!(hasNeg && hasPos)) return true;
    }
    return false;
}

namespace {

// One character left after tag parsing, with its style already resolved, so that layout never sees
// tags.
struct RichChar {
    uint32_t cp;
    float size;  // 0: the base size
    Color color;
    bool explicitColor;
    bool bold, italic;
};

// A byte that starts no UTF-8 sequence shows as the replacement character.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
    if (auto cp = NextUtf8(s, i)) return *cp;
    // Stepping over one byte guarantees progress, so the caller's loop ends on malformed text too.
    ++i;
    return 0xFFFD;
}

// Leaves out untouched when it returns false. Quotes are removed only as a matching pair.
bool ParseColor(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        std::string hex(v.substr(1));
        if (hex.size() != 6 && hex.size() != 8) return false;
        // Digits are checked first because strtol would accept signs or spaces and stop quietly at
        // a bad character. A pair such as 80 then becomes 128 / 255, about 0.5.
        for (char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        auto byte = [&](int k) { return std::strtol(hex.substr(k * 2, 2).c_str(), nullptr, 16) / 255.0f; };
        out = Color(byte(0), byte(1), byte(2), hex.size() == 8 ? byte(3) : 1.0f);
        return true;
    }
    static const std::pair<const char*, Color> names[] = {
        {"white", {1, 1, 1}}, {"black", {0, 0, 0}}, {"red", {1, 0, 0}}, {"green", {0, 0.5f, 0}}, {"lime", {0, 1, 0}},
        {"blue", {0, 0, 1}}, {"yellow", {1, 1, 0}}, {"cyan", {0, 1, 1}}, {"magenta", {1, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f}},
        {"gray", {0.5f, 0.5f, 0.5f}}, {"orange", {1, 0.647f, 0}}, {"purple", {0.5f, 0, 0.5f}}, {"brown", {0.647f, 0.165f, 0.165f}},
    };
    for (auto& [n, c] : names)
        if (v == n) {
            out = c;
            return true;
        }
    return false;
}

// Walks the text, applying recognised tags; unrecognised ones stay as text.
std::vector<RichChar> ParseRich(const std::string& s, bool rich, const Color& base, bool baseBold, bool baseItalic) {
    std::vector<RichChar> out;
    // Stacks let a closing tag bring back the enclosing size or colour. Bold and italic need only
    // a depth: after two opening b tags and one closing tag, the text is still bold.
    std::vector<float> sizes;
    std::vector<Color> colors;
    int bold = 0, italic = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (rich && s[i] == '<') {
            size_t close = s.find('>', i);
            if (close != std::string::npos) {
                std::string_view tag(s.data() + i + 1, close - i - 1);
                bool handled = true;
                // A closing tag with nothing open fails its condition, falls through to the last
                // else and is shown as text.
                if (tag == "b") ++bold;
                else if (tag == "/b" && bold > 0) --bold;
                else if (tag == "i") ++italic;
                else if (tag == "/i" && italic > 0) --italic;
                else if (tag.rfind("size=", 0) == 0) {
                    std::string v(tag.substr(5));
                    char* end = nullptr;
                    float sz = std::strtof(v.c_str(), &end);
                    // Rejects a missing number, zero, negatives, NaN and sizes above 1000. Text
                    // after the number is ignored, so 12px reads as 12.
                    if (end == v.c_str() || !(sz > 0) || sz > 1000) handled = false;
                    else sizes.push_back(sz);
                } else if (tag == "/size" && !sizes.empty()) sizes.pop_back();
                else if (tag.rfind("color=", 0) == 0) {
                    Color c;
                    if (ParseColor(tag.substr(6), c)) colors.push_back(c);
                    else handled = false;
                } else if (tag == "/color" && !colors.empty()) colors.pop_back();
                else handled = false;
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        uint32_t cp = NextCodepoint(s, i);
        // Size 0 defers to the base size, which is not yet known here because best fit tries
        // several.
        out.push_back({cp, sizes.empty() ? 0.0f : sizes.back(), colors.empty() ? base : colors.back(), !colors.empty(),
                       baseBold || bold > 0, baseItalic || italic > 0});
    }
    return out;
}

bool IsCjk(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x3000 && cp <= 0x303F);
}

// Fills lines greedily at one base size. Glyph x starts at 0 on each line, and y grows downwards
// from the top of the text; Align later moves both into the rectangle.
TextLayout LayoutAt(const std::vector<RichChar>& chars, const TextSettings& st, int size, float width) {
    Font& font = Font::Default();
    TextLayout out;
    out.fontSize = size;
    out.glyphs.reserve(chars.size());
    // Sizes from tags shrink and grow with the base: with fontSize 40 and a trial size of 20, a
    // tagged size of 60 is laid out at 30.
    float scale = st.fontSize > 0 ? static_cast<float>(size) / st.fontSize : 1.0f;
    auto sizeOf = [&](const RichChar& c) { return c.size > 0 ? c.size * scale : static_cast<float>(size); };

    std::vector<TextGlyph> line;
    float x = 0;
    int lastBreak = -1;  // glyph index in `line` after which the line may break
    auto flush = [&](std::vector<TextGlyph> glyphs) {
        // Trailing spaces do not count towards the width used for alignment.
        float w = 0, maxSize = static_cast<float>(size);
        for (auto& g : glyphs) {
            maxSize = std::max(maxSize, g.size);
            if (g.codepoint != ' ') w = std::max(w, g.x + g.advance);
        }
        TextLine tl;
        tl.firstGlyph = static_cast<int>(out.glyphs.size());
        tl.glyphCount = static_cast<int>(glyphs.size());
        tl.width = w;
        tl.height = font.LineHeight(maxSize) * st.lineSpacing;
        tl.baseline = out.height + font.Ascent(maxSize);
        for (auto& g : glyphs) {
            g.y = tl.baseline;
            out.glyphs.push_back(g);
        }
        out.height += tl.height;
        out.width = std::max(out.width, w);
        out.lines.push_back(tl);
    };

    for (const RichChar& c : chars) {
        // A newline makes no glyph but always closes the line, so blank lines keep their height
        // and a trailing newline adds an empty last line.
        if (c.cp == '\n') {
            flush(std::move(line));
            line.clear();
            x = 0;
            lastBreak = -1;
            continue;
        }
        float sz = sizeOf(c);
        TextGlyph g;
        g.codepoint = c.cp;
        g.face = font.FaceFor(c.cp);
        g.size = sz;
        g.advance = font.Advance(c.cp, sz);
        g.color = c.color;
        g.bold = c.bold;
        g.italic = c.italic;
        // A space never starts a wrap and may hang over the edge. Requiring a non-empty line puts
        // at least one glyph on each wrapped line, however narrow the width.
        if (st.wrap && width > 0 && c.cp != ' ' && x + g.advance > width && !line.empty()) {
            bool cjk = IsCjk(c.cp);
            // A CJK character may start a new line itself, so everything before it stays.
            // Otherwise the cut falls after the last break: when the d of "ab cd" overflows, "ab "
            // is flushed and c moves down.
            int cut = cjk ? static_cast<int>(line.size()) - 1 : lastBreak;
            if (cut < 0) cut = static_cast<int>(line.size()) - 1;  // one long word: break inside it
            std::vector<TextGlyph> head(line.begin(), line.begin() + cut + 1);
            std::vector<TextGlyph> tail(line.begin() + cut + 1, line.end());
            flush(std::move(head));
            // The next line starts after the break's spaces.
            while (!tail.empty() && tail.front().codepoint == ' ') tail.erase(tail.begin());
            // The carried glyphs still have positions from the old line and are shifted so that
            // the first one starts at 0.
            float shift = tail.empty() ? 0 : tail.front().x;
            for (auto& t : tail) t.x -= shift;
            line = std::move(tail);
            x = line.empty() ? 0 : line.back().x + line.back().advance;
            // The old break index counted glyphs of the flushed line, so it is found again among
            // those carried over.
            lastBreak = -1;
            for (int k = 0; k < static_cast<int>(line.size()); ++k)
                if (line[k].codepoint == ' ' || IsCjk(line[k].codepoint)) lastBreak = k;
        }
        g.x = x;
        x += g.advance;
        line.push_back(g);
        if (c.cp == ' ' || IsCjk(c.cp)) lastBreak = static_cast<int>(line.size()) - 1;
    }
    flush(std::move(line));
    return out;
}

void Align(TextLayout& layout, const TextSettings& st, float width, float height) {
    int a = static_cast<int>(st.alignment);
    // The alignment value is read as a three by three grid, row by row: 5 gives column 2 and row
    // 1, which is right and middle.
    int col = a % 3, row = a / 3;
    // Text taller than the rectangle gives a negative shift: 120 in a height of 100, centred,
    // moves by -10 and sticks out equally at both ends.
    float dy = row == 0 ? 0 : row == 1 ? (height - layout.height) * 0.5f : height - layout.height;
    for (auto& line : layout.lines) {
        float dx = col == 0 ? 0 : col == 1 ? (width - line.width) * 0.5f : width - line.width;
        line.baseline += dy;
        for (int k = 0; k < line.glyphCount; ++k) {
            auto& g = layout.glyphs[line.firstGlyph + k];
            g.x += dx;
            g.y += dy;
        }
    }
}

}  // namespace

std::string StripRichText(const std::string& text) {
    // Using the layout's own parser keeps both in step: a tag that layout would show as text also
    // stays in the result.
    auto chars = ParseRich(text, true, Color::White(), false, false);
    std::string out;
    for (auto& c : chars) AppendUtf8(out, c.cp);
    return out;
}

TextLayout LayoutText(const std::string& text, const TextSettings& st, float width, float height) {
    bool bold = st.fontStyle == FontStyle::Bold || st.fontStyle == FontStyle::BoldAndItalic;
    bool italic = st.fontStyle == FontStyle::Italic || st.fontStyle == FontStyle::BoldAndItalic;
    auto chars = ParseRich(text, st.richText, st.color, bold, italic);
    auto fits = [&](const TextLayout& l) {
        return l.height <= height + 0.01f && (!st.wrap || l.width <= width + 0.01f) && (st.wrap || true);
    };
    TextLayout layout;
    if (st.bestFit) {
        // Accepts minSize and maxSize in either order and never goes below 1.
        int lo = std::max(1, std::min(st.minSize, st.maxSize)), hi = std::max(st.minSize, st.maxSize);
        // Largest size that fits; the minimum when none does.
        int best = lo;
        // Binary search, relying on smaller sizes fitting whenever a larger one does. For 10 to 40
        // it tries 25 and, if that fits, goes on with 33. best changes only on a fit.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            TextLayout trial = LayoutAt(chars, st, mid, width);
            bool ok = fits(trial) && (st.wrap || trial.width <= width + 0.01f);
            if (ok) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        layout = LayoutAt(chars, st, best, width);
        layout.fits = fits(layout) && (st.wrap || layout.width <= width + 0.01f);
    } else {
        layout = LayoutAt(chars, st, std::max(1, st.fontSize), width);
        layout.fits = fits(layout);
    }
    // Drops whole lines from the end but keeps the first even if it is too tall. Glyphs are stored
    // line by line, so cutting at the line's firstGlyph removes exactly its own. The fits flag was
    // set before this and still describes the uncut text.
    if (st.truncate) {
        while (layout.lines.size() > 1 && layout.height > height + 0.01f) {
            const TextLine& last = layout.lines.back();
            layout.glyphs.resize(last.firstGlyph);
            layout.height -= last.height;
            layout.lines.pop_back();
        }
        // The widest line may have been among those dropped.
        layout.width = 0;
        for (auto& l : layout.lines) layout.width = std::max(layout.width, l.width);
    }
    // Alignment comes last because it needs the final height and line widths.
    Align(layout, st, width, height);
    return layout;
}

const TextLayout& Text::Layout() {
    Rect r = rectTransform()->rect();
    // The colour is stored in the glyphs, so changing it needs a new layout just as a new size
    // does; moving the rectangle does not. The returned reference shows the new content after the
    // next layout.
    if (dirty_ || r.width != laidWidth_ || r.height != laidHeight_ || !(color() == laidColor_)) {
        TextSettings st = settings_;
        st.color = color();
        layout_ = LayoutText(text_, st, r.width, r.height);
        laidWidth_ = r.width;
        laidHeight_ = r.height;
        laidColor_ = color();
        dirty_ = false;
    }
    return layout_;
}

float Text::preferredWidth() {
    // A negative value marks the width as not yet measured; no real width is below zero.
    if (preferredWidth_ < 0) {
        TextSettings st = settings_;
        st.wrap = false;
        st.bestFit = false;
        preferredWidth_ = LayoutText(text_, st, 0, 0).width;
    }
    return preferredWidth_;
}

float Text::preferredHeight() {
    // Measured anew on each call, since the wrapping depends on the rectangle's current width.
    // Best fit is off, so the height is that of the set font size.
    TextSettings st = settings_;
    st.bestFit = false;
    return LayoutText(text_, st, rectTransform()->rect().width, 0).height;
}

}  // namespace engine::ui
