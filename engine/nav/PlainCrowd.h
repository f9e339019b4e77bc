#pragma once
// A bare DetourCrowd over the current navigation mesh, driven with Detour's own calls and
// nothing of the object model: no components, no transforms, no handles. It exists so that
// benchmarks can hold the navigation module against the plain library in the same run; game
// code uses NavMeshAgent. Main thread only.

#include <memory>

#include "engine/core/Math.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {

class PlainCrowd {
public:
    // A crowd of up to maxAgents on the mesh the current engine has built; invalid without one.
    explicit PlainCrowd(int maxAgents);
    ~PlainCrowd();
    PlainCrowd(const PlainCrowd&) = delete;
    PlainCrowd& operator=(const PlainCrowd&) = delete;

    bool IsValid() const;
    // The agent's index, or -1 when the point is not on the mesh or the crowd is full.
    int AddAgent(const Vector3& position, float radius, float height, float speed, float acceleration,
                 ObstacleAvoidanceType quality = ObstacleAvoidanceType::MedQualityObstacleAvoidance);
    // Snaps the target to the mesh and hands it to the crowd with the same slide-or-search
    // rule the agents use.
    bool RequestTarget(int index, const Vector3& target);
    void Update(float dt);
    Vector3 Position(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
