// NavMeshAgent: the component's face over its crowd slot.
#include "engine/nav/NavMeshAgent.h"

#include <recastnavigation/DetourCommon.h>

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/internal/NavModuleImpl.h"

namespace engine {
namespace {

// Keeps an agent's settings and destination on the component and passes them to its crowd agent
// whenever it has one. OnEnable registers the component with the module, and the other methods ask
// AgentOf for the crowd agent each time, treating null as off the mesh. Setters store a value and
// then call PushParams, so it survives while there is no crowd agent. SetDestination, SetIsStopped
// and ResetPath share hasDestination_, isStopped_ and brake_, which together decide whether the
// crowd is asked for a path, and the path queries read those flags along with the crowd's target
// state.
NavModule::Impl* ModuleImpl(bool create) {
    Engine* e = Engine::TryCurrent();
    if (!e) return nullptr;
    if (create) return &e->Module<NavModule>().impl();
    // Without `create` the module is only looked up, so a query or a disable doesn't bring one
    // into being.
    NavModule* m = e->FindModule<NavModule>();
    return m ? &m->impl() : nullptr;
}

// NaN, infinities and negative values become 0, so none of them reaches the crowd.
float NonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

// The three states a request passes through before its path is found or has failed.
bool IsPending(const dtCrowdAgent& ag) {
    return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING || ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

void NavMeshAgent::OnEnable() {
    if (auto* I = ModuleImpl(true)) I->Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (auto* I = ModuleImpl(false)) I->Unregister(*this);
}

void NavMeshAgent::PushParams() {
    auto* I = ModuleImpl(false);
    if (!I) return;
    if (I->AgentOf(*this)) {
        // The crowd takes its parameters as one block, so each change sends them all again from
        // the members.
        dtCrowdAgentParams p = nav::AgentParams(radius_, height_, speed_, acceleration_, avoidance_, !finalApproach_);
        I->crowd->updateAgentParameters(crowdIndex_, &p);
    }
}

void NavMeshAgent::SetObstacleAvoidanceType(ObstacleAvoidanceType t) {
    const int q = static_cast<int>(t);
    // A value cast from an integer may be outside the enum: 7 becomes medium quality.
    avoidance_ = q >= 0 && q <= 4 ? t : ObstacleAvoidanceType::MedQualityObstacleAvoidance;
    PushParams();
}

void NavMeshAgent::SetSpeed(float v) {
    speed_ = NonNegative(v);
    PushParams();
}
void NavMeshAgent::SetAcceleration(float v) {
    acceleration_ = NonNegative(v);
    PushParams();
}
void NavMeshAgent::SetRadius(float v) {
    // Radius and height stay above zero: -1 becomes 0 and then 0.01.
    radius_ = std::max(NonNegative(v), 0.01f);
    PushParams();
}
void NavMeshAgent::SetHeight(float v) {
    height_ = std::max(NonNegative(v), 0.01f);
    PushParams();
}

void NavMeshAgent::SetIsStopped(bool v) {
    if (v == isStopped_) return;
    // Stored even without a crowd agent, so the wish to stand still isn't lost.
    isStopped_ = v;
    auto* I = ModuleImpl(false);
    dtCrowdAgent* ag = I ? I->AgentOf(*this) : nullptr;
    if (!ag) return;
    if (v) {
        const float zero[3] = {0, 0, 0};
        // A velocity request replaces the crowd's move target, which is why resuming has to
        // request the destination again.
        I->crowd->requestMoveVelocity(crowdIndex_, zero);
    } else if (hasDestination_ && brake_ == Brake::None) {
        I->RequestDestination(*this, *ag, false);
    }
}

// Returns false, with the old destination untouched, when there is no crowd agent, the target
// isn't finite or no polygon lies near it. What is stored is the nearest point on the mesh, not
// the target as given.
bool NavMeshAgent::SetDestination(const Vector3& target) {
    auto* I = ModuleImpl(false);
    dtCrowdAgent* ag = I ? I->AgentOf(*this) : nullptr;
    if (!ag) return false;
    nav::DtVec t = nav::ToDetour(target);
    if (!std::isfinite(t.v[0]) || !std::isfinite(t.v[1]) || !std::isfinite(t.v[2])) return false;
    const float ext[3] = {nav::kTargetExtent, nav::kTargetExtent, nav::kTargetExtent};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(I->query->findNearestPoly(t.v, ext, &I->filter, &ref, nearest)) || !ref) return false;
    // Read before the flags change: true only if the agent was already heading for a destination.
    bool had = hasDestination_ && brake_ == Brake::None;
    destination_ = nav::FromDetour(nearest);
    destinationRef_ = ref;
    hasDestination_ = true;
    if (brake_ != Brake::None) {
        // Still within stopping distance of the new point, or the out-of-reach target has
        // hardly moved: stay put rather than search again every frame.
        bool stay = brake_ == Brake::Stopping ? dtVdist(ag->npos, nearest) <= stoppingDistance_
                                              : Vector::Distance(destination_, brakeFrom_) <= nav::kSlideDistance;
        if (stay) return true;
        brake_ = Brake::None;
    }
    // A stopped agent only remembers the point; SetIsStopped(false) requests it.
    if (!isStopped_) I->RequestDestination(*this, *ag, had);
    return true;
}

Vector3 NavMeshAgent::destination() const { return hasDestination_ ? destination_ : nextPosition(); }

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    brake_ = Brake::None;
    if (finalApproach_) {
        // Cleared before the push, as PushParams reads it.
        finalApproach_ = false;
        PushParams();
    }
    auto* I = ModuleImpl(false);
    if (I && I->AgentOf(*this)) I->crowd->resetMoveTarget(crowdIndex_);
}

// Needs a registered component. Fails without moving the transform when there is no crowd or no
// mesh near the position.
bool NavMeshAgent::Warp(const Vector3& position) {
    auto* I = ModuleImpl(false);
    if (!I || registryIndex_ < 0) return false;
    if (!I->crowd) {
        written_ = position;
        return false;
    }
    // The transform sits baseOffset above the mesh, so the offset comes off for the search and
    // goes back on for the result. With an offset of 1, a position at height 3 searches around
    // height 2.
    nav::DtVec c = nav::ToDetour(position - Vector3(0, baseOffset_, 0));
    const float ext[3] = {nav::kPlaceHorizontal, nav::kPlaceVertical, nav::kPlaceHorizontal};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(I->query->findNearestPoly(c.v, ext, &I->filter, &ref, nearest)) || !ref) {
        written_ = position;  // tried here; the next try waits for another move
        return false;
    }
    // Rejoining the crowd resets the corridor, the velocity and the neighbours in one go, and
    // hands the new crowd agent the destination.
    if (!I->Place(*this, nav::FromDetour(nearest) + Vector3(0, baseOffset_, 0))) return false;
    if (updatePosition_) {
        transform()->SetPosition(nav::FromDetour(nearest) + Vector3(0, baseOffset_, 0));
        // Read back from the transform, so written_ holds what it will report, not what was asked
        // for.
        written_ = transform()->position();
    }
    return true;
}

void NavMeshAgent::Move(const Vector3& offset) {
    auto* I = ModuleImpl(false);
    dtCrowdAgent* ag = I ? I->AgentOf(*this) : nullptr;
    if (!ag) return;
    nav::DtVec d = nav::ToDetour(offset);
    float to[3];
    dtVadd(to, ag->npos, d.v);
    // The corridor slides the move along the mesh and stops it at the edges, so the agent may end
    // short of the offset. Its position is then copied back to keep npos and the corridor
    // together.
    if (ag->corridor.movePosition(to, I->query.get(), &I->filter)) {
        dtVcopy(ag->npos, ag->corridor.getPos());
        if (updatePosition_) {
            transform()->SetPosition(nextPosition());
            written_ = transform()->position();
        }
    }
}

Vector3 NavMeshAgent::velocity() const {
    auto* I = ModuleImpl(false);
    const dtCrowdAgent* ag = I ? I->AgentOf(*this) : nullptr;
    return ag ? nav::FromDetour(ag->vel) : Vector3(0, 0, 0);
}

void NavMeshAgent::SetVelocity(const Vector3& v) {
    auto* I = ModuleImpl(false);
    dtCrowdAgent* ag = I ? I->AgentOf(*this) : nullptr;
    if (!ag || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return;
    nav::DtVec d = nav::ToDetour(v);
    // Sets only the current velocity; the crowd steers on from it, so it doesn't last like a
    // target.
    dtVcopy(ag->vel, d.v);
}

Vector3 NavMeshAgent::nextPosition() const {
    auto* I = ModuleImpl(false);
    const dtCrowdAgent* ag = I ? I->AgentOf(*this) : nullptr;
    if (!ag) return transform()->position();
    return nav::FromDetour(ag->npos) + Vector3(0, baseOffset_, 0);
}

bool NavMeshAgent::isOnNavMesh() const {
    auto* I = ModuleImpl(false);
    return I && I->AgentOf(*this);
}

bool NavMeshAgent::hasPath() const {
    auto* I = ModuleImpl(false);
    const dtCrowdAgent* ag = I ? I->AgentOf(*this) : nullptr;
    // A stopped agent with a destination still counts as having a path, since its target state is
    // neither failed nor pending.
    return ag && hasDestination_ && ag->targetState != DT_CROWDAGENT_TARGET_FAILED && !IsPending(*ag);
}

bool NavMeshAgent::pathPending() const {
    auto* I = ModuleImpl(false);
    const dtCrowdAgent* ag = I ? I->AgentOf(*this) : nullptr;
    return ag && hasDestination_ && !isStopped_ && brake_ == Brake::None && IsPending(*ag);
}

float NavMeshAgent::remainingDistance() const {
    auto* I = ModuleImpl(false);
    const dtCrowdAgent* ag = I ? I->AgentOf(*this) : nullptr;
    if (!ag || !hasDestination_) return 0;
    // An agent braked at the path's end measures to that end, not to the destination it couldn't
    // reach.
    nav::DtVec dest = nav::ToDetour(brake_ == Brake::PathEnd ? brakeEnd_ : destination_);
    if (isStopped_ || brake_ != Brake::None || ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
        // The length isn't known yet; infinity keeps a test like "remaining < 1" from passing
        // early.
        if (!isStopped_ && brake_ == Brake::None && IsPending(*ag)) return std::numeric_limits<float>::infinity();
        return dtVdist(ag->npos, dest.v);
    }
    // Along the corners the crowd keeps ahead of the agent, then straight to the end.
    float total = 0;
    const float* from = ag->npos;
    for (int i = 0; i < ag->ncorners; ++i) {
        total += dtVdist(from, &ag->cornerVerts[i * 3]);
        from = &ag->cornerVerts[i * 3];
    }
    // The crowd keeps only the next few corners. If the last one isn't the end, the rest is taken
    // as a straight line, so a long winding path reads short. Corners 3 and 4 apart give 7 when
    // the second is the end.
    bool reachesEnd = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
    if (!reachesEnd) total += dtVdist(from, ag->targetPos);
    return total;
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    auto* I = ModuleImpl(false);
    const dtCrowdAgent* ag = I ? I->AgentOf(*this) : nullptr;
    if (!ag || !hasDestination_ || ag->targetState == DT_CROWDAGENT_TARGET_FAILED)
        return NavMeshPathStatus::PathInvalid;
    // Decided before asking the crowd, whose own flag may no longer describe the path once the
    // agent has braked.
    if (brake_ == Brake::PathEnd) return NavMeshPathStatus::PathPartial;
    return ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

}  // namespace engine
