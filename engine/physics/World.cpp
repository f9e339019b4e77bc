// The Bullet world: registration of colliders, bodies and joints, transform sync, the step and
// trigger enter/exit.
#include "engine/physics/internal/World.h"

#include <algorithm>
#include <cstring>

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
    // Owns the Bullet world and keeps it in line with the scene. Colliders, bodies and joints
    // register into slot records; a solid collider joins the nearest rigid body above it or gets
    // its own object, and RebuildBody derives the Bullet object from the record. Step builds
    // waiting joints, pushes in transform changes made by code, steps Bullet, writes poses back,
    // then compares trigger pairs and calls handlers. Slots are reused, so generations tell old
    // uses from new. This filter decides which proxies may pair, from the layer masks and the
    // roles in user index 3.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        int ra = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex3();
        int rb = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex3();
        int both = ra | rb;
        if (both & PhysicsWorld::kTrigger) return (both & PhysicsWorld::kMoving) != 0;
        return ((ra & PhysicsWorld::kDynamic) || (rb & PhysicsWorld::kDynamic));
    }
};

// Uses the lengths of the matrix columns, so the sign of a mirrored axis is lost: a column (0, -3,
// 4) gives 5.
Vector3 ScaleOf(const Matrix4x4& m) {
    return {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))};
}

// Counts the parents above, 0 for a root. Step sorts by it.
int DepthOf(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Bullet pose of a record's object for a transform pose; a character's capsule stays upright.
btTransform ObjectPose(const PhysicsWorld::BodyRec& b, const Vector3& pos, const Quaternion& rot) {
    if (b.kind == PhysicsWorld::Kind::Character) return btTransform(btQuaternion::getIdentity(), bt::Vec(pos + b.offsetPos));
    // The offset is already scaled and lies in the object's own axes, so it turns with the
    // rotation: (0, 1, 0) on an object rolled 90 degrees about z ends up at (-1, 0, 0) from it.
    // Step undoes this when it writes poses back.
    return bt::Pose(pos + rot * b.offsetPos, rot * b.offsetRot);
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    // All bits set: each layer starts out colliding with all layers, itself included.
    layerMasks.fill(0xFFFFFFFFu);
    // The world keeps raw pointers to these parts, so they must exist before it and outlive it.
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    filter = std::make_unique<PairFilter>();
    // This replaces Bullet's own group and mask test, which is why PairFilter makes that test
    // itself before looking at roles.
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    world->setGravity(bt::Vec(gravity));
    // Objects that move outside the step get their bounds updated where they move.
    world->setForceUpdateAllAabbs(false);
    querySphere_ = std::make_unique<btSphereShape>(0.5f);
    // Serves sphere overlap queries: it is handed to contactTest without being added to the world.
    queryObject_ = std::make_unique<btCollisionObject>();
    queryObject_->setCollisionShape(querySphere_.get());
    moved_.reserve(1024);
    events_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() { Shutdown(); }


namespace {
// A record slot: a freed one when there is one, else a new one at the end.
template <class Rec>
int AcquireSlot(std::vector<Rec>& records, std::vector<int>& freeSlots) {
    // Adding a record can move the whole vector, so references to records must be taken again
    // after a call. A reused record may still hold old values, which the caller has to reset.
    if (!freeSlots.empty()) {
        const int slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    }
    records.emplace_back();
    return static_cast<int>(records.size()) - 1;
}
}  // namespace

// The flag goes up first, so components that unregister later neither rebuild bodies nor reach
// handlers. Constraints go before bodies because they refer to them. A second call, such as the
// destructor's, finds nothing left to remove.
void PhysicsWorld::Shutdown() {
    shuttingDown = true;
    if (!world) return;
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
    // Makes a record with a bare Bullet object. The caller still has to attach its colliders and
    // call RebuildBody, which sets shape, role and pose and adds the object to the world.
    const int slot = AcquireSlot(bodies_, freeBodies_);
    BodyRec& b = bodies_[static_cast<size_t>(slot)];
    b.live = true;
    b.kind = kind;
    b.transform = t;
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
        // Bullet hands a body's new pose to its motion state, which gets the moved_ list and this
        // slot to report with. It must exist before the btRigidBody that points to it.
        b.motion = std::make_unique<MotionState>();
        b.motion->moved = &moved_;
        b.motion->index = slot;
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, b.motion.get(), nullptr);
        b.object = std::make_unique<btRigidBody>(info);
    } else {
        b.motion.reset();
        b.object = std::make_unique<btCollisionObject>();
    }
    // Slot and generation travel with the Bullet object, so ColliderOf can lead a hit back to this
    // record and refuse an object from an earlier use of the slot.
    b.object->setUserIndex(slot);
    b.object->setUserIndex2(static_cast<int>(b.gen));
    return slot;
}

// The object leaves the world and loses its joints while it still exists, because both steps need
// its pointer. Raising gen makes old references to the slot stale, and erasing it from the work
// lists keeps a later owner from being handled in place of this one.
void PhysicsWorld::FreeBody(int slot) {
    BodyRec& b = bodies_[static_cast<size_t>(slot)];
    if (b.inWorld) RemoveFromWorld(b);
    if (b.kind == Kind::Body) DropJointsOf(slot);
    b.object.reset();
    b.motion.reset();
    b.compound.reset();
    b.colliders.clear();
    b.rigidbody = nullptr;
    b.transform = nullptr;
    b.live = false;
    b.gen++;
    std::erase(interpolated_, slot);
    std::erase(moved_, slot);
    std::erase(woken_, slot);
    freeBodies_.push_back(slot);
}

// Rigid bodies need their own call, since Bullet keeps them in a separate list as well.
void PhysicsWorld::RemoveFromWorld(BodyRec& b) {
    if (!b.inWorld) return;
    if (b.kind == Kind::Body)
        world->removeRigidBody(static_cast<btRigidBody*>(b.object.get()));
    else
        world->removeCollisionObject(b.object.get());
    b.inWorld = false;
}

// The layer becomes one group bit, layer 8 giving 256, and the mask is that layer's row of the
// matrix. Both are fixed when the object is added, so a changed layer or matrix calls for
// RemoveFromWorld and then this again.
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
        // A character stays awake, so its pairs are looked at in each step even when the other
        // side sleeps.
        if (b.kind == Kind::Character)
            b.object->setActivationState(DISABLE_DEACTIVATION);
        else
            b.object->setActivationState(ISLAND_SLEEPING);  // static: pairs with sleeping bodies stay idle
    }
    b.inWorld = true;
}

// Builds the shape at world size, because the Bullet objects carry no scale. `rec` must be an
// element of colliders_, since its slot is worked out from its address. Replacing rec.shape frees
// the old shape, so an object must not go on using that one.
void PhysicsWorld::BuildShape(ColliderRec& rec) {
    Collider* c = rec.comp;
    Transform* t = c->transform();
    Vector3 s = ScaleOf(t->localToWorldMatrix());
    std::unique_ptr<btCollisionShape> shape;
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        // btBoxShape takes half extents: size (2, 1, 4) at scale (1, 2, 1) gives (1, 1, 2). The
        // floor of 1e-4 keeps a flat box from having no thickness.
        Vector3 half = glm::abs(box->size() * s) * 0.5f;
        half = glm::max(half, Vector3(1e-4f));
        shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
        // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 3, 2)
        // becomes 1.5.
        float r = std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z});
        shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
        int d = cap->direction();
        float along = d == 0 ? s.x : d == 1 ? s.y : s.z;
        float across = d == 0 ? MaxAbs(s.y, s.z) : d == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y);
        float r = std::max(std::fabs(cap->radius()) * across, 1e-4f);
        // Bullet wants the length between the cap centres, not the full height. Height 2 and
        // radius 0.5 along y at scale (1, 2, 1) give 4 - 1 = 3. A capsule shorter than its two
        // caps becomes a sphere.
        float cyl = std::max(std::fabs(cap->height()) * along - 2 * r, 0.0f);
        if (d == 0)
            shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (d == 1)
            shape = std::make_unique<btCapsuleShape>(r, cyl);
        else
            shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
    } else if (auto* cc = dynamic_cast<CharacterController*>(c)) {
        float r = std::max(cc->radius() * MaxAbs(s.x, s.z), 1e-3f);
        float cyl = std::max(cc->height() * s.y - 2 * r, 0.0f);
        shape = std::make_unique<btCapsuleShape>(r, cyl);
    } else {
        // A collider of another type still gets a shape, but one that touches nothing.
        shape = std::make_unique<btEmptyShape>();
    }
    int slot = static_cast<int>(&rec - colliders_.data());
    // ColliderOf reads these back when the shape is hit as the child of a compound.
    shape->setUserIndex(slot);
    shape->setUserIndex2(static_cast<int>(rec.gen));
    rec.shape = std::move(shape);
}

namespace {
// The centre is in the collider's local units, so callers multiply it by the world scale.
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
    // The first match going up wins, so a nested body takes the collider before an outer one.
    // Bodies with slot_ -1 are passed over and the search goes on.
    for (Transform* t = c.transform(); t; t = t->parent()) {
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb != excluding && rb->slot_ >= 0)
            return rb->slot_;
    }
    return -1;
}

// Finds where the shape's centre sits relative to the object. A compound has no offset because its
// children carry their own, so b.compound must be settled before this runs. Otherwise the first
// collider decides: a centre of (0, 1, 0) at scale 2 gives (0, 2, 0).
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
    // Remembered so that the next SyncTransforms does not take this pose for a move made by code.
    b.lastMatrix = t->localToWorldMatrix();
    Quaternion rot = t->rotation();
    Vector3 pos = t->position();
    // With both poses equal there is nothing to interpolate, so the body does not glide here from
    // its old place.
    b.prevPos = b.curPos = pos;
    b.prevRot = b.curRot = rot;
    btTransform pose = ObjectPose(b, pos, rot);
    b.object->setWorldTransform(pose);
    b.object->setInterpolationWorldTransform(pose);
    if (b.motion) b.motion->pose = pose;
}

// Brings the Bullet object in line with its record and component. It is taken out of the world and
// put back, so its group, mask and pairs are made anew. The same btRigidBody is kept throughout,
// so constraints that refer to it stay valid.
void PhysicsWorld::RebuildBody(int slot) {
    BodyRec& b = bodies_[static_cast<size_t>(slot)];
    bool wasIn = b.inWorld;
    RemoveFromWorld(b);
    int role = 0;
    if (b.kind == Kind::Body) {
        auto* body = static_cast<btRigidBody*>(b.object.get());
        Rigidbody* rb = b.rigidbody;
        // A body already in the world keeps its live velocity; one being registered takes the
        // values stored on its component.
        Vector3 v = wasIn ? bt::Vec(body->getLinearVelocity()) : rb->velocity_;
        Vector3 w = wasIn ? bt::Axial(body->getAngularVelocity()) : rb->angularVelocity_;
        // Only a lone collider on the body's own object can be the shape directly. One on a child
        // has its own position and rotation, which takes a compound to express.
        bool single = b.colliders.size() == 1 &&
                      colliders_[static_cast<size_t>(b.colliders[0])].comp->gameObject() == rb->gameObject();
        btCollisionShape* shape;
        if (single) {
            b.compound.reset();
            shape = colliders_[static_cast<size_t>(b.colliders[0])].shape.get();
        } else {
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.colliders.size()));
            Vector3 bodyPos = b.transform->position();
            Quaternion inv = glm::inverse(b.transform->rotation());
            for (int ci : b.colliders) {
                ColliderRec& cr = colliders_[static_cast<size_t>(ci)];
                Transform* ct = cr.comp->transform();
                Vector3 s = ScaleOf(ct->localToWorldMatrix());
                // The collider's centre in world space, brought into the body's frame on the next
                // line: an unrotated body at (10, 0, 0) and a centre at (10, 2, 0) give a child at
                // (0, 2, 0).
                Vector3 world = ct->position() + ct->rotation() * (CenterOf(*cr.comp) * s);
                b.compound->addChildShape(bt::Pose(inv * (world - bodyPos), inv * ct->rotation()), cr.shape.get());
            }
            shape = b.compound.get();
            role |= kCompound;
        }
        body->setCollisionShape(shape);
        ComputeOffset(b);
        // Bullet treats mass 0 as immovable, so a dynamic body is kept just above it.
        float mass = std::max(rb->mass(), 1e-7f);
        btVector3 inertia(0, 0, 0);
        // Both flags are cleared first, so a body switched from kinematic to dynamic does not keep
        // the old one.
        int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (rb->isKinematic()) {
            body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setMassProps(0, inertia);
            // Bullet stops reading the motion state of a kinematic body that has fallen asleep, so
            // this one must not.
            body->setActivationState(DISABLE_DEACTIVATION);
            role |= kMoving;
        } else {
            body->setCollisionFlags(flags);
            // With no colliders there is no extent to compute inertia from, so it follows from the
            // mass alone: mass 2 gives 0.2 on each axis.
            if (b.compound && b.compound->getNumChildShapes() == 0)
                inertia = btVector3(1, 1, 1) * (mass * 0.1f);
            else
                shape->calculateLocalInertia(mass, inertia);
            body->setMassProps(mass, inertia);
            // setActivationState refuses to leave DISABLE_DEACTIVATION, so only the forced call
            // lets a formerly kinematic body sleep again.
            if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
            role |= kMoving | kDynamic;
        }
        body->updateInertiaTensor();
        auto c = rb->constraints();
        using RC = RigidbodyConstraints;
        // A factor of 0 blocks motion along that world axis: FreezePositionY gives (1, 0, 1).
        body->setLinearFactor(btVector3(HasFlag(c, RC::FreezePositionX) ? 0 : 1, HasFlag(c, RC::FreezePositionY) ? 0 : 1,
                                        HasFlag(c, RC::FreezePositionZ) ? 0 : 1));
        body->setAngularFactor(btVector3(HasFlag(c, RC::FreezeRotationX) ? 0 : 1, HasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                                         HasFlag(c, RC::FreezeRotationZ) ? 0 : 1));
        body->setDamping(std::clamp(rb->drag() * 0.02f, 0.0f, 1.0f) , std::clamp(rb->angularDrag() * 0.02f, 0.0f, 1.0f));
        int bflags = body->getFlags();
        // The flag keeps addRigidBody and Physics::SetGravity from giving the world's gravity to a
        // body that opted out.
        body->setFlags(rb->useGravity() ? (bflags & ~BT_DISABLE_WORLD_GRAVITY) : (bflags | BT_DISABLE_WORLD_GRAVITY));
        // Comes after setMassProps, because Bullet turns this acceleration into a force using the
        // current mass.
        body->setGravity(rb->useGravity() ? bt::Vec(gravity) : btVector3(0, 0, 0));
        PlaceObject(b);
        if (!rb->isKinematic()) {
            body->setLinearVelocity(bt::Vec(v));
            body->setAngularVelocity(bt::Axial(w));
        } else {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        }
        // Must be set before AddToWorld, since PairFilter reads the role once the object is in the
        // broadphase.
        body->setUserIndex3(role);
        bool interp = rb->interpolation() != RigidbodyInterpolation::None && !rb->isKinematic();
        // interpolated_ holds a slot exactly while b.interpolate is true, so the list changes only
        // when the value flips.
        if (interp != b.interpolate) {
            b.interpolate = interp;
            if (interp)
                interpolated_.push_back(slot);
            else
                std::erase(interpolated_, slot);
        }
        AddToWorld(b);
        // A joint may have been waiting for this body; the next Step tries again.
        jointsPending_ = true;
        return;
    }
    // Static, trigger and character records own exactly one collider.
    ColliderRec& cr = colliders_[static_cast<size_t>(b.colliders[0])];
    b.object->setCollisionShape(cr.shape.get());
    ComputeOffset(b);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (b.kind == Kind::Trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        role |= kTrigger;
        // Below a rigid body a trigger moves along, and kMoving lets PairFilter pair it with
        // static colliders too.
        if (FindBodyFor(*cr.comp, nullptr) >= 0) role |= kMoving;
    } else if (b.kind == Kind::Character) {
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        role |= kMoving;
    }
    b.object->setCollisionFlags(flags);
    b.object->setUserIndex3(role);
    PlaceObject(b);
    AddToWorld(b);
}

// Characters and triggers get an object of their own even below a rigid body; other colliders join
// the nearest body, or become static when there is none. The collider must not be attached
// elsewhere, or two records would list it.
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
    int slot = NewBody(kind, c->transform());
    cr.body = slot;
    bodies_[static_cast<size_t>(slot)].colliders.push_back(ci);
    RebuildBody(slot);
}

// A body outlives its collider and is rebuilt from what is left, while the other kinds of record
// exist for this one collider and are freed. The shape stays with the ColliderRec, so the collider
// can be attached again.
void PhysicsWorld::DetachCollider(int ci) {
    ColliderRec& cr = colliders_[static_cast<size_t>(ci)];
    if (cr.body < 0) return;
    BodyRec& b = bodies_[static_cast<size_t>(cr.body)];
    int body = cr.body;
    cr.body = -1;
    if (b.kind == Kind::Body) {
        std::erase(b.colliders, ci);
        if (!shuttingDown) RebuildBody(body);
    } else {
        FreeBody(body);
    }
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (shuttingDown || c.slot_ >= 0) return;
    const int slot = AcquireSlot(colliders_, freeColliders_);
    ColliderRec& cr = colliders_[static_cast<size_t>(slot)];
    cr.live = true;
    cr.comp = &c;
    cr.body = -1;
    c.slot_ = slot;
    BuildShape(cr);
    AttachCollider(slot, nullptr);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (c.slot_ < 0) return;
    int slot = c.slot_;
    // Exits are queued while the slot's component and generation are still in place, since
    // QueueExitsOf needs both.
    if (!shuttingDown) QueueExitsOf(slot);
    DetachCollider(slot);
    ColliderRec& cr = colliders_[static_cast<size_t>(slot)];
    cr.shape.reset();
    cr.comp = nullptr;
    cr.live = false;
    cr.gen++;
    freeColliders_.push_back(slot);
    c.slot_ = -1;
    // Handlers run last, when the records are consistent again, because they may add or remove
    // colliders themselves.
    Dispatch();
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    if (c.slot_ < 0 || shuttingDown) return;
    int slot = c.slot_;
    ColliderRec& cr = colliders_[static_cast<size_t>(slot)];
    bool wasTrigger = cr.body >= 0 && bodies_[static_cast<size_t>(cr.body)].kind == Kind::Trigger;
    if (wasTrigger != c.isTrigger()) QueueExitsOf(slot);  // its contacts change meaning
    // Detached first, so that no Bullet object still points to the shape BuildShape replaces. The
    // collider's slot and generation stay the same, so trigger pairs left in pairs_ go on
    // matching.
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
    // Set before the loop, because FindBodyFor passes over bodies without a slot.
    rb.slot_ = slot;
    // Colliders on this object and below whose nearest body is now this one move over to it.
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>()) {
        if (c->slot_ < 0 || c->isTrigger() || dynamic_cast<CharacterController*>(c)) continue;
        // A collider below a deeper rigid body stays with that one.
        if (FindBodyFor(*c, nullptr) != slot) continue;
        ColliderRec& cr = colliders_[static_cast<size_t>(c->slot_)];
        if (cr.body == slot) continue;
        // Frees the collider's static object, or rebuilds the outer body it leaves. The new body
        // is rebuilt once, after the loops.
        DetachCollider(c->slot_);
        cr.body = slot;
        bodies_[static_cast<size_t>(slot)].colliders.push_back(c->slot_);
    }
    // Triggers below it now move with a body.
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>())
        if (c->slot_ >= 0 && c->isTrigger()) {
            int cb = colliders_[static_cast<size_t>(c->slot_)].body;
            if (cb >= 0) bodies_[static_cast<size_t>(cb)].object->setUserIndex3(kTrigger | kMoving);
        }
    RebuildBody(slot);
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rb) {
    if (rb.slot_ < 0) return;
    int slot = rb.slot_;
    BodyRec& b = bodies_[static_cast<size_t>(slot)];
    if (b.inWorld) {
        auto* body = static_cast<btRigidBody*>(b.object.get());
        // Saved on the component, from where RebuildBody takes the velocity when the body is
        // registered again.
        rb.velocity_ = bt::Vec(body->getLinearVelocity());
        rb.angularVelocity_ = bt::Axial(body->getAngularVelocity());
    }
    // Taken out before FreeBody clears the list. These colliders then go to the next body up or
    // become static.
    std::vector<int> attached = std::move(b.colliders);
    b.colliders.clear();
    FreeBody(slot);
    rb.slot_ = -1;
    for (int ci : attached) colliders_[static_cast<size_t>(ci)].body = -1;
    if (shuttingDown) return;
    for (int ci : attached) AttachCollider(ci, &rb);
}

void PhysicsWorld::RigidbodyChanged(Rigidbody& rb) {
    if (rb.slot_ >= 0 && !shuttingDown) RebuildBody(rb.slot_);
}

btRigidBody* PhysicsWorld::RigidOf(const Rigidbody& rb) const {
    if (rb.slot_ < 0) return nullptr;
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

// Leads a Bullet hit back to a collider slot, or gives -1. Slot, generation and object pointer
// must all agree, so an object from a freed or reused record is refused. In a compound the child's
// shape names the collider, with a generation check of its own; otherwise childIndex is ignored
// and the record's one collider is the answer.
int PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) const {
    int slot = o->getUserIndex();
    if (slot < 0 || static_cast<size_t>(slot) >= bodies_.size()) return -1;
    const BodyRec& b = bodies_[static_cast<size_t>(slot)];
    if (!b.live || b.gen != static_cast<uint32_t>(o->getUserIndex2()) || b.object.get() != o) return -1;
    if (b.compound && o->getCollisionShape() == b.compound.get()) {
        if (childIndex < 0 || childIndex >= b.compound->getNumChildShapes()) return -1;
        const btCollisionShape* s = b.compound->getChildShape(childIndex);
        int ci = s->getUserIndex();
        if (ci < 0 || static_cast<size_t>(ci) >= colliders_.size()) return -1;
        const ColliderRec& cr = colliders_[static_cast<size_t>(ci)];
        return cr.live && cr.gen == static_cast<uint32_t>(s->getUserIndex2()) ? ci : -1;
    }
    return b.colliders.empty() ? -1 : b.colliders[0];
}

// ---- joints ----

void PhysicsWorld::AddJoint(CharacterJoint& j) {
    // Only records the joint. The constraint is made in a later Step, once its bodies are
    // registered, so joints and bodies can be added in either order.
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

// Drops the constraint and leaves it to the next Step to build one from the current settings. Both
// bodies are woken, as sleeping ones would not respond.
void PhysicsWorld::JointChanged(CharacterJoint& j) {
    if (j.slot_ < 0) return;
    JointRec& r = joints_[static_cast<size_t>(j.slot_)];
    if (r.constraint) {
        world->removeConstraint(r.constraint.get());
        r.constraint->getRigidBodyA().activate(true);
        r.constraint->getRigidBodyB().activate(true);
    }
    r.constraint.reset();
    jointsPending_ = true;
}

// Has to run before the body is destroyed, because a constraint holds references to its bodies.
// The joint records stay live and wait for a body to return.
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
    // Lowered first and raised again by a joint that still lacks a body, so the search repeats
    // each step only while something waits.
    jointsPending_ = false;
    for (auto& r : joints_) {
        if (!r.live || r.constraint) continue;
        CharacterJoint& j = *r.comp;
        Rigidbody* own = j.GetComponent<Rigidbody>();
        btRigidBody* a = own ? RigidOf(*own) : nullptr;
        Rigidbody* other = j.connectedBody();
        btRigidBody* b = other ? RigidOf(*other) : nullptr;
        // Having no connected body is fine and ties the joint to the world; a connected one that
        // is not registered has to be waited for.
        if (!a || (other && !b)) {
            jointsPending_ = true;  // waits for its bodies
            continue;
        }
        Transform* t = j.transform();
        Vector3 anchor = t->TransformPoint(j.anchor());
        Vector3 x = Vector::Normalized(t->TransformDirection(j.axis()));
        Vector3 y = Vector::Normalized(t->TransformDirection(j.swingAxis()));
        // 0.5 tells a unit vector from a zero one, which means the axis gave no direction.
        if (glm::length(x) < 0.5f) x = Vectors::right;
        // Takes out the part of y that runs along x, so the two stand at right angles: x = (1, 0,
        // 0) and y = (0.6, 0.8, 0) give (0, 0.8, 0), then (0, 1, 0).
        y = Vector::Normalized(y - x * glm::dot(x, y));
        // cross(up, x) fades to nothing as x nears the vertical, so forward is used there.
        if (glm::length(y) < 0.5f) y = std::fabs(x.y) < 0.9f ? Vector::Normalized(glm::cross(Vectors::up, x)) : Vectors::forward;
        Vector3 z = glm::cross(x, y);
        // x comes first because the cone-twist constraint twists about the x axis of its frame.
        Quaternion frame = glm::quat_cast(glm::mat3(x, y, z));
        btTransform worldFrame = bt::Pose(anchor, frame);
        // Each body gets the same world frame in its own space, so the bodies' poses at this
        // moment become the joint's rest pose.
        btTransform fa = a->getWorldTransform().inverse() * worldFrame;
        std::unique_ptr<btConeTwistConstraint> c;
        if (b)
            c = std::make_unique<btConeTwistConstraint>(*a, *b, fa, b->getWorldTransform().inverse() * worldFrame);
        else
            c = std::make_unique<btConeTwistConstraint>(*a, fa);
        // The constraint has one twist span for both directions, so the wider limit wins: -20 and
        // 70 give 70 each way.
        float twist = std::max(std::fabs(j.lowTwistLimit().limit), std::fabs(j.highTwistLimit().limit));
        c->setLimit(j.swing1Limit().limit * Mathf::Deg2Rad, j.swing2Limit().limit * Mathf::Deg2Rad,
                    twist * Mathf::Deg2Rad);
        r.collide = j.enableCollision();
        // The second argument asks Bullet to turn collision between the linked bodies off, hence
        // the negation.
        world->addConstraint(c.get(), !r.collide);
        r.constraint = std::move(c);
    }
}

// ---- the frame ----

void PhysicsWorld::SyncTransforms() {
    // Handles parent, layer, requested moves, scale and pose in that order for each live record.
    // It goes by index because attaching a collider can free or add records on the way.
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
                DetachCollider(ci);
                AttachCollider(ci, nullptr);
                // This record has just been freed, so nothing below may touch it.
                continue;
            }
            if (b.kind == Kind::Trigger) {
                bool moving = FindBodyFor(*colliders_[static_cast<size_t>(b.colliders[0])].comp, nullptr) >= 0;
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
            // When only one of the two was requested, the other keeps its last physics value.
            Vector3 pos = b.hasMovePos ? b.movePos : b.curPos;
            Quaternion rot = b.hasMoveRot ? b.moveRot : b.curRot;
            b.hasMovePos = b.hasMoveRot = false;
            btTransform pose = ObjectPose(b, pos, rot);
            // A kinematic body needs no more than this: Bullet reads its motion state at the start
            // of the step and derives the pushing velocity from the change. Setting its transforms
            // directly, as done for a dynamic body, would leave no change to derive.
            b.motion->pose = pose;
            if (!b.rigidbody->isKinematic()) {
                body->setWorldTransform(pose);
                body->setInterpolationWorldTransform(pose);
                body->activate(true);
                world->updateSingleAabb(body);
                WritePose(b, pos, rot);
                b.prevPos = b.curPos;
                b.prevRot = b.curRot;
            } else {
                // The kinematic body travels there during the step; the transform follows after it.
                b.curPos = pos;
                b.curRot = rot;
                t->SetPositionAndRotation(pos, rot);
                b.lastMatrix = t->localToWorldMatrix();
            }
            continue;
        }
        const Matrix4x4& m = t->localToWorldMatrix();
        // Equal bits mean the transform has not changed since the last sync or write-back.
        if (std::memcmp(&m, &b.lastMatrix, sizeof m) == 0) continue;
        Vector3 oldScale = ScaleOf(b.lastMatrix);
        Vector3 newScale = ScaleOf(m);
        // Rotation alone alters the column lengths by rounding, so tiny differences do not count
        // as scaling.
        if (glm::any(glm::greaterThan(glm::abs(newScale - oldScale), Vector3(1e-5f)))) {
            // Scaled: shapes are built at their world size.
            for (int ci : b.colliders) BuildShape(colliders_[static_cast<size_t>(ci)]);
            RebuildBody(static_cast<int>(i));
            continue;
        }
        b.lastMatrix = m;
        Vector3 pos = t->position();
        Quaternion rot = t->rotation();
        // A move by code is a jump: setting both poses keeps interpolation from showing the way
        // between.
        b.prevPos = b.curPos = pos;
        b.prevRot = b.curRot = rot;
        btTransform pose = ObjectPose(b, pos, rot);
        if (b.kind == Kind::Body) {
            auto* body = static_cast<btRigidBody*>(b.object.get());
            b.motion->pose = pose;
            if (!b.rigidbody->isKinematic()) {
                body->setWorldTransform(pose);
                body->setInterpolationWorldTransform(pose);
                body->activate(true);
                world->updateSingleAabb(body);
            }
        } else {
            b.object->setWorldTransform(pose);
            world->updateSingleAabb(b.object.get());
            // Bullet skips a pair when both sides are inactive, so a static object moved onto a
            // sleeping body would go unnoticed. Step puts these back to sleep through woken_.
            if (b.kind != Kind::Character && b.object->getActivationState() == ISLAND_SLEEPING) {
                b.object->forceActivationState(ACTIVE_TAG);  // for one step, so its pairs are looked at
                woken_.push_back(static_cast<int>(i));
            }
        }
    }
}

// The matrix is saved right after the write, so the next sync sees the transform as untouched. A
// pose written back without this would look like a move by code.
void PhysicsWorld::WritePose(BodyRec& b, const Vector3& pos, const Quaternion& rot) {
    b.transform->SetPositionAndRotation(pos, rot);
    b.lastMatrix = b.transform->localToWorldMatrix();
}

// Runs one fixed step. After the frame's last one, interpolated bodies get a pose between the
// previous and current one, with alpha as the share of the way. Handlers run at the very end, when
// the transforms have been written.
void PhysicsWorld::Step(float dt, bool lastOfFrame, float alpha) {
    if (shuttingDown) return;
    BuildJoints();
    SyncTransforms();
    // The motion states fill this during stepSimulation, so nothing older may be left in it.
    moved_.clear();
    // With 0 as the substep limit Bullet runs one step of exactly dt and carries no time over.
    world->stepSimulation(dt, 0, dt);
    ++stepCount;
    for (int s : woken_) {
        BodyRec& b = bodies_[static_cast<size_t>(s)];
        if (b.live && b.inWorld) b.object->forceActivationState(ISLAND_SLEEPING);
    }
    woken_.clear();

    // Write back what Bullet moved, parents before children so a child's world pose sticks.
    bool nested = false;
    // Order matters only below a parent, so the sort is skipped when the moved bodies are all
    // roots.
    for (int s : moved_) nested |= bodies_[static_cast<size_t>(s)].depth > 0;
    if (nested)
        std::stable_sort(moved_.begin(), moved_.end(), [this](int x, int y) {
            return bodies_[static_cast<size_t>(x)].depth < bodies_[static_cast<size_t>(y)].depth;
        });
    for (int s : moved_) {
        BodyRec& b = bodies_[static_cast<size_t>(s)];
        if (!b.live || b.kind != Kind::Body) continue;
        const btTransform& pose = b.motion->pose;
        Quaternion objRot = bt::Rot(pose.getRotation());
        // The inverse of ObjectPose, from the shape's centre back to the object: without rotation,
        // a pose at (5, 3, 0) and an offset of (0, 1, 0) give (5, 2, 0).
        Quaternion rot = objRot * glm::inverse(b.offsetRot);
        Vector3 pos = bt::Vec(pose.getOrigin()) - rot * b.offsetPos;
        b.prevPos = b.curPos;
        b.prevRot = b.curRot;
        b.curPos = pos;
        b.curRot = rot;
        b.movedStep = stepCount;
        // In the frame's last step an interpolated body is left to WriteInterpolated.
        if (!(b.interpolate && lastOfFrame)) WritePose(b, pos, rot);
    }
    for (int s : interpolated_) {
        BodyRec& b = bodies_[static_cast<size_t>(s)];
        // A body that did not move in this step, such as one asleep, settles at its current pose.
        // Otherwise it would keep swinging between its last two poses as alpha changes.
        if (b.movedStep != stepCount) {
            b.prevPos = b.curPos;
            b.prevRot = b.curRot;
        }
    }
    if (lastOfFrame) WriteInterpolated(alpha);
    CollectTriggers();
    Dispatch();
}

void PhysicsWorld::WriteInterpolated(float alpha) {
    for (int s : interpolated_) {
        BodyRec& b = bodies_[static_cast<size_t>(s)];
        if (!b.live) continue;
        // Moved by code since: the next sync takes that pose instead.
        if (std::memcmp(&b.transform->localToWorldMatrix(), &b.lastMatrix, sizeof(Matrix4x4)) != 0) continue;
        // With a previous x of 2, a current x of 4 and alpha 0.25 the transform shows 2.5, while
        // curPos stays at 4.
        Vector3 pos = b.prevPos + (b.curPos - b.prevPos) * alpha;
        Quaternion rot = glm::slerp(b.prevRot, b.curRot, alpha);
        WritePose(b, pos, rot);
    }
}

// ---- triggers ----

void PhysicsWorld::CollectTriggers() {
    scratchPairs_.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (!((a->getUserIndex3() | b->getUserIndex3()) & kTrigger)) continue;
        const int np = m->getNumContacts();
        int hit = -1;
        // Manifolds also keep contacts that are near but apart; one at distance 0 or less is
        // enough to count as touching.
        for (int p = 0; p < np; ++p)
            if (m->getContactPoint(p).getDistance() <= 0) {
                hit = p;
                break;
            }
        if (hit < 0) continue;
        const btManifoldPoint& pt = m->getContactPoint(hit);
        int ca = ColliderOf(a, pt.m_index0);
        int cb = ColliderOf(b, pt.m_index1);
        if (ca < 0 || cb < 0 || ca == cb) continue;
        // Lower slot first, so a pair compares equal in whichever order Bullet names its two
        // objects.
        if (ca > cb) std::swap(ca, cb);
        scratchPairs_.push_back(Pair{static_cast<uint32_t>(ca), colliders_[static_cast<size_t>(ca)].gen,
                                     static_cast<uint32_t>(cb), colliders_[static_cast<size_t>(cb)].gen});
    }
    std::sort(scratchPairs_.begin(), scratchPairs_.end());
    // A repeated pair would come out of the merge as a second enter.
    scratchPairs_.erase(std::unique(scratchPairs_.begin(), scratchPairs_.end()), scratchPairs_.end());
    // Both lists are sorted: one merge gives the enters and the exits.
    size_t i = 0, j = 0;
    auto event = [this](const Pair& p, bool enter) {
        events_.push_back(TriggerEvent{Ref<Collider>(colliders_[p.a].comp), Ref<Collider>(colliders_[p.b].comp), enter});
    };
    while (i < pairs_.size() || j < scratchPairs_.size()) {
        // If the old list is P, Q and the new one Q, R, then P is only old and exits, Q is in both
        // and is stepped over, and R is only new and enters.
        if (j == scratchPairs_.size() || (i < pairs_.size() && pairs_[i] < scratchPairs_[j])) {
            event(pairs_[i++], false);
        } else if (i == pairs_.size() || scratchPairs_[j] < pairs_[i]) {
            event(scratchPairs_[j++], true);
        } else {
            ++i, ++j;
        }
    }
    // The current pairs become the old list for the next step, and the other buffer is kept for
    // its memory.
    pairs_.swap(scratchPairs_);
}

// A collider going away leaves its triggers now, while it can still be named in the call.
void PhysicsWorld::QueueExitsOf(int slot) {
    // Pairs naming this slot become exit events and are dropped. The rest shift down in place,
    // which keeps pairs_ sorted for the merge in CollectTriggers.
    const uint32_t gen = colliders_[static_cast<size_t>(slot)].gen;
    const auto s = static_cast<uint32_t>(slot);
    size_t w = 0;
    for (size_t r = 0; r < pairs_.size(); ++r) {
        const Pair& p = pairs_[r];
        if ((p.a == s && p.genA == gen) || (p.b == s && p.genB == gen)) {
            events_.push_back(TriggerEvent{Ref<Collider>(colliders_[p.a].comp), Ref<Collider>(colliders_[p.b].comp), false});
        } else {
            pairs_[w++] = p;
        }
    }
    pairs_.resize(w);
}

// Sends queued events in order. A handler that removes a collider leads back here; the flag makes
// that inner call return at once, and the outer loop picks up what it queued.
void PhysicsWorld::Dispatch() {
    if (dispatching_ || events_.empty()) return;
    dispatching_ = true;
    // Calls may disable or destroy colliders, which queues more events behind these.
    for (size_t i = 0; i < events_.size(); ++i) {
        // Taken as a copy, since a handler can grow events_ and move its storage.
        TriggerEvent e = events_[i];
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b || shuttingDown) continue;
        CallSide(a, b, e.enter);
        // Handlers of the first side may have destroyed either collider, so both are looked up
        // again.
        a = e.a.Get();
        b = e.b.Get();
        if (a && b) CallSide(b, a, e.enter);
    }
    events_.clear();
    dispatching_ = false;
}

// Calls the behaviours on self's object. They are listed as Refs first, because a handler may add
// or remove components during the loop. The scratch list is shared, which works because Dispatch
// does not nest these calls.
void PhysicsWorld::CallSide(Collider* self, Collider* other, bool enter) {
    GameObject* go = self->gameObject();
    if (!go->activeInHierarchy()) return;
    behaviourScratch_.clear();
    for (auto& c : go->components())
        if (auto* beh = dynamic_cast<Behaviour*>(c.get())) behaviourScratch_.emplace_back(beh);
    Ref<Collider> otherRef(other);
    for (size_t k = 0; k < behaviourScratch_.size(); ++k) {
        Behaviour* beh = behaviourScratch_[k].Get();
        Collider* o = otherRef.Get();
        if (!o) return;
        if (!beh || !beh->gameObject()->activeInHierarchy()) continue;
        // A standard exception from one handler is logged, and the next behaviour still gets its
        // call.
        try {
            if (enter)
                beh->OnTriggerEnter(*o);
            else
                beh->OnTriggerExit(*o);
        } catch (const std::exception& ex) {
            Debug::LogException(enter ? "OnTriggerEnter" : "OnTriggerExit", ex);
        }
    }
}

// ---- layers ----

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Debug::LogError("Physics: layer numbers must be between 0 and 31");
        return;
    }
    // The matrix is kept symmetric: a change for layers 3 and 5 touches bit 5 of row 3 and bit 3
    // of row 5.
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
            // Re-adding gives the object a new proxy, so its pairs pass through PairFilter again
            // under the new masks.
            RemoveFromWorld(body);
            AddToWorld(body);
        }
}

}  // namespace engine
