#pragma once
// The pictures the game ships, by group: nextbot faces, figure thumbnails from the looks file,
// vehicles, and weapons and tools. Each draws one picture as a sampler of the shared renderer.

#include <string>
#include <vector>

#include "game/content/FigureLooks.h"
#include "tools/drawing/Drawing.h"

namespace pictures {

// The house outline: near black with a touch of violet, so it sits on any background.
inline const drawing::Rgba kInk = drawing::Hex(0x140f16);

// One sample being painted: where it is (x, y, one pixel px), the outline's width and the colour
// so far.
struct Pen {
    float x, y, px, line;
    drawing::Rgba c{0, 0, 0, 0};
    void Shape(float d, drawing::Rgba fill) { drawing::FillOutlined(c, d, fill, kInk, line); }
    void Flat(float d, drawing::Rgba fill) { drawing::Fill(c, d, fill); }
    // A band `width` wide around the line at distance 0, outlined.
    void Stroke(float d, float width, drawing::Rgba colour) {
        if (d < width + line) c = drawing::Over(c, d < width ? colour : kInk);
    }
    // A soft light around a shape, fading over `reach`.
    void Glow(float d, float reach, drawing::Rgba colour) {
        if (d < 0) return;
        const float k = 1.0f / (1.0f + d * d / (reach * reach));
        c = drawing::Over(c, drawing::WithAlpha(colour, colour.a * k * drawing::Clamp01(1 - d / (reach * 4))));
    }
};

enum class Face { Grin, Stare, Scream, Shadow };
// A face filling [0, 1]², transparent around it.
drawing::Rgba SampleFace(Face face, float x, float y, float px);

// A humanoid of the looks file drawn whole, three-quarters from the front, in the pose the
// thumbnail gives it.
enum class Pose { Shamble, Sprint, Loom, Rifle, Carry };
drawing::Picture DrawFigure(const game::FigureLook& look, Pose pose, int size);

enum class Vehicle { Jeep, Truck, Buggy };
drawing::Rgba SampleVehicle(Vehicle vehicle, float x, float y, float px);

enum class Gear { Pistol, Rifle, Shotgun, Bat, Spawner, Shrink, Grow, Revive, Shield, Doom };
drawing::Rgba SampleGear(Gear gear, float x, float y, float px);

}  // namespace pictures
