// Colliders, rigid bodies and joints: their properties and their registration with the world.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/World.h"

namespace engine {

namespace {
// Null when there is no physics module, which turns OnDisable and the setters into no-ops on the
// world's side. The OnEnable methods go through PhysicsModule::Get instead.
PhysicsWorld* FoundWorld() {
    PhysicsModule* m = PhysicsModule::Find();
    return m ? &m->world() : nullptr;
}
}  // namespace

// ---- module ----

PhysicsModule::PhysicsModule() : world_(std::make_unique<PhysicsWorld>()) {}
PhysicsModule::~PhysicsModule() = default;

void PhysicsModule::OnInput() {
    // Frames without a fixed step still move interpolated bodies along.
    const float step = Time::fixedDeltaTime();
    const double behind = Time::timeAsDouble() - static_cast<double>(Time::fixedTime());
    // With a full step or more due, the writing is left to OnFixedStep. Otherwise the fraction of
    // a step is passed on: 0.005 s behind with a 0.02 s step gives 0.25.
    if (behind + 1e-6 < step) world_->WriteInterpolated(static_cast<float>(std::max(0.0, behind) / step));
}

void PhysicsModule::OnFixedStep(float dt) {
    const double behind = Time::timeAsDouble() - static_cast<double>(Time::fixedTime());
    // The last step of the frame is the one that leaves less than dt to catch up. With dt 0.02 and
    // 0.03 behind, this is not the last and alpha clamps to 1; at 0.01 behind it is the last, with
    // alpha 0.5. The 1e-6 absorbs rounding when the times differ by almost exactly one step.
    const bool last = behind + 1e-6 < dt;
    float alpha = dt > 0 ? static_cast<float>(std::clamp(behind / dt, 0.0, 1.0)) : 0.0f;
    world_->Step(dt, last, alpha);
}

void PhysicsModule::OnShutdown() { world_->Shutdown(); }

// ---- colliders ----

void Collider::OnEnable() { PhysicsModule::Get().world().AddCollider(*this); }
void Collider::OnDisable() {
    if (PhysicsWorld* w = FoundWorld()) w->RemoveCollider(*this);
}
void Collider::Changed() {
    // Negative while unregistered: the new value then just stays in its field.
    if (slot_ < 0) return;
    if (PhysicsWorld* w = FoundWorld()) w->ColliderChanged(*this);
}
void Collider::SetIsTrigger(bool value) {
    if (value == isTrigger_) return;
    isTrigger_ = value;
    Changed();
}

void Collider::SetMaterial(const PhysicMaterial& m) {
    material_ = m;
    // The whole struct is copied first for its combine rules, then the two numbers are
    // overwritten. The isfinite test is needed because max and clamp would let a NaN through; NaN
    // and infinity both become 0.
    material_.friction = std::isfinite(m.friction) ? std::max(m.friction, 0.0f) : 0.0f;
    material_.bounciness = std::isfinite(m.bounciness) ? std::clamp(m.bounciness, 0.0f, 1.0f) : 0.0f;
    if (slot_ < 0) return;
    // Surface values leave the shape alone, so this does not go through Changed, which rebuilds
    // it.
    if (PhysicsWorld* w = FoundWorld()) w->MaterialChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The nearest body wins, starting with this object itself. A disabled or inactive one is
    // passed over and the search goes on toward the root.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::GetBounds(Vector3& min, Vector3& max) const {
    min = max = Vector3(0);
    PhysicsWorld* w = FoundWorld();
    btCollisionObject* o = w ? w->ObjectOfCollider(*this) : nullptr;
    if (!o) return;
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    Vector3 a = bt::Vec(lo), b = bt::Vec(hi);
    // Sorted again per component, so min stays at or below max even if the conversion flips the
    // sign of an axis.
    min = glm::min(a, b);
    max = glm::max(a, b);
}

// ---- rigid bodies ----

void Rigidbody::OnEnable() { PhysicsModule::Get().world().AddRigidbody(*this); }
void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = FoundWorld()) w->RemoveRigidbody(*this);
}
void Rigidbody::Changed() {
    if (slot_ < 0) return;
    if (PhysicsWorld* w = FoundWorld()) w->RigidbodyChanged(*this);
}

void Rigidbody::SetMass(float m) {
    // Written as a negated test so that NaN is caught along with zero and negative values.
    if (!(m > 0)) {
        Debug::LogWarning("Mass must be greater than 0; using 1e-7.");
        m = 1e-7f;
    }
    mass_ = m;
    Changed();
}
void Rigidbody::SetIsKinematic(bool k) {
    if (k == isKinematic_) return;
    isKinematic_ = k;
    Changed();
}
void Rigidbody::SetUseGravity(bool g) {
    if (g == useGravity_) return;
    useGravity_ = g;
    Changed();
}
void Rigidbody::SetDrag(float d) {
    drag_ = std::max(d, 0.0f);
    Changed();
}
void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.0f);
    Changed();
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    if (c == constraints_) return;
    constraints_ = c;
    Changed();
}
void Rigidbody::SetInterpolation(RigidbodyInterpolation i) {
    if (i == interpolation_) return;
    interpolation_ = i;
    Changed();
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
    if (m == collisionDetectionMode_) return;
    collisionDetectionMode_ = m;
    Changed();
}

namespace {
// The Bullet body itself, or null. PhysicsWorld::BodyOf, used further down, returns the world's
// own record instead, with the step poses and pending moves.
btRigidBody* BodyOf(const Rigidbody& rb) {
    PhysicsWorld* w = FoundWorld();
    return w ? w->RigidOf(rb) : nullptr;
}
}  // namespace

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = BodyOf(*this)) return bt::Vec(b->getLinearVelocity());
    return velocity_;
}
void Rigidbody::SetVelocity(const Vector3& v) {
    // Kept even when there is no body or it is kinematic; the getter falls back to this field only
    // when no Bullet body exists.
    velocity_ = v;
    if (btRigidBody* b = BodyOf(*this); b && !isKinematic_) {
        // The linear factor scales each axis: (3, 2, 1) with factor (1, 0, 1) becomes (3, 0, 1).
        b->setLinearVelocity(bt::Vec(v) * b->getLinearFactor());
        // Setting a velocity does not wake a sleeping Bullet body, so that is done here. A zero
        // velocity lets it sleep on.
        if (v != Vector3(0)) b->activate(true);
    }
}
Vector3 Rigidbody::angularVelocity() const {
    // Spins and torques are converted with bt::Axial, positions and forces with bt::Vec. Keep them
    // apart: under a mirrored axis an axial vector changes sign differently from an ordinary one.
    if (btRigidBody* b = BodyOf(*this)) return bt::Axial(b->getAngularVelocity());
    return angularVelocity_;
}
void Rigidbody::SetAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (btRigidBody* b = BodyOf(*this); b && !isKinematic_) {
        b->setAngularVelocity(bt::Axial(w) * b->getAngularFactor());
        if (w != Vector3(0)) b->activate(true);
    }
}

Vector3 Rigidbody::position() const {
    PhysicsWorld* w = FoundWorld();
    // The record's pose comes first, since interpolation can leave the transform between two
    // steps.
    if (auto* rec = w ? w->BodyOf(*this) : nullptr) return rec->curPos;
    return transform()->position();
}
Quaternion Rigidbody::rotation() const {
    PhysicsWorld* w = FoundWorld();
    if (auto* rec = w ? w->BodyOf(*this) : nullptr) return rec->curRot;
    return transform()->rotation();
}
void Rigidbody::MovePosition(const Vector3& p) {
    PhysicsWorld* w = FoundWorld();
    auto* rec = w ? w->BodyOf(*this) : nullptr;
    if (!rec) {
        transform()->SetPosition(p);
        return;
    }
    // Only a request is stored; position() is unchanged by this call, and a later call replaces a
    // target still pending.
    rec->movePos = p;
    rec->hasMovePos = true;
}
void Rigidbody::MoveRotation(const Quaternion& q) {
    PhysicsWorld* w = FoundWorld();
    auto* rec = w ? w->BodyOf(*this) : nullptr;
    if (!rec) {
        transform()->SetRotation(q);
        return;
    }
    rec->moveRot = glm::normalize(q);
    rec->hasMoveRot = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* b = BodyOf(*this);
    if (!b || isKinematic_) return;
    btVector3 f = bt::Vec(force);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        // Multiplying by mass cancels Bullet's division by it: 5 m/s² on 2 kg becomes 10 N.
        case ForceMode::Acceleration: b->applyCentralForce(f * std::max(mass_, 1e-7f)); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        // Bullet's apply calls include the linear factor themselves; a velocity written directly
        // needs it here, or locked axes would move.
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
    }
    if (force != Vector3(0)) b->activate(true);
}
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(transform()->TransformDirection(force), mode);
}
void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    btRigidBody* b = BodyOf(*this);
    if (!b || isKinematic_) return;
    btVector3 t = bt::Axial(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        // Bullet stores only the inverse inertia, so it is inverted back to turn an angular
        // acceleration into a torque.
        case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
    }
    if (torque != Vector3(0)) b->activate(true);
}
void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    btRigidBody* b = BodyOf(*this);
    if (!b || isKinematic_) return;
    Vector3 com = bt::Vec(b->getCenterOfMassPosition());
    AddForce(force, mode);
    // The lever arm runs from the centre of mass in world space: a force (0, 10, 0) applied 1 unit
    // along +X gives a torque of (0, 0, 10). Both parts use the same mode.
    AddTorque(glm::cross(position - com, force), mode);
}
void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    btRigidBody* b = BodyOf(*this);
    if (!b || isKinematic_) return;
    Vector3 com = bt::Vec(b->getCenterOfMassPosition());
    float distance = glm::length(com - explosionPosition);
    if (explosionRadius > 0 && distance > explosionRadius) return;
    // Linear falloff: 2 units from the centre with radius 8 leaves 0.75 of the force. A radius of
    // zero or less means no range limit and full force.
    float falloff = explosionRadius > 0 ? 1.0f - distance / explosionRadius : 1.0f;
    // Lowering the origin tilts only the direction upward; the falloff above still uses the real
    // explosion position.
    Vector3 from = explosionPosition - Vectors::up * upwardsModifier;
    Vector3 dir = Vector::Normalized(com - from);
    // A body exactly at the lowered origin has no direction of its own and goes straight up.
    if (dir == Vector3(0)) dir = Vectors::up;
    AddForce(dir * (explosionForce * falloff), mode);
}

void Rigidbody::Sleep() {
    if (btRigidBody* b = BodyOf(*this); b && !isKinematic_) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        // The forced variant is needed because setActivationState ignores the request on a body
        // whose deactivation is disabled.
        b->forceActivationState(ISLAND_SLEEPING);
    }
}
void Rigidbody::WakeUp() {
    if (btRigidBody* b = BodyOf(*this); b && !isKinematic_) b->activate(true);
}
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = BodyOf(*this);
    // Kinematic and unregistered bodies report false.
    return b && !isKinematic_ && !b->isActive();
}

// ---- joints ----

void CharacterJoint::OnEnable() { PhysicsModule::Get().world().AddJoint(*this); }
void CharacterJoint::OnDisable() {
    if (PhysicsWorld* w = FoundWorld()) w->RemoveJoint(*this);
}
void CharacterJoint::Changed() {
    if (slot_ < 0) return;
    if (PhysicsWorld* w = FoundWorld()) w->JointChanged(*this);
}

}  // namespace engine
