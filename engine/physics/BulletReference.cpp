// A bare Bullet world for benchmark baselines: what a program using Bullet directly would do.
#include "engine/physics/BulletReference.h"

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine {

// Runs a plain Bullet world that owns everything put into it and counts trigger contacts after
// each step. The constructor sets gravity, the add calls build a shape and an object and hand both
// to the lists here, and Step advances the world and stores the count that TouchedTriggers
// returns. The world keeps raw pointers into these lists. The lists are declared after the world
// and so are destroyed before it, which is why the destructor must take each object out of the
// world first.
struct BulletReference::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btMotionState>> motions;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btCollisionObject*> triggers;
    int touched = 0;
};

BulletReference::BulletReference(const Vector3& gravity) : impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(btVector3(gravity.x, gravity.y, gravity.z));
}

BulletReference::~BulletReference() {
    for (auto& o : impl_->objects) {
        if (auto* b = btRigidBody::upcast(o.get()))
            impl_->world.removeRigidBody(b);
        else
            impl_->world.removeCollisionObject(o.get());
    }
}

void BulletReference::AddStaticBox(const Vector3& c, const Vector3& h, bool trigger) {
    auto shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
    btTransform pose(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z));
    if (trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape.get());
        o->setWorldTransform(pose);
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // The trigger joins the static group and masks that group out, so it forms no pairs with
        // static boxes, only with moving ones.
        impl_->world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        impl_->triggers.push_back(o.get());
        impl_->objects.push_back(std::move(o));
    } else {
        auto motion = std::make_unique<btDefaultMotionState>(pose);
        // Zero mass is what makes the body static in Bullet, so no inertia is computed.
        btRigidBody::btRigidBodyConstructionInfo info(0, motion.get(), shape.get());
        auto b = std::make_unique<btRigidBody>(info);
        impl_->world.addRigidBody(b.get());
        impl_->motions.push_back(std::move(motion));
        impl_->objects.push_back(std::move(b));
    }
    // The object already points at this shape; moving the unique_ptr transfers ownership without
    // changing the address.
    impl_->shapes.push_back(std::move(shape));
}

void BulletReference::AddBox(const Vector3& c, const Vector3& h, float mass) {
    auto shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
    btVector3 inertia;
    // Bullet does not derive inertia from the mass itself; left at zero, the box would never
    // rotate.
    shape->calculateLocalInertia(mass, inertia);
    auto motion = std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
    btRigidBody::btRigidBodyConstructionInfo info(mass, motion.get(), shape.get(), inertia);
    auto b = std::make_unique<btRigidBody>(info);
    impl_->world.addRigidBody(b.get());
    impl_->motions.push_back(std::move(motion));
    impl_->objects.push_back(std::move(b));
    impl_->shapes.push_back(std::move(shape));
}

void BulletReference::Step(float dt) {
    // With zero substeps Bullet takes one step of exactly dt, with no fixed-step accumulator or
    // leftover time.
    impl_->world.stepSimulation(dt, 0, dt);
    // The overlap read a program with triggers does after each step.
    int touched = 0;
    const int n = impl_->dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = impl_->dispatcher.getManifoldByIndexInternal(i);
        bool trigger = (m->getBody0()->getCollisionFlags() | m->getBody1()->getCollisionFlags()) &
                       btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (!trigger) continue;
        // A manifold can hold points that are near but still apart, so only a distance of zero or
        // less counts. The break makes each touching pair count once: a trigger overlapped by
        // three boxes adds three.
        for (int p = 0; p < m->getNumContacts(); ++p)
            if (m->getContactPoint(p).getDistance() <= 0) {
                ++touched;
                break;
            }
    }
    impl_->touched = touched;
}

int BulletReference::ActiveBodies() const {
    int n = 0;
    // The upcast gives null for trigger volumes, which are plain collision objects, so they drop
    // out here along with static bodies.
    for (auto& o : impl_->objects)
        if (auto* b = btRigidBody::upcast(o.get()); b && !b->isStaticObject() && b->isActive()) ++n;
    return n;
}

int BulletReference::TouchedTriggers() const { return impl_->touched; }

}  // namespace engine
