#pragma once
// What the collision calls receive (Behaviour::OnCollisionEnter, Stay, Exit): the other side
// of a touch and the points where it touches. The record and everything it points to are valid
// only during the call; hold a Ref to keep a collider or body. Main thread only.

#include <span>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

struct ContactPoint {
    Vector3 point{0, 0, 0};
    // Points from the other collider toward this one.
    Vector3 normal{0, 0, 0};
    // Distance between the surfaces there; negative while they overlap.
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    // The other side: its collider, its body (null when static), the body's transform (the
    // collider's for a static collider) and the collider's object.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    GameObject* gameObject = nullptr;
    // The other side's velocity minus this side's, as they met (before the step resolved it).
    Vector3 relativeVelocity{0, 0, 0};
    // Sum of the impulses the step applied to this side at the contact points (N·s).
    Vector3 impulse{0, 0, 0};
    // Empty in OnCollisionExit.
    std::span<const ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

}  // namespace engine
