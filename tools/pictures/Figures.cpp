// Figure thumbnails: the looks file's bones and parts posed and ray cast in flat-shaded bands with
// ink outlines, three-quarters from the front, the way the renderer builds the figures.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/content/FigureLooks.h"

#include "tools/pictures/Pictures.h"

namespace pictures {
namespace {

using namespace drawing;

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Len(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Normalised(V3 a) {
    const float l = Len(a);
    return l > 0 ? a * (1 / l) : V3{0, 1, 0};
}

// Columns are the rotated axes.
struct M3 {
    V3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};
V3 operator*(const M3& m, V3 v) { return m.x * v.x + m.y * v.y + m.z * v.z; }
M3 operator*(const M3& a, const M3& b) { return {a * b.x, a * b.y, a * b.z}; }
V3 TransposeTimes(const M3& m, V3 v) { return {Dot(m.x, v), Dot(m.y, v), Dot(m.z, v)}; }

// Euler degrees applied Z, then X, then Y, as the game's transforms do (left-handed, Y up).
M3 Euler(V3 degrees) {
    const float d = kPi / 180;
    const float cx = Cos(degrees.x * d), sx = Sin(degrees.x * d), cy = Cos(degrees.y * d), sy = Sin(degrees.y * d),
                cz = Cos(degrees.z * d), sz = Sin(degrees.z * d);
    const M3 rx{{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
    const M3 ry{{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    const M3 rz{{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
    return ry * (rx * rz);
}

enum class Shape { Box, Sphere, Capsule };

// A part placed in the world: centre, axes (columns) and half extents.
struct Solid {
    Shape shape;
    V3 centre;
    M3 axes;
    V3 half;
    Rgba colour;
    bool glow;
    float bound;  // radius of a sphere about the centre holding it
};

float SolidDistance(const Solid& s, V3 p) {
    const V3 q = TransposeTimes(s.axes, p - s.centre);
    switch (s.shape) {
        case Shape::Box: {
            // Rounded a little: the figures' boxes read as soft blocks.
            const float r = std::min({s.half.x, s.half.y, s.half.z}) * 0.3f;
            const V3 d{std::abs(q.x) - (s.half.x - r), std::abs(q.y) - (s.half.y - r), std::abs(q.z) - (s.half.z - r)};
            const V3 o{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
            return Len(o) + std::min(std::max({d.x, d.y, d.z}), 0.0f) - r;
        }
        case Shape::Sphere: {
            const V3 a{q.x / s.half.x, q.y / s.half.y, q.z / s.half.z};
            const V3 b{q.x / (s.half.x * s.half.x), q.y / (s.half.y * s.half.y), q.z / (s.half.z * s.half.z)};
            const float k1 = Len(a), k2 = Len(b);
            return k2 > 0 ? k1 * (k1 - 1) / k2 : -std::min({s.half.x, s.half.y, s.half.z});
        }
        case Shape::Capsule: {
            const float r = s.half.x, h = std::max(s.half.y - r, 0.0f);
            const float y = std::clamp(q.y, -h, h);
            return Len({q.x, q.y - y, q.z}) - r;
        }
    }
    return 1e9f;
}

struct Figure {
    std::vector<Solid> solids;
    V3 feet;  // under the hips, on the ground
};

V3 FromGlm(glm::vec3 v) { return {v.x, v.y, v.z}; }

// The look's bones in their rest turns plus the pose's, then its parts placed on them.
Figure Build(const game::FigureLook& look, const std::map<std::string, V3>& pose) {
    struct Bone {
        V3 position;
        M3 rotation;
    };
    std::map<std::string, Bone> bones;
    for (const game::FigureBone& b : look.bones) {
        V3 turn = FromGlm(b.rotation);
        // A pose named with the bone's side is taken as it stands; a side-less one turns both
        // sides, the left mirrored.
        const bool left = b.name.rfind("Left", 0) == 0, right = b.name.rfind("Right", 0) == 0;
        if (auto it = pose.find(b.name); it != pose.end()) {
            turn = turn + it->second;
        } else if (auto both = pose.find(b.name.substr(left ? 4 : right ? 5 : 0)); both != pose.end()) {
            const V3 e = both->second;
            turn = turn + (left ? V3{e.x, -e.y, -e.z} : e);
        }
        Bone bone;
        if (b.parent.empty()) {
            bone.position = FromGlm(b.position);
            bone.rotation = Euler(turn);
        } else {
            const Bone& p = bones.at(b.parent);  // the reader keeps parents first
            bone.position = p.position + p.rotation * FromGlm(b.position);
            bone.rotation = p.rotation * Euler(turn);
        }
        bones[b.name] = bone;
    }

    Figure f;
    if (auto hips = bones.find("Hips"); hips != bones.end()) f.feet = {hips->second.position.x, 0, hips->second.position.z};
    for (const game::FigurePartLook& p : look.parts) {
        const Bone& bone = bones.at(p.bone);
        Solid s{};
        s.colour = {p.color.r, p.color.g, p.color.b, 1};
        s.glow = p.glow;
        if (!p.to.empty()) {
            // A limb from the bone to another, as the renderer builds them from a hierarchy.
            const V3 a = bone.position, b = bones.at(p.to).position;
            const float width = p.size.x;
            const V3 along = Normalised(b - a);
            const V3 side1 = Normalised(std::abs(along.y) < 0.9f ? V3{along.z, 0, -along.x} : V3{1, 0, 0});
            const V3 side2{along.y * side1.z - along.z * side1.y, along.z * side1.x - along.x * side1.z,
                           along.x * side1.y - along.y * side1.x};
            s.shape = Shape::Capsule;
            s.centre = (a + b) * 0.5f;
            s.axes = {side1, along, side2};
            s.half = {width * 0.5f, Len(b - a) * 0.5f + width * 0.5f, width * 0.5f};
        } else {
            s.shape = p.shape == game::FigureShape::Box ? Shape::Box : p.shape == game::FigureShape::Sphere ? Shape::Sphere : Shape::Capsule;
            s.centre = bone.position + bone.rotation * FromGlm(p.offset);
            s.axes = bone.rotation * Euler(FromGlm(p.rotation));
            s.half = FromGlm(p.size) * 0.5f;
            if (s.shape == Shape::Capsule) s.half.z = s.half.x;
        }
        s.bound = Len(s.half) + 0.001f;
        f.solids.push_back(s);
    }
    return f;
}

// The thumbnails' poses: extra turns on the rest pose, per bone (a side-less name turns both
// sides, the left mirrored).
std::map<std::string, V3> PoseOf(Pose pose) {
    switch (pose) {
        case Pose::Shamble:  // arms out in front, one foot dragging
            return {{"LeftUpperArm", {-78, 0, 6}},  {"RightUpperArm", {-92, 0, 4}}, {"LowerArm", {-12, 0, 0}},
                    {"LeftUpperLeg", {-14, 0, 0}},  {"LeftLowerLeg", {16, 0, 0}},  {"RightUpperLeg", {10, 0, 0}},
                    {"RightLowerLeg", {8, 0, 0}},   {"Head", {8, 0, 14}}};
        case Pose::Sprint:  // mid stride, leaning in, arms pumping
            return {{"Spine", {20, 0, 0}},         {"LeftUpperArm", {-55, 0, 8}},  {"LeftLowerArm", {-70, 0, 0}},
                    {"RightUpperArm", {45, 0, 8}}, {"RightLowerArm", {-60, 0, 0}}, {"LeftUpperLeg", {45, 0, 0}},
                    {"LeftLowerLeg", {45, 0, 0}},  {"RightUpperLeg", {-50, 0, 0}}, {"RightLowerLeg", {55, 0, 0}},
                    {"Head", {-14, 0, 0}}};
        case Pose::Loom:  // arms hanging wide and heavy, knees bent
            return {{"UpperArm", {-18, 0, 20}},  {"LowerArm", {-24, 0, 0}}, {"UpperLeg", {-14, 0, 6}},
                    {"LowerLeg", {20, 0, 0}},    {"Foot", {-6, 0, 0}}, {"Head", {-10, 0, 0}}};
        case Pose::Rifle:  // the rifle across the chest
            return {{"Hips", {0, -38, 0}},          {"RightUpperArm", {-40, 0, 8}},  {"RightLowerArm", {-55, 0, 0}},
                    {"LeftUpperArm", {-62, 0, -30}}, {"LeftLowerArm", {-30, 0, 0}},   {"RightUpperLeg", {-14, 0, 3}},
                    {"RightLowerLeg", {10, 0, 0}},   {"LeftUpperLeg", {10, 0, 3}},    {"Head", {6, 8, 0}}};
        case Pose::Carry:  // the kit at the side, the free hand out, mid step
            return {{"LeftUpperArm", {-6, 0, 10}},   {"LeftLowerArm", {-10, 0, 0}},  {"RightUpperArm", {-35, 0, 8}},
                    {"RightLowerArm", {-40, 0, 0}},  {"RightUpperLeg", {-16, 0, 2}}, {"RightLowerLeg", {12, 0, 0}},
                    {"LeftUpperLeg", {12, 0, 2}},    {"LeftLowerLeg", {6, 0, 0}}};
    }
    return {};
}

constexpr size_t kMaxSolids = 64;

struct Hit {
    float t = 1e9f;
    int solid = -1;
};

}  // namespace

Picture DrawFigure(const game::FigureLook& look, Pose pose, int size) {
    const Figure figure = Build(look, PoseOf(pose));
    // Three-quarters from the front and a little above, filling the picture.
    const float yaw = 218 * kPi / 180, pitch = 9 * kPi / 180;
    const V3 forward{Cos(pitch) * Sin(yaw), -Sin(pitch), Cos(pitch) * Cos(yaw)};
    const V3 up{Sin(pitch) * Sin(yaw), Cos(pitch), Sin(pitch) * Cos(yaw)};
    const V3 right{Cos(yaw), 0, -Sin(yaw)};
    float left = 1e9f, rightEdge = -1e9f, top = -1e9f;
    for (const Solid& s : figure.solids) {
        for (int k = 0; k < 2; ++k) {
            const V3 dir = k == 0 ? right : up;
            const float c = Dot(s.centre - figure.feet, dir);
            float reach = 0;
            if (s.shape == Shape::Capsule) reach = std::abs(Dot(s.axes.y, dir)) * (s.half.y - s.half.x) + s.half.x;
            else if (s.shape == Shape::Box) reach = std::abs(Dot(s.axes.x, dir)) * s.half.x + std::abs(Dot(s.axes.y, dir)) * s.half.y + std::abs(Dot(s.axes.z, dir)) * s.half.z;
            else {
                const float a = Dot(s.axes.x, dir) * s.half.x, b = Dot(s.axes.y, dir) * s.half.y, d = Dot(s.axes.z, dir) * s.half.z;
                reach = std::sqrt(a * a + b * b + d * d);
            }
            if (k == 0) {
                left = std::min(left, c - reach);
                rightEdge = std::max(rightEdge, c + reach);
            } else {
                top = std::max(top, c + reach);
            }
        }
    }
    const float bottom = -0.08f;  // room for the ground shadow
    const float view = std::max(top - bottom, rightEdge - left) * 1.1f;
    const V3 target = figure.feet + right * ((left + rightEdge) * 0.5f) + up * ((top + bottom) * 0.5f);
    const V3 light = Normalised({-0.45f, 0.8f, 0.55f});
    const float outline = view * 1.7f / static_cast<float>(size);
    const std::vector<Solid>& solids = figure.solids;
    if (solids.size() > kMaxSolids) throw std::runtime_error("more than " + std::to_string(kMaxSolids) + " parts");

    auto sampler = [&](float x, float y, float) -> Rgba {
        const V3 origin = target + right * ((x - 0.5f) * view) + up * ((0.5f - y) * view) - forward * 6.0f;
        Hit hit;
        // Each part's nearest approach to the ray and where along it: the ink lines.
        float nearest = 1e9f;
        std::pair<float, float> approach[kMaxSolids];
        for (size_t i = 0; i < solids.size(); ++i) {
            const Solid& s = solids[i];
            const V3 oc = origin - s.centre;
            const float b = Dot(oc, forward), c = Dot(oc, oc) - (s.bound + outline) * (s.bound + outline);
            const float disc = b * b - c;
            approach[i] = {1e9f, 0};
            if (disc < 0) continue;
            const float root = std::sqrt(disc);
            float lo = -b - root, hi = -b + root;
            // Distance to a convex part is convex along the ray: a ternary search finds the
            // nearest approach, a bisection the entry.
            auto f = [&](float t) { return SolidDistance(s, origin + forward * t); };
            float a = lo, z = hi;
            for (int k = 0; k < 40; ++k) {
                const float m1 = a + (z - a) / 3, m2 = z - (z - a) / 3;
                if (f(m1) < f(m2)) z = m2;
                else a = m1;
            }
            const float tMin = (a + z) * 0.5f, dMin = f(tMin);
            approach[i] = {dMin, tMin};
            if (dMin < 0) {
                float in = lo, out = tMin;
                for (int k = 0; k < 30; ++k) {
                    const float m = (in + out) * 0.5f;
                    if (f(m) > 0) in = m;
                    else out = m;
                }
                if (out < hit.t) hit = {out, static_cast<int>(i)};
            } else {
                nearest = std::min(nearest, dMin);
            }
        }
        if (hit.solid < 0) {
            if (nearest < outline) return kInk;
            // A soft shadow on the ground under the figure.
            if (forward.y < 0) {
                const float t = -origin.y / forward.y;
                const V3 g = origin + forward * t - figure.feet;
                const float e = Length(g.x / 0.42f, g.z / 0.30f);
                if (e < 1) return WithAlpha(Hex(0x000000), 0.30f);
            }
            return {0, 0, 0, 0};
        }
        // Another part passing just in front of the one hit draws its edge over it.
        for (size_t i = 0; i < solids.size(); ++i) {
            if (static_cast<int>(i) == hit.solid) continue;
            if (approach[i].first >= 0 && approach[i].first < outline && approach[i].second < hit.t - 0.05f) return kInk;
        }
        const Solid& s = solids[static_cast<size_t>(hit.solid)];
        if (s.glow) return s.colour;
        const V3 p = origin + forward * hit.t;
        const float e = 0.0015f;
        const V3 n = Normalised({SolidDistance(s, p + V3{e, 0, 0}) - SolidDistance(s, p - V3{e, 0, 0}),
                                 SolidDistance(s, p + V3{0, e, 0}) - SolidDistance(s, p - V3{0, e, 0}),
                                 SolidDistance(s, p + V3{0, 0, e}) - SolidDistance(s, p - V3{0, 0, e})});
        // Three flat bands: lit, turned away, in shadow.
        const float k = Dot(n, light);
        return Shade(s.colour, k > 0.45f ? 1.08f : k > -0.05f ? 0.86f : 0.66f);
    };
    return Render(size, size, 4, sampler);
}

}  // namespace pictures
