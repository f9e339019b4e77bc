// The Bullet world: registration of colliders, bodies and joints, transform sync, the step,
// materials, and the trigger and collision calls.
#include "engine/physics/internal/World.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Pairs reach the narrow phase only when something can respond or a trigger needs to know:
// static and kinematic things never collide with each other, and triggers need a moving side.
struct PairFilter final : btOverlapFilterCallback {
    // Asked when bounds begin to overlap, so a change of layers or roles does not touch pairs
    // already admitted.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides have to accept each other's layer, which is why SetLayerCollision keeps the
        // matrix symmetric.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        int ra = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex3();
        int rb = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex3();
        int both = ra | rb;
        // A trigger under a body carries kMoving itself, so it also pairs with statics. A trigger
        // with no body above it pairs with things that move and is refused against static ones.
        if (both & PhysicsWorld::kTrigger) return (both & PhysicsWorld::kMoving) != 0;
        // A character has kMoving but not kDynamic, so it pairs with a dynamic crate here but not
        // with a static wall.
        return ((ra & PhysicsWorld::kDynamic) || (rb & PhysicsWorld::kDynamic));
    }
};

// Points closer than this count as touching for the collision calls, so a body resting on the
// floor stays in contact while the solver jitters it by a fraction of a millimetre.
constexpr float kContactOffset = 0.01f;

// The world whose step is running on this thread: the contact callback reads its materials.
thread_local PhysicsWorld* tStepping = nullptr;

// The order of precedence when two materials ask for different modes. It is spelled out so that it
// does not depend on the enum's numeric values.
int CombineRank(PhysicMaterialCombine m) {
    switch (m) {
        case PhysicMaterialCombine::Average: return 0;
        case PhysicMaterialCombine::Minimum: return 1;
        case PhysicMaterialCombine::Multiply: return 2;
        case PhysicMaterialCombine::Maximum: return 3;
    }
    return 0;
}

// The mode with the higher rank wins, whichever side it is on. Friction 0.4 with Average against
// 0.8 with Maximum gives 0.8; with Average on both sides it gives 0.6.
float Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
    switch (CombineRank(ma) >= CombineRank(mb) ? ma : mb) {
        case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

// Bullet multiplies the two objects' values; this replaces them with the colliders' materials.
// The wrappers name the child shape of a compound, so each collider of a body has its own.
bool MaterialContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                     const btCollisionObjectWrapper* w1, int, int) {
    const PhysicsWorld* w = tStepping;
    // Outside Step no world is set, and the point keeps the values Bullet worked out.
    if (!w) return false;
    // The shape leads to its collider through the slot and generation that BuildShape stamped on
    // it. If either side has no live record, Bullet's own values stand.
    const PhysicMaterial* m0 = w->MaterialOf(w0->getCollisionShape());
    const PhysicMaterial* m1 = w->MaterialOf(w1->getCollisionShape());
    if (!m0 || !m1) return false;
    cp.m_combinedFriction = Combine(m0->friction, m1->friction, m0->frictionCombine, m1->frictionCombine);
    cp.m_combinedRestitution = Combine(m0->bounciness, m1->bounciness, m0->bounceCombine, m1->bounceCombine);
    return true;
}

// The lengths of the three basis columns. The sign is lost, so an axis mirrored by -2 comes out as
// 2.
Vector3 ScaleOf(const Matrix4x4& m) {
    return {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))};
}

// A root has depth 0. Step uses this to write parents before their children.
int DepthOf(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Bullet pose of a record's object for a transform pose; a character's capsule stays upright.
btTransform ObjectPose(const PhysicsWorld::BodyRec& b, const Vector3& pos, const Quaternion& rot) {
    if (b.kind == PhysicsWorld::Kind::Character) return btTransform(btQuaternion::getIdentity(), bt::Vec(pos + b.offsetPos));
    // The offset turns with the object: (0, 1, 0) under a quarter turn about Z becomes (-1, 0, 0).
    // Step inverts this formula to get the transform back, so the two have to change together.
    return bt::Pose(pos + rot * b.offsetPos, rot * b.offsetRot);
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    // All bits set: each layer collides with all 32 until told otherwise.
    layerMasks.fill(0xFFFFFFFFu);
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world keeps raw pointers to the four objects made before it, so they have to outlive it.
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    filter = std::make_unique<PairFilter>();
    // The pair cache holds a raw pointer too, so the filter must stay alive as long as the world
    // does.
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    world->setGravity(bt::Vec(gravity));
    // Objects that move outside the step get their bounds updated where they move.
    world->setForceUpdateAllAabbs(false);
    // The initial radius does not matter, since SphereOverlap sets its own before each test.
    querySphere_ = std::make_unique<btSphereShape>(0.5f);
    queryObject_ = std::make_unique<btCollisionObject>();
    queryObject_->setCollisionShape(querySphere_.get());
    // Room for a busy scene's pairs, so that the first steps of a level do not grow them.
    moved_.reserve(1024);
    sortScratch_.reserve(1024);
    depthStarts_.reserve(32);
    spareBodies_.reserve(kMaxSpareBodies);
    events_.reserve(256);
    contacts_.reserve(1024);
    for (auto* v : {&pairs_, &contactPairs_, &mergedPairs_}) v->reserve(1024);
    triggerTouch_.reserve(1024);
    bodyTouch_.reserve(1024);
    flipped_.reserve(64);
    controllerHits_.reserve(64);
    behaviourScratch_.reserve(64);
    // Process-wide in Bullet; it acts only on objects flagged for it, which are all ours.
    gContactAddedCallback = &MaterialContact;
}

// Calling Shutdown a second time is fine: by then the constraints are gone and no record is marked
// as in the world.
PhysicsWorld::~PhysicsWorld() { Shutdown(); }


namespace {
// A record slot: a freed one when there is one, else a new one at the end.
template <class Rec>
int AcquireSlot(std::vector<Rec>& records, std::vector<int>& freeSlots) {
    // A reused slot still holds its old record, so the caller resets the fields it needs. The
    // generation is deliberately carried on, because it tells the new owner from the old. A new
    // slot may move the whole vector, so references to records taken earlier must not be used
    // after this call.
    if (!freeSlots.empty()) {
        const int slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    }
    records.emplace_back();
    return static_cast<int>(records.size()) - 1;
}
}  // namespace

void PhysicsWorld::Shutdown() {
    // Set before anything is taken down: RemoveFromWorld then skips waking neighbours, and later
    // registrations and steps return at once.
    shuttingDown = true;
    if (!world) return;
    // Constraints refer to their bodies, so they leave the world first.
    for (auto& j : joints_)
        if (j.constraint) {
            world->removeConstraint(j.constraint.get());
            j.constraint.reset();
        }
    for (auto& b : bodies_)
        if (b.inWorld) RemoveFromWorld(b);
}

// ---- records ----

int PhysicsWorld::NewBody(Kind kind, Transform* t) {
    // Prepares a record whose Bullet object is not in the world yet. The caller adds the colliders
    // or the Rigidbody and then calls RebuildBody, which gives it a shape, a pose and its flags
    // and adds it.
    const int slot = AcquireSlot(bodies_, freeBodies_);
    BodyRec& b = bodies_[static_cast<size_t>(slot)];
    b.live = true;
    b.kind = kind;
    b.transform = t;
    // Parent, depth and layer are remembered so that SyncTransforms can notice when they change.
    b.parent = t->parent();
    b.depth = DepthOf(t);
    b.layer = t->gameObject()->layer();
    b.colliders.clear();
    b.rigidbody = nullptr;
    b.interpolate = false;
    b.hasMovePos = b.hasMoveRot = false;
    b.offsetPos = Vector3(0);
    b.offsetRot = Quaternions::identity;
    if (kind == Kind::Body) {
        if (!spareBodies_.empty()) {
            // A body made again where a freed one was: built anew in its memory, so nothing of
            // the old one's state (sleep, forces, contacts) is carried over.
            SpareBody spare = std::move(spareBodies_.back());
            spareBodies_.pop_back();
            b.motion = std::move(spare.motion);
            *b.motion = MotionState{};
            b.compound = std::move(spare.compound);
            // Ownership is released while the body is destroyed and constructed again by hand in
            // the same memory, then given back to b.object. The mass of 1 and the null shape are
            // placeholders until RebuildBody runs.
            auto* body = static_cast<btRigidBody*>(spare.object.release());
            body->~btRigidBody();
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, b.motion.get(), nullptr);
            b.object.reset(new (body) btRigidBody(info));
        } else {
            b.motion = std::make_unique<MotionState>();
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, b.motion.get(), nullptr);
            b.object = std::make_unique<btRigidBody>(info);
        }
        // Set after the motion state was cleared or created, so that the list and slot it carries
        // belong to this record.
        b.motion->moved = &moved_;
        b.motion->index = slot;
    } else {
        b.motion.reset();
        b.object = std::make_unique<btCollisionObject>();
    }
    // Slot and generation travel with the Bullet object. ColliderOf checks both to get from a
    // contact or hit back to a live record.
    b.object->setUserIndex(slot);
    b.object->setUserIndex2(static_cast<int>(b.gen));
    return slot;
}

void PhysicsWorld::FreeBody(int slot) {
    // Undoes NewBody. Colliders that were attached keep their own records; giving them a new body,
    // or none, is up to the caller.
    BodyRec& b = bodies_[static_cast<size_t>(slot)];
    if (b.inWorld) RemoveFromWorld(b);
    // A constraint refers to its bodies by address, so it has to go before the body is destroyed
    // or kept as a spare.
    if (b.kind == Kind::Body) DropJointsOf(slot);
    // Only rigid bodies are kept for reuse, up to the limit; other objects and any surplus are
    // freed below.
    if (b.kind == Kind::Body && b.object && !shuttingDown && spareBodies_.size() < kMaxSpareBodies) {
        // The child shapes belong to the collider records, so a spare compound must not go on
        // pointing at them. They are removed from last to first.
        if (b.compound)
            while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        spareBodies_.push_back({std::move(b.object), std::move(b.motion), std::move(b.compound)});
    }
    b.object.reset();
    b.motion.reset();
    b.compound.reset();
    b.colliders.clear();
    b.rigidbody = nullptr;
    b.transform = nullptr;
    b.live = false;
    // Makes indices stamped with the old generation stale, so the next user of the slot is not
    // mistaken for this body.
    b.gen++;
    // A slot left in these lists would be read as belonging to whatever body takes it next.
    std::erase(interpolated_, slot);
    std::erase(moved_, slot);
    std::erase(woken_, slot);
    freeBodies_.push_back(slot);
}

// The record and its Bullet object stay alive, so AddToWorld can put them back. Waking comes first
// because it needs the broadphase proxy, which the removal destroys.
void PhysicsWorld::RemoveFromWorld(BodyRec& b) {
    if (!b.inWorld) return;
    // What slept on it would otherwise hang in the air (nothing rests on a trigger).
    if (!shuttingDown && b.kind != Kind::Trigger) WakeAround(b.object.get());
    if (b.kind == Kind::Body)
        world->removeRigidBody(static_cast<btRigidBody*>(b.object.get()));
    else
        world->removeCollisionObject(b.object.get());
    b.inWorld = false;
}

// Group and mask are fixed when the object is added, so a change of layer takes effect by removing
// and adding it again. Layer 8 gives the group 256.
void PhysicsWorld::AddToWorld(BodyRec& b) {
    int group = static_cast<int>(1u << (b.layer & 31));
    int mask = LayerMaskOf(b.layer);
    if (b.kind == Kind::Body) {
        auto* body = static_cast<btRigidBody*>(b.object.get());
        world->addRigidBody(body, group, mask);
        // addRigidBody puts the world's gravity on every body that does not opt out.
        if (b.rigidbody && !b.rigidbody->useGravity()) body->setGravity(btVector3(0, 0, 0));
    } else {
        world->addCollisionObject(b.object.get(), group, mask);
        if (b.kind == Kind::Character) {
            // A character therefore counts as active at each step, and its pairs keep being
            // processed even against sleeping bodies.
            b.object->setActivationState(DISABLE_DEACTIVATION);
        } else if (b.kind == Kind::Trigger) {
            // Awake for one step, so that what sleeps inside a new trigger is seen entering.
            b.object->forceActivationState(ACTIVE_TAG);
            // The pointer difference gives the slot, so b must be an element of bodies_ and not a
            // copy. Step puts the listed objects back to sleep.
            woken_.push_back(static_cast<int>(&b - bodies_.data()));
        } else {
            b.object->setActivationState(ISLAND_SLEEPING);  // static: pairs with sleeping bodies stay idle
        }
    }
    b.inWorld = true;
}

// Wakes the sleeping dynamic bodies whose bounds come near this object's. It does nothing for an
// object that is not in the world, because that has no proxy.
void PhysicsWorld::WakeAround(const btCollisionObject* o) {
    const btBroadphaseProxy* proxy = o ? o->getBroadphaseHandle() : nullptr;
    if (!proxy) return;
    struct Waker final : btBroadphaseAabbCallback {
        const btCollisionObject* self;
        explicit Waker(const btCollisionObject* s) : self(s) {}
        bool process(const btBroadphaseProxy* p) override {
            auto* other = static_cast<btCollisionObject*>(p->m_clientObject);
            // Static and kinematic objects are passed over, as is the object itself.
            if (btRigidBody* rb = btRigidBody::upcast(other); rb && rb != self && !rb->isStaticOrKinematicObject() && !rb->isActive())
                rb->activate(true);
            // Returning true keeps the search going through the remaining overlaps.
            return true;
        }
    } waker(o);
    // The margin catches bodies that rest against the object with a small gap. The test compares
    // bounds, so a body that was merely close by may be woken too.
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    broadphase->aabbTest(proxy->m_aabbMin - margin, proxy->m_aabbMax + margin, waker);
}

// Makes the collider's shape at its size in the world, since the Bullet objects carry no scale. It
// replaces the previous shape, so a body that used it has to be rebuilt afterwards to take the new
// one.
void PhysicsWorld::BuildShape(ColliderRec& rec) {
    Collider* c = rec.comp;
    Transform* t = c->transform();
    Vector3 s = ScaleOf(t->localToWorldMatrix());
    std::unique_ptr<btCollisionShape> shape;
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        // Bullet wants half extents: size (2, 1, 1) at scale (1, 3, 1) gives (1, 1.5, 0.5). The
        // abs allows for a negative size, and the floor below for a flat one.
        Vector3 half = glm::abs(box->size() * s) * 0.5f;
        half = glm::max(half, Vector3(1e-4f));
        shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 1)
        // becomes 1.
        float r = std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z});
        shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
        int d = cap->direction();
        // The height follows the scale along the capsule's axis, the radius the larger of the
        // other two.
        float along = d == 0 ? s.x : d == 1 ? s.y : s.z;
        float across = d == 0 ? MaxAbs(s.y, s.z) : d == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y);
        float r = std::max(std::fabs(cap->radius()) * across, 1e-4f);
        // The collider's height includes both round ends, Bullet's does not: height 2 with radius
        // 0.5 leaves a cylinder of 1. A height below twice the radius leaves 0, which is a sphere.
        float cyl = std::max(std::fabs(cap->height()) * along - 2 * r, 0.0f);
        if (d == 0)
            shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (d == 1)
            shape = std::make_unique<btCapsuleShape>(r, cyl);
        else
            shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
    } else if (auto* cc = dynamic_cast<CharacterController*>(c)) {
        // A controller's capsule stands along Y, so its height uses the Y scale and its radius the
        // larger of X and Z.
        float r = std::max(cc->radius() * MaxAbs(s.x, s.z), 1e-3f);
        float cyl = std::max(cc->height() * s.y - 2 * r, 0.0f);
        shape = std::make_unique<btCapsuleShape>(r, cyl);
    } else {
        // A collider type not handled above still gets a shape, so the code that uses the record
        // need not expect null.
        shape = std::make_unique<btEmptyShape>();
    }
    int slot = static_cast<int>(&rec - colliders_.data());
    // The stamp links contacts, materials and compound children back to the collider record. The
    // generation shows up a shape whose slot has since been reused.
    shape->setUserIndex(slot);
    shape->setUserIndex2(static_cast<int>(rec.gen));
    rec.shape = std::move(shape);
}

namespace {
// The centre in the collider's own unscaled space; callers multiply it by the scale. Types without
// a centre give zero.
Vector3 CenterOf(const Collider& c) {
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) return b->center();
    if (auto* s = dynamic_cast<const SphereCollider*>(&c)) return s->center();
    if (auto* p = dynamic_cast<const CapsuleCollider*>(&c)) return p->center();
    if (auto* cc = dynamic_cast<const CharacterController*>(&c)) return cc->center();
    return Vector3(0);
}
}  // namespace

// The nearest registered rigid body on the collider's object or above it.
int PhysicsWorld::FindBodyFor(Collider& c, const Rigidbody* excluding) const {
    // The walk starts at the collider's own object. A Rigidbody that is not registered is passed
    // over, so the collider can still join one further up. `excluding` lets RemoveRigidbody place
    // colliders again without finding the body that is leaving.
    for (Transform* t = c.transform(); t; t = t->parent()) {
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb != excluding && rb->slot_ >= 0)
            return rb->slot_;
    }
    return -1;
}

// How far the Bullet object's origin lies from the transform's. A compound holds the offsets in
// its children and needs none; a lone shape has its origin at its own centre, so the object is
// shifted instead. A centre of (0, 1, 0) at scale (1, 2, 1) gives (0, 2, 0).
void PhysicsWorld::ComputeOffset(BodyRec& b) {
    b.offsetPos = Vector3(0);
    b.offsetRot = Quaternions::identity;
    if (b.kind == Kind::Body && b.compound) return;
    if (b.colliders.empty()) return;
    Collider* c = colliders_[static_cast<size_t>(b.colliders[0])].comp;
    Vector3 s = ScaleOf(b.transform->localToWorldMatrix());
    b.offsetPos = CenterOf(*c) * s;
}

// Puts the Bullet object where its transform is.
void PhysicsWorld::PlaceObject(BodyRec& b) {
    Transform* t = b.transform;
    // Remembering the matrix keeps the next SyncTransforms from taking this pose for a new move.
    b.lastMatrix = t->localToWorldMatrix();
    Quaternion rot = t->rotation();
    Vector3 pos = t->position();
    // Equal previous and current poses leave interpolation nothing to blend, so the body does not
    // slide in from where it was.
    b.prevPos = b.curPos = pos;
    b.prevRot = b.curRot = rot;
    btTransform pose = ObjectPose(b, pos, rot);
    b.object->setWorldTransform(pose);
    // Bullet works out a kinematic body's velocity from the gap between this transform and the
    // current one, so a placement has to set both.
    b.object->setInterpolationWorldTransform(pose);
    if (b.motion) b.motion->pose = pose;
}

// Takes the body out, sets it up again from its components and puts it back. Changes to colliders
// and body properties come through here, so one code path decides shape, mass, flags and role. For
// a rigid body the velocity is carried across.
void PhysicsWorld::RebuildBody(int slot) {
    BodyRec& b = bodies_[static_cast<size_t>(slot)];
    bool wasIn = b.inWorld;
    RemoveFromWorld(b);
    int role = 0;
    if (b.kind == Kind::Body) {
        auto* body = static_cast<btRigidBody*>(b.object.get());
        Rigidbody* rb = b.rigidbody;
        // A body that was in the world keeps its present velocity. One being registered starts
        // with the values stored in the component.
        Vector3 v = wasIn ? bt::Vec(body->getLinearVelocity()) : rb->velocity_;
        Vector3 w = wasIn ? bt::Axial(body->getAngularVelocity()) : rb->angularVelocity_;
        // A lone collider on the body's own object can be used directly. One on a child object
        // needs a compound even when it is alone, because it has its own pose and layer. A body
        // with no colliders gets an empty compound.
        bool single = b.colliders.size() == 1 &&
                      colliders_[static_cast<size_t>(b.colliders[0])].comp->gameObject() == rb->gameObject();
        btCollisionShape* shape;
        if (single) {
            b.compound.reset();
            shape = colliders_[static_cast<size_t>(b.colliders[0])].shape.get();
        } else {
            // The compound it had, emptied, when there is one (a spare body brings its own).
            if (!b.compound)
                b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.colliders.size()));
            else
                while (b.compound->getNumChildShapes() > 0)
                    b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
            Vector3 bodyPos = b.transform->position();
            Quaternion inv = glm::inverse(b.transform->rotation());
            for (int ci : b.colliders) {
                ColliderRec& cr = colliders_[static_cast<size_t>(ci)];
                Transform* ct = cr.comp->transform();
                Vector3 s = ScaleOf(ct->localToWorldMatrix());
                // The collider's centre in the world, which the next line brings into the body's
                // space: with an unturned body at (5, 0, 0), a centre at (6, 1, 0) becomes (1, 1,
                // 0).
                Vector3 world = ct->position() + ct->rotation() * (CenterOf(*cr.comp) * s);
                b.compound->addChildShape(bt::Pose(inv * (world - bodyPos), inv * ct->rotation()), cr.shape.get());
            }
            shape = b.compound.get();
            // Tells ProxyMayPass to leave the layer test to the individual colliders.
            role |= kCompound;
        }
        body->setCollisionShape(shape);
        ComputeOffset(b);
        // Bullet takes a mass of zero to mean an immovable object, so a dynamic body is kept just
        // above it.
        float mass = std::max(rb->mass(), 1e-7f);
        btVector3 inertia(0, 0, 0);
        // Flags from an earlier kinematic or static state are cleared before the present one is
        // set. The material flag makes Bullet call MaterialContact for this object.
        int flags = (body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT)) |
                    btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (rb->isKinematic()) {
            body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // With zero mass, contacts and gravity cannot move the body; it follows the pose in
            // its motion state. It is also kept from falling asleep, so it goes on affecting what
            // it meets.
            body->setMassProps(0, inertia);
            body->setActivationState(DISABLE_DEACTIVATION);
            role |= kMoving;
        } else {
            body->setCollisionFlags(flags);
            // An empty compound has no extent to derive inertia from, so a body without colliders
            // gets a tenth of its mass on each axis and can still turn: mass 10 gives 1.
            if (b.compound && b.compound->getNumChildShapes() == 0)
                inertia = btVector3(1, 1, 1) * (mass * 0.1f);
            else
                shape->calculateLocalInertia(mass, inertia);
            body->setMassProps(mass, inertia);
            // A body that was kinematic has sleep disabled, and setActivationState does not leave
            // that state, so it has to be forced.
            if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
            role |= kMoving | kDynamic;
        }
        body->updateInertiaTensor();
        auto c = rb->constraints();
        using RC = RigidbodyConstraints;
        // A factor of 0 blocks movement on that axis and 1 allows it, so FreezePositionY gives (1,
        // 0, 1).
        body->setLinearFactor(btVector3(HasFlag(c, RC::FreezePositionX) ? 0 : 1, HasFlag(c, RC::FreezePositionY) ? 0 : 1,
                                        HasFlag(c, RC::FreezePositionZ) ? 0 : 1));
        body->setAngularFactor(btVector3(HasFlag(c, RC::FreezeRotationX) ? 0 : 1, HasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                                         HasFlag(c, RC::FreezeRotationZ) ? 0 : 1));
        body->setDamping(std::clamp(rb->drag() * 0.02f, 0.0f, 1.0f) , std::clamp(rb->angularDrag() * 0.02f, 0.0f, 1.0f));
        int bflags = body->getFlags();
        // The flag keeps addRigidBody from giving the body the world's gravity, and
        // Physics::SetGravity checks it too.
        body->setFlags(rb->useGravity() ? (bflags & ~BT_DISABLE_WORLD_GRAVITY) : (bflags | BT_DISABLE_WORLD_GRAVITY));
        body->setGravity(rb->useGravity() ? bt::Vec(gravity) : btVector3(0, 0, 0));
        if (rb->collisionDetectionMode() != CollisionDetectionMode::Discrete && !rb->isKinematic()) {
            // A sphere inside the body, swept when a step moves it more than half its thickness.
            btVector3 lo, hi;
            shape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 half = (hi - lo) * 0.5f;
            // A box of 1 by 0.2 by 1 has half extents of 0.5, 0.1 and 0.5, so the sweep begins
            // once a step moves it more than 0.1, with a sphere of radius 0.08 that fits inside.
            const float thin = std::max(0.0f, static_cast<float>(std::min({half.x(), half.y(), half.z()})));
            body->setCcdMotionThreshold(thin);
            body->setCcdSweptSphereRadius(thin * 0.8f);
        } else {
            // A threshold of 0 turns the sweep off, which matters when the body was continuous
            // before.
            body->setCcdMotionThreshold(0);
            body->setCcdSweptSphereRadius(0);
        }
        // Has to come before AddToWorld, because the object's bounds in the broadphase are taken
        // from its transform when it is added.
        PlaceObject(b);
        if (!rb->isKinematic()) {
            // Frozen axes stay still whatever velocity the body was given before.
            body->setLinearVelocity(bt::Vec(v) * body->getLinearFactor());
            body->setAngularVelocity(bt::Axial(w) * body->getAngularFactor());
        } else {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        }
        body->setUserIndex3(role);
        // Kinematic bodies are left out whatever their setting. The list is edited when the answer
        // changes, so a slot appears in it at most once.
        bool interp = rb->interpolation() != RigidbodyInterpolation::None && !rb->isKinematic();
        if (interp != b.interpolate) {
            b.interpolate = interp;
            if (interp)
                interpolated_.push_back(slot);
            else
                std::erase(interpolated_, slot);
        }
        AddToWorld(b);
        // A joint may have been waiting for this body, so the next step looks at the joints again.
        jointsPending_ = true;
        return;
    }
    // Statics, triggers and characters hold exactly one collider each, so the first entry is the
    // whole shape.
    ColliderRec& cr = colliders_[static_cast<size_t>(b.colliders[0])];
    b.object->setCollisionShape(cr.shape.get());
    ComputeOffset(b);
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kind == Kind::Trigger) {
        // Bullet still finds the contacts but applies no impulses for them.
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        role |= kTrigger;
        // A trigger that a body carries counts as moving, so PairFilter lets it meet static
        // colliders.
        if (FindBodyFor(*cr.comp, nullptr) >= 0) role |= kMoving;
    } else if (b.kind == Kind::Character) {
        // Replaces the flags rather than adding to them: a character moves, so it must not be
        // marked static.
        flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        role |= kMoving;
    }
    b.object->setCollisionFlags(flags);
    b.object->setUserIndex3(role);
    PlaceObject(b);
    AddToWorld(b);
}

// Gives a collider its place in the world: part of the nearest body above it, or else an object of
// its own. Triggers and characters get their own object even under a body, and SyncTransforms
// carries them along with their transform.
void PhysicsWorld::AttachCollider(int ci, const Rigidbody* excluding) {
    ColliderRec& cr = colliders_[static_cast<size_t>(ci)];
    Collider* c = cr.comp;
    bool isCharacter = dynamic_cast<CharacterController*>(c) != nullptr;
    int body = (isCharacter || c->isTrigger()) ? -1 : FindBodyFor(*c, excluding);
    if (body >= 0) {
        cr.body = body;
        bodies_[static_cast<size_t>(body)].colliders.push_back(ci);
        RebuildBody(body);
        return;
    }
    Kind kind = isCharacter ? Kind::Character : c->isTrigger() ? Kind::Trigger : Kind::Static;
    // NewBody may move bodies_, so the record is looked up by slot below. `cr` points into
    // colliders_, which this does not touch.
    int slot = NewBody(kind, c->transform());
    cr.body = slot;
    bodies_[static_cast<size_t>(slot)].colliders.push_back(ci);
    RebuildBody(slot);
}

void PhysicsWorld::DetachCollider(int ci) {
    ColliderRec& cr = colliders_[static_cast<size_t>(ci)];
    if (cr.body < 0) return;
    BodyRec& b = bodies_[static_cast<size_t>(cr.body)];
    int body = cr.body;
    // Cleared before the rebuild, so the record does not name a body it no longer belongs to.
    cr.body = -1;
    // A rigid body lives on without the collider and is rebuilt from the rest. The other kinds
    // exist for this one collider and go with it.
    if (b.kind == Kind::Body) {
        std::erase(b.colliders, ci);
        if (!shuttingDown) RebuildBody(body);
    } else {
        FreeBody(body);
    }
}

void PhysicsWorld::AddCollider(Collider& c) {
    // A collider that already has a slot is left as it is, so registering twice does no harm.
    if (shuttingDown || c.slot_ >= 0) return;
    const int slot = AcquireSlot(colliders_, freeColliders_);
    ColliderRec& cr = colliders_[static_cast<size_t>(slot)];
    cr.live = true;
    cr.comp = &c;
    cr.body = -1;
    // The record keeps its own copy of the material, so a later change has to come through
    // MaterialChanged.
    cr.material = c.material();
    // A value the step counter does not reach in practice, so the first cached Listens reads the
    // object instead of trusting bits left from the slot's last owner.
    cr.listenStep = UINT64_MAX;
    c.slot_ = slot;
    // The shape has to exist before attaching, because RebuildBody hands it to Bullet.
    BuildShape(cr);
    AttachCollider(slot, nullptr);
}

void PhysicsWorld::MaterialChanged(Collider& c) {
    // No rebuild is needed, since MaterialContact reads the record when a contact is added. A
    // collider that is not registered has its material read by AddCollider.
    if (c.slot_ >= 0) colliders_[static_cast<size_t>(c.slot_)].material = c.material();
}

// The result points into the collider record, so use it at once: adding a collider may move the
// records. A null shape, an index out of range or an old generation gives null.
const PhysicMaterial* PhysicsWorld::MaterialOf(const btCollisionShape* shape) const {
    const int ci = shape ? shape->getUserIndex() : -1;
    if (ci < 0 || static_cast<size_t>(ci) >= colliders_.size()) return nullptr;
    const ColliderRec& cr = colliders_[static_cast<size_t>(ci)];
    return cr.live && cr.gen == static_cast<uint32_t>(shape->getUserIndex2()) ? &cr.material : nullptr;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (c.slot_ < 0) return;
    int slot = c.slot_;
    // Comes first because the exit events need the record's component and generation, and its body
    // for the velocity.
    if (!shuttingDown) QueueExitsOf(slot);
    // The Bullet object has to let go of the shape before the shape is freed below.
    DetachCollider(slot);
    ColliderRec& cr = colliders_[static_cast<size_t>(slot)];
    cr.shape.reset();
    cr.comp = nullptr;
    cr.live = false;
    // Pairs still holding the old generation no longer match, so they cannot be taken for the
    // slot's next collider.
    cr.gen++;
    freeColliders_.push_back(slot);
    c.slot_ = -1;
    // Runs last, with the records consistent again, because the calls may add or remove colliders
    // themselves. If a dispatch is already running this returns at once, and that one delivers the
    // new events.
    Dispatch();
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    if (c.slot_ < 0 || shuttingDown) return;
    int slot = c.slot_;
    ColliderRec& cr = colliders_[static_cast<size_t>(slot)];
    // Compares how the collider is registered now with what the component says, which shows
    // whether the trigger setting was switched.
    bool wasTrigger = cr.body >= 0 && bodies_[static_cast<size_t>(cr.body)].kind == Kind::Trigger;
    // When the setting is the same, the pairs are kept: they name the collider and not its body,
    // so resizing a collider that is touching something does not by itself cause an exit and a new
    // enter.
    if (wasTrigger != c.isTrigger()) QueueExitsOf(slot);  // its contacts change meaning
    // Detaching and attaching again, rather than rebuilding in place, lets the collider change
    // kind, for example from part of a body to a trigger of its own.
    DetachCollider(slot);
    BuildShape(colliders_[static_cast<size_t>(slot)]);
    AttachCollider(slot, nullptr);
    Dispatch();
}

void PhysicsWorld::AddRigidbody(Rigidbody& rb) {
    if (shuttingDown || rb.slot_ >= 0) return;
    int slot = NewBody(Kind::Body, rb.transform());
    BodyRec& b = bodies_[static_cast<size_t>(slot)];
    b.rigidbody = &rb;
    // Set before the loop below, because FindBodyFor considers registered bodies alone.
    rb.slot_ = slot;
    // Colliders on this object and below whose nearest body is now this one move over to it.
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>()) {
        if (c->slot_ < 0 || c->isTrigger() || dynamic_cast<CharacterController*>(c)) continue;
        // A collider with a nearer body between it and this one stays with that body.
        if (FindBodyFor(*c, nullptr) != slot) continue;
        ColliderRec& cr = colliders_[static_cast<size_t>(c->slot_)];
        if (cr.body == slot) continue;
        // Takes the collider from a body further up, which is rebuilt without it, or frees the
        // static object it had.
        DetachCollider(c->slot_);
        cr.body = slot;
        bodies_[static_cast<size_t>(slot)].colliders.push_back(c->slot_);
    }
    // Triggers below it now move with a body.
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>())
        if (c->slot_ >= 0 && c->isTrigger()) {
            int cb = colliders_[static_cast<size_t>(c->slot_)].body;
            // Only the role changes; the trigger keeps its own object.
            if (cb >= 0) bodies_[static_cast<size_t>(cb)].object->setUserIndex3(kTrigger | kMoving);
        }
    // Done once after all the colliders have moved over, instead of once for each.
    RebuildBody(slot);
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rb) {
    if (rb.slot_ < 0) return;
    int slot = rb.slot_;
    BodyRec& b = bodies_[static_cast<size_t>(slot)];
    // Saved in the component, so that a body disabled and enabled again carries on with the
    // velocity it had.
    if (b.inWorld) {
        auto* body = static_cast<btRigidBody*>(b.object.get());
        rb.velocity_ = bt::Vec(body->getLinearVelocity());
        rb.angularVelocity_ = bt::Axial(body->getAngularVelocity());
    }
    // Taken out before FreeBody clears the list, because the colliders outlive the body and need a
    // new place.
    std::vector<int> attached = std::move(b.colliders);
    b.colliders.clear();
    FreeBody(slot);
    rb.slot_ = -1;
    // Their old slot is free now and may be handed to a new record by the first AttachCollider, so
    // all the links are cut before any is made.
    for (int ci : attached) colliders_[static_cast<size_t>(ci)].body = -1;
    if (shuttingDown) return;
    // Each collider joins the next body further up or becomes static.
    for (int ci : attached) AttachCollider(ci, &rb);
}

void PhysicsWorld::RigidbodyChanged(Rigidbody& rb) {
    // A change of mass, drag or constraints goes through a full rebuild, which keeps the velocity.
    // An unregistered body needs nothing, since its fields are read when it is added.
    if (rb.slot_ >= 0 && !shuttingDown) RebuildBody(rb.slot_);
}

btRigidBody* PhysicsWorld::RigidOf(const Rigidbody& rb) const {
    if (rb.slot_ < 0) return nullptr;
    // The cast holds because a Rigidbody's slot refers to a Kind::Body record, and NewBody gives
    // those a btRigidBody.
    return static_cast<btRigidBody*>(bodies_[static_cast<size_t>(rb.slot_)].object.get());
}

PhysicsWorld::BodyRec* PhysicsWorld::BodyOf(const Rigidbody& rb) {
    return rb.slot_ < 0 ? nullptr : &bodies_[static_cast<size_t>(rb.slot_)];
}

btCollisionObject* PhysicsWorld::ObjectOfCollider(const Collider& c) const {
    if (c.slot_ < 0) return nullptr;
    int b = colliders_[static_cast<size_t>(c.slot_)].body;
    return b < 0 ? nullptr : bodies_[static_cast<size_t>(b)].object.get();
}

// Turns a Bullet object and child number into a collider slot, or -1 when either no longer matches
// a live record. Queries and contact collection rely on the -1 to skip such hits.
int PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) const {
    int slot = o->getUserIndex();
    if (slot < 0 || static_cast<size_t>(slot) >= bodies_.size()) return -1;
    const BodyRec& b = bodies_[static_cast<size_t>(slot)];
    // Slot, generation and address all have to agree, so an object that was freed, or whose slot
    // was reused, is refused.
    if (!b.live || b.gen != static_cast<uint32_t>(o->getUserIndex2()) || b.object.get() != o) return -1;
    if (b.compound && o->getCollisionShape() == b.compound.get()) {
        // In a compound the child number picks the collider, and its shape carries the slot.
        // Without a valid child there is no telling which collider was meant.
        if (childIndex < 0 || childIndex >= b.compound->getNumChildShapes()) return -1;
        const btCollisionShape* s = b.compound->getChildShape(childIndex);
        int ci = s->getUserIndex();
        if (ci < 0 || static_cast<size_t>(ci) >= colliders_.size()) return -1;
        const ColliderRec& cr = colliders_[static_cast<size_t>(ci)];
        return cr.live && cr.gen == static_cast<uint32_t>(s->getUserIndex2()) ? ci : -1;
    }
    // An object with a single shape has one collider, so the child number is ignored.
    return b.colliders.empty() ? -1 : b.colliders[0];
}

// ---- joints ----

void PhysicsWorld::AddJoint(CharacterJoint& j) {
    // Only the record is made here. The constraint is built by the next step, since the bodies it
    // joins may not be registered yet.
    if (shuttingDown || j.slot_ >= 0) return;
    const int slot = AcquireSlot(joints_, freeJoints_);
    JointRec& r = joints_[static_cast<size_t>(slot)];
    r.live = true;
    r.comp = &j;
    j.slot_ = slot;
    jointsPending_ = true;
}

void PhysicsWorld::RemoveJoint(CharacterJoint& j) {
    if (j.slot_ < 0) return;
    JointRec& r = joints_[static_cast<size_t>(j.slot_)];
    // The constraint is taken out of the world while its bodies can still be reached through it,
    // and freed afterwards.
    if (r.constraint && world) {
        world->removeConstraint(r.constraint.get());
        r.constraint->getRigidBodyA().activate(true);  // what hung from it falls now
        r.constraint->getRigidBodyB().activate(true);
    }
    r.constraint.reset();
    r.live = false;
    r.comp = nullptr;
    r.gen++;
    freeJoints_.push_back(j.slot_);
    j.slot_ = -1;
}

void PhysicsWorld::JointChanged(CharacterJoint& j) {
    if (j.slot_ < 0) return;
    JointRec& r = joints_[static_cast<size_t>(j.slot_)];
    // The constraint is dropped rather than adjusted, and BuildJoints makes it anew from the
    // component's current values.
    if (r.constraint) {
        world->removeConstraint(r.constraint.get());
        r.constraint->getRigidBodyA().activate(true);
        r.constraint->getRigidBodyB().activate(true);
    }
    r.constraint.reset();
    jointsPending_ = true;
}

// The joint records stay live, so BuildJoints makes the constraints again once both bodies are
// registered.
void PhysicsWorld::DropJointsOf(int bodySlot) {
    const btCollisionObject* o = bodies_[static_cast<size_t>(bodySlot)].object.get();
    for (auto& r : joints_) {
        if (!r.constraint) continue;
        if (&r.constraint->getRigidBodyA() == o || &r.constraint->getRigidBodyB() == o) {
            world->removeConstraint(r.constraint.get());
            r.constraint.reset();
            jointsPending_ = true;
        }
    }
}

void PhysicsWorld::BuildJoints() {
    if (!jointsPending_) return;
    // Cleared first, then set again by any joint that still lacks a body, so waiting joints are
    // tried at each step.
    jointsPending_ = false;
    for (auto& r : joints_) {
        if (!r.live || r.constraint) continue;
        CharacterJoint& j = *r.comp;
        Rigidbody* own = j.GetComponent<Rigidbody>();
        btRigidBody* a = own ? RigidOf(*own) : nullptr;
        Rigidbody* other = j.connectedBody();
        btRigidBody* b = other ? RigidOf(*other) : nullptr;
        // A connected body that is set but not registered makes the joint wait. No connected body
        // at all means the joint is fixed to the world.
        if (!a || (other && !b)) {
            jointsPending_ = true;  // waits for its bodies
            continue;
        }
        Transform* t = j.transform();
        Vector3 anchor = t->TransformPoint(j.anchor());
        // The joint's frame has X as the twist axis, with Y and Z spanning the swing. The steps
        // below keep the three at right angles whatever the component holds.
        Vector3 x = Vector::Normalized(t->TransformDirection(j.axis()));
        Vector3 y = Vector::Normalized(t->TransformDirection(j.swingAxis()));
        if (glm::length(x) < 0.5f) x = Vectors::right;
        // Removes the part of the swing axis that lies along X: with X = (1, 0, 0), a swing axis
        // of (1, 1, 0) ends up as (0, 1, 0).
        y = Vector::Normalized(y - x * glm::dot(x, y));
        // Nothing remains when the swing axis is zero or parallel to X, so another is chosen. The
        // cross product with up would itself vanish for an X near vertical, hence the second
        // choice.
        if (glm::length(y) < 0.5f) y = std::fabs(x.y) < 0.9f ? Vector::Normalized(glm::cross(Vectors::up, x)) : Vectors::forward;
        Vector3 z = glm::cross(x, y);
        Quaternion frame = glm::quat_cast(glm::mat3(x, y, z));
        btTransform worldFrame = bt::Pose(anchor, frame);
        // The anchor frame as the body sees it. Both sides are given the same world frame, so the
        // pose at this moment is the joint's rest pose.
        btTransform fa = a->getWorldTransform().inverse() * worldFrame;
        std::unique_ptr<btConeTwistConstraint> c;
        // Bullet's one-body constructor puts the world side of the joint at the world's origin;
        // the fixed body with the anchor's world frame keeps it where the anchor is.
        if (b)
            c = std::make_unique<btConeTwistConstraint>(*a, *b, fa, b->getWorldTransform().inverse() * worldFrame);
        else
            c = std::make_unique<btConeTwistConstraint>(*a, btTypedConstraint::getFixedBody(), fa, worldFrame);
        // The constraint takes one twist limit for both directions, so the wider one is used: -20
        // and 70 allow 70 either way.
        float twist = std::max(std::fabs(j.lowTwistLimit().limit), std::fabs(j.highTwistLimit().limit));
        c->setLimit(j.swing1Limit().limit * Mathf::Deg2Rad, j.swing2Limit().limit * Mathf::Deg2Rad,
                    twist * Mathf::Deg2Rad);
        r.collide = j.enableCollision();
        // The second argument turns off collision between the joined bodies, hence the negation.
        world->addConstraint(c.get(), !r.collide);
        // The world holds a raw pointer while the record owns the constraint, which is why the
        // code removes it from the world before each reset.
        r.constraint = std::move(c);
    }
}

// ---- the frame ----

void PhysicsWorld::SyncTransforms() {
    // Brings the Bullet objects in line with the scene. For each record it checks, in this order,
    // a new parent, a new layer, a requested move and a changed matrix; a request takes precedence
    // over a transform edited by code.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyRec& b = bodies_[i];
        if (!b.live) continue;
        Transform* t = b.transform;
        if (t->parent() != b.parent) {
            b.parent = t->parent();
            b.depth = DepthOf(t);
            if (b.kind == Kind::Static && FindBodyFor(*colliders_[static_cast<size_t>(b.colliders[0])].comp, nullptr) >= 0) {
                // Put under a body: the collider becomes part of it.
                int ci = b.colliders[0];
                // Detaching frees this very record, so nothing after it may use b; the loop goes
                // on to the next.
                DetachCollider(ci);
                AttachCollider(ci, nullptr);
                continue;
            }
            if (b.kind == Kind::Trigger) {
                bool moving = FindBodyFor(*colliders_[static_cast<size_t>(b.colliders[0])].comp, nullptr) >= 0;
                // A new parent may add or remove a body above the trigger, which decides whether
                // it pairs with statics.
                b.object->setUserIndex3(kTrigger | (moving ? kMoving : 0));
            }
        }
        int layer = t->gameObject()->layer();
        if (layer != b.layer) {
            b.layer = layer;
            if (b.inWorld) {
                RemoveFromWorld(b);
                AddToWorld(b);
            }
        }
        if (b.kind == Kind::Body && (b.hasMovePos || b.hasMoveRot)) {
            auto* body = static_cast<btRigidBody*>(b.object.get());
            // A request for one half of the pose keeps the other half from the last physics pose,
            // not from the transform, which may show an interpolated one.
            Vector3 pos = b.hasMovePos ? b.movePos : b.curPos;
            Quaternion rot = b.hasMoveRot ? b.moveRot : b.curRot;
            b.hasMovePos = b.hasMoveRot = false;
            btTransform pose = ObjectPose(b, pos, rot);
            b.motion->pose = pose;
            if (!b.rigidbody->isKinematic()) {
                // A dynamic body is put there outright, so its bounds are updated and it is woken
                // to react to its new surroundings.
                body->setWorldTransform(pose);
                body->setInterpolationWorldTransform(pose);
                body->activate(true);
                world->updateSingleAabb(body);
                WritePose(b, pos, rot);
                // WritePose leaves the current pose alone, so this repeats the pose of the last
                // step as the previous one and interpolation starts from a standstill.
                b.prevPos = b.curPos;
                b.prevRot = b.curRot;
            } else {
                // The kinematic body travels there during the step; the transform follows after it.
                b.curPos = pos;
                b.curRot = rot;
                t->SetPositionAndRotation(pos, rot);
                // Recorded so that the next sync does not take this change for a move made by
                // code.
                b.lastMatrix = t->localToWorldMatrix();
            }
            continue;
        }
        const Matrix4x4& m = t->localToWorldMatrix();
        // An exact comparison of bytes, which lets the many objects that did not move drop out
        // early. It works because WritePose stores the matrix just as the transform returns it.
        if (std::memcmp(&m, &b.lastMatrix, sizeof m) == 0) continue;
        Vector3 oldScale = ScaleOf(b.lastMatrix);
        Vector3 newScale = ScaleOf(m);
        // The tolerance keeps rounding in a turned matrix from passing for a change of scale and
        // causing a rebuild.
        if (glm::any(glm::greaterThan(glm::abs(newScale - oldScale), Vector3(1e-5f)))) {
            // Scaled: shapes are built at their world size.
            for (int ci : b.colliders) BuildShape(colliders_[static_cast<size_t>(ci)]);
            // The rebuild also places the object and records the new matrix, so the rest of the
            // pass can be skipped.
            RebuildBody(static_cast<int>(i));
            continue;
        }
        b.lastMatrix = m;
        Vector3 pos = t->position();
        Quaternion rot = t->rotation();
        // A move by code is a jump, so there is nothing to interpolate from.
        b.prevPos = b.curPos = pos;
        b.prevRot = b.curRot = rot;
        btTransform pose = ObjectPose(b, pos, rot);
        if (b.kind == Kind::Body) {
            auto* body = static_cast<btRigidBody*>(b.object.get());
            b.motion->pose = pose;
            // A kinematic body gets its new pose through the motion state alone. Bullet reads it
            // during the step and derives a velocity from it, which lets the body push what it
            // meets.
            if (!b.rigidbody->isKinematic()) {
                body->setWorldTransform(pose);
                body->setInterpolationWorldTransform(pose);
                body->activate(true);
                world->updateSingleAabb(body);
            }
        } else {
            // Has to happen before the move, while the broadphase still has the old bounds.
            if (b.kind == Kind::Static) WakeAround(b.object.get());  // what slept on it where it was
            b.object->setWorldTransform(pose);
            // The world updates the bounds of active objects alone, so one moved outside the step
            // needs this call.
            world->updateSingleAabb(b.object.get());
            // Something already awake for this step is in the list from AddToWorld, and a
            // character does not sleep, so neither is added here.
            if (b.kind != Kind::Character && b.object->getActivationState() == ISLAND_SLEEPING) {
                b.object->forceActivationState(ACTIVE_TAG);  // for one step, so its pairs are looked at
                woken_.push_back(static_cast<int>(i));
            }
        }
    }
}

void PhysicsWorld::WritePose(BodyRec& b, const Vector3& pos, const Quaternion& rot) {
    b.transform->SetPositionAndRotation(pos, rot);
    // Read back from the transform instead of being worked out from the pose, so the byte
    // comparison in SyncTransforms matches exactly.
    b.lastMatrix = b.transform->localToWorldMatrix();
}

// One fixed step: push the scene to Bullet, simulate, write the poses back, then compare contacts
// and make the calls. Poses are written before any call, so game code sees the transforms of this
// step.
void PhysicsWorld::Step(float dt, bool lastOfFrame, float alpha) {
    if (shuttingDown) return;
    BuildJoints();
    SyncTransforms();
    moved_.clear();
    // Kept from before the solver runs, because a collision changes the velocities and the
    // relative velocity reported should be that of the approach.
    for (BodyRec& b : bodies_)
        if (b.live && b.kind == Kind::Body)
            b.preVel = bt::Vec(static_cast<btRigidBody*>(b.object.get())->getLinearVelocity());
    tStepping = this;
    // Zero substeps makes Bullet advance by exactly dt in a single step, without keeping leftover
    // time of its own.
    world->stepSimulation(dt, 0, dt);
    tStepping = nullptr;
    // Raised before the contacts are read, so the listener bits cached in the last step expire and
    // movedStep below marks this one.
    ++stepCount;

    // Write back what Bullet moved, parents before children so a child's world pose sticks.
    // A counting sort by depth, stable, in buffers kept from step to step (a stable_sort takes
    // a fresh buffer every time, and the player's camera rig makes one nested body every frame).
    int maxDepth = 0;
    for (int s : moved_) maxDepth = std::max(maxDepth, bodies_[static_cast<size_t>(s)].depth);
    // With no nested body among them any order will do, and the sort is skipped.
    if (maxDepth > 0) {
        // Counts go one place up so that the running sums become each depth's first position.
        // Slots 5, 7, 3, 9 at depths 0, 2, 0, 1 give starts 0, 2, 3 and come out as 5, 3, 9, 7.
        depthStarts_.assign(static_cast<size_t>(maxDepth) + 2, 0);
        for (int s : moved_) ++depthStarts_[static_cast<size_t>(bodies_[static_cast<size_t>(s)].depth) + 1];
        for (size_t d = 1; d < depthStarts_.size(); ++d) depthStarts_[d] += depthStarts_[d - 1];
        sortScratch_.resize(moved_.size());
        for (int s : moved_)
            sortScratch_[static_cast<size_t>(depthStarts_[static_cast<size_t>(bodies_[static_cast<size_t>(s)].depth)]++)] = s;
        moved_.swap(sortScratch_);  // the motion states hold the vector, not its storage
    }
    for (int s : moved_) {
        BodyRec& b = bodies_[static_cast<size_t>(s)];
        if (!b.live || b.kind != Kind::Body) continue;
        const btTransform& pose = b.motion->pose;
        Quaternion objRot = bt::Rot(pose.getRotation());
        // The inverse of ObjectPose: an unturned object at (0, 2, 0) with an offset of (0, 1, 0)
        // belongs to a transform at (0, 1, 0).
        Quaternion rot = objRot * glm::inverse(b.offsetRot);
        Vector3 pos = bt::Vec(pose.getOrigin()) - rot * b.offsetPos;
        b.prevPos = b.curPos;
        b.prevRot = b.curRot;
        b.curPos = pos;
        b.curRot = rot;
        b.movedStep = stepCount;
        // On the frame's last step an interpolated body is left to WriteInterpolated. On earlier
        // steps it is written like the others.
        if (!(b.interpolate && lastOfFrame)) WritePose(b, pos, rot);
    }
    for (int s : interpolated_) {
        BodyRec& b = bodies_[static_cast<size_t>(s)];
        // A body Bullet did not move, such as one asleep, would otherwise keep blending between
        // the last two poses it had.
        if (b.movedStep != stepCount) {
            b.prevPos = b.curPos;
            b.prevRot = b.curRot;
        }
    }
    if (lastOfFrame) WriteInterpolated(alpha);
    // Reads which objects are awake, so it has to run before the woken statics are put back to
    // sleep.
    CollectContacts();
    // Statics woken for the step go back to sleep once their pairs have been read.
    for (int s : woken_) {
        BodyRec& b = bodies_[static_cast<size_t>(s)];
        if (b.live && b.inWorld) b.object->forceActivationState(ISLAND_SLEEPING);
    }
    woken_.clear();
    // Comes last because the calls may add, move or destroy objects, which would upset the loops
    // above.
    Dispatch();
}

void PhysicsWorld::WriteInterpolated(float alpha) {
    for (int s : interpolated_) {
        BodyRec& b = bodies_[static_cast<size_t>(s)];
        if (!b.live) continue;
        // Moved by code since: the next sync takes that pose instead.
        if (std::memcmp(&b.transform->localToWorldMatrix(), &b.lastMatrix, sizeof(Matrix4x4)) != 0) continue;
        // Alpha 0 shows the previous step's pose and 1 the current one: from x = 1 to x = 2, an
        // alpha of 0.25 shows 1.25. curPos keeps the physics pose, and WritePose records the
        // matrix, so the blended pose is not fed back into Bullet.
        Vector3 pos = b.prevPos + (b.curPos - b.prevPos) * alpha;
        Quaternion rot = glm::slerp(b.prevRot, b.curRot, alpha);
        WritePose(b, pos, rot);
    }
}

// ---- contacts: trigger and collision calls ----

void PhysicsWorld::CollectContacts() {
    // Starts both lists afresh. They hold the pairs found in this step, and MergeTouching compares
    // them with the pairs kept from the last one.
    triggerTouch_.clear();
    bodyTouch_.clear();
    contacts_.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        // Bullet keeps a manifold while the bounds overlap, so one without points means near but
        // not touching.
        if (np == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        // Bullet leaves a pair whose objects both sleep as it was: so does the merge below.
        if (!a->isActive() && !b->isActive()) continue;
        const bool trigger = ((a->getUserIndex3() | b->getUserIndex3()) & kTrigger) != 0;
        // A trigger overlaps once a point goes inside it; a collision counts its resting points.
        const float reach = trigger ? 0.0f : kContactOffset;
        // Successive points often belong to the same two colliders. Remembering the last pair
        // drops those repeats cheaply, and MergeTouching removes the rest.
        uint32_t lastA = UINT32_MAX, lastB = UINT32_MAX;
        for (int p = 0; p < np; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > reach) continue;
            int ca = ColliderOf(a, pt.m_index0);
            int cb = ColliderOf(b, pt.m_index1);
            if (ca < 0 || cb < 0 || ca == cb) continue;
            // The lower slot goes first, so 7 with 3 and 3 with 7 are one pair, whichever order
            // Bullet used.
            if (ca > cb) std::swap(ca, cb);
            const auto ua = static_cast<uint32_t>(ca), ub = static_cast<uint32_t>(cb);
            if (ua == lastA && ub == lastB) continue;
            lastA = ua;
            lastB = ub;
            // The generations are part of the pair, so a collider that takes over a freed slot
            // does not inherit its contacts.
            const Pair pair{ua, colliders_[ua].gen, ub, colliders_[ub].gen};
            (trigger ? triggerTouch_ : bodyTouch_).push_back(Touching{pair, m});
            if (trigger) break;  // one collider of each side is enough for a trigger
        }
    }
    MergeTouching(pairs_, triggerTouch_, true);
    MergeTouching(contactPairs_, bodyTouch_, false);
}

bool PhysicsWorld::Asleep(const Pair& p) const {
    // A side without a body, or whose object is out of the world, does not count as awake.
    for (uint32_t ci : {p.a, p.b}) {
        const int b = colliders_[ci].body;
        if (b >= 0 && bodies_[static_cast<size_t>(b)].inWorld && bodies_[static_cast<size_t>(b)].object->isActive())
            return false;
    }
    return true;
}

// Both lists sorted: one merge gives the enters, the stays and the exits; a pair whose two
// sides sleep is kept as it was. `previous` becomes the pairs touching now.
void PhysicsWorld::MergeTouching(std::vector<Pair>& previous, std::vector<Touching>& now, bool trigger) {
    const auto byPair = [](const Touching& x, const Touching& y) { return x.pair < y.pair; };
    std::sort(now.begin(), now.end(), byPair);
    // The same two colliders may appear more than once. One entry is kept, and its manifold
    // supplies the contact points.
    now.erase(std::unique(now.begin(), now.end(), [](const Touching& x, const Touching& y) { return x.pair == y.pair; }),
              now.end());
    const uint8_t bit = trigger ? Behaviour::kTriggerCalls : Behaviour::kCollisionCalls;
    // Pairs nobody listens to cost no event but are still remembered. A behaviour added during a
    // contact therefore gets a stay next, not an enter.
    const auto listens = [&](const Pair& p) {
        return Listens(static_cast<int>(p.a), bit, true) || Listens(static_cast<int>(p.b), bit, true);
    };
    const auto queue = [&](EventKind kind, const Pair& p, const btPersistentManifold* m) {
        if (trigger)
            events_.push_back(ContactEvent{Ref<Collider>(colliders_[p.a].comp), Ref<Collider>(colliders_[p.b].comp), kind});
        else
            QueueCollision(kind, p, m);
    };
    mergedPairs_.clear();
    size_t i = 0, j = 0;
    while (i < previous.size() || j < now.size()) {
        // Whichever list has the smaller pair is advanced. Pairs A and B before, B and C now, give
        // an exit for A, a stay for B and an enter for C.
        if (j == now.size() || (i < previous.size() && previous[i] < now[j].pair)) {
            const Pair& p = previous[i++];
            // A pair whose collider went away was reported when it went.
            if (!colliders_[p.a].live || colliders_[p.a].gen != p.genA || !colliders_[p.b].live ||
                colliders_[p.b].gen != p.genB)
                continue;
            // CollectContacts skips sleeping pairs, so a pair missing here has not parted; it is
            // carried over without a call.
            if (Asleep(p)) {
                mergedPairs_.push_back(p);
                continue;
            }
            // There is no manifold for a pair that has parted, so a collision exit carries no
            // contact points.
            if (listens(p)) queue(trigger ? EventKind::TriggerExit : EventKind::CollisionExit, p, nullptr);
        } else if (i == previous.size() || now[j].pair < previous[i]) {
            if (listens(now[j].pair))
                queue(trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, now[j].pair, now[j].manifold);
            mergedPairs_.push_back(now[j++].pair);
        } else {
            // Only pairs with a side awake are read, so this one is staying awake.
            if (listens(now[j].pair)) queue(trigger ? EventKind::TriggerStay : EventKind::CollisionStay, now[j].pair, now[j].manifold);
            mergedPairs_.push_back(now[j].pair);
            ++i, ++j;
        }
    }
    // Swapping keeps both buffers and their capacity for the next step.
    previous.swap(mergedPairs_);
}

// Packs a collision as seen from side A of the pair. CallSide turns it round for side B.
void PhysicsWorld::QueueCollision(EventKind kind, const Pair& p, const btPersistentManifold* m) {
    ContactEvent e{Ref<Collider>(colliders_[p.a].comp), Ref<Collider>(colliders_[p.b].comp), kind};
    // The points of all events share one vector. An index and a count are stored, because a
    // pointer would break when the vector grows.
    e.first = static_cast<uint32_t>(contacts_.size());
    e.velA = VelocityOfCollider(static_cast<int>(p.a));
    e.velB = VelocityOfCollider(static_cast<int>(p.b));
    if (m) {
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // The same limit as in CollectContacts, so the points handed out are those that count
            // as touching.
            if (pt.getDistance() > kContactOffset) continue;
            const int c0 = ColliderOf(o0, pt.m_index0), c1 = ColliderOf(o1, pt.m_index1);
            float toA;  // Bullet's normal points from body 1 toward body 0
            if (c0 == static_cast<int>(p.a) && c1 == static_cast<int>(p.b))
                toA = 1;
            else if (c0 == static_cast<int>(p.b) && c1 == static_cast<int>(p.a))
                toA = -1;
            else
                continue;  // another pair of colliders of the same two bodies
            ContactPoint cp;
            // The two surfaces may be slightly apart or sunk into each other; the middle is used
            // as the point.
            cp.point = bt::Vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            cp.normal = bt::Vec(pt.m_normalWorldOnB * toA);
            cp.separation = pt.getDistance();
            cp.thisCollider = colliders_[p.a].comp;
            cp.otherCollider = colliders_[p.b].comp;
            // Summed along the normals that point toward A: impulses of 3 and 2 straight up add up
            // to 5 up.
            e.impulseOnA += cp.normal * pt.getAppliedImpulse();
            contacts_.push_back(cp);
        }
    }
    e.count = static_cast<uint32_t>(contacts_.size()) - e.first;
    events_.push_back(e);
}

// A collider going away leaves its triggers and its contacts now, while it can still be named
// in the call.
void PhysicsWorld::QueueExitsOf(int slot) {
    // Has to run while the record still has its component, since the events hold references to
    // both colliders.
    const uint32_t gen = colliders_[static_cast<size_t>(slot)].gen;
    const auto s = static_cast<uint32_t>(slot);
    const auto sweep = [&](std::vector<Pair>& pairs, EventKind kind, uint8_t bit) {
        // Keeps the remaining pairs by moving them forward in place. Their order is preserved,
        // which MergeTouching needs because it expects a sorted list.
        size_t w = 0;
        for (size_t r = 0; r < pairs.size(); ++r) {
            const Pair& p = pairs[r];
            if ((p.a == s && p.genA == gen) || (p.b == s && p.genB == gen)) {
                // Asks afresh instead of using the bits cached for the step, as behaviours may
                // have changed since they were read.
                if (Listens(static_cast<int>(p.a), bit, false) || Listens(static_cast<int>(p.b), bit, false)) {
                    ContactEvent e{Ref<Collider>(colliders_[p.a].comp), Ref<Collider>(colliders_[p.b].comp), kind};
                    e.velA = VelocityOfCollider(static_cast<int>(p.a));
                    e.velB = VelocityOfCollider(static_cast<int>(p.b));
                    events_.push_back(e);
                }
            } else {
                pairs[w++] = p;
            }
        }
        pairs.resize(w);
    };
    // Both lists are searched, since a collider's pairs may be in either.
    sweep(pairs_, EventKind::TriggerExit, Behaviour::kTriggerCalls);
    sweep(contactPairs_, EventKind::CollisionExit, Behaviour::kCollisionCalls);
}

Rigidbody* PhysicsWorld::BodyComp(const Collider& c) const {
    // An unregistered collider has no record to ask, so the component answers. For a registered
    // one the record decides, and a static or a trigger gives null.
    if (c.slot_ < 0) return c.attachedRigidbody();
    const int b = colliders_[static_cast<size_t>(c.slot_)].body;
    return b >= 0 && bodies_[static_cast<size_t>(b)].kind == Kind::Body ? bodies_[static_cast<size_t>(b)].rigidbody : nullptr;
}

Vector3 PhysicsWorld::VelocityOfCollider(int ci) const {
    const int b = colliders_[static_cast<size_t>(ci)].body;
    if (b < 0) return Vector3(0);
    const BodyRec& rec = bodies_[static_cast<size_t>(b)];
    // The velocity from before the last step, as saved in Step. A character reports its
    // controller's own velocity; statics and triggers count as still, even when something carries
    // them.
    if (rec.kind == Kind::Body) return rec.preVel;
    if (rec.kind == Kind::Character) return static_cast<const CharacterController*>(colliders_[static_cast<size_t>(ci)].comp)->velocity();
    return Vector3(0);
}

// Tells whether any behaviour that would receive the call takes this kind of callback. The bits of
// all kinds are stored together, so the trigger and collision merges share one reading.
bool PhysicsWorld::Listens(int ci, uint8_t bit, bool cached) {
    ColliderRec& cr = colliders_[static_cast<size_t>(ci)];
    if (!cr.live || !cr.comp) return false;
    // Read once a step while the pairs are merged: a collider is in many pairs.
    if (cached && cr.listenStep == stepCount) return (cr.listenBits & bit) != 0;
    const auto takes = [](const GameObject* go) {
        uint8_t bits = 0;
        for (const auto& c : go->components())
            if (Behaviour* b = c->AsBehaviour()) bits |= b->callbacks();
        return bits;
    };
    const GameObject* own = cr.comp->gameObject();
    uint8_t bits = takes(own);
    // The body's object hears its colliders' contacts as well. A trigger has a record of its own,
    // so its body's object is not asked, which agrees with what BodyComp gives CallSide.
    if (cr.body >= 0 && bodies_[static_cast<size_t>(cr.body)].kind == Kind::Body) {
        const GameObject* bodyObject = bodies_[static_cast<size_t>(cr.body)].rigidbody->gameObject();
        if (bodyObject != own) bits |= takes(bodyObject);
    }
    cr.listenBits = bits;
    cr.listenStep = stepCount;
    return (bits & bit) != 0;
}

void PhysicsWorld::Dispatch() {
    // A callback that removes a collider comes back here. Returning leaves its events to the loop
    // that is already running, so calls are not nested.
    if (dispatching_ || events_.empty()) return;
    dispatching_ = true;
    // Calls may disable or destroy colliders, which queues more events behind these.
    for (size_t i = 0; i < events_.size(); ++i) {
        // Copied because the calls may add events, which can move the vector.
        const ContactEvent e = events_[i];
        // The references go null once a collider is destroyed, and its event is then dropped.
        if (!e.a.Get() || !e.b.Get() || shuttingDown) continue;
        CallSide(e, true);
        // Checked again, because the calls for side A may have destroyed either collider.
        if (e.a.Get() && e.b.Get()) CallSide(e, false);
    }
    events_.clear();
    dispatching_ = false;
}

template <class F>
void PhysicsWorld::Deliver(GameObject* go, uint8_t bit, const Ref<Collider>& other, const char* name, F&& call) {
    if (!go->activeInHierarchy()) return;
    // The scratch vector works as a stack: a nested Deliver adds its entries behind these and cuts
    // them off again. Indices are used since the vector may move meanwhile.
    const size_t first = behaviourScratch_.size();
    // The behaviours are listed before any is called, because a call may add or remove components
    // on this object.
    for (auto& c : go->components())
        if (Behaviour* beh = c->AsBehaviour(); beh && (beh->callbacks() & bit)) behaviourScratch_.emplace_back(beh);
    const size_t end = behaviourScratch_.size();
    for (size_t k = first; k < end; ++k) {
        Behaviour* beh = behaviourScratch_[k].Get();
        // Once the other collider is gone, there is nothing left to hand to the remaining
        // behaviours.
        if (!other.Get()) break;
        // An earlier call may have destroyed this behaviour or switched its object off.
        if (!beh || !beh->gameObject()->activeInHierarchy()) continue;
        // An exception is logged and the next behaviour still gets its call.
        try {
            call(*beh);
        } catch (const std::exception& ex) {
            Debug::LogException(name, ex);
        }
    }
    // Cuts the list back to where this call began, which leaves an outer call's entries untouched.
    behaviourScratch_.resize(first);
}

void PhysicsWorld::CallSide(const ContactEvent& e, bool sideA) {
    Collider* self = sideA ? e.a.Get() : e.b.Get();
    Collider* other = sideA ? e.b.Get() : e.a.Get();
    const Ref<Collider>& otherRef = sideA ? e.b : e.a;
    // The collider's own object hears it, and its body's object when that is another one.
    GameObject* targets[2] = {self->gameObject(), nullptr};
    if (Rigidbody* rb = BodyComp(*self); rb && rb->gameObject() != targets[0]) targets[1] = rb->gameObject();
    // Held as a reference, since calls on the first object may destroy the second.
    Ref<GameObject> second(targets[1]);

    const bool trigger = e.kind == EventKind::TriggerEnter || e.kind == EventKind::TriggerStay || e.kind == EventKind::TriggerExit;
    if (trigger) {
        const char* name = e.kind == EventKind::TriggerEnter  ? "OnTriggerEnter"
                           : e.kind == EventKind::TriggerStay ? "OnTriggerStay"
                                                              : "OnTriggerExit";
        const auto call = [&](Behaviour& b) {
            // Not null here: Deliver checks the same reference right before each call.
            Collider& o = *otherRef.Get();
            if (e.kind == EventKind::TriggerEnter)
                b.OnTriggerEnter(o);
            else if (e.kind == EventKind::TriggerStay)
                b.OnTriggerStay(o);
            else
                b.OnTriggerExit(o);
        };
        Deliver(targets[0], Behaviour::kTriggerCalls, otherRef, name, call);
        if (GameObject* go = second.Get()) Deliver(go, Behaviour::kTriggerCalls, otherRef, name, call);
        return;
    }

    Collision col;
    col.collider = other;
    col.rigidbody = BodyComp(*other);
    col.transform = col.rigidbody ? col.rigidbody->transform() : other->transform();
    col.gameObject = other->gameObject();
    // The other side's velocity as seen from this one. With A moving at (3, 0, 0) and B still, A
    // is told (-3, 0, 0) and B (3, 0, 0).
    col.relativeVelocity = sideA ? e.velB - e.velA : e.velA - e.velB;
    col.impulse = sideA ? e.impulseOnA : -e.impulseOnA;
    if (sideA) {
        // The span looks straight into the shared vector, so a behaviour that wants the points
        // after the call has to copy them.
        col.contacts = std::span<const ContactPoint>(contacts_.data() + e.first, e.count);
    } else {
        flipped_.clear();
        for (uint32_t k = 0; k < e.count; ++k) {
            // Works on a copy, as the stored points keep the view of side A. For B the normal is
            // turned round and the two colliders change places, so thisCollider is the receiver's
            // own.
            ContactPoint cp = contacts_[e.first + k];
            cp.normal = -cp.normal;
            std::swap(cp.thisCollider, cp.otherCollider);
            flipped_.push_back(cp);
        }
        col.contacts = std::span<const ContactPoint>(flipped_.data(), flipped_.size());
    }
    const char* name = e.kind == EventKind::CollisionEnter  ? "OnCollisionEnter"
                       : e.kind == EventKind::CollisionStay ? "OnCollisionStay"
                                                            : "OnCollisionExit";
    const auto call = [&](Behaviour& b) {
        if (e.kind == EventKind::CollisionEnter)
            b.OnCollisionEnter(col);
        else if (e.kind == EventKind::CollisionStay)
            b.OnCollisionStay(col);
        else
            b.OnCollisionExit(col);
    };
    Deliver(targets[0], Behaviour::kCollisionCalls, otherRef, name, call);
    if (GameObject* go = second.Get()) Deliver(go, Behaviour::kCollisionCalls, otherRef, name, call);
}

// Tells the controller's object about the hits recorded from `first` onward. The records stay in
// the list afterwards.
void PhysicsWorld::ReportControllerHits(CharacterController& cc, size_t first) {
    Ref<CharacterController> self(&cc);
    for (size_t k = first; k < controllerHits_.size(); ++k) {
        const ControllerHitRec h = controllerHits_[k];  // a nested Move may add behind it
        Collider* c = h.collider.Get();
        // A call may destroy the collider of a later hit or the controller itself, so both are
        // checked for each record before `cc` is used.
        if (!c || !self.Get()) continue;
        ControllerColliderHit hit;
        hit.controller = &cc;
        hit.collider = c;
        hit.rigidbody = BodyComp(*c);
        hit.gameObject = c->gameObject();
        hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c->transform();
        hit.point = h.point;
        hit.normal = h.normal;
        hit.moveDirection = h.direction;
        hit.moveLength = h.length;
        Deliver(cc.gameObject(), Behaviour::kControllerHitCall, h.collider, "OnControllerColliderHit",
                [&](Behaviour& b) { b.OnControllerColliderHit(hit); });
    }
}

PhysicsStats PhysicsWorld::Stats() const {
    PhysicsStats s;
    for (const BodyRec& b : bodies_) {
        if (!b.live) continue;
        switch (b.kind) {
            case Kind::Body:
                ++s.rigidbodies;
                // Kinematic bodies have sleep disabled and would show as awake all the time, so
                // they are left out.
                if (!b.rigidbody->isKinematic() && b.inWorld && b.object->isActive()) ++s.awakeRigidbodies;
                break;
            case Kind::Static: ++s.staticColliders; break;
            case Kind::Trigger: ++s.triggers; break;
            case Kind::Character: ++s.characterControllers; break;
        }
    }
    // Trigger and collision pairs are kept in separate lists. Pairs whose two sides sleep are
    // still in them and are counted.
    s.touchingPairs = static_cast<int>(pairs_.size() + contactPairs_.size());
    return s;
}

// ---- layers ----

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Debug::LogError("Physics: layer numbers must be between 0 and 31");
        return;
    }
    // Called for both directions, because PairFilter requires each side to accept the other.
    // Switching off layers 3 and 5 clears bit 5 in the mask of layer 3 and bit 3 in that of layer
    // 5.
    auto set = [&](int x, int y) {
        if (collide)
            layerMasks[static_cast<size_t>(x)] |= 1u << y;
        else
            layerMasks[static_cast<size_t>(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Existing pairs were admitted under the old matrix: re-add the objects of both layers.
    for (auto& body : bodies_)
        if (body.live && body.inWorld && (body.layer == a || body.layer == b)) {
            // Leaving the world drops the object's pairs and coming back applies the new mask.
            // Removal also wakes the bodies resting on it, so they fall if the layers no longer
            // collide.
            RemoveFromWorld(body);
            AddToWorld(body);
        }
}

}  // namespace engine
