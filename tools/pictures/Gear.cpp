// Weapons and tools: side views with bold ink outlines that still read in a 64-pixel slot.
#include <algorithm>
#include <cmath>

#include "tools/pictures/Pictures.h"

namespace pictures {
namespace {

using namespace drawing;

Pen MakePen(float x, float y, float px) { return {x, y, px, std::max(0.02f, 2.2f * px)}; }

// A capsule whose ends have different radii (the bat, the needle): near enough to the exact
// shape for bodies this slender.
float Tapered(float x, float y, Point a, float ra, Point b, float rb) {
    const float dx = b.x - a.x, dy = b.y - a.y, len = Length(dx, dy);
    const float px = x - a.x, py = y - a.y;
    const float along = (px * dx + py * dy) / len, across = std::abs(-px * dy + py * dx) / len;
    const float t = Clamp01(along / len);
    const float line = Length(along - t * len, across) - (ra + (rb - ra) * t);
    return std::min({line, Length(px, py) - ra, Length(x - b.x, y - b.y) - rb});
}

Rgba Pistol(float x, float y, float px) {
    Pen p = MakePen(x, y, px);
    const Rgba steel = Hex(0x444a53), steelTop = Hex(0x656c77), frame = Hex(0x30343b), grip = Hex(0x6e4a30);
    // Trigger guard and trigger behind the frame.
    p.Shape(std::abs(Ellipse(x, y, 0.47f, 0.565f, 0.075f, 0.06f)) - 0.012f, frame);
    p.Shape(Polygon(x, y, {{0.455f, 0.53f}, {0.48f, 0.53f}, {0.47f, 0.60f}, {0.455f, 0.59f}}), frame);
    // Grip, raked back.
    const float g = Polygon(x, y, {{0.22f, 0.50f}, {0.42f, 0.50f}, {0.38f, 0.84f}, {0.16f, 0.83f}});
    p.Shape(g, grip);
    if (g < 0) {
        for (int k = 0; k < 4; ++k) {
            const float yy = 0.58f + 0.06f * static_cast<float>(k);
            if (Segment(x, y, 0.22f - (yy - 0.5f) * 0.15f, yy, 0.37f - (yy - 0.5f) * 0.12f, yy) < p.line * 0.35f) p.c = Hex(0x4e3420);
        }
    }
    // Frame, then the slide with its serrations and sights.
    p.Shape(Box(x, y, 0.48f, 0.50f, 0.27f, 0.04f, 0.01f), frame);
    const float slide = Box(x, y, 0.49f, 0.415f, 0.32f, 0.065f, 0.016f);
    p.Shape(slide, steel);
    if (slide < 0 && y < 0.39f) p.c = steelTop;
    if (slide < 0)
        for (int k = 0; k < 4; ++k)
            if (std::abs(x - (0.25f + 0.03f * static_cast<float>(k))) < 0.006f && y > 0.38f) p.c = Hex(0x2b2f35);
    p.Shape(Box(x, y, 0.77f, 0.345f, 0.012f, 0.014f, 0.003f), steel);
    p.Shape(Box(x, y, 0.21f, 0.345f, 0.018f, 0.014f, 0.003f), steel);
    p.Flat(Box(x, y, 0.815f, 0.435f, 0.006f, 0.014f), Hex(0x111215));
    return p.c;
}

Rgba Rifle(float x, float y, float px) {
    Pen p = MakePen(x, y, px);
    const Rgba metal = Hex(0x3f444c), metalTop = Hex(0x5b626d), tan = Hex(0x8a7650), tanDark = Hex(0x6e5d3e);
    // Curved magazine and the grip under the receiver.
    p.Shape(Polygon(x, y, {{0.45f, 0.50f}, {0.55f, 0.50f}, {0.58f, 0.64f}, {0.56f, 0.76f}, {0.47f, 0.74f}, {0.48f, 0.62f}}), Hex(0x2e3238));
    p.Shape(Polygon(x, y, {{0.30f, 0.50f}, {0.38f, 0.50f}, {0.35f, 0.68f}, {0.27f, 0.66f}}), tanDark);
    // Stock.
    const float stock = Polygon(x, y, {{0.03f, 0.40f}, {0.22f, 0.42f}, {0.22f, 0.53f}, {0.05f, 0.62f}, {0.03f, 0.61f}});
    p.Shape(stock, tan);
    if (stock < 0 && y > 0.52f) p.c = tanDark;
    // Barrel, handguard, receiver, carry rail and sight.
    p.Shape(Box(x, y, 0.895f, 0.445f, 0.075f, 0.014f, 0.004f), Hex(0x2a2c31));
    p.Shape(Box(x, y, 0.955f, 0.445f, 0.025f, 0.024f, 0.005f), Hex(0x2a2c31));
    const float guard = Box(x, y, 0.72f, 0.45f, 0.11f, 0.05f, 0.012f);
    p.Shape(guard, tan);
    if (guard < 0)
        for (int k = 0; k < 4; ++k)
            if (Box(x, y, 0.65f + 0.045f * static_cast<float>(k), 0.45f, 0.012f, 0.018f, 0.006f) < 0) p.c = tanDark;
    const float receiver = Box(x, y, 0.41f, 0.445f, 0.21f, 0.065f, 0.012f);
    p.Shape(receiver, metal);
    if (receiver < 0 && y < 0.41f) p.c = metalTop;
    p.Shape(Box(x, y, 0.45f, 0.35f, 0.11f, 0.022f, 0.008f), metal);
    p.Shape(Box(x, y, 0.39f, 0.31f, 0.045f, 0.03f, 0.01f), Hex(0x2a2c31));
    p.Flat(Circle(x, y, 0.425f, 0.31f, 0.012f), Hex(0x8fd3ff));
    p.Shape(Box(x, y, 0.80f, 0.375f, 0.01f, 0.03f, 0.003f), metal);
    return p.c;
}

Rgba Shotgun(float x, float y, float px) {
    Pen p = MakePen(x, y, px);
    const Rgba wood = Hex(0x9a6236), woodDark = Hex(0x7a4a27), metal = Hex(0x3d4249);
    // Stock with a dropped heel.
    const float stock = Polygon(x, y, {{0.03f, 0.44f}, {0.30f, 0.43f}, {0.34f, 0.50f}, {0.30f, 0.56f}, {0.06f, 0.66f}, {0.03f, 0.64f}});
    p.Shape(stock, wood);
    if (stock < 0 && y > 0.53f) p.c = woodDark;
    p.Shape(std::abs(Ellipse(x, y, 0.40f, 0.55f, 0.05f, 0.045f)) - 0.01f, metal);
    // Magazine tube under the barrel, then the barrel.
    p.Shape(Box(x, y, 0.66f, 0.505f, 0.29f, 0.018f, 0.008f), Hex(0x33373d));
    p.Shape(Box(x, y, 0.665f, 0.455f, 0.31f, 0.022f, 0.008f), metal);
    p.Flat(Box(x, y, 0.665f, 0.445f, 0.30f, 0.006f), Hex(0x5e6570));
    p.Shape(Box(x, y, 0.955f, 0.44f, 0.008f, 0.014f, 0.003f), metal);  // bead sight
    // Receiver.
    const float rec = Box(x, y, 0.40f, 0.47f, 0.08f, 0.05f, 0.012f);
    p.Shape(rec, metal);
    if (rec < 0 && y < 0.445f) p.c = Hex(0x59606b);
    // Pump with grooves.
    const float pump = Box(x, y, 0.70f, 0.51f, 0.085f, 0.035f, 0.014f);
    p.Shape(pump, wood);
    if (pump < 0)
        for (int k = 0; k < 5; ++k)
            if (std::abs(x - (0.64f + 0.03f * static_cast<float>(k))) < 0.005f) p.c = woodDark;
    return p.c;
}

Rgba Bat(float x, float y, float px) {
    Pen p = MakePen(x, y, px);
    const Point knob{0.15f, 0.85f}, end{0.86f, 0.14f};
    const Rgba wood = Hex(0xd69a58), woodLight = Hex(0xeebc7c), woodDark = Hex(0xb27838);
    const float bat = Tapered(x, y, {0.18f, 0.82f}, 0.028f, end, 0.085f);
    p.Shape(std::min(bat, Ellipse(x, y, knob.x, knob.y, 0.05f, 0.05f)), wood);
    if (bat < 0 || Circle(x, y, knob.x, knob.y, 0.05f) < 0) {
        // Light down one side, shade down the other: the bat is round.
        const float side = (x - 0.5f) + (y - 0.5f);  // along the bat's normal
        const float along = ((x - 0.18f) - (y - 0.82f)) / 1.414f;
        const float r = 0.028f + 0.057f * Clamp01(along / 0.95f);
        const float off = (side - ((along * 0.707f + 0.18f - 0.5f) + (0.82f - along * 0.707f - 0.5f))) / 1.414f;
        if (off < -r * 0.35f) p.c = woodLight;
        if (off > r * 0.45f) p.c = woodDark;
        // Grip tape wound round the handle.
        if (along < 0.26f && along > 0.02f) {
            p.c = Hex(0x2b2d36);
            const float band = (along + off) * 40;
            if (band - std::floor(band) < 0.35f) p.c = Hex(0x44475a);
        }
    }
    if (Circle(x, y, knob.x, knob.y, 0.05f) < 0) p.c = Hex(0x2b2d36);
    if (std::abs(Circle(x, y, knob.x, knob.y, 0.05f)) < p.line * 0.5f) p.c = kInk;
    return p.c;
}

Rgba Spawner(float x, float y, float px) {
    Pen p = MakePen(x, y, px);
    const Rgba body = Hex(0x4d4470), bodyLight = Hex(0x6c5f98), teal = Hex(0x3ff0d0);
    // Grip.
    p.Shape(Polygon(x, y, {{0.20f, 0.52f}, {0.34f, 0.52f}, {0.30f, 0.80f}, {0.15f, 0.78f}}), Hex(0x2e2a3d));
    // A canister on top, glowing through its window.
    p.Shape(Box(x, y, 0.40f, 0.33f, 0.11f, 0.05f, 0.03f), Hex(0x3a3452));
    p.Shape(Box(x, y, 0.40f, 0.33f, 0.07f, 0.022f, 0.02f), teal);
    // Body.
    const float b = Box(x, y, 0.42f, 0.47f, 0.27f, 0.09f, 0.04f);
    p.Shape(b, body);
    if (b < 0 && y < 0.43f) p.c = bodyLight;
    if (b < 0 && std::abs(y - 0.49f) < 0.01f && x > 0.22f && x < 0.62f) p.c = teal;
    // The ring at the front where figures step out.
    p.Glow(Circle(x, y, 0.80f, 0.46f, 0.13f), 0.05f, WithAlpha(teal, 0.7f));
    p.Shape(Circle(x, y, 0.80f, 0.46f, 0.15f), Hex(0x3a3452));
    const float inner = Circle(x, y, 0.80f, 0.46f, 0.105f);
    if (inner < 0) {
        // A swirl into the middle.
        const float a = Atan2(y - 0.46f, x - 0.80f), r = Length(x - 0.80f, y - 0.46f);
        const float k = a / (2 * kPi) * 3 + r * 18;
        p.c = (k - std::floor(k)) < 0.5f ? Hex(0x1fb59c) : Hex(0x7dfbe6);
        if (r < 0.03f) p.c = Hex(0xe8fffb);
    }
    if (std::abs(inner) < p.line * 0.5f) p.c = kInk;
    for (int k = 0; k < 4; ++k) {
        const float a = kPi / 4 + kPi / 2 * static_cast<float>(k);
        p.Shape(Circle(x, y, 0.80f + 0.128f * Cos(a), 0.46f + 0.128f * Sin(a), 0.014f), teal);
    }
    return p.c;
}

enum class Emblem { Plus, Shield, Skull };

// A syringe lying from lower left (plunger) to upper right (needle).
Rgba Syringe(float x, float y, float px, Rgba fluid, Emblem emblem) {
    const Point q = Rotate(x, y, 0.5f, 0.5f, 40);
    const float u = q.x, v = q.y;
    Pen p = MakePen(u, v, px);
    const Rgba glass = Hex(0xe3eef2), metal = Hex(0xc9d0d8);
    // Needle and hub.
    p.Shape(Tapered(u, v, {0.80f, 0.5f}, 0.009f, {1.02f, 0.5f}, 0.003f), metal);
    p.Shape(Box(u, v, 0.79f, 0.5f, 0.035f, 0.035f, 0.01f), Hex(0x8e99a6));
    // Plunger rod and thumb pad.
    p.Shape(Box(u, v, 0.17f, 0.5f, 0.12f, 0.025f, 0.008f), Hex(0xd5d9de));
    p.Shape(Box(u, v, 0.06f, 0.5f, 0.018f, 0.09f, 0.012f), Hex(0xb4bcc6));
    // Finger flange.
    p.Shape(Box(u, v, 0.28f, 0.5f, 0.018f, 0.15f, 0.012f), Hex(0xb4bcc6));
    // Barrel: glass, the dose inside, and graduations along the top.
    const float barrel = Box(u, v, 0.52f, 0.5f, 0.245f, 0.095f, 0.03f);
    p.Shape(barrel, glass);
    if (barrel < 0) {
        const float dose = Box(u, v, 0.545f, 0.5f, 0.20f, 0.072f, 0.02f);
        if (dose < 0) p.c = v < 0.455f ? Shade(fluid, 1.25f) : v > 0.54f ? Shade(fluid, 0.8f) : fluid;
        // The plunger's seal at the back of the dose.
        if (Box(u, v, 0.33f, 0.5f, 0.015f, 0.085f, 0.005f) < 0) p.c = Hex(0x3a3d44);
        for (int k = 0; k < 6; ++k)
            if (Box(u, v, 0.38f + 0.06f * static_cast<float>(k), 0.418f, 0.003f, k % 2 ? 0.012f : 0.02f) < 0) p.c = kInk;
        // The dose's mark, printed on the barrel, a fifth bigger than the rest for the slot.
        if (Box(u, v, 0.50f, 0.432f, 0.15f, 0.006f, 0.006f) < 0) p.c = Hex(0xffffff);  // a glint
        const float ex = 0.56f, ey = 0.508f;
        const Point m{ex + (u - ex) / 1.2f, ey + (v - ey) / 1.2f};
        float d = 1;
        switch (emblem) {
            case Emblem::Plus:
                d = std::min(Box(m.x, m.y, ex, ey, 0.045f, 0.014f, 0.004f), Box(m.x, m.y, ex, ey, 0.014f, 0.045f, 0.004f));
                break;
            case Emblem::Shield:
                d = Polygon(m.x, m.y, {{ex - 0.04f, ey - 0.045f}, {ex + 0.04f, ey - 0.045f}, {ex + 0.036f, ey + 0.01f}, {ex, ey + 0.05f}, {ex - 0.036f, ey + 0.01f}});
                break;
            case Emblem::Skull:
                d = SmoothUnion(Circle(m.x, m.y, ex, ey - 0.008f, 0.038f), Box(m.x, m.y, ex, ey + 0.03f, 0.022f, 0.016f, 0.006f), 0.01f);
                if (Circle(m.x, m.y, ex - 0.016f, ey - 0.008f, 0.011f) < 0 || Circle(m.x, m.y, ex + 0.016f, ey - 0.008f, 0.011f) < 0) d = 1;
                break;
        }
        if (d < 0) p.c = Hex(0xfbfbf6);
        else if (d < p.line * 0.45f && Box(u, v, 0.545f, 0.5f, 0.20f, 0.072f, 0.02f) < 0) p.c = Shade(fluid, 0.55f);
    }
    return p.c;
}

// A ray gun pointing right; the shrinking one narrows to a point, the growing one flares out.
Rgba RayGun(float x, float y, float px, Rgba accent, bool grow) {
    Pen p = MakePen(x, y, px);
    const Rgba metal = Hex(0xc3c9d2), metalDark = Hex(0x8d95a1);
    // Grip and trigger.
    p.Shape(Polygon(x, y, {{0.24f, 0.50f}, {0.38f, 0.52f}, {0.33f, 0.80f}, {0.18f, 0.78f}}), Hex(0x3a3550));
    p.Shape(Polygon(x, y, {{0.40f, 0.54f}, {0.44f, 0.54f}, {0.41f, 0.62f}}), metalDark);
    // Fins on the back.
    p.Shape(Polygon(x, y, {{0.10f, 0.30f}, {0.22f, 0.38f}, {0.22f, 0.46f}, {0.12f, 0.44f}}), accent);
    // The bulb of the body.
    const float body = Ellipse(x, y, 0.36f, 0.45f, 0.21f, 0.11f);
    p.Shape(body, metal);
    if (body < 0 && Ellipse(x, y, 0.35f, 0.42f, 0.19f, 0.075f) > 0 && y > 0.45f) p.c = metalDark;
    if (body < 0 && Ellipse(x, y, 0.30f, 0.40f, 0.07f, 0.022f) < 0) p.c = Hex(0xf2f5f8);
    // Coils round the barrel.
    p.Shape(Box(x, y, 0.63f, 0.45f, 0.09f, 0.035f, 0.01f), metalDark);
    for (int k = 0; k < 3; ++k) p.Shape(Box(x, y, 0.57f + 0.06f * static_cast<float>(k), 0.45f, 0.014f, 0.055f, 0.008f), accent);
    // The emitter and its charge.
    const float cone = grow ? Polygon(x, y, {{0.72f, 0.42f}, {0.92f, 0.33f}, {0.92f, 0.57f}, {0.72f, 0.48f}})
                            : Polygon(x, y, {{0.72f, 0.37f}, {0.90f, 0.43f}, {0.90f, 0.47f}, {0.72f, 0.53f}});
    p.Shape(cone, metal);
    const Point orb = grow ? Point{0.935f, 0.45f} : Point{0.915f, 0.45f};
    p.Glow(Circle(x, y, orb.x, orb.y, 0.03f), 0.035f, WithAlpha(accent, 0.8f));
    p.Shape(Circle(x, y, orb.x, orb.y, grow ? 0.035f : 0.026f), Shade(accent, 1.3f));
    p.Flat(Circle(x, y, orb.x - 0.008f, orb.y - 0.008f, 0.01f), Hex(0xffffff));
    // Arrows on the body say which way it works.
    for (float side : {-1.0f, 1.0f}) {
        const float cx = 0.36f + side * 0.09f, cy = 0.465f;
        const float tip = grow ? side : -side;  // outwards to grow, inwards to shrink
        p.Flat(Polygon(x, y, {{cx + tip * 0.035f, cy}, {cx - tip * 0.015f, cy - 0.03f}, {cx - tip * 0.015f, cy + 0.03f}}), Shade(accent, 0.75f));
    }
    return p.c;
}

}  // namespace

Rgba SampleGear(Gear gear, float x, float y, float px) {
    switch (gear) {
        case Gear::Pistol: return Pistol(x, y, px);
        case Gear::Rifle: return Rifle(x, y, px);
        case Gear::Shotgun: return Shotgun(x, y, px);
        case Gear::Bat: return Bat(x, y, px);
        case Gear::Spawner: return Spawner(x, y, px);
        case Gear::Shrink: return RayGun(x, y, px, Hex(0x2ec4f2), false);
        case Gear::Grow: return RayGun(x, y, px, Hex(0xff8a26), true);
        case Gear::Revive: return Syringe(x, y, px, Hex(0x46d45e), Emblem::Plus);
        case Gear::Shield: return Syringe(x, y, px, Hex(0xf7c22e), Emblem::Shield);
        case Gear::Doom: return Syringe(x, y, px, Hex(0xc81e3c), Emblem::Skull);
    }
    return {0, 0, 0, 0};
}

}  // namespace pictures
