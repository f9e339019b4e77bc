#pragma once
// Private: the Bullet world behind the physics module and the records that tie scene components
// to Bullet objects. Bullet objects carry (record index, generation) in their user indices, never
// a component pointer; a stale pair is detected and skipped.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterJoint;
class Transform;
class Behaviour;

// The one place where the left-handed engine meets right-handed Bullet: mirror Z.
// Points and directions flip z; axial vectors (angular velocity, torque) and the vector part of
// rotations flip x and y instead, so a rotation keeps its angle.
namespace bt {
inline btVector3 Vec(const Vector3& v) { return {v.x, v.y, -v.z}; }
inline Vector3 Vec(const btVector3& v) { return {v.x(), v.y(), -v.z()}; }
inline btVector3 Axial(const Vector3& w) { return {-w.x, -w.y, w.z}; }
inline Vector3 Axial(const btVector3& w) { return {-w.x(), -w.y(), w.z()}; }
inline btQuaternion Rot(const Quaternion& q) { return {-q.x, -q.y, q.z, q.w}; }
inline Quaternion Rot(const btQuaternion& q) { return Quaternion(q.w(), -q.x(), -q.y(), q.z()); }
inline btTransform Pose(const Vector3& p, const Quaternion& q) { return btTransform(Rot(q), Vec(p)); }
}  // namespace bt

struct PhysicsWorld {
    // Bits in a Bullet object's user index 3.
    enum Role : int { kMoving = 1, kDynamic = 2, kTrigger = 4, kCompound = 8 };
    enum class Kind : uint8_t { Static, Trigger, Body, Character };

    struct MotionState final : btMotionState {
        btTransform pose = btTransform::getIdentity();
        std::vector<int>* moved = nullptr;
        int index = -1;
        void getWorldTransform(btTransform& out) const override { out = pose; }
        void setWorldTransform(const btTransform& in) override {
            pose = in;
            moved->push_back(index);
        }
    };

    struct BodyRec {
        uint32_t gen = 1;
        bool live = false;
        bool inWorld = false;
        Kind kind = Kind::Static;
        std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Kind::Body
        std::unique_ptr<MotionState> motion;
        std::unique_ptr<btCompoundShape> compound;
        Transform* transform = nullptr;
        Transform* parent = nullptr;  // as last seen, to notice re-parenting
        Rigidbody* rigidbody = nullptr;
        std::vector<int> colliders;  // the one collider, or a body's attached colliders
        // Bullet object pose relative to the transform (already scaled).
        Vector3 offsetPos{0, 0, 0};
        Quaternion offsetRot{1, 0, 0, 0};
        Matrix4x4 lastMatrix{0.0f};  // transform matrix as last pushed or written
        Vector3 prevPos{0, 0, 0}, curPos{0, 0, 0};
        Quaternion prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
        uint64_t movedStep = 0;
        Vector3 preVel{0, 0, 0};  // linear velocity before the last step, for collision records
        int depth = 0;
        int layer = 0;
        bool interpolate = false;
        bool hasMovePos = false, hasMoveRot = false;
        Vector3 movePos{0, 0, 0};
        Quaternion moveRot{1, 0, 0, 0};
    };

    struct ColliderRec {
        uint32_t gen = 1;
        bool live = false;
        Collider* comp = nullptr;
        std::unique_ptr<btCollisionShape> shape;
        int body = -1;
        PhysicMaterial material;  // read by the contact callback during the step
        uint64_t listenStep = UINT64_MAX;  // the step listenBits was read in
        uint8_t listenBits = 0;            // Behaviour::callbacks() of its objects' behaviours
    };

    struct JointRec {
        uint32_t gen = 1;
        bool live = false;
        CharacterJoint* comp = nullptr;
        std::unique_ptr<btTypedConstraint> constraint;
        bool collide = false;
    };

    struct Pair {
        uint32_t a, genA, b, genB;  // collider records, a < b
        uint64_t KeyA() const { return (uint64_t{a} << 32) | genA; }
        uint64_t KeyB() const { return (uint64_t{b} << 32) | genB; }
        friend bool operator<(const Pair& x, const Pair& y) {
            return x.KeyA() != y.KeyA() ? x.KeyA() < y.KeyA() : x.KeyB() < y.KeyB();
        }
        friend bool operator==(const Pair& x, const Pair& y) = default;
    };

    // A pair touching after a step, with the manifold its points are in.
    struct Touching {
        Pair pair;
        const btPersistentManifold* manifold;
    };

    enum class EventKind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
    struct ContactEvent {
        Ref<Collider> a, b;  // a has the lower record index
        EventKind kind;
        uint32_t first = 0, count = 0;  // its points in contacts_, seen from a
        Vector3 velA{0, 0, 0}, velB{0, 0, 0};
        Vector3 impulseOnA{0, 0, 0};
    };

    // What a Move touched, reported when it ends.
    struct ControllerHitRec {
        Ref<Collider> collider;
        int slot;
        Vector3 point, normal, direction;
        float length;
    };

    PhysicsWorld();
    ~PhysicsWorld();

    // Registration, called by the components' OnEnable/OnDisable.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);
    void AddRigidbody(Rigidbody& rb);
    void RemoveRigidbody(Rigidbody& rb);
    void RigidbodyChanged(Rigidbody& rb);
    void AddJoint(CharacterJoint& j);
    void RemoveJoint(CharacterJoint& j);
    void JointChanged(CharacterJoint& j);

    // The frame.
    void SyncTransforms();
    void Step(float dt, bool lastOfFrame, float alpha);
    void WriteInterpolated(float alpha);
    void Shutdown();

    // Lookups from Bullet objects.
    int ColliderOf(const btCollisionObject* o, int childIndex) const;
    Collider* ColliderComp(int slot) const { return slot >= 0 ? colliders_[static_cast<size_t>(slot)].comp : nullptr; }
    btRigidBody* RigidOf(const Rigidbody& rb) const;
    btCollisionObject* ObjectOfCollider(const Collider& c) const;
    BodyRec* BodyOf(const Rigidbody& rb);

    // Queries (engine space).
    bool RayClosest(const Vector3& origin, const Vector3& dir, float maxDistance, int mask, bool triggers,
                    RaycastHit& hit);
    void RayAll(const Vector3& origin, const Vector3& dir, float maxDistance, int mask, bool triggers,
                std::vector<RaycastHit>& out);
    bool SphereSweep(const Vector3& origin, float radius, const Vector3& dir, float maxDistance, int mask,
                     bool triggers, RaycastHit& hit);
    bool ConvexSweep(const btConvexShape& shape, const Vector3& origin, const Quaternion& rotation, const Vector3& dir,
                     float maxDistance, int mask, bool triggers, RaycastHit& hit);
    // Colliders overlapping the sphere; stops at the first when `first`.
    void SphereOverlap(const Vector3& center, float radius, int mask, bool triggers, bool first,
                       std::vector<Collider*>& out);
    void BoxOverlap(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation, int mask,
                    bool triggers, bool first, std::vector<Collider*>& out);
    void FillHit(RaycastHit& hit, int collider) const;
    bool Triggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    }

    // Character controller.
    CollisionFlags MoveCharacter(CharacterController& cc, const Vector3& motion);

    // Materials: the collider's values for contacts that start from now on; the values the
    // contact callback reads for a Bullet shape (null for a shape that is not a live collider's).
    void MaterialChanged(Collider& c);
    const PhysicMaterial* MaterialOf(const btCollisionShape* shape) const;

    PhysicsStats Stats() const;

    // Layer matrix.
    void SetLayerCollision(int a, int b, bool collide);
    int LayerMaskOf(int layer) const { return static_cast<int>(layerMasks[static_cast<size_t>(layer & 31)]); }

    // State.
    std::array<uint32_t, 32> layerMasks;
    Vector3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    bool shuttingDown = false;
    uint64_t stepCount = 0;

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

private:
    int NewBody(Kind kind, Transform* t);
    void FreeBody(int slot);
    void RemoveFromWorld(BodyRec& b);
    void AddToWorld(BodyRec& b);
    void RebuildBody(int slot);
    void BuildShape(ColliderRec& rec);
    int FindBodyFor(Collider& c, const Rigidbody* excluding) const;
    void AttachCollider(int colliderSlot, const Rigidbody* excluding);
    void DetachCollider(int colliderSlot);
    void PlaceObject(BodyRec& b);
    void ComputeOffset(BodyRec& b);
    void DropJointsOf(int bodySlot);
    void BuildJoints();
    void CollectContacts();
    void MergeTouching(std::vector<Pair>& previous, std::vector<Touching>& now, bool trigger);
    void QueueCollision(EventKind kind, const Pair& p, const btPersistentManifold* manifold);
    void QueueExitsOf(int colliderSlot);
    void Dispatch();
    void CallSide(const ContactEvent& e, bool sideA);
    // Calls `call` on every behaviour of `go` that takes the calls in `bit`, re-checking each
    // (and `other`) before its call. Safe to nest.
    template <class F>
    void Deliver(GameObject* go, uint8_t bit, const Ref<Collider>& other, const char* name, F&& call);
    // Whether a behaviour on the collider's object, or on its body's, takes the calls in `bit`;
    // `cached`: as read earlier in the same step.
    bool Listens(int colliderSlot, uint8_t bit, bool cached);
    bool Asleep(const Pair& p) const;
    Rigidbody* BodyComp(const Collider& c) const;
    Vector3 VelocityOfCollider(int colliderSlot) const;
    // Wakes the sleeping bodies in or touching the object's bounds: what rests on it.
    void WakeAround(const btCollisionObject* o);
    void ReportControllerHits(CharacterController& cc, size_t first);
    void WritePose(BodyRec& b, const Vector3& pos, const Quaternion& rot);

    std::vector<BodyRec> bodies_;
    std::vector<ColliderRec> colliders_;
    std::vector<JointRec> joints_;
    std::vector<int> freeBodies_, freeColliders_, freeJoints_;
    std::vector<int> moved_;        // bodies Bullet moved in the current step
    std::vector<int> sortScratch_, depthStarts_;  // the write-back's sort by depth, reused
    std::vector<int> interpolated_; // bodies that ask for interpolation
    std::vector<int> woken_;        // static objects activated for one step after a move
    std::vector<Pair> pairs_, contactPairs_;  // touching trigger pairs and colliding pairs, sorted
    std::vector<Pair> mergedPairs_;
    std::vector<Touching> triggerTouch_, bodyTouch_;
    std::vector<ContactEvent> events_;
    std::vector<ContactPoint> contacts_, flipped_;
    std::vector<ControllerHitRec> controllerHits_;
    std::vector<Ref<Behaviour>> behaviourScratch_;  // a stack: nested deliveries use the part above
    // Bullet bodies of freed rigid-body records, kept for the next one: a pooled object whose
    // body is switched off and on again gets one without an allocation.
    struct SpareBody {
        std::unique_ptr<btCollisionObject> object;  // a btRigidBody
        std::unique_ptr<MotionState> motion;
        std::unique_ptr<btCompoundShape> compound;  // null unless the body had one
    };
    static constexpr size_t kMaxSpareBodies = 256;
    std::vector<SpareBody> spareBodies_;
    bool dispatching_ = false;
    bool jointsPending_ = false;
    std::unique_ptr<btSphereShape> querySphere_;
    std::unique_ptr<btCollisionObject> queryObject_;
};

}  // namespace engine
