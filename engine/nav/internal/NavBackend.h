#pragma once
// Private to engine/nav: the Detour objects behind the navigation module, and the one place
// where engine coordinates (left-handed: X right, Y up, Z forward) become Detour's
// (right-handed, Y up) and back. The mirror is a flip of Z; it also reverses triangle winding,
// which the mesh builder undoes where it hands triangles to Recast.

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {

class NavMeshAgent;

namespace nav {

struct DtVec {
    float v[3];
    const float* data() const { return v; }
    float* data() { return v; }
};

inline DtVec ToDetour(const Vector3& p) { return {{p.x, p.y, -p.z}}; }
inline Vector3 FromDetour(const float* p) { return {p[0], p[1], -p[2]}; }

// Polygon flags carry one bit per area, so an area mask is a Detour include-flag set.
inline unsigned short AreaMaskToFlags(int areaMask) { return static_cast<unsigned short>(areaMask & 0xffff); }

struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Builds a Detour mesh from the sources; null (after logging why) when there is nothing to walk.
struct BuiltMesh {
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    int tiles = 0;
    int polygons = 0;
};
BuiltMesh BuildDetourMesh(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& settings);

// The nearest point on the mesh to `center` inside a sphere of `maxDistance`; 0 when none.
dtPolyRef NearestWithin(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center,
                        float maxDistance, float* nearest);

// Moves an agent's path end to `target` along the surface when that is a short hop from the
// current end, instead of a new search: the cheap re-plan of a chase. False when a full
// request is needed.
bool AdjustMoveTarget(dtCrowdAgent& agent, dtNavMeshQuery& query, const dtQueryFilter& filter, const float* target);

// A crowd over `mesh` set up the way the module runs it: one obstacle-avoidance slot per
// quality, Low in slot 0 to High in slot 3.
std::unique_ptr<dtCrowd, CrowdDeleter> MakeCrowd(dtNavMesh& mesh, int maxAgents, float maxAgentRadius);
// `avoid` false walks without avoidance whatever the quality.
dtCrowdAgentParams AgentParams(float radius, float height, float speed, float acceleration,
                               ObstacleAvoidanceType quality = ObstacleAvoidanceType::MedQualityObstacleAvoidance,
                               bool avoid = true);
// The filter the agents' paths use: every area, at the costs given.
void ApplyAreaCosts(dtQueryFilter& filter, const std::array<float, NavMesh::kMaxAreas>& costs);

// Half extents of the box in which an agent must find the mesh to be placed or warped, and
// in which a destination is snapped to it.
inline constexpr float kPlaceHorizontal = 1.0f;
inline constexpr float kPlaceVertical = 2.0f;
inline constexpr float kTargetExtent = 5.0f;
// A chase target that moved less than this slides the end of the path; farther, or once the
// path is older than kReplanInterval seconds, it is searched afresh.
inline constexpr float kSlideDistance = 1.0f;
inline constexpr float kReplanInterval = 1.0f;
// An agent on a path that cannot reach its destination is held still once it is this close to
// the path's end (the crowd itself slows into the end and would keep nudging it there).
inline constexpr float kPathEndArrival = 0.05f;

// A crowd slot pairs Detour's bare agent index with a generation, so a stale handle is caught.
struct CrowdSlot {
    NavMeshAgent* agent = nullptr;
    uint32_t generation = 0;
};

}  // namespace nav
}  // namespace engine
