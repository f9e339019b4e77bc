#pragma once
// The unit primitive shapes as triangle lists, in full and with fewer triangles (what figures
// farther from the camera are drawn with), and the bare outlines figures cast shadows with.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

namespace engine::gl {

struct Vertex {
    Vector3 p;
    Vector3 n;
    Vector2 uv;
};

struct MeshData {
    std::vector<Vertex> v;
    std::vector<uint32_t> i;
    void Quad(Vertex a, Vertex b, Vertex c, Vertex d);
    // Every triangle ends up with its cross product along its normals, so one front-face
    // rule holds for all shapes.
    void FixWinding();
};

// The unit shape (see PrimitiveType); `reduced` gives spheres, capsules and cylinders fewer
// rings and sides (boxes, planes and quads are the same either way).
MeshData MakeShape(PrimitiveType shape, bool reduced);
// What a figure's part casts into the sun's shadow map, a texel or two wide: an eight-corner
// box around a box, capsule or cylinder, an octahedron for a sphere.
MeshData MakeShadowShape(PrimitiveType shape);
// The bounding sphere of a unit shape, from its centre.
float ShapeRadius(PrimitiveType shape);

}  // namespace engine::gl
