#pragma once
// Colliders: box, sphere and capsule shapes on an object. A collider is static unless a
// Rigidbody sits on its object or a parent; a trigger reports overlaps instead of colliding.
// Main thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody;
class PhysicsModule;
struct PhysicsWorld;

class Collider : public Behaviour {
public:
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space axis-aligned bounds of the shape as Bullet holds it (zero while unregistered).
    void GetBounds(Vector3& min, Vector3& max) const;

protected:
    Collider() = default;
    // A shape property changed: rebuild the backend shape if registered.
    void Changed();

private:
    friend struct PhysicsWorld;
    void OnEnable() override;
    void OnDisable() override;

    bool isTrigger_ = false;
    int slot_ = -1;  // backend record while registered
};

class BoxCollider final : public Collider {
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c) { center_ = c, Changed(); }
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& s) { size_ = s, Changed(); }

private:
    Vector3 center_{0, 0, 0};
    Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c) { center_ = c, Changed(); }
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r, Changed(); }

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c) { center_ = c, Changed(); }
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r, Changed(); }
    // Total height, end caps included.
    float height() const { return height_; }
    void SetHeight(float h) { height_ = h, Changed(); }
    // Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void SetDirection(int d) { direction_ = d < 0 || d > 2 ? 1 : d, Changed(); }

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
