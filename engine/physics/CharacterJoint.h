#pragma once
// A ball-and-socket joint with twist and swing limits between the Rigidbody on this object and
// connectedBody (or the world when none), as ragdolls use. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Rigidbody;
struct PhysicsWorld;

struct SoftJointLimit {
    float limit = 0.0f;  // degrees
    float bounciness = 0.0f;
};

class CharacterJoint final : public Behaviour {
public:
    Rigidbody* connectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body) { connectedBody_ = body, Changed(); }
    // Whether the two joined bodies collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool value) { enableCollision_ = value, Changed(); }
    // In this object's local space.
    const Vector3& anchor() const { return anchor_; }
    void SetAnchor(const Vector3& a) { anchor_ = a, Changed(); }
    const Vector3& axis() const { return axis_; }
    void SetAxis(const Vector3& a) { axis_ = a, Changed(); }
    const Vector3& swingAxis() const { return swingAxis_; }
    void SetSwingAxis(const Vector3& a) { swingAxis_ = a, Changed(); }
    // Twist about `axis`. Bullet's cone-twist joint is symmetric: the larger of |low| and |high| is used.
    const SoftJointLimit& lowTwistLimit() const { return lowTwistLimit_; }
    void SetLowTwistLimit(const SoftJointLimit& l) { lowTwistLimit_ = l, Changed(); }
    const SoftJointLimit& highTwistLimit() const { return highTwistLimit_; }
    void SetHighTwistLimit(const SoftJointLimit& l) { highTwistLimit_ = l, Changed(); }
    const SoftJointLimit& swing1Limit() const { return swing1Limit_; }
    void SetSwing1Limit(const SoftJointLimit& l) { swing1Limit_ = l, Changed(); }
    const SoftJointLimit& swing2Limit() const { return swing2Limit_; }
    void SetSwing2Limit(const SoftJointLimit& l) { swing2Limit_ = l, Changed(); }

private:
    friend struct PhysicsWorld;
    void OnEnable() override;
    void OnDisable() override;
    void Changed();

    Ref<Rigidbody> connectedBody_;
    bool enableCollision_ = false;
    Vector3 anchor_{0, 0, 0};
    Vector3 axis_{1, 0, 0};
    Vector3 swingAxis_{0, 1, 0};
    SoftJointLimit lowTwistLimit_{-20.0f, 0};
    SoftJointLimit highTwistLimit_{70.0f, 0};
    SoftJointLimit swing1Limit_{40.0f, 0};
    SoftJointLimit swing2Limit_{40.0f, 0};
    int slot_ = -1;
};

}  // namespace engine
