// Builds the Detour navigation mesh from level geometry with Recast, one tile at a time, the
// tiles on a few worker threads.
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/nav/internal/NavBackend.h"

namespace engine {

// The centre lives only in the transform; size stays the full edge lengths in the box's own space,
// and AddBox halves it and applies the transform to each corner.
NavMeshBuildSource NavMeshBuildSource::Box(const Vector3& center, const Vector3& size, bool obstacleOnly) {
    NavMeshBuildSource s;
    s.shape = NavMeshSourceShape::Box;
    s.size = size;
    s.transform = glm::translate(Matrix4x4(1.0f), center);
    s.obstacleOnly = obstacleOnly;
    return s;
}

// Nothing is checked here: AddMesh validates the indices and transformed vertices when the mesh is
// built. The arrays are taken by value and moved, so a caller that moves its own in avoids a copy.
NavMeshBuildSource NavMeshBuildSource::Mesh(std::vector<Vector3> vertices, std::vector<int> indices,
                                            const Matrix4x4& transform) {
    NavMeshBuildSource s;
    s.shape = NavMeshSourceShape::Mesh;
    s.vertices = std::move(vertices);
    s.indices = std::move(indices);
    s.transform = transform;
    return s;
}

namespace nav {
namespace {

// Level triangles in Detour space, wound the way Recast wants (counter-clockwise seen from
// above for a floor), with the Recast area of each: 0 (solid, not walkable) or area + 1.
struct Soup {
    // Three floats per vertex in verts and three indices per triangle in tris, but one entry per
    // triangle in areas, so areas.size() is the triangle count.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    // Triangles with a nonzero area; at zero the build stops before any voxel work.
    int walkable = 0;

    // Returns the new vertex's index: with 12 floats stored after the insert, 12 / 3 - 1 = 3.
    int AddVertex(const Vector3& engineWorld) {
        DtVec d = ToDetour(engineWorld);
        verts.insert(verts.end(), d.v, d.v + 3);
        return static_cast<int>(verts.size() / 3 - 1);
    }
    // The pointer is good only until the next AddVertex, which may reallocate the array.
    const float* V(int i) const { return &verts[static_cast<size_t>(i) * 3]; }
    Vector3 Normal(int a, int b, int c) const {
        const float *p = V(a), *q = V(b), *r = V(c);
        Vector3 e0(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
        Vector3 e1(r[0] - p[0], r[1] - p[1], r[2] - p[2]);
        return glm::cross(e0, e1);  // Recast's own normal: up for a floor it can walk
    }
    // Compares the upward part of the unit normal with the cosine of the steepest slope. At 45
    // degrees the threshold is about 0.707: a flat floor (1) passes, while a 60 degree ramp (0.5),
    // a wall (0) and a ceiling (-1) do not. Those that fail are still added, with the null area,
    // so they block the space they fill.
    void AddTriangle(int a, int b, int c, const NavMeshBuildSource& src, float walkableCos) {
        Vector3 n = Normal(a, b, c);
        float len = glm::length(n);
        // Written as a negated comparison so that a NaN length is rejected too; it also keeps the
        // division below away from zero.
        if (!(len > 1e-12f)) return;  // degenerate
        unsigned char area = RC_NULL_AREA;
        if (!src.obstacleOnly && n.y / len >= walkableCos) {
            area = static_cast<unsigned char>(src.area + 1);
            ++walkable;
        }
        tris.insert(tris.end(), {a, b, c});
        areas.push_back(area);
    }
};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Corner i takes its signs from its bits: bit 0 for x, bit 1 for y, bit 2 for z, so corner 5 is
// (+x, -y, +z). The transform is applied per corner, so a rotated or scaled box works too. False
// means nothing was added; the caller logs it.
bool AddBox(Soup& soup, const NavMeshBuildSource& src, float walkableCos) {
    Vector3 h = src.size * 0.5f;
    int first = static_cast<int>(soup.verts.size() / 3);
    Vector3 centre = Vector3(src.transform * Vector4(0, 0, 0, 1));
    for (int i = 0; i < 8; ++i) {
        Vector3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        Vector3 w = Vector3(src.transform * Vector4(local, 1));
        if (!Finite(w)) {
            // Removes the corners already added. No triangle refers to them yet, because faces are
            // added only after all eight corners pass.
            soup.verts.resize(static_cast<size_t>(first) * 3);
            return false;
        }
        soup.AddVertex(w);
    }
    // Faces by corner bits; each quad's winding is fixed so its normal points away from the centre.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    // The centre is converted as well, because Normal and V work on the soup's Detour-space
    // vertices.
    DtVec c = ToDetour(centre);
    for (const auto& f : kFaces) {
        int q[4] = {first + f[0], first + f[1], first + f[2], first + f[3]};
        Vector3 n = soup.Normal(q[0], q[1], q[2]);
        const float* p = soup.V(q[0]);
        Vector3 out(p[0] - c.v[0], p[1] - c.v[1], p[2] - c.v[2]);
        // Swapping the second and fourth corners reverses the quad but keeps the 0-2 diagonal that
        // both triangles below share. Deciding it per face keeps the winding right even under a
        // transform that mirrors the box.
        if (glm::dot(n, out) < 0) std::swap(q[1], q[3]);
        soup.AddTriangle(q[0], q[1], q[2], src, walkableCos);
        soup.AddTriangle(q[0], q[2], q[3], src, walkableCos);
    }
    return true;
}

// Every check runs before the soup is touched, so a rejected source leaves no vertices or
// triangles behind. Unlike AddBox it logs its own reason, which is why the caller ignores the
// result.
bool AddMesh(Soup& soup, const NavMeshBuildSource& src, float walkableCos, size_t index) {
    const auto count = static_cast<int>(src.vertices.size());
    if (src.indices.size() % 3 != 0) {
        Debug::LogError("[NavMesh] Source " + std::to_string(index) + " has " + std::to_string(src.indices.size()) +
                        " indices, not a multiple of 3; skipped.");
        return false;
    }
    for (int i : src.indices)
        if (i < 0 || i >= count) {
            Debug::LogError("[NavMesh] Source " + std::to_string(index) + " has index " + std::to_string(i) +
                            " outside its " + std::to_string(count) + " vertices; skipped.");
            return false;
        }
    std::vector<Vector3> world(src.vertices.size());
    for (size_t i = 0; i < world.size(); ++i) {
        world[i] = Vector3(src.transform * Vector4(src.vertices[i], 1));
        if (!Finite(world[i])) {
            Debug::LogError("[NavMesh] Source " + std::to_string(index) + " has a vertex that is not a number; skipped.");
            return false;
        }
    }
    // Source indices count from 0, so they are shifted by the number of vertices the earlier
    // sources left in the soup.
    int first = static_cast<int>(soup.verts.size() / 3);
    for (const Vector3& w : world) soup.AddVertex(w);
    // Mirroring Z reverses the winding: the engine's clockwise front face would come out facing
    // down for Recast, whose up face is counter-clockwise. Swapping two corners restores it.
    for (size_t t = 0; t + 2 < src.indices.size(); t += 3)
        soup.AddTriangle(first + src.indices[t], first + src.indices[t + 2], first + src.indices[t + 1], src, walkableCos);
    return true;
}

// Catches Recast's error text so that a failed step can say why. Each BuildTile call has its own,
// so worker threads never share one.
class Context final : public rcContext {
public:
    Context() : rcContext(true) { enableTimer(false); }
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Only the first error is kept; later ones must not overwrite it.
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(std::max(len, 0)));
    }
};

// One tile's input (position and triangles) and result. A single worker fills it in, and
// BuildDetourMesh reads it after the workers have finished. Null data with an empty error means
// the tile had nothing walkable, which is not a failure.
struct TileJob {
    int tx = 0, ty = 0;
    std::vector<int> tris;  // triangle indices into the soup
    // Allocated by Detour and owned by the job until the mesh takes it over or it is released with
    // dtFree.
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
    std::string error;
};

// Owns Recast's intermediate results, so each early return in BuildTile frees whatever was
// allocated so far. The pointers start null, which the rcFree functions accept.
struct Heightfields {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~Heightfields() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Runs on a worker thread: the soup and the base config are shared and only read, and only this
// job is written. Failures go into job.error rather than the log.
void BuildTile(const Soup& soup, const rcConfig& base, const float* meshMin, const float* meshMax,
               const NavMeshBuildSettings& s, TileJob& job) {
    Context ctx;
    rcConfig cfg = base;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The tile's box is widened by the border on all four sides. With 64 cells of 0.25 m a tile is
    // 16 m; a 5 cell border adds 1.25 m, so tile 1 spans 14.75 to 33.25 m from the mesh minimum.
    // That is 74 cells, which matches cfg.width.
    cfg.bmin[0] = meshMin[0] + static_cast<float>(job.tx) * tileWorld - border;
    cfg.bmin[1] = meshMin[1];
    cfg.bmin[2] = meshMin[2] + static_cast<float>(job.ty) * tileWorld - border;
    cfg.bmax[0] = meshMin[0] + static_cast<float>(job.tx + 1) * tileWorld + border;
    cfg.bmax[1] = meshMax[1];
    cfg.bmax[2] = meshMin[2] + static_cast<float>(job.ty + 1) * tileWorld + border;

    Heightfields hf;
    auto fail = [&](const char* step) {
        job.error = std::string(step) + (ctx.firstError.empty() ? "" : ": " + ctx.firstError);
    };
    hf.solid = rcAllocHeightfield();
    if (!hf.solid || !rcCreateHeightfield(&ctx, *hf.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("heightfield");
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    tris.reserve(job.tris.size() * 3);
    areas.reserve(job.tris.size());
    // Recast wants the tile's triangles in one contiguous list. Their indices still count over the
    // whole soup, so the full vertex array is passed below.
    for (int t : job.tris) {
        tris.insert(tris.end(), soup.tris.begin() + t * 3, soup.tris.begin() + t * 3 + 3);
        areas.push_back(soup.areas[static_cast<size_t>(t)]);
    }
    if (!rcRasterizeTriangles(&ctx, soup.verts.data(), static_cast<int>(soup.verts.size() / 3), tris.data(),
                              areas.data(), static_cast<int>(areas.size()), *hf.solid, cfg.walkableClimb))
        return fail("rasterize");
    // The order matters. This filter can make a blocked span walkable again when it is within
    // climbing reach of the floor beneath; the two after it only take walkability away, so a span
    // restored at a ledge or under a low ceiling is still removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf.solid);

    hf.chf = rcAllocCompactHeightfield();
    if (!hf.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.solid, *hf.chf))
        return fail("compact heightfield");
    // The compact heightfield replaces the solid one, so its memory is released early. The pointer
    // must be cleared or the destructor would free it again.
    rcFreeHeightField(hf.solid);
    hf.solid = nullptr;
    // Shrinks the walkable area by the agent's radius, so a path for the agent's centre keeps its
    // body off the walls. It must come before the distance field, which the regions are then grown
    // from.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *hf.chf)) return fail("erode");
    if (!rcBuildDistanceField(&ctx, *hf.chf)) return fail("distance field");
    // Border cells are kept out of the tile's own regions, so the overlap with neighbouring tiles
    // does not produce polygons twice.
    if (!rcBuildRegions(&ctx, *hf.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

    hf.cset = rcAllocContourSet();
    if (!hf.cset || !rcBuildContours(&ctx, *hf.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *hf.cset))
        return fail("contours");
    if (hf.cset->nconts == 0) return;  // nothing walkable in this tile
    hf.pmesh = rcAllocPolyMesh();
    if (!hf.pmesh || !rcBuildPolyMesh(&ctx, *hf.cset, cfg.maxVertsPerPoly, *hf.pmesh)) return fail("polygons");
    hf.dmesh = rcAllocPolyMeshDetail();
    if (!hf.dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *hf.pmesh, *hf.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *hf.dmesh))
        return fail("detail mesh");
    // As with no contours, the job keeps null data and no error, so the tile is passed over
    // without a message.
    if (hf.pmesh->npolys == 0) return;
    // A span is at least one cell thick, so a flat surface's span tops out one cell above it.
    // With the heightfield's floor on a whole cell, lowering the polygons (and their detail
    // points) by one cell puts a surface at a whole number of cells exactly on it.
    for (int i = 0; i < hf.dmesh->nverts; ++i) hf.dmesh->verts[i * 3 + 1] -= cfg.ch;

    // Recast areas are 1 + the source's area; Detour keeps the area and one flag bit for it.
    std::vector<unsigned short> flags(static_cast<size_t>(hf.pmesh->npolys));
    // Recast area 4, for example, becomes Detour area 3 with flag 1 << 3 = 8. The clamp keeps the
    // shift inside the 16 bits of a flag.
    for (int i = 0; i < hf.pmesh->npolys; ++i) {
        int area = std::clamp(static_cast<int>(hf.pmesh->areas[i]) - 1, 0, NavMesh::kMaxAreas - 1);
        hf.pmesh->areas[i] = static_cast<unsigned char>(area);
        flags[static_cast<size_t>(i)] = static_cast<unsigned short>(1u << area);
    }
    // These pointers only borrow from hf and flags; dtCreateNavMeshData copies what it needs into
    // its own buffer before they go out of scope.
    dtNavMeshCreateParams p{};
    p.verts = hf.pmesh->verts;
    p.vertCount = hf.pmesh->nverts;
    p.polys = hf.pmesh->polys;
    p.polyAreas = hf.pmesh->areas;
    p.polyFlags = flags.data();
    p.polyCount = hf.pmesh->npolys;
    p.nvp = hf.pmesh->nvp;
    p.detailMeshes = hf.dmesh->meshes;
    p.detailVerts = hf.dmesh->verts;
    p.detailVertsCount = hf.dmesh->nverts;
    p.detailTris = hf.dmesh->tris;
    p.detailTriCount = hf.dmesh->ntris;
    // The agent's sizes go in here in metres, not in the cell counts that cfg holds.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = job.tx;
    p.tileY = job.ty;
    p.tileLayer = 0;
    rcVcopy(p.bmin, hf.pmesh->bmin);
    // Polygon vertices are stored as cell counts from bmin, so lowering bmin lowers them all,
    // matching the detail points shifted above. With 0.25 m cells and a lowest floor at 1.0, the
    // grid starts at 0.75, the floor's span tops out two cells up at 1.25, and this brings it back
    // to 1.0.
    p.bmin[1] -= cfg.ch;
    rcVcopy(p.bmax, hf.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &job.data, &job.size)) return fail("tile data");
    job.polygons = hf.pmesh->npolys;
}

// Returns null when all settings are usable, otherwise the message for the first bad one. The
// build and EstimateWork both rely on it before they divide by the cell sizes.
const char* CheckSettings(const NavMeshBuildSettings& s) {
    using S = NavMeshBuildSettings;
    // The isfinite tests reject infinities and NaN. This range includes both ends, while
    // positiveUpTo leaves out zero.
    auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    auto positiveUpTo = [](float v, float hi) { return std::isfinite(v) && v > 0 && v <= hi; };
    if (!within(s.cellSize, S::kMinCellSize, S::kMaxCellSize)) return "cell size must be in 0.05..2";
    if (!within(s.cellHeight, S::kMinCellHeight, S::kMaxCellHeight)) return "cell height must be in 0.02..2";
    if (!positiveUpTo(s.agentRadius, S::kMaxAgentRadius)) return "agent radius must be above 0 and at most 5";
    if (!positiveUpTo(s.agentHeight, S::kMaxAgentHeight)) return "agent height must be above 0 and at most 20";
    if (!within(s.agentClimb, 0, S::kMaxAgentClimb)) return "agent climb must be in 0..10";
    // 90 itself is excluded: its cosine is about 0, so a vertical wall could pass as floor.
    if (!std::isfinite(s.agentSlope) || s.agentSlope < 0 || s.agentSlope >= 90) return "agent slope must be in 0..90";
    if (s.tileSize < 16 || s.tileSize > 1024) return "tile size must be in 16..1024";
    if (!within(s.minRegionArea, 0, S::kMaxMinRegionArea)) return "minimum region area must be in 0..10000";
    return nullptr;
}

// The voxels around a tile that it reads from its neighbours: the agent's radius and a margin.
int BorderCells(const NavMeshBuildSettings& s) { return static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3; }

// The smallest number of bits that can number v items: 1 gives 0, 5 gives 3 and 8 gives 3. v must
// not exceed 2^31, or the shift would run past the width of the type.
int Log2Ceil(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

}  // namespace
}  // namespace nav

// Predicts the cost without building anything. A 100 by 50 m level with 64 cell tiles of 0.25 m
// (16 m) needs 7 by 4 = 28 tiles; a 0.5 m radius gives a 5 cell border, so 74 cells per side and
// 28 * 74 * 74 = 153328 cells. Bad settings return the default value.
NavMeshBuildWork NavMesh::EstimateWork(const NavMeshBuildSettings& s, const Vector3& size) {
    NavMeshBuildWork w;
    if (nav::CheckSettings(s)) return w;
    const double tileWorld = static_cast<double>(s.tileSize) * s.cellSize;
    // A flat or negative extent still counts as one tile, as it does in the build.
    const auto across = [&](float metres) {
        return std::max(1.0, std::ceil(std::max(0.0, static_cast<double>(metres)) / tileWorld));
    };
    const double tw = across(size.x), th = across(size.z);
    w.tileCellsPerSide = s.tileSize + 2 * nav::BorderCells(s);
    // Capped so that the conversion to int cannot overflow; the cell count stays a double and is
    // not capped.
    w.tiles = static_cast<int>(std::min(tw * th, 1e9));
    w.cells = tw * th * static_cast<double>(w.tileCellsPerSide) * w.tileCellsPerSide;
    w.heightCells = (std::max(0.0f, size.y) + s.agentHeight) / s.cellHeight + 2;
    return w;
}

namespace nav {

// Gathers the sources into one soup, sorts its triangles into tiles, builds the tiles in parallel
// and then adds them to the mesh on the calling thread. A bad source or a failed tile is logged
// and left out; bad settings, excessive size or nothing walkable give an empty result with no
// mesh.
BuiltMesh BuildDetourMesh(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& s) {
    BuiltMesh out;
    if (const char* bad = CheckSettings(s)) {
        Debug::LogError(std::string("[NavMesh] Bad build settings: ") + bad + "; no navigation mesh.");
        return out;
    }
    const float walkableCos = std::cos(s.agentSlope * Mathf::Deg2Rad);
    Soup soup;
    for (size_t i = 0; i < sources.size(); ++i) {
        const auto& src = sources[i];
        // This range lets AddTriangle store area + 1 in a byte and BuildTile give each area its
        // own flag bit.
        if (src.area < 0 || src.area >= NavMesh::kMaxAreas) {
            Debug::LogError("[NavMesh] Source " + std::to_string(i) + " has area " + std::to_string(src.area) +
                            " outside 0..15; skipped.");
            continue;
        }
        if (src.shape == NavMeshSourceShape::Box) {
            if (!AddBox(soup, src, walkableCos))
                Debug::LogError("[NavMesh] Source " + std::to_string(i) + " has a corner that is not a number; skipped.");
        } else {
            AddMesh(soup, src, walkableCos, i);
        }
    }
    if (soup.walkable == 0) {
        Debug::LogWarning("[NavMesh] The level has no walkable geometry; no navigation mesh.");
        return out;
    }

    float bmin[3], bmax[3];
    // Covers every vertex in the soup, obstacles included, so a tall or distant obstacle enlarges
    // the grid as well.
    rcCalcBounds(soup.verts.data(), static_cast<int>(soup.verts.size() / 3), bmin, bmax);
    // One cell below the rounded value: with 0.25 m cells a lowest point of -0.3 rounds down to
    // -0.5 and the grid starts at -0.75. BuildTile's one-cell lowering relies on this alignment.
    bmin[1] = std::floor(bmin[1] / s.cellHeight) * s.cellHeight - s.cellHeight;  // on a whole cell
    bmax[1] += s.agentHeight;  // headroom above the highest floor

    {
        // Bounds on the work, before any of it is done: a level can ask for hours and gigabytes.
        const Vector3 size(bmax[0] - bmin[0], bmax[1] - s.agentHeight - bmin[1], bmax[2] - bmin[2]);
        // The size passed in leaves out the headroom added to bmax, because EstimateWork adds the
        // agent's height itself.
        const NavMeshBuildWork work = NavMesh::EstimateWork(s, size);
        std::string why;
        if (work.tileCellsPerSide > NavMesh::kMaxTileCellsPerSide)
            why = "a tile would be " + std::to_string(work.tileCellsPerSide) + " cells across (the agent radius over the cell size sets its border), more than " +
                  std::to_string(NavMesh::kMaxTileCellsPerSide);
        else if (work.tiles > NavMesh::kMaxTiles)
            why = "the level needs " + std::to_string(work.tiles) + " tiles, more than " + std::to_string(NavMesh::kMaxTiles) +
                  "; raise the tile or cell size";
        else if (work.cells > NavMesh::kMaxCells)
            why = "the level needs " + std::to_string(static_cast<long long>(work.cells)) + " cells, more than " +
                  std::to_string(static_cast<long long>(NavMesh::kMaxCells)) + "; raise the cell size";
        else if (work.heightCells > NavMesh::kMaxHeightCells)
            why = "the level is " + std::to_string(static_cast<long long>(work.heightCells)) + " cells high, more than " +
                  std::to_string(static_cast<long long>(NavMesh::kMaxHeightCells)) + "; raise the cell height";
        if (!why.empty()) {
            Debug::LogError("[NavMesh] Bad build settings: " + why + "; no navigation mesh.");
            return out;
        }
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so voxels never make the agent smaller or
    // more able than asked. With 0.3 m cells, a height of 2.0 gives 7, a climb of 0.4 gives 1 and
    // a radius of 0.5 gives 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Recast counts this in cells: 12 m at 0.25 m per cell is 48.
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Square metres become cell counts by dividing by one cell's area: at 0.25 m, 2 square metres
    // are 32 cells, and the 20 below are 320.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (s.cellSize * s.cellSize));
    // Six is the most vertices Detour accepts in a polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = BorderCells(s);
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;

    // BuildTile and the mesh parameters use this same width; if they differed, tiles would not
    // line up with Detour's grid.
    const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
    const int tw = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
    const int th = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));

    // Each triangle goes to every tile its footprint (widened by the tile border) touches.
    std::vector<TileJob> jobs(static_cast<size_t>(tw * th));
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            jobs[static_cast<size_t>(y * tw + x)].tx = x;
            jobs[static_cast<size_t>(y * tw + x)].ty = y;
        }
    const float border = static_cast<float>(cfg.borderSize) * s.cellSize;
    const int triCount = static_cast<int>(soup.areas.size());
    for (int t = 0; t < triCount; ++t) {
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k) {
            const float* v = soup.V(soup.tris[static_cast<size_t>(t * 3 + k)]);
            lo[0] = std::min(lo[0], v[0]);
            hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]);
            hi[1] = std::max(hi[1], v[2]);
        }
        // With 16 m tiles and a 1.25 m border, a triangle from 14.9 to 15.5 m goes to tiles 0 and
        // 1, since 13.65 / 16 floors to 0 and 16.75 / 16 to 1. The clamp holds the outermost
        // tiles, where the border reaches past the level or a point lies exactly on the far edge.
        int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - border - bmin[0]) / tileWorld)), 0, tw - 1);
        int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + border - bmin[0]) / tileWorld)), 0, tw - 1);
        int y0 = std::clamp(static_cast<int>(std::floor((lo[1] - border - bmin[2]) / tileWorld)), 0, th - 1);
        int y1 = std::clamp(static_cast<int>(std::floor((hi[1] + border - bmin[2]) / tileWorld)), 0, th - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) jobs[static_cast<size_t>(y * tw + x)].tris.push_back(t);
    }

    // Workers claim jobs by incrementing this counter, so no two get the same index and the jobs
    // need no lock.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++)
            if (!jobs[i].tris.empty()) BuildTile(soup, cfg, bmin, bmax, s, jobs[i]);
    };
    // hardware_concurrency may return 0, hence the floor of one. There are at most four threads,
    // and no more than there are tiles.
    const unsigned threads = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()),
                                                static_cast<unsigned>(std::min<size_t>(jobs.size(), 4)));
    {
        // The calling thread works too, so the pool holds one thread fewer. Leaving this scope
        // joins the pool, which must happen before the jobs are read below.
        std::vector<std::jthread> pool;
        for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
        work();
    }

    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
    dtNavMeshParams params{};
    rcVcopy(params.orig, bmin);
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    // Tile and polygon numbers share the bits of a reference. 28 tiles take 5 bits, leaving the
    // full 16 for polygons; 1024 tiles take 10, leaving 12, or 4096 polygons per tile.
    const int tileBits = Log2Ceil(static_cast<unsigned>(tw * th));
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << std::min(16, 22 - tileBits);  // 32-bit references keep 10 bits of salt
    bool ok = mesh && dtStatusSucceed(mesh->init(&params));
    if (!ok) Debug::LogError("[NavMesh] Could not set up the navigation mesh.");
    // Runs even when the mesh could not be set up, because the tile buffers still have to be
    // freed.
    for (auto& job : jobs) {
        if (!job.error.empty())
            Debug::LogError("[NavMesh] Tile " + std::to_string(job.tx) + "," + std::to_string(job.ty) + " failed at " +
                            job.error + "; it is left out.");
        if (!job.data) continue;
        // A tile with more polygons than a reference can number is refused. DT_TILE_FREE_DATA
        // passes the buffer to the mesh only when addTile succeeds; otherwise it still belongs to
        // the job and is freed below.
        if (ok && job.polygons <= params.maxPolys &&
            dtStatusSucceed(mesh->addTile(job.data, job.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            ++out.tiles;
            out.polygons += job.polygons;
        } else {
            if (ok)
                Debug::LogError("[NavMesh] Tile " + std::to_string(job.tx) + "," + std::to_string(job.ty) +
                                " could not be added; it is left out.");
            dtFree(job.data);
        }
        job.data = nullptr;
    }
    if (!ok || out.tiles == 0) {
        if (ok) Debug::LogWarning("[NavMesh] The level has no walkable geometry; no navigation mesh.");
        // Clears the counts as well; the local mesh is freed on return. A setup failure was
        // already logged above, so only the empty case warns here.
        out = {};
        return out;
    }
    out.mesh = std::move(mesh);
    return out;
}

}  // namespace nav
}  // namespace engine
