#pragma once
// Drawing helpers shared by the picture tools: colours, distance functions for 2D shapes,
// a supersampled renderer and the PNG writer. Everything is plain float arithmetic and square
// roots (sines and arc tangents are our own polynomials), so a picture is the same byte for byte
// on every build and machine, and the committed files can be checked against a fresh drawing.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace drawing {

inline constexpr float kPi = 3.14159265358979f;

struct Rgba {
    float r, g, b, a;
};

// 0xRRGGBB with an alpha.
Rgba Hex(unsigned v, float a = 1);
Rgba Mix(Rgba a, Rgba b, float t);
// Paints `top` over `base`.
Rgba Over(Rgba base, Rgba top);
// The colour with its RGB times k (shading bands), alpha kept.
Rgba Shade(Rgba c, float k);
Rgba WithAlpha(Rgba c, float a);

float Clamp01(float v);
float Length(float x, float y);
// Deterministic on every machine: the library's sin and atan2 may differ in the last bit.
float Sin(float x);
float Cos(float x);
float Atan2(float y, float x);

// Signed distances (negative inside) in the picture's units.
float Circle(float x, float y, float cx, float cy, float r);
// Distance from (px, py) to the segment a-b.
float Segment(float px, float py, float ax, float ay, float bx, float by);
// A box centred on (cx, cy) with half sizes hw, hh and corner radius r.
float Box(float x, float y, float cx, float cy, float hw, float hh, float r = 0);
// Close to the true distance near the edge, which is all the painting needs.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry);
struct Point {
    float x, y;
};
// A closed polygon given by its corners in order.
float Polygon(float x, float y, std::initializer_list<Point> corners);
float Polygon(float x, float y, const std::vector<Point>& corners);
// Rounded union of two distances over a band of k.
float SmoothUnion(float a, float b, float k);

// (x, y) turned by `degrees` about (cx, cy); shapes drawn at an angle sample through it.
Point Rotate(float x, float y, float cx, float cy, float degrees);

// Painting one sample: `c` takes `fill` where the distance `d` is negative.
inline void Fill(Rgba& c, float d, Rgba fill) {
    if (d < 0) c = Over(c, fill);
}
// An outline of width w around the shape, then the shape: the house look of bold silhouettes.
inline void FillOutlined(Rgba& c, float d, Rgba fill, Rgba line, float w) {
    if (d < w) c = Over(c, d < 0 ? fill : line);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top-down, straight alpha

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// One sample of a picture at (x, y) in [0, 1]² (y down); `px` is one pixel in these units.
using Sampler = std::function<Rgba(float x, float y, float px)>;

// Each pixel is the average of samples x samples points inside it, weighted by alpha.
Picture Render(int width, int height, int samples, const Sampler& sample);

// Gives fully transparent pixels the colour of their nearest visible neighbours (up to
// `passes` pixels out), so filtering and mip maps do not darken the picture's edge.
void BleedColour(Picture& p, int passes);

// A halo of `colour`, `radius` pixels wide, behind everything visible: the sticker look of
// pictures that must read against the world.
Picture Halo(const Picture& p, float radius, Rgba colour);

// `src` painted over `dst` with its top-left corner at (x, y).
void Blit(Picture& dst, const Picture& src, int x, int y);
// A smaller copy, each pixel the alpha-weighted average of a factor x factor block.
Picture Shrink(const Picture& p, int factor);

bool WritePng(const Picture& p, const std::string& file);

}  // namespace drawing
