#pragma once
// A bare Bullet world with no engine around it, for benchmarks to measure the physics module
// against the plain library in the same run.

#include <memory>

#include "engine/core/Math.h"

namespace engine {

class BulletReference {
public:
    explicit BulletReference(const Vector3& gravity = {0, -9.81f, 0});
    ~BulletReference();
    BulletReference(const BulletReference&) = delete;
    BulletReference& operator=(const BulletReference&) = delete;

    // A static box, or a static trigger volume that reports overlaps without colliding.
    void AddStaticBox(const Vector3& center, const Vector3& halfExtents, bool trigger = false);
    void AddBox(const Vector3& center, const Vector3& halfExtents, float mass);
    void Step(float dt);
    // Bodies not asleep, and trigger volumes with something touching them after the last step.
    int ActiveBodies() const;
    int TouchedTriggers() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
