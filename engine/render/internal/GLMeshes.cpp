// The primitive shapes' triangles.
#include "engine/render/internal/GLMeshes.h"

#include <cmath>
#include <utility>

namespace engine::gl {

void MeshData::Quad(Vertex a, Vertex b, Vertex c, Vertex d) {
    auto base = static_cast<uint32_t>(v.size());
    v.insert(v.end(), {a, b, c, d});
    i.insert(i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Makes the winding of each triangle agree with its vertex normals, so the builders may emit
// corners in either order as long as the normals point outward. Degenerate triangles give a zero
// cross product and stay as they are.
void MeshData::FixWinding() {
    for (size_t t = 0; t + 2 < i.size(); t += 3) {
        const Vertex &a = v[i[t]], &b = v[i[t + 1]], &c = v[i[t + 2]];
        Vector3 cross = glm::cross(b.p - a.p, c.p - a.p);
        if (glm::dot(cross, a.n + b.n + c.n) < 0) std::swap(i[t + 1], i[t + 2]);
    }
}

namespace {

MeshData MakeBox() {
    MeshData m;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // The top and bottom need x here, since y crossed with their own normal would be zero.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        Vector3 t = glm::cross(u, n);
        Vector3 c = n * 0.5f;
        t *= 0.5f;
        u *= 0.5f;
        m.Quad({c - t - u, n, {0, 0}}, {c + t - u, n, {1, 0}}, {c + t + u, n, {1, 1}}, {c - t + u, n, {0, 1}});
    }
    return m;
}

// Latitude-longitude sphere of radius 0.5; a capsule splits it at the equator by +-0.5. With
// sharedPoles each pole is one vertex (fewer to shade; the texture seam there is not kept).
MeshData MakeSphere(bool capsule, int rings, int segments, bool sharedPoles) {
    MeshData m;
    // Few sides look thin: the rings are widened to keep the round section's area.
    const float a = 2 * Mathf::PI / static_cast<float>(segments);
    // A polygon has sin(a) / a of its circle's area, so the radius grows by the root of the
    // inverse: about 1.10 for six sides and 1.02 for twelve.
    const float widen = std::sqrt(a / std::sin(a));
    struct Ring {
        uint32_t first, size;
    };
    std::vector<Ring> ringList;
    auto addRing = [&](float lat, float yShift, bool pole) {
        // The extra vertex repeats the first direction with u = 1, so the texture does not run
        // backwards across the seam.
        ringList.push_back({static_cast<uint32_t>(m.v.size()), pole && sharedPoles ? 1u : static_cast<uint32_t>(segments + 1)});
        for (uint32_t s = 0; s < ringList.back().size; ++s) {
            float lon = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            // Set exactly, because the cosine of a rounded half pi is not quite zero.
            if (pole) n = {0, lat > 0 ? 1.0f : -1.0f, 0};
            const Vector3 p{n.x * widen, n.y, n.z * widen};
            m.v.push_back({p * 0.5f + Vector3{0, yShift, 0}, n,
                           {static_cast<float>(s) / static_cast<float>(segments), 0.5f + lat / Mathf::PI}});
        }
    };
    for (int r = 0; r <= rings; ++r) {
        // Runs from the top pole down. A capsule needs an even number of rings, so that rings / 2
        // falls on the equator.
        float lat = Mathf::PI * 0.5f - Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        const bool pole = r == 0 || r == rings;
        if (!capsule) {
            addRing(lat, 0, pole);
        } else if (r == rings / 2) {
            // Two rings at the equator, half a unit up and down, form the straight side. With two
            // rings, six segments and shared poles that makes 1 + 7 + 7 + 1 = 16 vertices.
            addRing(0, 0.5f, false);
            addRing(0, -0.5f, false);
        } else {
            addRing(lat, lat > 0 ? 0.5f : -0.5f, pole);
        }
    }
    for (size_t r = 0; r + 1 < ringList.size(); ++r) {
        const Ring a = ringList[r], b = ringList[r + 1];
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            if (a.size == 1) {
                // A shared pole is a single vertex, so each segment here is one triangle rather
                // than two.
                m.i.insert(m.i.end(), {a.first, b.first + s, b.first + s + 1});
            } else if (b.size == 1) {
                m.i.insert(m.i.end(), {a.first + s, b.first, a.first + s + 1});
            } else {
                uint32_t p = a.first + s, q = b.first + s;
                m.i.insert(m.i.end(), {p, q, p + 1, p + 1, q, q + 1});
            }
        }
    }
    return m;
}

MeshData MakeCylinder(int segments) {
    MeshData m;
    // Each segment brings its own ten vertices, four for the side and three for each cap, because
    // side and caps need different normals at the rim. Twelve segments make 120.
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * Mathf::PI * static_cast<float>(s) / segments, a1 = 2 * Mathf::PI * static_cast<float>(s + 1) / segments;
        Vector3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
        m.Quad({n0 * 0.5f + Vector3{0, -1, 0}, n0, {u0, 0}}, {n1 * 0.5f + Vector3{0, -1, 0}, n1, {u1, 0}},
               {n1 * 0.5f + Vector3{0, 1, 0}, n1, {u1, 1}}, {n0 * 0.5f + Vector3{0, 1, 0}, n0, {u0, 1}});
        for (float y : {-1.0f, 1.0f}) {
            Vector3 n{0, y, 0};
            auto base = static_cast<uint32_t>(m.v.size());
            m.v.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
            m.v.push_back({n0 * 0.5f + n, n, {0.5f + n0.x * 0.5f, 0.5f + n0.z * 0.5f}});
            m.v.push_back({n1 * 0.5f + n, n, {0.5f + n1.x * 0.5f, 0.5f + n1.z * 0.5f}});
            m.i.insert(m.i.end(), {base, base + 1, base + 2});
        }
    }
    return m;
}

MeshData MakePlane() {
    MeshData m;
    Vector3 n{0, 1, 0};
    m.Quad({{-5, 0, -5}, n, {0, 0}}, {{5, 0, -5}, n, {1, 0}}, {{5, 0, 5}, n, {1, 1}}, {{-5, 0, 5}, n, {0, 1}});
    return m;
}

MeshData MakeQuad() {
    MeshData m;
    // Faces -z, so a viewer looking along +z sees its front.
    Vector3 n{0, 0, -1};
    m.Quad({{-0.5f, -0.5f, 0}, n, {0, 0}}, {{0.5f, -0.5f, 0}, n, {1, 0}}, {{0.5f, 0.5f, 0}, n, {1, 1}},
           {{-0.5f, 0.5f, 0}, n, {0, 1}});
    return m;
}

}  // namespace

MeshData MakeShape(PrimitiveType shape, bool reduced) {
    // Few triangles even in full: Mesa's software GL shades vertices on the CPU, and crowds
    // are made of these. Reduced figures (a limb a few pixels wide) keep their outline with a
    // fifth of the vertices: six sides, and capsules with pointed ends.
    const int segments = reduced ? 6 : 12;
    MeshData m;
    switch (shape) {
        case PrimitiveType::Box: m = MakeBox(); break;
        case PrimitiveType::Sphere: m = MakeSphere(false, reduced ? 4 : 8, segments, reduced); break;
        case PrimitiveType::Capsule: m = MakeSphere(true, reduced ? 2 : 8, segments, reduced); break;
        case PrimitiveType::Cylinder: m = MakeCylinder(segments); break;
        case PrimitiveType::Plane: m = MakePlane(); break;
        case PrimitiveType::Quad: m = MakeQuad(); break;
    }
    m.FixWinding();
    return m;
}

// Solid shapes become an octahedron of eight triangles for the sphere and a box of twelve for the
// others. Their texture coordinates stay at zero, and their normals tell FixWinding which way is
// out.
MeshData MakeShadowShape(PrimitiveType shape) {
    MeshData m;
    if (shape == PrimitiveType::Plane || shape == PrimitiveType::Quad) return MakeShape(shape, true);
    if (shape == PrimitiveType::Sphere) {
        const Vector3 tips[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const Vector3& t : tips) m.v.push_back({t * 0.6f, t, {0, 0}});  // about the sphere's outline
        // One tip is taken from each axis, and each choice of signs gives one of the eight faces.
        for (uint32_t x : {0u, 1u})
            for (uint32_t y : {2u, 3u})
                for (uint32_t z : {4u, 5u}) m.i.insert(m.i.end(), {x, y, z});
    } else {
        const float h = shape == PrimitiveType::Box ? 0.5f : 1.0f;
        for (int c = 0; c < 8; ++c) {
            // The bits of c pick the sides: 5 is binary 101, which gives +x, -h and +z.
            const Vector3 p{c & 1 ? 0.5f : -0.5f, c & 2 ? h : -h, c & 4 ? 0.5f : -0.5f};
            m.v.push_back({p, glm::normalize(p), {0, 0}});
        }
        // Two triangles a face: -x, +x, -y, +y, -z, +z.
        const uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        for (const auto& f : faces) m.i.insert(m.i.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    }
    m.FixWinding();
    return m;
}

// Box, cylinder, plane and quad use the distance from the centre to a corner or rim, rounded up in
// the fourth decimal: the box has sqrt(0.75) = 0.86603, hence 0.8661, and the cylinder sqrt(1.25)
// = 1.11803, hence 1.1181.
float ShapeRadius(PrimitiveType shape) {
    switch (shape) {
        case PrimitiveType::Box: return 0.8661f;
        case PrimitiveType::Sphere: return 0.5f;
        case PrimitiveType::Capsule: return 1.0f;
        case PrimitiveType::Cylinder: return 1.1181f;
        case PrimitiveType::Plane: return 7.0711f;
        case PrimitiveType::Quad: return 0.7072f;
    }
    // Reached only by a value that has no case above.
    return 1.0f;
}

}  // namespace engine::gl
