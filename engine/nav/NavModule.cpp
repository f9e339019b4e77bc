// The navigation module: mesh installation, the crowd step with its transform write-back, and
// the mesh queries.
#include "engine/nav/NavModule.h"

#include <recastnavigation/DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/internal/NavModuleImpl.h"

namespace engine {
namespace nav {

// Keeps a Detour mesh, its query object and a crowd together in one Impl, and drives agents and
// path queries from them. Install swaps in a freshly built mesh and places the registered agents
// again; Uninstall takes the agents out and drops all three objects. Step then reconciles objects
// with their crowd agents, advances the crowd and writes positions back. The NavMesh functions
// reach the same Impl through the current engine and fail or return empty results without a mesh.
// Positions cross into Detour space through ToDetour and return through FromDetour.
dtPolyRef NearestWithin(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center,
                        float maxDistance, float* nearest) {
    // Detour's own nearest-polygon search ranks by height above the polygon first; the
    // spawners want the nearest point in a sphere, so every polygon in the box is measured.
    struct Closest final : dtPolyQuery {
        const dtNavMeshQuery& q;
        const float* c;
        float best2;
        dtPolyRef ref = 0;
        float point[3] = {0, 0, 0};
        // Starting best2 at the squared radius turns the box query into a sphere test: with a
        // radius of 2, a point 2.5 away gives 6.25 > 4 and is dropped.
        Closest(const dtNavMeshQuery& query, const float* center, float max) : q(query), c(center), best2(max * max) {}
        void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
            for (int i = 0; i < count; ++i) {
                float p[3];
                if (dtStatusFailed(q.closestPointOnPoly(refs[i], c, p, nullptr))) continue;
                float d2 = dtVdistSqr(c, p);
                if (d2 <= best2) {
                    best2 = d2;
                    ref = refs[i];
                    dtVcopy(point, p);
                }
            }
        }
    };
    // The negated comparison also rejects a NaN distance, which `maxDistance < 0` would let
    // through. An infinite distance passes here and is cut down below.
    if (!(maxDistance >= 0) || !std::isfinite(center[0]) || !std::isfinite(center[1]) || !std::isfinite(center[2]))
        return 0;
    // A huge radius is bounded by the mesh anyway; keep the box finite.
    float r = std::min(maxDistance, 1.0e6f);
    Closest closest(query, center, r);
    const float ext[3] = {r, r, r};
    query.queryPolygons(center, ext, &filter, &closest);
    // `nearest` is written only on success, so callers must test the returned reference before
    // reading it.
    if (closest.ref) dtVcopy(nearest, closest.point);
    return closest.ref;
}

// Slides the corridor's end along the surface and accepts the result only if it really reached the
// target. A partial, empty or outdated corridor has no end worth sliding. A false return may come
// after the corridor was already changed, so the caller must follow it with a full move request.
bool AdjustMoveTarget(dtCrowdAgent& ag, dtNavMeshQuery& query, const dtQueryFilter& filter, const float* target) {
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID || ag.partial || ag.targetReplan || ag.corridor.getPathCount() == 0)
        return false;
    if (!ag.corridor.moveTargetPosition(target, &query, &filter)) return false;
    const float* end = ag.corridor.getTarget();
    // Stopped short by a wall: only a search finds the way round it.
    if (dtVdist2DSqr(end, target) > 0.01f || std::fabs(end[1] - target[1]) > 0.5f) return false;
    // The crowd's own record of the target must match the moved corridor; the next slide measures
    // its distance from targetPos.
    dtVcopy(ag.targetPos, end);
    ag.targetRef = ag.corridor.getLastPoly();
    return true;
}

std::unique_ptr<dtCrowd, CrowdDeleter> MakeCrowd(dtNavMesh& mesh, int maxAgents, float maxAgentRadius) {
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
    // On a failed init the unique_ptr frees the half-made crowd.
    if (!crowd || !crowd->init(maxAgents, maxAgentRadius, &mesh)) return nullptr;
    // Adaptive sampling: rings of `divs` directions, refined `depth` times around the best.
    struct Quality {
        unsigned char divs, rings, depth;
    };
    constexpr Quality kQualities[] = {{5, 2, 1}, {7, 2, 2}, {7, 2, 3}, {7, 3, 3}};  // Low, Medium, Good, High
    // The index written here is the one AgentParams selects with `q - 1`, so the table order and
    // that formula must change together.
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p{};
        p.velBias = 0.5f;
        p.weightDesVel = 2.0f;
        p.weightCurVel = 0.75f;
        p.weightSide = 0.75f;
        p.weightToi = 2.5f;
        p.horizTime = 2.5f;
        p.gridSize = 33;
        p.adaptiveDivs = kQualities[i].divs;
        p.adaptiveRings = kQualities[i].rings;
        p.adaptiveDepth = kQualities[i].depth;
        crowd->setObstacleAvoidanceParams(i, &p);
    }
    return crowd;
}

dtCrowdAgentParams AgentParams(float radius, float height, float speed, float acceleration,
                               ObstacleAvoidanceType quality, bool avoid) {
    dtCrowdAgentParams p{};
    p.radius = radius;
    p.height = height;
    p.maxAcceleration = acceleration;
    p.maxSpeed = speed;
    // Both ranges grow with the agent: a radius of 0.5 looks 6 units around for neighbours and
    // shortens its path over up to 15.
    p.collisionQueryRange = radius * 12.0f;
    p.pathOptimizationRange = radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    const int q = static_cast<int>(quality);
    if (avoid && q >= 1 && q <= 4) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    // Quality 1 maps to slot 0 and 4 to slot 3. Quality 0 would give -1, so it is clamped to a
    // valid slot, which goes unused because the avoidance flag is off.
    p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(q - 1, 0, 3));
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
}

void ApplyAreaCosts(dtQueryFilter& filter, const std::array<float, NavMesh::kMaxAreas>& costs) {
    // Opens the filter to every polygon flag, so a caller that wants an area mask must set its
    // include flags after this call.
    filter.setIncludeFlags(0xffff);
    filter.setExcludeFlags(0);
    for (int i = 0; i < NavMesh::kMaxAreas; ++i) filter.setAreaCost(i, costs[static_cast<size_t>(i)]);
}

}  // namespace nav

// ---- module state ----

void NavModule::Impl::Install(nav::BuiltMesh built, const NavMeshBuildSettings& s) {
    // The old mesh goes first, so a failure further down leaves the module with no mesh rather
    // than the previous one.
    Uninstall();
    if (!built.mesh) return;
    std::unique_ptr<dtNavMeshQuery, nav::QueryDeleter> q(dtAllocNavMeshQuery());
    if (!q || dtStatusFailed(q->init(built.mesh.get(), 4096))) {
        Debug::LogError("[NavMesh] Could not set up the mesh query.");
        return;
    }
    // This is the largest agent radius the crowd is laid out for: a build radius of 0.4 gives the
    // floor of 2, a radius of 1 gives 4.
    auto c = nav::MakeCrowd(*built.mesh, kMaxAgents, std::max(2.0f, s.agentRadius * 4.0f));
    if (!c) {
        Debug::LogError("[NavMesh] Could not set up the crowd.");
        return;
    }
    // The members are filled only once all three objects exist, so a set crowd implies a mesh and
    // a query. Moving the pointers leaves the mesh at its address, which the query and crowd hold.
    mesh = std::move(built.mesh);
    query = std::move(q);
    crowd = std::move(c);
    nav::ApplyAreaCosts(*crowd->getEditableFilter(0), areaCosts);
    settings = s;
    tiles = built.tiles;
    polygons = built.polygons;
    // Resetting the generations is harmless because Uninstall has already cleared each registered
    // agent's index. The slots must be sized before Place writes to them.
    slots.assign(kMaxAgents, {});
    // Agents already enabled join the new mesh where their objects stand.
    for (NavMeshAgent* a : registered) Place(*a, a->transform()->position());
}

// Agents leave while the crowd still exists, then the crowd and the query go before the mesh they
// point into. The registered list, area costs and clock survive for the next build.
void NavModule::Impl::Uninstall() {
    for (NavMeshAgent* a : registered) Unplace(*a);
    crowd.reset();
    query.reset();
    mesh.reset();
    tiles = polygons = 0;
}

void NavModule::Impl::Register(NavMeshAgent& a) {
    if (shutDown || a.registryIndex_ >= 0) return;
    a.registryIndex_ = static_cast<int>(registered.size());
    registered.push_back(&a);
    a.offMeshLogged_ = false;
    Place(a, a.transform()->position());
}

// Removes in constant time by moving the last agent into the gap: taking index 0 out of three puts
// the agent from index 2 at 0. The agent's own index is cleared last, because when it is the last
// entry the swap writes to it as well.
void NavModule::Impl::Unregister(NavMeshAgent& a) {
    if (a.registryIndex_ < 0) return;
    Unplace(a);
    auto i = static_cast<size_t>(a.registryIndex_);
    registered[i] = registered.back();
    registered[i]->registryIndex_ = static_cast<int>(i);
    registered.pop_back();
    a.registryIndex_ = -1;
    a.hasDestination_ = false;
    a.brake_ = NavMeshAgent::Brake::None;
}

// Warns once per spell off the crowd; Register and a successful Place arm the message again.
void NavModule::Impl::LogInert(NavMeshAgent& a, const std::string& why) {
    if (a.offMeshLogged_) return;
    a.offMeshLogged_ = true;
    Debug::LogWarning("[NavMeshAgent] " + a.name() + " " + why + "; it stays where it is.");
}

bool NavModule::Impl::Place(NavMeshAgent& a, const Vector3& position) {
    Unplace(a);
    // Recorded even when placing fails, so Step tries an inert agent again only after its object
    // has moved, not on each frame.
    a.written_ = position;
    if (!crowd) {
        LogInert(a, "has no navigation mesh to walk on");
        return false;
    }
    // The crowd walks the feet while the object's origin sits baseOffset_ higher: with an offset
    // of 1, an object at height 1 is looked up at 0. Step adds the offset back.
    Vector3 feet = position - Vector3(0, a.baseOffset_, 0);
    nav::DtVec c = nav::ToDetour(feet);
    const float ext[3] = {nav::kPlaceHorizontal, nav::kPlaceVertical, nav::kPlaceHorizontal};
    dtPolyRef ref = 0;
    float nearest[3];
    // The search can succeed without finding a polygon, so the reference is tested as well as the
    // status.
    bool ok = std::isfinite(feet.x) && std::isfinite(feet.y) && std::isfinite(feet.z) &&
              dtStatusSucceed(query->findNearestPoly(c.v, ext, &filter, &ref, nearest)) && ref != 0;
    if (!ok) {
        LogInert(a, "is not on the navigation mesh");
        return false;
    }
    a.finalApproach_ = false;
    dtCrowdAgentParams p = nav::AgentParams(a.radius_, a.height_, a.speed_, a.acceleration_, a.avoidance_);
    int idx = crowd->addAgent(nearest, &p);
    if (idx < 0) {
        LogInert(a, "finds the crowd full (" + std::to_string(kMaxAgents) + " agents)");
        return false;
    }
    auto& slot = slots[static_cast<size_t>(idx)];
    slot.agent = &a;
    // The count rises on joining and on leaving, so a handle from an earlier use of the slot no
    // longer matches: the first agent gets 1, its removal makes it 2, the next agent gets 3.
    ++slot.generation;
    a.crowdIndex_ = idx;
    a.crowdGeneration_ = slot.generation;
    a.offMeshLogged_ = false;
    a.brake_ = NavMeshAgent::Brake::None;
    ++placed;
    // A zero velocity request holds a stopped agent in place in its new slot.
    if (a.isStopped_) {
        const float zero[3] = {0, 0, 0};
        crowd->requestMoveVelocity(idx, zero);
    }
    // A new crowd agent has no target: hand it the destination kept from before.
    if (a.hasDestination_) {
        // The flag drops first, so whether the agent has a destination afterwards is up to
        // SetDestination.
        a.hasDestination_ = false;
        a.SetDestination(a.destination_);
    }
    return true;
}

void NavModule::Impl::Unplace(NavMeshAgent& a) {
    if (a.crowdIndex_ < 0) return;
    auto& slot = slots[static_cast<size_t>(a.crowdIndex_)];
    // A handle that no longer matches its slot is simply forgotten; removing by index alone could
    // take another agent out of the crowd.
    if (crowd && slot.agent == &a && slot.generation == a.crowdGeneration_) {
        crowd->removeAgent(a.crowdIndex_);
        slot.agent = nullptr;
        ++slot.generation;
        --placed;
    }
    a.crowdIndex_ = -1;
}

dtCrowdAgent* NavModule::Impl::AgentOf(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || !crowd) return nullptr;
    const auto& slot = slots[static_cast<size_t>(a.crowdIndex_)];
    if (slot.agent != &a || slot.generation != a.crowdGeneration_) return nullptr;
    return crowd->getEditableAgent(a.crowdIndex_);
}

void NavModule::Impl::RequestDestination(NavMeshAgent& a, dtCrowdAgent& ag, bool allowSlide) {
    // The final approach belongs to the path being replaced, so it ends before the new request.
    if (a.finalApproach_) {
        a.finalApproach_ = false;
        a.PushParams();
    }
    nav::DtVec t = nav::ToDetour(a.destination_);
    // The slide comes last in the test because it changes the corridor. It leaves lastFullPlan_
    // alone, so a target creeping 0.3 at a time can slide repeatedly, but a full search still
    // follows once the interval has passed.
    if (allowSlide && clock - a.lastFullPlan_ < nav::kReplanInterval &&
        dtVdistSqr(t.v, ag.targetPos) <= nav::kSlideDistance * nav::kSlideDistance &&
        nav::AdjustMoveTarget(ag, *query, filter, t.v))
        return;
    // This only files the request; the crowd searches for the path during its updates.
    // destinationRef_ must be the polygon that destination_ lies on.
    crowd->requestMoveTarget(a.crowdIndex_, a.destinationRef_, t.v);
    a.lastFullPlan_ = clock;
}

// ---- module ----

NavModule::NavModule() : impl_(std::make_unique<Impl>()) {
    impl_->areaCosts.fill(1.0f);
    nav::ApplyAreaCosts(impl_->filter, impl_->areaCosts);
}

// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
NavModule::~NavModule() = default;

NavModule& NavModule::Current() { return Engine::Current().Module<NavModule>(); }

bool NavModule::hasMesh() const { return impl_->crowd != nullptr; }
int NavModule::crowdAgentCount() const { return impl_->placed; }
int NavModule::registeredAgentCount() const { return static_cast<int>(impl_->registered.size()); }

void NavModule::OnAnimate() { Step(Time::deltaTime()); }

void NavModule::OnShutdown() {
    Impl& I = *impl_;
    I.Uninstall();
    // With the index cleared, a later Unregister returns at once instead of indexing the emptied
    // list. The shutDown flag likewise turns away later Register and Build calls.
    for (NavMeshAgent* a : I.registered) a->registryIndex_ = -1;
    I.registered.clear();
    I.shutDown = true;
}

void NavModule::Step(float dt) {
    Impl& I = *impl_;
    // A zero, negative or NaN step does nothing at all, so during a pause objects moved by code
    // are picked up at the next positive step.
    if (!I.crowd || !(dt > 0)) return;
    I.clock += dt;
    constexpr float kMovedByCode2 = 1e-6f;
    const float zero[3] = {0, 0, 0};

    // Before the step: agents whose objects were moved by code jump there; inert agents moved
    // by code try to join; agents within their stopping distance, or at the end of a path that
    // cannot reach the destination (where the crowd would keep nudging them), brake.
    for (size_t i = 0; i < I.registered.size(); ++i) {
        NavMeshAgent& a = *I.registered[i];
        if (a.crowdIndex_ < 0) {
            Vector3 p = a.transform()->position();
            // The threshold is squared, so a shift of more than 0.001 units counts as a move.
            if (Vector::SqrMagnitude(p - a.written_) > kMovedByCode2) I.Place(a, p);
            continue;
        }
        if (a.updatePosition_) {
            Vector3 p = a.transform()->position();
            if (Vector::SqrMagnitude(p - a.written_) > kMovedByCode2 && !a.Warp(p)) continue;
        }
        if (!a.hasDestination_ || a.isStopped_ || a.brake_ != NavMeshAgent::Brake::None || a.pathPending()) continue;
        dtCrowdAgent* ag = I.crowd->getEditableAgent(a.crowdIndex_);
        // An agent without a finished path, or one steered by velocity, has no path end to brake
        // at.
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        float rem = a.remainingDistance();
        // For a radius of 0.5 the final approach starts within 1 unit of the end, and it is
        // entered once per path request.
        if (ag->partial && !a.finalApproach_ && rem <= 2 * a.radius_) {
            a.finalApproach_ = true;
            a.PushParams();
        }
        auto brake = NavMeshAgent::Brake::None;
        // The stopping distance wins over the path end: at 2 with 1.8 remaining, the brake is
        // Stopping even on a partial path. A distance of 0 never brakes here.
        if (a.stoppingDistance_ > 0 && rem <= a.stoppingDistance_)
            brake = NavMeshAgent::Brake::Stopping;
        else if (ag->partial && rem <= nav::kPathEndArrival)
            brake = NavMeshAgent::Brake::PathEnd;
        if (brake == NavMeshAgent::Brake::None) continue;
        a.brake_ = brake;
        // The zero velocity request replaces the crowd's move target, so the destination and the
        // path's end are kept on the agent.
        a.brakeFrom_ = a.destination_;
        a.brakeEnd_ = nav::FromDetour(ag->corridor.getTarget());
        I.crowd->requestMoveVelocity(a.crowdIndex_, zero);
    }

    I.crowd->update(dt, nullptr);

    // After it: objects follow their agents and turn toward their motion.
    for (NavMeshAgent* ap : I.registered) {
        NavMeshAgent& a = *ap;
        // An agent that does not drive its object's position does not turn it either, whatever
        // updateRotation_ says.
        if (a.crowdIndex_ < 0 || !a.updatePosition_) continue;
        const dtCrowdAgent* ag = I.crowd->getAgent(a.crowdIndex_);
        Vector3 p = nav::FromDetour(ag->npos);
        p.y += a.baseOffset_;
        Transform& tr = *a.transform();
        if (a.updateRotation_) {
            Vector3 v = nav::FromDetour(ag->vel);
            v.y = 0;
            float len2 = Vector::SqrMagnitude(v);
            // Below a speed of 0.01 the direction is mostly noise and dividing by it is unsound,
            // so the object keeps its heading and only its position is written.
            if (len2 > 1e-4f) {
                Quaternion want = Quaternions::LookRotation(v / std::sqrt(len2), Vectors::up);
                // The turn is capped per step: an angular speed of 120 over 0.02 seconds allows
                // 2.4.
                tr.SetPositionAndRotation(p, Quaternions::RotateTowards(tr.rotation(), want, a.angularSpeed_ * dt));
                a.written_ = tr.position();
                continue;
            }
        }
        tr.SetPosition(p);
        // Read back from the transform instead of copied from p, so any rounding in the transform
        // is not taken for a move by code next step.
        a.written_ = tr.position();
    }
}

// ---- mesh ----

namespace {
NavModule::Impl* CurrentImpl() {
    Engine* e = Engine::TryCurrent();
    return e ? &e->Module<NavModule>().impl() : nullptr;
}
}  // namespace

bool NavMesh::Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& settings) {
    NavModule::Impl* I = CurrentImpl();
    if (!I || I->shutDown) return false;
    // The new mesh is built before Install runs, so the old one lasts until then; a build that
    // yields nothing still removes it.
    I->Install(nav::BuildDetourMesh(sources, settings), settings);
    return I->crowd != nullptr;
}

void NavMesh::Clear() {
    if (NavModule::Impl* I = CurrentImpl()) {
        I->Uninstall();
        for (NavMeshAgent* a : I->registered) I->LogInert(*a, "has no navigation mesh to walk on");
    }
}

bool NavMesh::isBuilt() {
    NavModule::Impl* I = CurrentImpl();
    return I && I->crowd;
}
int NavMesh::tileCount() {
    NavModule::Impl* I = CurrentImpl();
    return I ? I->tiles : 0;
}
int NavMesh::polygonCount() {
    NavModule::Impl* I = CurrentImpl();
    return I ? I->polygons : 0;
}

void NavMesh::GetTriangles(std::vector<Vector3>& triangles) {
    triangles.clear();
    NavModule::Impl* I = CurrentImpl();
    if (!I || !I->mesh) return;
    const dtNavMesh& mesh = *I->mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // Tile slots not in use have no header.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Off-mesh connections are links between two points and have no surface to draw.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            auto at = [&](int k) { return nav::FromDetour(&tile->verts[poly.verts[k] * 3]); };
            // Fans each convex polygon from its first vertex: five vertices give (0,1,2), (0,2,3)
            // and (0,3,4).
            for (int k = 2; k < poly.vertCount; ++k) triangles.insert(triangles.end(), {at(0), at(k - 1), at(k)});
        }
    }
}

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    NavModule::Impl* I = CurrentImpl();
    if (!I || !I->query) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(nav::AreaMaskToFlags(areaMask));
    nav::DtVec c = nav::ToDetour(source);
    float p[3];
    dtPolyRef ref = nav::NearestWithin(*I->query, filter, c.v, maxDistance, p);
    if (!ref) return false;
    hit.position = nav::FromDetour(p);
    // The normal is plain up, not the slope of the polygon that was hit.
    hit.normal = Vectors::up;
    hit.distance = Vector::Distance(source, hit.position);
    unsigned char area = 0;
    I->mesh->getPolyArea(ref, &area);
    // The mask has the single bit of the polygon's area: area 3 gives 8.
    hit.mask = 1 << area;
    hit.hit = true;
    return true;
}

namespace {
// Snaps both ends to the mesh, finds the polygon corridor, then pulls it straight into corners.
// Corners are appended, so the caller must clear the path first.
bool FindPath(NavModule::Impl& I, const Vector3& source, const Vector3& target, const dtQueryFilter& filter,
              NavMeshPath& path) {
    const float ext[3] = {nav::kTargetExtent, nav::kTargetExtent, nav::kTargetExtent};
    nav::DtVec s = nav::ToDetour(source), t = nav::ToDetour(target);
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(I.query->findNearestPoly(s.v, ext, &filter, &startRef, start)) || !startRef) return false;
    if (dtStatusFailed(I.query->findNearestPoly(t.v, ext, &filter, &endRef, end)) || !endRef) return false;
    dtPolyRef polys[NavMesh::kMaxPathPolygons];
    int count = 0;
    if (dtStatusFailed(I.query->findPath(startRef, endRef, start, end, &filter, polys, &count, NavMesh::kMaxPathPolygons)) ||
        count == 0)
        return false;
    float endPoint[3];
    dtVcopy(endPoint, end);
    // When the goal is out of reach or the polygon buffer fills up, the corridor ends elsewhere,
    // so the end is moved to the closest point on the last polygon reached.
    if (polys[count - 1] != endRef) I.query->closestPointOnPoly(polys[count - 1], end, endPoint, nullptr);
    float corners[NavMesh::kMaxPathPolygons * 3];
    int ncorners = 0;
    if (dtStatusFailed(I.query->findStraightPath(start, endPoint, polys, count, corners, nullptr, nullptr, &ncorners,
                                                 NavMesh::kMaxPathPolygons)))
        return false;
    path.corners.reserve(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(nav::FromDetour(&corners[i * 3]));
    path.status = polys[count - 1] == endRef ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

bool AreaCostAccepted(int area, float& cost) {
    if (area < 0 || area >= NavMesh::kMaxAreas) {
        Debug::LogWarning("[NavMesh] Area " + std::to_string(area) + " is outside 0..15; its cost is not set.");
        return false;
    }
    if (!(cost >= 1.0f) || !std::isfinite(cost)) {
        Debug::LogWarning("[NavMesh] Area " + std::to_string(area) + " cost " + std::to_string(cost) +
                          " is below 1 or not a number; using 1.");
        cost = 1.0f;
    }
    return true;
}
}  // namespace

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    NavModule::Impl* I = CurrentImpl();
    if (!I || !I->query) return false;
    dtQueryFilter filter;
    nav::ApplyAreaCosts(filter, I->areaCosts);
    // Must follow ApplyAreaCosts, which resets the include flags to everything.
    filter.setIncludeFlags(nav::AreaMaskToFlags(areaMask));
    return FindPath(*I, source, target, filter, path);
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, const NavMeshQueryFilter& f,
                            NavMeshPath& path) {
    path.ClearCorners();
    NavModule::Impl* I = CurrentImpl();
    if (!I || !I->query) return false;
    dtQueryFilter filter;
    // Uses the costs carried by the query's own filter in place of the mesh-wide ones.
    nav::ApplyAreaCosts(filter, f.areaCosts);
    filter.setIncludeFlags(nav::AreaMaskToFlags(f.areaMask));
    return FindPath(*I, source, target, filter, path);
}

void NavMeshQueryFilter::SetAreaCost(int area, float cost) {
    if (AreaCostAccepted(area, cost)) areaCosts[static_cast<size_t>(area)] = cost;
}

void NavMesh::SetAreaCost(int area, float cost) {
    NavModule::Impl* I = CurrentImpl();
    if (!I || !AreaCostAccepted(area, cost)) return;
    // The cost lives in three places: the array seeds later builds and path queries, the module's
    // filter serves slides, and the crowd's filter serves the agents' searches. Updating only some
    // would make them disagree.
    I->areaCosts[static_cast<size_t>(area)] = cost;
    I->filter.setAreaCost(area, cost);
    if (I->crowd) I->crowd->getEditableFilter(0)->setAreaCost(area, cost);
}

float NavMesh::GetAreaCost(int area) {
    NavModule::Impl* I = CurrentImpl();
    // Stored costs start at 1 and are never accepted below it, so 0 cannot be mistaken for a real
    // cost.
    if (!I || area < 0 || area >= kMaxAreas) return 0.0f;
    return I->areaCosts[static_cast<size_t>(area)];
}

}  // namespace engine
