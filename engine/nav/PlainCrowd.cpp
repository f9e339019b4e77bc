// The plain DetourCrowd the benchmarks measure the navigation module against.
#include "engine/nav/PlainCrowd.h"

#include <recastnavigation/DetourCommon.h>

#include <vector>

#include "engine/nav/internal/NavModuleImpl.h"

namespace engine {

// Runs a second, separate crowd on the mesh that the navigation module has installed. The
// constructor borrows that mesh and makes its own query and crowd; AddAgent then hands out the
// crowd indices that RequestTarget and Position take. Update advances the crowd and the clock that
// decides when a target may slide instead of being searched. Without a mesh the crowd stays null
// and the calls fail or do nothing.
struct PlainCrowd::Impl {
    // Not owned: the module frees it on the next build or clear, so this crowd must not be used
    // past that.
    dtNavMesh* mesh = nullptr;
    std::unique_ptr<dtNavMeshQuery, nav::QueryDeleter> query;
    std::unique_ptr<dtCrowd, nav::CrowdDeleter> crowd;
    dtQueryFilter filter;
    std::vector<float> lastFullPlan;
    float clock = 0;
};

PlainCrowd::PlainCrowd(int maxAgents) : impl_(std::make_unique<Impl>()) {
    Engine* e = Engine::TryCurrent();
    if (!e) return;
    auto& M = e->Module<NavModule>().impl();
    if (!M.mesh) return;
    impl_->mesh = M.mesh.get();
    impl_->query.reset(dtAllocNavMeshQuery());
    impl_->query->init(impl_->mesh, 4096);
    // Same radius rule as the module's Install, so both crowds are laid out alike.
    impl_->crowd = nav::MakeCrowd(*impl_->mesh, maxAgents, std::max(2.0f, M.settings.agentRadius * 4.0f));
    impl_->filter.setIncludeFlags(0xffff);
    // A time far in the past makes each agent's first request a full search.
    impl_->lastFullPlan.assign(static_cast<size_t>(maxAgents), -1e9f);
}

PlainCrowd::~PlainCrowd() = default;

bool PlainCrowd::IsValid() const { return impl_->crowd != nullptr; }

int PlainCrowd::AddAgent(const Vector3& position, float radius, float height, float speed, float acceleration,
                         ObstacleAvoidanceType quality) {
    if (!impl_->crowd) return -1;
    nav::DtVec c = nav::ToDetour(position);
    const float ext[3] = {nav::kPlaceHorizontal, nav::kPlaceVertical, nav::kPlaceHorizontal};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(c.v, ext, &impl_->filter, &ref, nearest)) || !ref) return -1;
    dtCrowdAgentParams p = nav::AgentParams(radius, height, speed, acceleration, quality);
    return impl_->crowd->addAgent(nearest, &p);
}

bool PlainCrowd::RequestTarget(int index, const Vector3& target) {
    Impl& I = *impl_;
    dtCrowdAgent* ag = I.crowd ? I.crowd->getEditableAgent(index) : nullptr;
    if (!ag || !ag->active) return false;
    nav::DtVec t = nav::ToDetour(target);
    const float ext[3] = {nav::kTargetExtent, nav::kTargetExtent, nav::kTargetExtent};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(I.query->findNearestPoly(t.v, ext, &I.filter, &ref, nearest)) || !ref) return false;
    // The index is within range here, since getEditableAgent returned an agent for it.
    float& last = I.lastFullPlan[static_cast<size_t>(index)];
    if (I.clock - last < nav::kReplanInterval &&
        dtVdistSqr(nearest, ag->targetPos) <= nav::kSlideDistance * nav::kSlideDistance &&
        nav::AdjustMoveTarget(*ag, *I.query, I.filter, nearest))
        return true;
    // Only a full request restarts the interval; slides leave it running.
    last = I.clock;
    return I.crowd->requestMoveTarget(index, ref, nearest);
}

void PlainCrowd::Update(float dt) {
    if (!impl_->crowd) return;
    impl_->clock += dt;
    impl_->crowd->update(dt, nullptr);
}

Vector3 PlainCrowd::Position(int index) const {
    const dtCrowdAgent* ag = impl_->crowd ? impl_->crowd->getAgent(index) : nullptr;
    // An invalid crowd or index gives the origin, which looks like a real position.
    return ag ? nav::FromDetour(ag->npos) : Vector3(0, 0, 0);
}

}  // namespace engine
