#pragma once
// Private to engine/nav: the navigation module's state, shared by the module, the mesh
// queries and the agents.

#include <array>
#include <string>
#include <vector>

#include "engine/nav/NavModule.h"
#include "engine/nav/internal/NavBackend.h"

namespace engine {

struct NavModule::Impl {
    std::unique_ptr<dtNavMesh, nav::NavMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, nav::QueryDeleter> query;
    std::unique_ptr<dtCrowd, nav::CrowdDeleter> crowd;
    dtQueryFilter filter;  // every area, at the mesh-wide costs
    std::array<float, NavMesh::kMaxAreas> areaCosts;  // mesh-wide, kept across builds
    NavMeshBuildSettings settings;
    int tiles = 0;
    int polygons = 0;

    std::vector<NavMeshAgent*> registered;  // enabled agents; an agent leaves in its OnDisable
    std::vector<nav::CrowdSlot> slots;      // by Detour agent index
    int placed = 0;
    float clock = 0;  // seconds of crowd steps
    bool shutDown = false;

    void Install(nav::BuiltMesh built, const NavMeshBuildSettings& s);
    void Uninstall();

    void Register(NavMeshAgent& a);
    void Unregister(NavMeshAgent& a);
    // Joins the crowd at the mesh point near `position` (the object's origin); logs once and
    // stays out when there is none.
    bool Place(NavMeshAgent& a, const Vector3& position);
    void Unplace(NavMeshAgent& a);
    // The crowd agent behind a, or null when its handle is stale or it is not placed.
    dtCrowdAgent* AgentOf(const NavMeshAgent& a) const;
    // Hands the agent's destination to the crowd: a slide of the path's end when short, else
    // a full request.
    void RequestDestination(NavMeshAgent& a, dtCrowdAgent& ag, bool allowSlide);
    void LogInert(NavMeshAgent& a, const std::string& why);
};

}  // namespace engine
