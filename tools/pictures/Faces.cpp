// The nextbot faces: flat figures that are all face, drawn bold so they read across the level.
#include <algorithm>
#include <cmath>

#include "tools/pictures/Pictures.h"

namespace pictures {
namespace {

using namespace drawing;

constexpr Rgba kClear{0, 0, 0, 0};

// An arc of the circle (cx, cy, r) between two angles (degrees, y down), as a stroke distance.
float Arc(float x, float y, float cx, float cy, float r, float from, float to) {
    const float a0 = from * kPi / 180, a1 = to * kPi / 180;
    float a = Atan2(y - cy, x - cx);
    if (a >= a0 && a <= a1) return std::abs(Length(x - cx, y - cy) - r);
    const float d0 = Length(x - cx - r * Cos(a0), y - cy - r * Sin(a0));
    const float d1 = Length(x - cx - r * Cos(a1), y - cy - r * Sin(a1));
    return std::min(d0, d1);
}

// A stroke from a through b to c (a bent line), `w` wide.
float Bent(float x, float y, Point a, Point b, Point c) {
    return std::min(Segment(x, y, a.x, a.y, b.x, b.y), Segment(x, y, b.x, b.y, c.x, c.y));
}

// A row of teeth along a circle's edge: `inward` is the distance inside the mouth from that
// edge, `angle` the sample's angle about the circle's centre. Teeth are `count` across the arc
// from a0 to a1 (radians), `length` long, and shorter where the mouth is thin (`room`).
float Teeth(float inward, float angle, float radius, float a0, float a1, int count, float length, float room) {
    if (angle < a0 || angle > a1 || inward < 0) return 1;
    const float cell = (a1 - a0) / static_cast<float>(count);
    const float k = (angle - a0) / cell;
    const float f = k - std::floor(k);
    const float u = (f - 0.5f) * cell * radius;  // along the edge
    const float len = std::min(length, room * 0.46f);
    const float half = cell * radius * 0.40f;
    return Box(u, inward, 0, len * 0.5f - 0.01f, half, len * 0.5f + 0.01f, std::min(half, len * 0.5f) * 0.8f);
}

Rgba Grin(float x, float y, float px) {
    const float line = std::max(0.012f, 1.6f * px);
    const float head = Ellipse(x, y, 0.5f, 0.52f, 0.47f, 0.42f);
    if (head > line) return kClear;
    if (head >= 0) return kInk;

    // Skin in three flat tones: a warm top light, the face, a shadow under the jaw.
    Rgba c = Hex(0xf2c94c);
    if (Ellipse(x, y, 0.5f, 0.44f, 0.47f, 0.44f) > 0) c = Hex(0xd79f32);
    if (Ellipse(x, y, 0.36f, 0.24f, 0.16f, 0.08f) < 0) c = Hex(0xfbe28e);
    // Cheeks bunched up by the grin, in shadow.
    Fill(c, Ellipse(x, y, 0.18f, 0.46f, 0.08f, 0.045f), Hex(0xdca23a));
    Fill(c, Ellipse(x, y, 0.82f, 0.46f, 0.08f, 0.045f), Hex(0xdca23a));

    // Round eyes held too wide, pinprick pupils, brows pinched down: the grin does not reach them.
    for (float ex : {0.33f, 0.67f}) {
        const float dir = ex < 0.5f ? 1.0f : -1.0f;
        Fill(c, Ellipse(x, y, ex, 0.35f, 0.105f, 0.085f), Hex(0xc98a2c));
        const float eye = Ellipse(x, y, ex, 0.335f, 0.085f, 0.072f);
        if (eye < 0) {
            c = Hex(0xfbf6e6);
            Fill(c, Circle(x, y, ex + 0.004f * dir, 0.338f, 0.016f), kInk);
        }
        if (std::abs(eye) < line) c = kInk;
        if (Bent(x, y, {ex - 0.10f * dir, 0.21f}, {ex - 0.01f * dir, 0.225f}, {ex + 0.08f * dir, 0.262f}) < line * 1.25f) c = kInk;
    }

    // The grin: the lower lip's circle less the upper lip's, horns at (0.1, 0.45) and (0.9, 0.45).
    const float ay = 0.396f, ar = 0.404f, by = -0.0083f, br = 0.6083f;
    const float dA = Circle(x, y, 0.5f, ay, ar), dB = Circle(x, y, 0.5f, by, br);
    const float mouth = std::max(dA, -dB);
    // Creases curling up past the corners.
    for (float side : {-1.0f, 1.0f}) {
        const float cx = 0.5f + side * 0.40f;
        if (Bent(x, y, {cx + side * 0.004f, 0.45f}, {cx + side * 0.022f, 0.42f}, {cx + side * 0.016f, 0.385f}) < line * 0.8f) c = kInk;
    }
    if (mouth < 0) {
        c = Mix(Hex(0x4a0d18), Hex(0x17040a), Clamp01((-dB) / 0.12f));
        // A tongue deep inside.
        Fill(c, Ellipse(x, y, 0.5f, 0.80f, 0.16f, 0.07f), Hex(0x9b3445));
        const float room = -dA + dB;  // the mouth's height here
        const float upper = Teeth(dB, Atan2(y - by, x - 0.5f), br, 0.84f, 2.30f, 17, 0.10f, room);
        const float lower = Teeth(-dA, Atan2(y - ay, x - 0.5f), ar, 0.14f, 3.00f, 21, 0.09f, room);
        const float tooth = std::min(upper, lower);
        if (tooth < 0) c = tooth < -0.012f ? Hex(0xf7f1d8) : Hex(0xd9cfae);
        if (std::abs(tooth) < line * 0.45f) c = kInk;
    }
    if (std::abs(mouth) < line) c = kInk;
    return c;
}

Rgba Stare(float x, float y, float px) {
    const float line = std::max(0.012f, 1.6f * px);
    // A tall egg, wider at the brow.
    const float rx = 0.34f + 0.06f * Clamp01((0.62f - y) / 0.6f);
    const float head = Ellipse(x, y, 0.5f, 0.5f, rx, 0.47f);
    if (head > line) return kClear;
    if (head >= 0) return Hex(0x0f1422);

    Rgba c = Hex(0xd5dde3);
    if (Ellipse(x, y, 0.46f, 0.45f, rx, 0.47f) > 0) c = Hex(0xa7b4c0);  // shade on the right
    if (Ellipse(x, y, 0.36f, 0.15f, 0.12f, 0.05f) < 0) c = Hex(0xeef2f4);

    // Gaunt cheeks under the eyes.
    for (float side : {-1.0f, 1.0f})
        if (Arc(x, y, 0.5f + side * 0.33f, 0.66f, 0.14f, side < 0 ? -60.0f : 150.0f, side < 0 ? 30.0f : 240.0f) < line * 0.5f)
            c = Hex(0x8895a4);
    // Eyes as wide as they go, one a little larger and lower: nothing about it sits right.
    const struct {
        float x, y, r;
    } eyes[] = {{0.335f, 0.425f, 0.138f}, {0.668f, 0.415f, 0.124f}};
    for (const auto& e : eyes) {
        // A sunken socket, darkest under the eye.
        Fill(c, Ellipse(x, y, e.x, e.y + 0.01f, e.r + 0.035f, e.r + 0.03f), Hex(0x7c889a));
        Fill(c, Ellipse(x, y, e.x + 0.005f, e.y + 0.03f, e.r + 0.02f, e.r + 0.0f), Hex(0x596479));
        const float eye = Circle(x, y, e.x, e.y, e.r);
        if (eye < 0) {
            c = Hex(0xf7f5ec);
            if (Circle(x, y, e.x - 0.03f, e.y - 0.03f, e.r * 0.95f) > 0) c = Hex(0xdcd8ca);  // shade away from the light
            // A few thin veins from the edge.
            for (int k = 0; k < 5; ++k) {
                const float a = (0.3f + 1.25f * static_cast<float>(k)) * (e.x < 0.5f ? 1.0f : -1.0f);
                const float ox = e.x + e.r * Cos(a), oy = e.y + e.r * Sin(a);
                const float mx = e.x + e.r * 0.62f * Cos(a + 0.25f), my = e.y + e.r * 0.62f * Sin(a + 0.25f);
                if (Segment(x, y, ox, oy, mx, my) < std::max(0.0028f, 0.45f * px)) c = Hex(0xd4525e);
            }
            // A small pale iris and a pinprick pupil, fixed on you.
            const float iris = Circle(x, y, e.x, e.y + 0.005f, 0.042f);
            Fill(c, iris, Hex(0x8fb8b0));
            Fill(c, iris + 0.012f, Hex(0xb9ddd3));
            if (std::abs(iris) < line * 0.45f) c = Hex(0x2d4a47);
            Fill(c, Circle(x, y, e.x, e.y + 0.005f, 0.012f), kInk);
            Fill(c, Circle(x, y, e.x - e.r * 0.35f, e.y - e.r * 0.4f, 0.018f), Hex(0xffffff));
        }
        if (std::abs(eye) < line * 0.6f) c = Hex(0x262c3b);
    }
    // Two nostrils and a small shut mouth, far below.
    Fill(c, Ellipse(x, y, 0.47f, 0.65f, 0.012f, 0.008f), Hex(0x4a5466));
    Fill(c, Ellipse(x, y, 0.53f, 0.65f, 0.012f, 0.008f), Hex(0x4a5466));
    if (Bent(x, y, {0.44f, 0.815f}, {0.50f, 0.805f}, {0.555f, 0.81f}) < line * 0.7f) c = Hex(0x0f1422);
    return c;
}

Rgba Scream(float x, float y, float px) {
    const float line = std::max(0.012f, 1.6f * px);
    const Rgba ink = Hex(0x170d1c);
    // Hair in wild spikes around the top of a long skull.
    const float a = Atan2(y - 0.42f, x - 0.5f);
    const float k = a * 13.0f / (2 * kPi) + 0.3f;
    const float tri = 1 - std::abs(2 * (k - std::floor(k)) - 1);  // pointed peaks
    const float spikes = 0.35f + 0.09f * tri - 0.02f * Sin(a * 3 + 1);
    // Strands hang down the sides and end above the jaw.
    const float hair = std::max(Length(x - 0.5f, (y - 0.42f) * 1.05f) - spikes, Ellipse(x, y, 0.5f, 0.30f, 0.52f, 0.36f));
    // The jaw hangs down, stretching the face long.
    const float face = SmoothUnion(Ellipse(x, y, 0.5f, 0.43f, 0.33f, 0.36f), Ellipse(x, y, 0.5f, 0.70f, 0.25f, 0.28f), 0.06f);
    const float body = std::min(hair, face);
    if (body > line) return kClear;
    if (body >= 0) return ink;

    Rgba c = Hex(0x3a2452);  // hair
    if (hair < 0 && Length(x - 0.5f, (y - 0.42f) * 1.05f) < spikes - 0.06f && y < 0.32f) c = Hex(0x533472);
    if (face < line && face >= 0) return ink;
    if (face < 0) {
        c = Hex(0xb9a6cf);
        if (Ellipse(x, y, 0.47f, 0.50f, 0.31f, 0.46f) > 0) c = Hex(0x8f79ab);
        if (Ellipse(x, y, 0.40f, 0.22f, 0.12f, 0.05f) < 0) c = Hex(0xd6c8e6);
        // A fringe over the brow.
        if (y < 0.20f + 0.035f * std::abs(Sin((x - 0.5f) * 38))) c = Hex(0x3a2452);

        for (float side : {-1.0f, 1.0f}) {
            const float ex = 0.5f + side * 0.14f;
            // Hollow eyes, their inner corners dragged up: dread.
            const Point p = Rotate(x, y, ex, 0.36f, side * 18.0f);
            const float eye = Ellipse(p.x, p.y, ex, 0.36f, 0.085f, 0.055f);
            Fill(c, Ellipse(p.x, p.y, ex, 0.37f, 0.11f, 0.08f), Hex(0x7a6394));
            if (eye < 0) {
                c = Hex(0x12091a);
                Fill(c, Circle(x, y, ex - side * 0.005f, 0.365f, 0.016f), Hex(0xfff3d6));
            }
            if (std::abs(eye) < line * 0.8f) c = ink;
            // Brows flung up towards the middle.
            if (Bent(x, y, {ex + side * 0.10f, 0.27f}, {ex + side * 0.02f, 0.245f}, {ex - side * 0.07f, 0.20f}) < line * 1.2f) c = ink;
        }
        // Lines of strain down the cheeks.
        for (float side : {-1.0f, 1.0f})
            if (Segment(x, y, 0.5f + side * 0.21f, 0.48f, 0.5f + side * 0.23f, 0.66f) < line * 0.6f) c = Hex(0x6b5388);

        // The mouth, open as far as a jaw goes.
        const float mouth = Ellipse(x, y, 0.5f, 0.67f, 0.15f, 0.22f);
        if (mouth < 0) {
            c = Mix(Hex(0x5c0d1d), Hex(0x0b0208), Clamp01((0.80f - y) / 0.28f));
            // A few upper teeth and a tongue at the bottom.
            for (int k = -2; k <= 2; ++k) {
                const float tx = 0.5f + 0.05f * static_cast<float>(k);
                Fill(c, Box(x, y, tx, 0.475f, 0.018f, 0.035f - 0.004f * static_cast<float>(k * k), 0.01f), Hex(0xf2ead6));
            }
            Fill(c, Ellipse(x, y, 0.5f, 0.86f, 0.11f, 0.06f), Hex(0xa23a4e));
        }
        if (std::abs(mouth) < line) c = ink;
    }
    return c;
}

Rgba Shadow(float x, float y, float px) {
    // A hooded shape with two points on top that frays into wisps below.
    const float wisps = 0.84f + 0.06f * Sin(x * 31.0f) + 0.03f * Sin(x * 67.0f + 1);
    float body = Ellipse(x, y, 0.5f, 0.45f, 0.36f, 0.38f);
    body = SmoothUnion(body, Box(x, y, 0.5f, 0.66f, 0.33f - 0.12f * Clamp01((y - 0.5f) / 0.45f), 0.22f, 0.05f), 0.08f);
    body = std::max(body, y - wisps);
    for (float side : {-1.0f, 1.0f}) {
        const float horn = Polygon(x, y, {{0.5f + side * 0.13f, 0.16f}, {0.5f + side * 0.31f, 0.02f}, {0.5f + side * 0.28f, 0.24f}});
        body = SmoothUnion(body, horn, 0.03f);
    }
    if (body > 0.004f) return kClear;

    // Barely lit: a dim violet rim inside the edge so it reads against the dark.
    Rgba c = Hex(0x0b0912);
    if (body > -0.035f) c = Hex(0x251c3a);
    if (body > -0.012f) c = Hex(0x3b2d5c);
    if (body >= 0) c = WithAlpha(Hex(0x3b2d5c), 0.6f);

    // The glow around the eyes and the jagged grin, then the bright cores.
    float glow = 0, core = 1e9f;
    for (float side : {-1.0f, 1.0f}) {
        // Narrow eyes under a hard brow that slants down to the middle.
        const float ex = 0.5f + side * 0.14f;
        const float brow = 0.40f - 0.06f * (side * (x - ex)) / 0.1f;
        const float eye = std::max(Ellipse(x, y, ex, 0.41f, 0.095f, 0.045f), brow - y);
        core = std::min(core, eye);
        glow = std::max(glow, 1.0f / (1.0f + std::max(eye, 0.0f) * std::max(eye, 0.0f) / 0.0012f));
    }
    float smile = 1e9f;
    Point last{0, 0};
    for (int i = 0; i <= 12; ++i) {
        const float t = static_cast<float>(i) / 12, u = 2 * t - 1;
        const Point p{0.33f + 0.34f * t, 0.60f + 0.06f * (1 - u * u) + (i % 2 ? 0.03f : -0.005f) * (1 - u * u * 0.6f)};
        if (i > 0) smile = std::min(smile, Segment(x, y, last.x, last.y, p.x, p.y));
        last = p;
    }
    smile -= 0.006f;
    glow = std::max(glow, 0.55f / (1.0f + std::max(smile, 0.0f) * std::max(smile, 0.0f) / 0.0005f));
    if (body < 0) c = Mix(c, Hex(0xd2361a), glow * 0.75f);
    if (smile < 0 && body < 0) c = Hex(0xff8a2a);
    if (core < 0) c = core < -0.012f ? Hex(0xfffbe6) : Hex(0xffc23a);
    return c;
}

}  // namespace

Rgba SampleFace(Face face, float x, float y, float px) {
    switch (face) {
        case Face::Grin: return Grin(x, y, px);
        case Face::Stare: return Stare(x, y, px);
        case Face::Scream: return Scream(x, y, px);
        case Face::Shadow: return Shadow(x, y, px);
    }
    return kClear;
}

}  // namespace pictures
