#pragma once
// Colliders: box, sphere and capsule shapes on an object. A collider is static unless a
// Rigidbody sits on its object or a parent; a trigger reports overlaps instead of colliding.
// Each collider has a material: the friction and bounciness of its surface. Main thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody;
class PhysicsModule;
struct PhysicsWorld;

// How two colliders' values meet at a contact. When the two ask for different rules, the one
// later in Average, Minimum, Multiply, Maximum wins.
enum class PhysicMaterialCombine { Average = 0, Multiply = 1, Minimum = 2, Maximum = 3 };

struct PhysicMaterial {
    // Coulomb friction, 0 (ice) and up; Bullet has one coefficient for sliding and resting.
    float friction = 0.6f;
    // 0 (no bounce) .. 1 (keeps its speed); impacts slower than 0.2 m/s never bounce.
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

class Collider : public Behaviour {
public:
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space axis-aligned bounds of the shape as Bullet holds it (zero while unregistered).
    void GetBounds(Vector3& min, Vector3& max) const;
    // Friction is clamped to 0 and up, bounciness to 0..1. Takes effect for contacts that start
    // after the change.
    const PhysicMaterial& material() const { return material_; }
    void SetMaterial(const PhysicMaterial& m);

protected:
    Collider() = default;
    // A shape property changed: rebuild the backend shape if registered.
    void Changed();

private:
    friend struct PhysicsWorld;
    void OnEnable() override;
    void OnDisable() override;

    bool isTrigger_ = false;
    PhysicMaterial material_;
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
