// Vehicle thumbnails: side views facing right, flat colours with ink outlines, on a ground shadow.
#include <algorithm>
#include <cmath>

#include "tools/pictures/Pictures.h"

namespace pictures {
namespace {

using namespace drawing;

// A flat ellipse 0.07 high, blended at 28 % so the background shows through. Each vehicle paints
// it first, because everything painted later goes over it.
void Shadow(Pen& p, float cx, float cy, float rx) {
    if (Ellipse(p.x, p.y, cx, cy, rx, 0.035f) < 0) p.c = Over(p.c, WithAlpha(Hex(0x000000), 0.28f));
}

// Paints from the outside in, since each layer covers the middle of the one before: tyre, tread,
// rim, highlight, hub. All radii are fractions of r, so the same wheel serves every size, from the
// Jeep's spare at 0.075 to the Buggy's rear one at 0.14.
void Wheel(Pen& p, float cx, float cy, float r, Rgba rim) {
    p.Shape(Circle(p.x, p.y, cx, cy, r), Hex(0x24232a));
    // Tread blocks around the tyre.
    const float a = Atan2(p.y - cy, p.x - cx);
    // A full turn of the angle spans 14 units of k, and the first half of each unit is painted as
    // a block. That gives 14 evenly spaced blocks, and a whole number of them, so the pattern
    // meets itself without a seam.
    const float k = a * 7 / kPi;
    // Only the ring between 0.86 r and r is painted, so the blocks stay inside the tyre's outline.
    // For r = 0.105 the ring is about 0.015 wide.
    if (Circle(p.x, p.y, cx, cy, r) < 0 && Circle(p.x, p.y, cx, cy, r * 0.86f) > 0 && k - std::floor(k) < 0.5f) p.c = Hex(0x34333b);
    p.Shape(Circle(p.x, p.y, cx, cy, r * 0.55f), rim);
    // Shifted a tenth of the radius up and to the left, y running downwards, so the rim seems lit
    // from that side. It has no outline, and the hub then covers part of it.
    p.Flat(Circle(p.x, p.y, cx - r * 0.1f, cy - r * 0.1f, r * 0.3f), Shade(rim, 1.18f));
    p.Shape(Circle(p.x, p.y, cx, cy, r * 0.18f), Shade(rim, 0.6f));
}

Rgba Jeep(float x, float y, float px) {
    // The outline is 0.012 of the picture, but never thinner than 1.6 pixels. With a pixel of
    // 1/128 that is 0.0125, so the pixel rule just wins; at 1/512 it would be 0.003 and the fixed
    // width holds.
    Pen p{x, y, px, std::max(0.012f, 1.6f * px)};
    Shadow(p, 0.5f, 0.80f, 0.42f);
    const Rgba olive = Hex(0x6f7f36), oliveDark = Hex(0x55622a), oliveLight = Hex(0x8c9b4a);
    // Roll bar and windscreen frame first: the body covers their feet.
    p.Stroke(std::min(Segment(x, y, 0.30f, 0.50f, 0.33f, 0.30f), std::min(Segment(x, y, 0.33f, 0.30f, 0.45f, 0.30f), Segment(x, y, 0.45f, 0.30f, 0.46f, 0.50f))), 0.012f, Hex(0x3b3f44));
    p.Shape(Polygon(x, y, {{0.60f, 0.50f}, {0.66f, 0.30f}, {0.69f, 0.30f}, {0.65f, 0.50f}}), Hex(0x3b3f44));
    p.Flat(Polygon(x, y, {{0.625f, 0.47f}, {0.67f, 0.325f}, {0.675f, 0.33f}, {0.635f, 0.47f}}), Hex(0xbfe3ee));
    // Seat backs over the side.
    p.Shape(Box(x, y, 0.40f, 0.44f, 0.035f, 0.07f, 0.02f), Hex(0x3a2f27));
    p.Shape(Box(x, y, 0.52f, 0.45f, 0.03f, 0.06f, 0.02f), Hex(0x3a2f27));
    // Spare wheel on the tail.
    Wheel(p, 0.095f, 0.56f, 0.075f, Hex(0x8e9398));
    // The body: tub, bonnet sloping to a flat nose.
    const float body = Polygon(x, y, {{0.12f, 0.48f}, {0.62f, 0.48f}, {0.66f, 0.45f}, {0.90f, 0.47f}, {0.93f, 0.51f}, {0.93f, 0.66f}, {0.12f, 0.66f}});
    // The circles share their centres with the two road wheels painted below and are 0.02 larger
    // than the tyres. Move a wheel and its arch must move with it.
    const float arches = std::min(Circle(x, y, 0.27f, 0.69f, 0.125f), Circle(x, y, 0.75f, 0.69f, 0.125f));
    // Cuts the arches out of the body: the larger of the two distances is negative only inside the
    // body and outside both circles. At (0.27, 0.60), 0.09 from the rear wheel's centre, arches is
    // -0.035, so shell is at least 0.035 and the point counts as outside.
    const float shell = std::max(body, -arches);
    p.Shape(shell, olive);
    // The light and dark bands are tested against shell, not body, so they stop at the arches and
    // leave the outline alone.
    if (shell < 0 && y < 0.51f) p.c = oliveLight;
    if (shell < 0 && y > 0.62f) p.c = oliveDark;
    // Door cut-out line, grille slots and a lamp.
    if (shell < 0 && Segment(x, y, 0.44f, 0.50f, 0.44f, 0.63f) < p.line * 0.5f) p.c = kInk;
    // Slots at heights 0.545, 0.573 and 0.601.
    for (int k = 0; k < 3; ++k)
        if (Box(x, y, 0.905f, 0.545f + 0.028f * static_cast<float>(k), 0.012f, 0.006f) < 0) p.c = kInk;
    p.Shape(Circle(x, y, 0.875f, 0.50f, 0.022f), Hex(0xffe08a));
    // A white star on the bonnet side.
    {
        const float a = Atan2(y - 0.565f, x - 0.62f);
        const float k = (a + kPi / 2) * 5 / (2 * kPi);
        // A triangle wave with five periods a turn: 0 at whole values of k, 1 halfway between. It
        // moves the star's edge from 0.018 at the notches out to 0.044 at the tips.
        const float tri = 1 - std::abs(2 * (k - std::floor(k)) - 1);
        if (Length(x - 0.62f, y - 0.565f) < 0.018f + 0.026f * tri) p.c = Hex(0xe8e4d0);
    }
    // Bumpers.
    p.Shape(Box(x, y, 0.95f, 0.63f, 0.022f, 0.02f, 0.008f), Hex(0x2e3135));
    p.Shape(Box(x, y, 0.12f, 0.64f, 0.02f, 0.02f, 0.008f), Hex(0x2e3135));
    // The road wheels come last, so that the tyres lie over the body and the shadow.
    Wheel(p, 0.27f, 0.69f, 0.105f, Hex(0x9aa0a6));
    Wheel(p, 0.75f, 0.69f, 0.105f, Hex(0x9aa0a6));
    return p.c;
}

Rgba Truck(float x, float y, float px) {
    Pen p{x, y, px, std::max(0.012f, 1.6f * px)};
    Shadow(p, 0.5f, 0.80f, 0.45f);
    const Rgba red = Hex(0xb8372b), redDark = Hex(0x8e2a22), redLight = Hex(0xd75a43);
    // Exhaust stack behind the cab.
    p.Shape(Box(x, y, 0.615f, 0.30f, 0.014f, 0.10f, 0.006f), Hex(0x8a8f96));
    // The cargo box with ribs.
    const float cargo = Box(x, y, 0.31f, 0.47f, 0.27f, 0.17f, 0.012f);
    p.Shape(cargo, Hex(0xd9d2bd));
    // The shade, ribs and top seam are plain overwrites, so this test keeps them within the box
    // and off its outline. The shade goes first so the ribs run on through it.
    if (cargo < 0) {
        if (y > 0.58f) p.c = Hex(0xbdb59e);
        // Ribs at x = 0.10, 0.205, 0.31, 0.415 and 0.52, within a box that reaches from 0.04 to
        // 0.58.
        for (int k = 0; k < 5; ++k)
            if (std::abs(x - (0.10f + 0.105f * static_cast<float>(k))) < p.line * 0.45f) p.c = Hex(0x9c957f);
        if (std::abs(y - 0.33f) < p.line * 0.4f) p.c = Hex(0x9c957f);
    }
    // Chassis rail.
    p.Shape(Box(x, y, 0.50f, 0.665f, 0.46f, 0.028f, 0.01f), Hex(0x2c2d31));
    // The cab: a tall box with a sloped windscreen and a nose.
    const float cab = Polygon(x, y, {{0.62f, 0.34f}, {0.80f, 0.34f}, {0.86f, 0.47f}, {0.95f, 0.50f}, {0.96f, 0.65f}, {0.62f, 0.65f}});
    const float arch = Circle(x, y, 0.80f, 0.70f, 0.115f);
    // Only the front wheel needs an arch cut, as the other two sit under the cargo box, whose
    // lower edge is at 0.64.
    const float shell = std::max(cab, -arch);
    p.Shape(shell, red);
    if (shell < 0 && y < 0.38f) p.c = redLight;
    if (shell < 0 && y > 0.60f) p.c = redDark;
    p.Shape(Polygon(x, y, {{0.665f, 0.375f}, {0.785f, 0.375f}, {0.825f, 0.465f}, {0.665f, 0.465f}}), Hex(0x9fd3e8));
    p.Flat(Polygon(x, y, {{0.68f, 0.385f}, {0.71f, 0.385f}, {0.69f, 0.455f}, {0.675f, 0.455f}}), Hex(0xdff3fa));
    if (shell < 0 && Segment(x, y, 0.655f, 0.49f, 0.655f, 0.63f) < p.line * 0.5f) p.c = kInk;
    if (Box(x, y, 0.69f, 0.51f, 0.02f, 0.006f) < 0) p.c = kInk;  // door handle
    p.Shape(Box(x, y, 0.945f, 0.56f, 0.02f, 0.045f, 0.006f), Hex(0x5d6066));  // grille
    p.Shape(Circle(x, y, 0.93f, 0.515f, 0.018f), Hex(0xffe08a));
    p.Shape(Box(x, y, 0.965f, 0.64f, 0.02f, 0.022f, 0.008f), Hex(0x2e3135));
    // Painted after the chassis rail, which would otherwise run across the tyres.
    Wheel(p, 0.18f, 0.70f, 0.095f, Hex(0xa3a8ae));
    Wheel(p, 0.39f, 0.70f, 0.095f, Hex(0xa3a8ae));
    Wheel(p, 0.80f, 0.70f, 0.095f, Hex(0xa3a8ae));
    return p.c;
}

Rgba Buggy(float x, float y, float px) {
    Pen p{x, y, px, std::max(0.012f, 1.6f * px)};
    Shadow(p, 0.5f, 0.80f, 0.42f);
    const Rgba yellow = Hex(0xf2b21c), yellowDark = Hex(0xc98a10);
    // Stroke compares this with the distance to the line, so a tube reaches 0.011 to either side.
    const float tube = 0.011f;
    // Roll cage of tubes.
    const float cage = std::min({Segment(x, y, 0.30f, 0.56f, 0.36f, 0.30f), Segment(x, y, 0.36f, 0.30f, 0.56f, 0.30f),
                                 Segment(x, y, 0.56f, 0.30f, 0.66f, 0.52f), Segment(x, y, 0.44f, 0.30f, 0.42f, 0.56f)});
    // The four segments are merged into one distance first and stroked once. Stroked one by one,
    // each would draw its ink outline across the tubes it meets.
    p.Stroke(cage, tube, Hex(0xd9d9dc));
    // Engine at the back.
    p.Shape(Box(x, y, 0.17f, 0.53f, 0.08f, 0.06f, 0.015f), Hex(0x6b7078));
    for (int k = 0; k < 3; ++k)
        if (Box(x, y, 0.13f + 0.04f * static_cast<float>(k), 0.47f, 0.008f, 0.02f) < 0) p.c = Hex(0x9aa0a8);
    p.Stroke(Segment(x, y, 0.10f, 0.52f, 0.05f, 0.45f), 0.010f, Hex(0x8a8f96));  // exhaust
    // Seat with the driver's headrest.
    p.Shape(Polygon(x, y, {{0.37f, 0.58f}, {0.40f, 0.40f}, {0.45f, 0.40f}, {0.45f, 0.58f}}), Hex(0x2f2a33));
    // The low tub and nose.
    const float body = Polygon(x, y, {{0.22f, 0.56f}, {0.62f, 0.56f}, {0.92f, 0.60f}, {0.94f, 0.65f}, {0.85f, 0.68f}, {0.26f, 0.68f}});
    // The rear wheel is larger and sits higher than the front one, so each arch has its own centre
    // and radius, matching the Wheel calls at the end.
    const float shell = std::max(body, -std::min(Circle(x, y, 0.28f, 0.67f, 0.165f), Circle(x, y, 0.80f, 0.71f, 0.115f)));
    p.Shape(shell, yellow);
    if (shell < 0 && y > 0.64f) p.c = yellowDark;
    // A racing stripe and a number disc.
    if (shell < 0 && std::abs(y - 0.595f - (x - 0.5f) * 0.1f) < 0.009f) p.c = Hex(0x2b2b33);
    p.Shape(Circle(x, y, 0.55f, 0.625f, 0.03f), Hex(0xf4f1e6));
    if (Box(x, y, 0.55f, 0.625f, 0.005f, 0.017f) < 0) p.c = kInk;
    // Steering wheel and lamp.
    p.Stroke(Segment(x, y, 0.52f, 0.56f, 0.55f, 0.49f), 0.006f, Hex(0x2b2b33));
    p.Shape(Box(x, y, 0.555f, 0.485f, 0.008f, 0.025f, 0.004f), Hex(0x2b2b33));
    p.Shape(Circle(x, y, 0.66f, 0.50f, 0.024f), Hex(0xffe08a));
    Wheel(p, 0.28f, 0.67f, 0.14f, Hex(0x5c6168));
    Wheel(p, 0.80f, 0.71f, 0.095f, Hex(0x5c6168));
    return p.c;
}

}  // namespace

// Paints one sample from nothing: each vehicle starts a new transparent Pen and keeps no state
// between calls, so samples may be asked for in any order. Points that no shape covers come back
// transparent.
Rgba SampleVehicle(Vehicle vehicle, float x, float y, float px) {
    switch (vehicle) {
        case Vehicle::Jeep: return Jeep(x, y, px);
        case Vehicle::Truck: return Truck(x, y, px);
        case Vehicle::Buggy: return Buggy(x, y, px);
    }
    // Reached only by a value outside the enum, which draws nothing.
    return {0, 0, 0, 0};
}

}  // namespace pictures
