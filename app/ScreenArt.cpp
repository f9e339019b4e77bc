// Shapes and icons of the screens, drawn from signed distances.
#include "app/ScreenArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

namespace app::art {

using engine::Color;
using engine::SpritePtr;
using V = glm::vec2;

namespace {

constexpr float kPi = 3.14159265f;

// Distances, in the unit square's coordinates unless said otherwise.
float Box(V p, V half, float r) {
    // The corner radius is taken out of the half size here and given back by the final
    // subtraction, so the sides stay at half whatever r is. With half 0.5, r 0.1 and p (0.5, 0), q
    // is (0.1, -0.4), its positive part has length 0.1, and the distance is 0, on the edge.
    V q = glm::abs(p) - half + V(r);
    return glm::length(glm::max(q, V(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float Disc(V p, V c, float r) { return glm::length(p - c) - r; }
float Segment(V p, V a, V b, float r) {
    V pa = p - a, ba = b - a;
    // h is how far along a..b the nearest point lies; clamping it to 0..1 is what gives the line
    // round ends. The points must differ, since their squared distance is the divisor.
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
float Polygon(V p, const std::vector<V>& v) {
    // Squared distances are compared throughout and the root is taken once at the end. The list
    // needs at least one point, and neighbouring points must differ.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        V e = v[j] - v[i], w = p - v[i];
        V b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        // The sign flips for each edge that a horizontal ray from p crosses, so an odd count ends
        // negative, inside. Accepting both all true and all false makes either winding work, and
        // pairing >= with < counts a corner at the height of p only once.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// A ring of radius r and half-thickness t, kept between the angles a0..a1 (radians from +x,
// counter-clockwise); outside them it is closed with round ends.
float Arc(V p, float r, float t, float a0, float a1) {
    float a = std::atan2(p.y, p.x);
    // Angles from atan2 lie in -pi..pi and are only ever raised by full turns, so a0 must not be
    // below -pi. With a0 = 0.6 and a1 = 5.6, an angle of -3 becomes 3.28 and counts as inside.
    auto inside = [&](float x) {
        while (x < a0) x += 2 * kPi;
        return x <= a1;
    };
    if (inside(a)) return std::abs(glm::length(p) - r) - t;
    V e0(std::cos(a0) * r, std::sin(a0) * r), e1(std::cos(a1) * r, std::sin(a1) * r);
    return std::min(glm::length(p - e0), glm::length(p - e1)) - t;
}
float Union(float a, float b) { return std::min(a, b); }
// Negative only where a is inside and b is outside, hence the flipped sign of b.
float Cut(float a, float b) { return std::max(a, -b); }

// Turns the sample point counter-clockwise, so a shape measured at the turned point appears turned
// clockwise by the same angle.
V Rot(V p, float a) { return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)}; }

std::vector<V> StarPoints(float outer, float inner, V at = {0, 0}) {
    std::vector<V> v;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and steps by 36 degrees; even points take the outer radius and odd
        // ones the inner, which gives five tips.
        float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
        float r = i % 2 == 0 ? outer : inner;
        v.push_back(at + V(std::cos(a) * r, std::sin(a) * r));
    }
    return v;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Rasterizes a shade function of the pixel (unit coordinates, -1..1 across the square) that
// returns the colour and the distance (in units): the edge is one pixel wide.
SpritePtr Draw(int w, int h, const std::function<Color(V p, float unitPerPixel)>& shade) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    // The shorter side spans -1..1 and the longer one reaches further at the same scale: at 64 by
    // 32 a pixel is 0.0625 units and x runs to about 2 on both sides.
    const float upp = 2.0f / static_cast<float>(std::min(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres keeps the picture symmetric about the origin. Row 0 has
            // the lowest y, so y points up in the shapes.
            V p((static_cast<float>(x) + 0.5f - w * 0.5f) * upp, (static_cast<float>(y) + 0.5f - h * 0.5f) * upp);
            Color c = shade(p, upp);
            uint8_t* o = &px[(static_cast<size_t>(y) * w + x) * 4];
            o[0] = Byte(c.r), o[1] = Byte(c.g), o[2] = Byte(c.b), o[3] = Byte(c.a);
        }
    auto t = engine::Texture2D::Create(w, h, std::move(px));
    // Clamping keeps filtering at the border from mixing in the opposite edge.
    t->wrapMode = engine::TextureWrapMode::Clamp;
    return engine::Sprite::Create(t);
}

// Turns a distance into alpha over one pixel: half a pixel inside gives 1, on the edge 0.5, half a
// pixel outside 0.
float Cover(float d, float upp) { return std::clamp(0.5f - d / upp, 0.0f, 1.0f); }

SpritePtr White(int w, int h, const std::function<float(V)>& dist) {
    return Draw(w, h, [&](V p, float upp) { return Color(1, 1, 1, Cover(dist(p), upp)); });
}

// Runs make only on a miss and keeps the sprite in the map from then on. Callers with the same key
// share one sprite, so changing a returned sprite changes it for all of them. The maps have no
// lock, so calls must not overlap between threads.
template <class Key>
SpritePtr Cached(std::map<Key, SpritePtr>& cache, const Key& key, const std::function<SpritePtr()>& make) {
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    return cache.emplace(key, make()).first->second;
}

// Negative inside the icon, positive outside. Subtracting a constant from a polygon's distance
// grows it by that much and rounds its corners.
float IconDistance(Icon icon, V p) {
    switch (icon) {
        case Icon::Pause: return Union(Box(p - V(-0.32f, 0), {0.16f, 0.6f}, 0.08f), Box(p - V(0.32f, 0), {0.16f, 0.6f}, 0.08f));
        case Icon::Play: return Polygon(p, {{-0.4f, -0.62f}, {0.62f, 0}, {-0.4f, 0.62f}}) - 0.06f;
        case Icon::Back: return Polygon(p, {{0.4f, -0.62f}, {0.4f, 0.62f}, {-0.62f, 0}}) - 0.06f;
        case Icon::Home: {
            float roof = Polygon(p, {{-0.82f, 0.02f}, {0, 0.78f}, {0.82f, 0.02f}}) - 0.04f;
            // The body's top at 0.04 reaches into the roof, whose base sits at about 0.02, so the
            // union shows no seam.
            float body = Box(p - V(0, -0.38f), {0.56f, 0.42f}, 0.05f);
            // The door reaches down to -0.82, just past the body's bottom at -0.8, so the cut is
            // open at the foot.
            float door = Box(p - V(0, -0.56f), {0.16f, 0.26f}, 0.03f);
            return Cut(Union(roof, body), door);
        }
        case Icon::Gear: {
            float d = Disc(p, {0, 0}, 0.56f);
            // Each bar passes through the centre and so forms two opposite teeth, 45 degrees from
            // the next.
            for (int i = 0; i < 8; ++i) d = Union(d, Box(Rot(p, static_cast<float>(i) * kPi / 4), {0.14f, 0.82f}, 0.05f));
            // Teeth only outside: cut the tooth bars down to the rim.
            d = std::max(d, Disc(p, {0, 0}, 0.84f));
            return Cut(d, Disc(p, {0, 0}, 0.24f));
        }
        case Icon::Restart: {
            // The ring covers 1.6 pi, or 288 degrees, leaving a gap of 72 degrees just clockwise
            // of its start; the arrowhead sits on that start and points into the gap.
            float ring = Arc(p, 0.55f, 0.12f, 0.6f, 0.6f + 1.6f * kPi);
            V tip(std::cos(0.6f) * 0.55f, std::sin(0.6f) * 0.55f);
            float head = Polygon(p, {tip + V(-0.34f, 0.05f), tip + V(0.28f, 0.16f), tip + V(0.06f, -0.4f)}) - 0.02f;
            return Union(ring, head);
        }
        case Icon::Next:
            return Union(Segment(p, {-0.65f, 0}, {0.45f, 0}, 0.12f),
                         Union(Segment(p, {0.55f, 0}, {0.1f, 0.45f}, 0.12f), Segment(p, {0.55f, 0}, {0.1f, -0.45f}, 0.12f)));
        case Icon::Close: return Union(Segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.13f), Segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.13f));
        case Icon::Check: return Union(Segment(p, {-0.6f, 0.02f}, {-0.18f, -0.42f}, 0.13f), Segment(p, {-0.18f, -0.42f}, {0.62f, 0.48f}, 0.13f));
        case Icon::Video: {
            float body = Box(p - V(-0.16f, 0), {0.56f, 0.42f}, 0.12f);
            float lens = Polygon(p, {{0.36f, -0.08f}, {0.86f, -0.38f}, {0.86f, 0.38f}, {0.36f, 0.08f}}) - 0.04f;
            float play = Polygon(p, {{-0.34f, -0.2f}, {0.04f, 0}, {-0.34f, 0.2f}});
            // The play triangle is cut out last, from the joined body and lens, so it shows as a
            // hole.
            return Cut(Union(body, lens), play);
        }
        case Icon::Heart: {
            constexpr float k = 0.62f;  // the heart's own space spans 0..1.1 upwards from its tip
            // Taking the absolute x means only the right half is computed and the left mirrors it.
            // The shift puts the tip at y = -0.85, the origin of the scaled space.
            V q(std::abs(p.x) * k, (p.y + 0.85f) * k);
            float d;
            if (q.y + q.x > 1) {
                // Beyond the line x + y = 1 the nearest outline is the round lobe, a circle around
                // (0.25, 0.75) of radius 0.354.
                d = glm::length(q - V(0.25f, 0.75f)) - std::sqrt(2.0f) / 4;
            } else {
                const V m = q - 0.5f * std::max(q.x + q.y, 0.0f);
                // Below that line the nearest outline is either the notch at (0, 1) or the
                // straight side along x = y, and the side of that diagonal gives the sign. For q =
                // (0.5, 0.1), m is (0.2, -0.2), so the distance is 0.28, outside.
                d = std::sqrt(std::min(glm::dot(q - V(0, 1), q - V(0, 1)), glm::dot(m, m))) * (q.x - q.y > 0 ? 1.0f : -1.0f);
            }
            // Distances were measured in the scaled space; dividing by k brings them back to
            // units, so the edge stays one pixel wide.
            return d / k;
        }
        case Icon::Skull: {
            float head = Union(Disc(p, {0, 0.16f}, 0.62f), Box(p - V(0, -0.42f), {0.36f, 0.24f}, 0.1f));
            float eyes = Union(Disc(p, {-0.25f, 0.06f}, 0.17f), Disc(p, {0.25f, 0.06f}, 0.17f));
            float nose = Polygon(p, {{-0.08f, -0.26f}, {0.08f, -0.26f}, {0, -0.12f}});
            float teeth = Union(Box(p - V(-0.12f, -0.55f), {0.025f, 0.1f}, 0), Box(p - V(0.12f, -0.55f), {0.025f, 0.1f}, 0));
            return Cut(Cut(Cut(head, eyes), nose), teeth);
        }
        case Icon::Star: return Polygon(p, StarPoints(0.9f, 0.4f, {0, -0.04f})) - 0.03f;
        case Icon::Music: {
            // Scaling y by 1.35 before measuring flattens the disc to a half height of 0.24 /
            // 1.35, about 0.18; the turn then tilts the oval.
            float head = Disc(Rot(p - V(-0.3f, -0.5f), 0.4f) * V(1, 1.35f), {0, 0}, 0.24f);
            float stem = Box(p - V(-0.08f, 0.12f), {0.07f, 0.6f}, 0.02f);
            float flag = Segment(p, {-0.08f, 0.7f}, {0.45f, 0.3f}, 0.09f);
            return Union(Union(head, stem), flag);
        }
        case Icon::Sound: {
            float box = Box(p - V(-0.6f, 0), {0.16f, 0.22f}, 0.04f);
            float cone = Polygon(p, {{-0.5f, -0.22f}, {-0.12f, -0.58f}, {-0.12f, 0.58f}, {-0.5f, 0.22f}}) - 0.03f;
            // Both waves share the centre (-0.12, 0), the mouth of the cone, and open 0.8 radians
            // to each side of +x.
            float w1 = Arc(p - V(-0.12f, 0), 0.36f, 0.07f, -0.8f, 0.8f);
            float w2 = Arc(p - V(-0.12f, 0), 0.68f, 0.07f, -0.8f, 0.8f);
            return Union(Union(box, cone), Union(w1, w2));
        }
        case Icon::Vibrate: {
            float phone = Cut(Box(p, {0.3f, 0.62f}, 0.1f), Box(p - V(0, 0.04f), {0.2f, 0.44f}, 0.02f));
            float l = Union(Segment(p, {-0.56f, -0.3f}, {-0.56f, 0.3f}, 0.06f), Segment(p, {-0.78f, -0.18f}, {-0.78f, 0.18f}, 0.06f));
            float r = Union(Segment(p, {0.56f, -0.3f}, {0.56f, 0.3f}, 0.06f), Segment(p, {0.78f, -0.18f}, {0.78f, 0.18f}, 0.06f));
            return Union(phone, Union(l, r));
        }
        case Icon::Controller: {
            float body = Union(Box(p - V(0, 0.08f), {0.72f, 0.32f}, 0.24f),
                               Union(Disc(p, {-0.5f, -0.28f}, 0.3f), Disc(p, {0.5f, -0.28f}, 0.3f)));
            float pad = Union(Box(p - V(-0.42f, 0.02f), {0.2f, 0.06f}, 0.02f), Box(p - V(-0.42f, 0.02f), {0.06f, 0.2f}, 0.02f));
            float buttons = Union(Disc(p, {0.34f, 0.12f}, 0.08f), Disc(p, {0.52f, -0.06f}, 0.08f));
            return Cut(Cut(body, pad), buttons);
        }
        case Icon::Power: {
            // A ring open at the top, and the bar through the gap.
            const float a0 = kPi / 2 + 0.62f;
            // Starting 0.62 past the top and stopping 1.24 short of a full turn centres the gap on
            // the bar.
            return Union(Arc(p, 0.55f, 0.11f, a0, a0 + 2 * kPi - 1.24f), Segment(p, {0, 0.05f}, {0, 0.72f}, 0.11f));
        }
        case Icon::Skip:
            return Union(Polygon(p, {{-0.75f, -0.55f}, {0.05f, 0}, {-0.75f, 0.55f}}) - 0.04f,
                         Polygon(p, {{-0.05f, -0.55f}, {0.75f, 0}, {-0.05f, 0.55f}}) - 0.04f);
        case Icon::Globe: {
            float ring = std::abs(Disc(p, {0, 0}, 0.68f)) - 0.07f;
            // Stretching x by 1.9 makes an ellipse of half width 0.36. Dividing by 1.9 restores
            // the line's thickness at its sides but leaves it thicker near the poles, which is why
            // the next step trims it to the globe.
            float meridian = std::abs(Disc(p * V(1.9f, 1), {0, 0}, 0.68f)) / 1.9f - 0.06f;
            meridian = std::max(meridian, Disc(p, {0, 0}, 0.7f));
            float eq = std::max(Box(p, {0.7f, 0.05f}, 0), Disc(p, {0, 0}, 0.7f));
            float lat = std::max(Union(Box(p - V(0, 0.34f), {0.7f, 0.045f}, 0), Box(p - V(0, -0.34f), {0.7f, 0.045f}, 0)), Disc(p, {0, 0}, 0.7f));
            return Union(Union(ring, meridian), Union(eq, lat));
        }
    }
    // A distance of 1 is far outside the edge, so a value with no case draws nothing.
    return 1;
}

}  // namespace

// Takes pixels for radius and border; a border of 0 or less fills the shape. The key keeps tenths
// of a pixel, so radii of 4.0 and 4.04 share whichever sprite was made first.
SpritePtr RoundedRect(int w, int h, float radius, float border) {
    static std::map<std::tuple<int, int, int, int>, SpritePtr> cache;
    const auto key = std::make_tuple(w, h, static_cast<int>(radius * 10), static_cast<int>(border * 10));
    return Cached<std::tuple<int, int, int, int>>(cache, key, [&] {
        // Distances in pixels here: the shape is not square.
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        // Half a pixel is held back on each side so the soft edge fits in the texture: at width 10
        // the outermost pixel centre lies at 4.5, exactly on the edge, and gets alpha 128.
        const V half(static_cast<float>(w) * 0.5f - 0.5f, static_cast<float>(h) * 0.5f - 0.5f);
        // Limits the radius to the smaller half side: 100 by 20 with radius 50 gives 9.5, a pill.
        const float r = std::min({radius, half.x, half.y});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                V p(static_cast<float>(x) + 0.5f - w * 0.5f, static_cast<float>(y) + 0.5f - h * 0.5f);
                float d = Box(p, half, r);
                // Keeps a band that lies wholly within the outline. With border 4, d = 0 and d =
                // -4 both become 0, the band's two edges, while d = -2 becomes -2, its middle.
                if (border > 0) d = std::abs(d + border * 0.5f) - border * 0.5f;
                uint8_t* o = &px[(static_cast<size_t>(y) * w + x) * 4];
                o[0] = o[1] = o[2] = 255;
                // The distance is already in pixels, so the one-pixel edge needs no scaling.
                o[3] = Byte(0.5f - d);
            }
        auto t = engine::Texture2D::Create(w, h, std::move(px));
        t->wrapMode = engine::TextureWrapMode::Clamp;
        return engine::Sprite::Create(t);
    });
}

SpritePtr Circle(int diameter) {
    static std::map<int, SpritePtr> cache;
    // A radius of 0.98 leaves a small margin for the soft edge: one pixel at a diameter of 100.
    return Cached<int>(cache, diameter, [&] { return White(diameter, diameter, [](V p) { return glm::length(p) - 0.98f; }); });
}

SpritePtr Quadrant(int radius, int corner) {
    static std::map<std::pair<int, int>, SpritePtr> cache;
    return Cached<std::pair<int, int>>(cache, std::make_pair(radius, corner), [&] {
        SpritePtr whole = Circle(radius * 2);
        // Copies the sprite before narrowing its coordinates, because the original is the cached
        // circle that other callers hold.
        auto s = std::make_shared<engine::Sprite>(*whole);
        // Odd corners take the half with the higher u, and corners 2 and 3 the half with the
        // higher v; corner 1 covers (0.5, 0) to (1, 0.5).
        const float x0 = corner % 2 == 0 ? 0.0f : 0.5f, y0 = corner < 2 ? 0.0f : 0.5f;
        s->uvMin = {x0, y0};
        s->uvMax = {x0 + 0.5f, y0 + 0.5f};
        return s;
    });
}

SpritePtr Ring(int diameter, float thickness) {
    static std::map<std::pair<int, int>, SpritePtr> cache;
    const auto key = std::make_pair(diameter, static_cast<int>(thickness * 10));
    return Cached<std::pair<int, int>>(cache, key, [&] {
        // A unit is half the diameter, so the full thickness is 2 * thickness / diameter units and
        // half of it is this quotient. Diameter 100 with thickness 10 gives 0.1, a ring from 0.78
        // to 0.98.
        const float t = thickness / static_cast<float>(diameter);  // half-thickness in units
        return White(diameter, diameter, [t](V p) { return std::abs(glm::length(p) - (0.98f - t)) - t; });
    });
}

SpritePtr IconSprite(Icon icon, int size) {
    static std::map<std::pair<int, int>, SpritePtr> cache;
    const auto key = std::make_pair(static_cast<int>(icon), size);
    return Cached<std::pair<int, int>>(cache, key, [&] { return White(size, size, [icon](V p) { return IconDistance(icon, p); }); });
}

SpritePtr Coin(int size) {
    static std::map<int, SpritePtr> cache;
    return Cached<int>(cache, size, [&] {
        // Built once per coin, outside the function that runs for every pixel; the reference to it
        // is good because Draw finishes before this scope ends.
        const auto star = StarPoints(0.42f, 0.19f, {0, -0.02f});
        return Draw(size, size, [&star](V p, float upp) {
            const float outer = glm::length(p) - 0.96f;
            const float rim = glm::length(p) - 0.8f;
            const float s = Polygon(p, star) - 0.02f;
            // The tests below run in paint order, each overriding the colour before it, so the
            // star has to come last to lie over the shine.
            Color c(0.78f, 0.52f, 0.08f, 1);                                   // rim
            if (rim < 0) c = Color(1.0f, 0.78f, 0.18f, 1);                     // face
            if (rim < 0 && p.y > 0.2f && p.x < 0) c = Color(1.0f, 0.86f, 0.4f, 1);  // shine
            if (s < 0) c = Color(0.85f, 0.58f, 0.1f, 1);                       // stamped star
            // Set after the colours, since each of them is assigned whole with alpha 1; only the
            // outer edge is softened.
            c.a = Cover(outer, upp);
            return c;
        });
    });
}

SpritePtr Gem(int size) {
    static std::map<int, SpritePtr> cache;
    return Cached<int>(cache, size, [&] {
        return Draw(size, size, [](V p, float upp) {
            const std::vector<V> outline{{-0.85f, 0.3f}, {-0.45f, 0.75f}, {0.45f, 0.75f}, {0.85f, 0.3f}, {0, -0.85f}};
            const float d = Polygon(p, outline);
            Color c(0.45f, 0.3f, 0.95f, 1);
            if (p.y > 0.3f) c = Color(0.72f, 0.6f, 1.0f, 1);                        // table
            else if (p.x < -0.1f + p.y * 0.2f) c = Color(0.58f, 0.42f, 1.0f, 1);  // left facet
            // Must follow the choice above, as it lightens the middle of the table that was just
            // coloured.
            if (p.y > 0.3f && std::abs(p.x) < 0.25f) c = Color(0.85f, 0.8f, 1.0f, 1);
            c.a = Cover(d, upp);
            return c;
        });
    });
}

SpritePtr Emblem(int size) {
    static std::map<int, SpritePtr> cache;
    return Cached<int>(cache, size, [&] {
        return Draw(size, size, [](V p, float upp) {
            // A sight over a dark disc: the game's mark.
            const float disc = glm::length(p) - 0.96f;
            const float ring = std::abs(glm::length(p) - 0.62f) - 0.07f;
            // Starts outside any tick, so the first minimum replaces it where a tick is near.
            float ticks = 1;
            for (int i = 0; i < 4; ++i) {
                V q = Rot(p, static_cast<float>(i) * kPi / 2);
                ticks = std::min(ticks, Segment(q, {0, 0.36f}, {0, 0.84f}, 0.06f));
            }
            const float dot = glm::length(p) - 0.1f;
            const float mark = std::min({ring, ticks, dot});
            Color c(0.09f, 0.1f, 0.13f, Cover(disc, upp));
            const float edge = std::abs(glm::length(p) - 0.93f) - 0.03f;
            // Recolours the rim between 0.9 and 0.96 but carries over the disc's alpha, which
            // keeps the outer edge soft.
            if (edge < 0) c = Color(0.3f, 0.32f, 0.38f, c.a);
            const float m = Cover(mark, upp);
            // Blends towards the mark's colour by its coverage, so the mark has soft edges without
            // touching alpha: at m = 0.5 red goes from 0.09 to 0.545.
            c = Color(c.r + (1.0f - c.r) * m, c.g + (0.7f - c.g) * m, c.b + (0.18f - c.b) * m, c.a);
            return c;
        });
    });
}

SpritePtr VerticalGradient(float topAlpha, float bottomAlpha) {
    static std::map<std::pair<int, int>, SpritePtr> cache;
    // Alphas are told apart to a thousandth; closer pairs can share a sprite.
    const auto key = std::make_pair(static_cast<int>(topAlpha * 1000), static_cast<int>(bottomAlpha * 1000));
    return Cached<std::pair<int, int>>(cache, key, [&] {
        const int h = 64;
        // Every channel starts at 255, so only alpha is written below. One column is enough, as
        // the alpha does not vary across the width.
        std::vector<uint8_t> px(static_cast<size_t>(h) * 4, 255);
        for (int y = 0; y < h; ++y) {
            // Dividing by h - 1 makes both ends exact: row 0 gets bottomAlpha and row 63 gets
            // topAlpha.
            const float t = static_cast<float>(y) / (h - 1);  // 0 at the bottom row
            px[static_cast<size_t>(y) * 4 + 3] = Byte(bottomAlpha + (topAlpha - bottomAlpha) * t);
        }
        auto tex = engine::Texture2D::Create(1, h, std::move(px));
        tex->wrapMode = engine::TextureWrapMode::Clamp;
        return engine::Sprite::Create(tex);
    });
}

}  // namespace app::art
