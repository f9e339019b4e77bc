#pragma once
// The navigation mesh: built with Recast from a level's static geometry (a list of build
// sources), tile by tile, and queried for the nearest walkable point and for paths. One mesh per
// engine; building a new one replaces the old and re-places every agent. Without a mesh
// (nothing built yet, an empty level, bad input) every query fails and every agent stays inert.
// Main thread only.

#include <array>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class NavMeshSourceShape { Box, Mesh };

// One piece of static level geometry. A box is centred on its transform's origin with `size`
// as its full extent; a mesh is a triangle list in the transform's local space, front faces
// wound clockwise seen from the front (only surfaces facing up can be walkable).
struct NavMeshBuildSource {
    NavMeshSourceShape shape = NavMeshSourceShape::Box;
    Vector3 size{1, 1, 1};
    std::vector<Vector3> vertices;
    std::vector<int> indices;   // three per triangle
    Matrix4x4 transform{1.0f};  // local to world
    // Solid, so it blocks walking, but none of its surfaces is walkable: a crate, a car.
    bool obstacleOnly = false;
    int area = 0;  // 0..15; bit `area` of an area mask selects it

    static NavMeshBuildSource Box(const Vector3& center, const Vector3& size, bool obstacleOnly = false);
    static NavMeshBuildSource Mesh(std::vector<Vector3> vertices, std::vector<int> indices,
                                   const Matrix4x4& transform = Matrix4x4(1.0f));
};

// How the level is voxelised. Lengths in metres, the slope in degrees. A build refuses values
// outside the limits below, and levels whose voxels would exceed NavMesh's work limits.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;  // walkable edges keep this far from walls and drops
    float agentHeight = 2.0f;  // headroom needed to pass under something
    float agentClimb = 0.4f;   // highest step walked up or down
    float agentSlope = 45.0f;  // steepest walkable surface
    float cellSize = 0.25f;    // voxel width; half the radius keeps edges close to walls
    // Voxel height. Surfaces at whole multiples of it come out exact; others up to one cell low.
    float cellHeight = 0.1f;
    int tileSize = 64;         // voxels per tile side (16..1024)
    float minRegionArea = 2.0f;  // square metres; walkable islands smaller than this are dropped

    static constexpr float kMaxAgentRadius = 5.0f;   // (0, 5]
    static constexpr float kMaxAgentHeight = 20.0f;  // (0, 20]
    static constexpr float kMaxAgentClimb = 10.0f;   // [0, 10]
    static constexpr float kMinCellSize = 0.05f, kMaxCellSize = 2.0f;
    static constexpr float kMinCellHeight = 0.02f, kMaxCellHeight = 2.0f;
    static constexpr float kMaxMinRegionArea = 10000.0f;
};

// What a build of a level asks of Recast, from the settings and the level's size.
struct NavMeshBuildWork {
    int tileCellsPerSide = 0;  // a tile's voxel columns along one side, its border included
    int tiles = 0;
    double cells = 0;          // voxel columns over all tiles, borders included
    double heightCells = 0;    // voxels from the lowest point to the highest plus headroom
};

// Which areas a query may cross and what crossing each costs: a path's cost is its length on
// each polygon times that polygon's area cost, and the cheapest path is taken.
struct NavMeshQueryFilter {
    int areaMask = -1;  // bit `area` set: the area may be crossed (-1: all)
    std::array<float, 16> areaCosts{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float GetAreaCost(int area) const { return area >= 0 && area < 16 ? areaCosts[static_cast<size_t>(area)] : 0.0f; }
    // Costs below 1 would break the search's estimate; they are raised to 1 with a warning, as
    // are areas outside 0..15 ignored.
    void SetAreaCost(int area, float cost);
};

struct NavMeshHit {
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    int mask = 0;  // area mask of the polygon hit
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// Corners of a path from the start to the end point, both included.
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;
    static constexpr int kMaxAreas = 16;  // Detour polygon flags: one bit per area
    // Tiles per mesh: 12 bits of a 32-bit polygon reference, leaving 1,024 polygons per tile.
    static constexpr int kMaxTiles = 4096;
    // Path corners returned by CalculatePath, and polygons a path may cross.
    static constexpr int kMaxPathPolygons = 512;
    // The work a build may take on: a tile of up to 1024 x 1024 voxel columns (about 30 MB
    // while it is built), 16 M columns in all (a few seconds), and the height Recast's spans
    // can hold.
    static constexpr int kMaxTileCellsPerSide = 1024;
    static constexpr double kMaxCells = 16.0 * 1024 * 1024;
    static constexpr double kMaxHeightCells = 8191;

    // The work these settings imply for a level `size` metres across (its bounds).
    static NavMeshBuildWork EstimateWork(const NavMeshBuildSettings& settings, const Vector3& size);

    // Builds the mesh from the sources and installs it, replacing any earlier one. A bad
    // setting or source, or a level with no walkable surface, is logged and leaves no mesh.
    // Returns whether a mesh is installed.
    static bool Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& settings = {});
    static void Clear();
    static bool isBuilt();
    static int tileCount();
    static int polygonCount();
    // Replaces `triangles` with the mesh's polygons as world-space triangles, three points
    // each (the debug overlay's view); empty without a mesh.
    static void GetTriangles(std::vector<Vector3>& triangles);

    // The nearest point on the mesh within maxDistance of source (a sphere), on a polygon of
    // an area in areaMask. False, with hit.hit false, when there is none.
    static bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask);

    // A path between the mesh points nearest to source and target (each within 5 m). True for
    // a complete or a partial path (status says which); false with PathInvalid when either end
    // is not near the mesh.
    static bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path);
    static bool CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) {
        return CalculatePath(source, target, AllAreas, path);
    }
    // The same with the filter's areas and costs instead of the mesh-wide costs.
    static bool CalculatePath(const Vector3& source, const Vector3& target, const NavMeshQueryFilter& filter,
                              NavMeshPath& path);

    // The mesh-wide cost of crossing an area (1 until set), used by the agents and by the
    // queries that take an area mask. Kept across builds; same rules as NavMeshQueryFilter.
    static void SetAreaCost(int area, float cost);
    static float GetAreaCost(int area);
};

}  // namespace engine
