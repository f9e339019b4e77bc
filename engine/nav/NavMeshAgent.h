#pragma once
// A figure that walks the navigation mesh: DetourCrowd steers it toward its destination around
// walls and other agents, and every frame (after Update, before LateUpdate) the agent moves its
// object to the crowd's position and turns it toward its motion.
//
// The agent joins the crowd when it is enabled on an active object and leaves it (freeing its
// slot) when disabled, deactivated or destroyed. It is placed where its object stands; an agent
// that is not on the mesh then (or when there is no mesh) is logged once and stays inert: it does
// not move, SetDestination returns false and the reads give rest values, until a Warp, a move of
// its object onto the mesh, or a new mesh places it. Main thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavModule;

// How carefully an agent steers round the others: each step better than Low tries more
// candidate velocities, and costs more time. None steers straight; the crowd still keeps
// agents from overlapping. Medium is what every agent used before the choice existed.
enum class ObstacleAvoidanceType {
    NoObstacleAvoidance = 0,
    LowQualityObstacleAvoidance = 1,
    MedQualityObstacleAvoidance = 2,
    GoodQualityObstacleAvoidance = 3,
    HighQualityObstacleAvoidance = 4,
};

class NavMeshAgent final : public Behaviour {
public:
    // Steering. A change reaches a walking agent at once.
    float speed() const { return speed_; }  // top speed, m/s
    void SetSpeed(float v);
    float acceleration() const { return acceleration_; }  // m/s²
    void SetAcceleration(float v);
    float angularSpeed() const { return angularSpeed_; }  // turn rate toward the motion, deg/s
    void SetAngularSpeed(float v) { angularSpeed_ = v < 0 ? 0 : v; }
    // The agent brakes once the rest of its path is this short.
    float stoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float v) { stoppingDistance_ = v < 0 ? 0 : v; }
    float radius() const { return radius_; }
    void SetRadius(float v);
    float height() const { return height_; }
    void SetHeight(float v);
    ObstacleAvoidanceType obstacleAvoidanceType() const { return avoidance_; }
    void SetObstacleAvoidanceType(ObstacleAvoidanceType t);
    // Height of the object's origin above the mesh surface.
    float baseOffset() const { return baseOffset_; }
    void SetBaseOffset(float v) { baseOffset_ = v; }
    // Whether the agent writes its position and its rotation to the object each frame.
    bool updatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool v) { updatePosition_ = v; }
    bool updateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool v) { updateRotation_ = v; }

    // A stopped agent keeps its destination but brakes (by its acceleration) and stands until
    // resumed, when it heads for the destination again.
    bool isStopped() const { return isStopped_; }
    void SetIsStopped(bool v);

    // Heads for the mesh point nearest `target` (within 5 m). Cheap to call every frame with a
    // moving target: a short move of the target slides the end of the current path, a longer
    // one (or every second) plans afresh. False, and nothing changes, when the agent is inert or
    // no mesh point is near the target.
    bool SetDestination(const Vector3& target);
    // The point the agent heads for (on the mesh), or its position when it has none.
    Vector3 destination() const;
    // Drops the destination; the agent comes to rest.
    void ResetPath();

    // Puts the agent on the mesh point nearest `position` (within 1 m across and 2 m up or
    // down, as when it joins), keeping its destination; places an inert agent. True when placed.
    bool Warp(const Vector3& position);
    // Moves the agent by `offset` along the mesh surface, stopped by its edges.
    void Move(const Vector3& offset);

    // Current velocity (m/s). Writing it replaces the crowd's velocity for this frame (zero
    // halts at once); a walking agent then accelerates again.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    // The simulated position (with baseOffset): where the object is put.
    Vector3 nextPosition() const;

    bool isOnNavMesh() const;
    bool hasPath() const;
    // A destination was set and its path is still being searched.
    bool pathPending() const;
    // Along the path; infinity while the path is pending, 0 without a destination.
    float remainingDistance() const;
    NavMeshPathStatus pathStatus() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavModule;
    void PushParams();

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float baseOffset_ = 0.0f;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    bool isStopped_ = false;
    ObstacleAvoidanceType avoidance_ = ObstacleAvoidanceType::MedQualityObstacleAvoidance;

    // Kept by the module. The registry entry while enabled; the crowd slot (Detour's agent
    // index paired with the slot's generation) while placed.
    int registryIndex_ = -1;
    int crowdIndex_ = -1;
    uint32_t crowdGeneration_ = 0;
    Vector3 destination_{0, 0, 0};  // on the mesh
    uint32_t destinationRef_ = 0;    // its polygon
    bool hasDestination_ = false;
    // Held still by the crowd short of its destination: within the stopping distance, or at the
    // end of a path that cannot reach it. brakeFrom_ is the destination then, brakeEnd_ the
    // path's end.
    enum class Brake : uint8_t { None, Stopping, PathEnd };
    Brake brake_ = Brake::None;
    Vector3 brakeFrom_{0, 0, 0};
    Vector3 brakeEnd_{0, 0, 0};
    // Walking the last stretch of a path that cannot reach its destination: that end lies on
    // the mesh's edge, which avoidance would keep it from, so it walks there without avoidance.
    bool finalApproach_ = false;
    float lastFullPlan_ = -1.0e9f;  // module clock at the last full path request
    Vector3 written_{0, 0, 0};      // where the agent last put its object
    bool offMeshLogged_ = false;
};

}  // namespace engine
