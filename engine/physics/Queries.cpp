// Scene queries, gravity, the layer matrix and the world's counts.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/World.h"

namespace engine {

namespace {

// Get() makes the module when it is first asked for, so even a plain read of gravity can bring the
// physics world into being. stats() goes through Find() instead and leaves an engine without
// physics as it is.
PhysicsWorld& W() { return PhysicsModule::Get().world(); }

// Bullet loses precision on very long rays; nothing in a level is this far away.
constexpr float kFarthest = 1e5f;

// The default Infinity becomes 1e5 and a negative distance becomes 0, which the casts treat as a
// miss. Hit distances are a fraction of this clamped length, so the same value has to place the
// end of the ray and scale the result: with 1e5, a hit at fraction 0.00025 is 25 units away.
float Reach(float maxDistance) { return std::clamp(maxDistance, 0.0f, kFarthest); }

// A caller's orientation made a unit rotation; a zero or broken one counts as none.
Quaternion UnitRotation(const Quaternion& q) {
    // A quaternion of (2, 0, 0, 0) has length 2 and becomes (1, 0, 0, 0). A NaN or infinite
    // component makes the length non-finite and gives the identity.
    const float len = glm::length(q);
    return std::isfinite(len) && len > 1e-6f ? q / len : Quaternions::identity;
}

// Layer masks apply to the layer of each collider hit, so a compound body's children are
// checked one by one; a single-shape object can be refused from its proxy already.
bool ProxyMayPass(const btBroadphaseProxy* proxy, int mask, bool triggers) {
    // The role bits were put in user index 3 by RebuildBody before the object entered the world.
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    int role = o->getUserIndex3();
    if (!triggers && (role & PhysicsWorld::kTrigger)) return false;
    // The filter group is the bit of the body's own layer. With a compound on layer 0, a child on
    // layer 8 and a mask of 1 << 8, group & mask is 0, and refusing here would lose the child;
    // ColliderPasses decides for compounds.
    if (!(role & PhysicsWorld::kCompound) && !(proxy->m_collisionFilterGroup & mask)) return false;
    return true;
}

// Reads the layer from the game object as it is now, while the proxy's group dates from when the
// object was last put in the world. The & 31 keeps the shift in range. For layer 8 and mask 256,
// 256 >> 8 is 1, so the collider passes.
bool ColliderPasses(const PhysicsWorld& w, int ci, int mask) {
    Collider* c = w.ColliderComp(ci);
    return c && ((mask >> (c->gameObject()->layer() & 31)) & 1);
}

// Serves both ray queries: with `all` false it narrows down to the nearest hit in `best`, with
// `all` true it appends each accepted hit to `hits` in whatever order Bullet finds them.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    const PhysicsWorld& w;
    int mask;
    bool triggers;
    bool all;
    btVector3 from, to;
    struct Hit {
        float fraction;
        int collider;
        btVector3 normal;
    };
    // Fraction 1 is the far end of the ray, and collider -1 means nothing was accepted; RayClosest
    // tests the latter.
    Hit best{1.0f, -1, {0, 0, 0}};
    // Borrowed from the caller, and it must be set before the ray test when `all` is true, because
    // addSingleResult writes through it unchecked.
    std::vector<Hit>* hits = nullptr;

    RayCallback(const PhysicsWorld& world, int m, bool t, bool a) : w(world), mask(m), triggers(t), all(a) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child's number in the triangle index. Without shape
        // info the child is -1, which ColliderOf accepts for a single-shape object and refuses for
        // a compound.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        int ci = w.ColliderOf(r.m_collisionObject, child);
        // Returning the closest fraction unchanged makes Bullet carry on as if this hit had not
        // happened, so a refused collider does not hide what lies behind it.
        if (ci < 0 || !ColliderPasses(w, ci, mask)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            // The closest fraction stays at 1 here, so Bullet keeps testing objects further along
            // the ray instead of cutting it short at this one.
            hits->push_back(Hit{r.m_hitFraction, ci, n});
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        // Objects are not visited in order of distance, so a later report can be further away than
        // the one held.
        if (r.m_hitFraction > best.fraction) return m_closestHitFraction;
        best = Hit{r.m_hitFraction, ci, n};
        m_collisionObject = r.m_collisionObject;
        // Shortens the ray for the rest of the test: after a hit at 0.3, Bullet can skip whatever
        // begins beyond 0.3.
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Keeps the nearest hit of a swept shape. The base class's closest fraction starts at 1 and
// doubles as the result: ConvexSweep reads it back to work out the distance.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld& w;
    int mask;
    bool triggers;
    int collider = -1;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};

    SweepCallback(const PhysicsWorld& world, int m, bool t) : w(world), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // The closest fraction is left alone, so the sweep goes on and can still report something
        // beyond the overlapped collider.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;  // overlapping at the start
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        int ci = w.ColliderOf(r.m_hitCollisionObject, child);
        if (ci < 0 || !ColliderPasses(w, ci, mask) || r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        collider = ci;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite the field's name, Bullet gives this point in world space, so it needs no
        // transform, unlike the normal above.
        point = r.m_hitPointLocal;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Collects the colliders that a query object overlaps. contactTest calls addSingleResult once for
// each contact point, not once for each collider, so repeats are filtered here.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld& w;
    // The query's own object, compared by address to tell which side of a reported pair is the
    // world's.
    const btCollisionObject* self;
    int mask;
    bool triggers;
    bool first;
    // Both the result and the stop signal for `first`, so it has to be empty when the test starts;
    // the two overlap functions clear it.
    std::vector<Collider*>& out;

    OverlapCallback(const PhysicsWorld& world, const btCollisionObject* s, int m, bool t, bool f,
                    std::vector<Collider*>& o)
        : w(world), self(s), mask(m), triggers(t), first(f), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // contactTest has no way to end early. Once `first` has its collider, refusing the
        // remaining proxies spares their narrow phase tests.
        return (!first || out.empty()) && ProxyMayPass(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        // Bullet also reports points that are near but still apart, with a positive distance. Zero
        // or less counts as overlap.
        if (cp.getDistance() > 0) return 0;
        // Bullet may put the query object on either side of the pair, and the child index has to
        // be taken from the same side as the other object.
        bool selfIsA = a->getCollisionObject() == self;
        const btCollisionObject* other = selfIsA ? b->getCollisionObject() : a->getCollisionObject();
        int ci = w.ColliderOf(other, selfIsA ? indexB : indexA);
        if (ci < 0 || !ColliderPasses(w, ci, mask)) return 0;
        Collider* c = w.ColliderComp(ci);
        if (first && !out.empty()) return 0;
        // One collider can give several points, as a box lying on a box does, so it is added once.
        // The search is linear in the number found.
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return 0;
    }
};

}  // namespace

// Fills in the pointers; distance, point and normal are left to the caller. A slot without a
// component gives three null pointers.
void PhysicsWorld::FillHit(RaycastHit& hit, int ci) const {
    Collider* c = ColliderComp(ci);
    hit.collider = c;
    hit.rigidbody = c ? c->attachedRigidbody() : nullptr;
    // Gameplay reads the thing that was hit: the body, even when the collider is on a child.
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c ? c->transform() : nullptr;
}

bool PhysicsWorld::RayClosest(const Vector3& origin, const Vector3& dir, float maxDistance, int mask, bool triggers,
                              RaycastHit& hit) {
    // With a unit direction, the distance is in world units however long the caller's vector was.
    // A zero direction has no ray to cast and counts as a miss.
    Vector3 d = Vector::Normalized(dir);
    float reach = Reach(maxDistance);
    if (d == Vector3(0) || reach <= 0) return false;
    btVector3 from = bt::Vec(origin), to = bt::Vec(origin + d * reach);
    RayCallback cb(*this, mask, triggers, false);
    world->rayTest(from, to, cb);
    if (cb.best.collider < 0) return false;
    // Reached once something was hit, so on a miss the caller's hit keeps what it held before.
    hit = RaycastHit{};
    // With a reach of 20, a fraction of 0.25 gives a distance of 5, and the point lies 5 units
    // along the unit direction.
    hit.distance = cb.best.fraction * reach;
    hit.point = origin + d * hit.distance;
    hit.normal = Vector::Normalized(bt::Vec(cb.best.normal));
    FillHit(hit, cb.best.collider);
    return true;
}

void PhysicsWorld::RayAll(const Vector3& origin, const Vector3& dir, float maxDistance, int mask, bool triggers,
                          std::vector<RaycastHit>& out) {
    out.clear();
    Vector3 d = Vector::Normalized(dir);
    float reach = Reach(maxDistance);
    if (d == Vector3(0) || reach <= 0) return;
    // A compound body can add one entry for each child collider the ray meets, so the same
    // Rigidbody may appear in several results.
    std::vector<RayCallback::Hit> hits;
    RayCallback cb(*this, mask, triggers, true);
    cb.hits = &hits;
    world->rayTest(bt::Vec(origin), bt::Vec(origin + d * reach), cb);
    // Sorting by fraction equals sorting by distance, since all hits share one reach. Hits at the
    // same fraction may come out in either order.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    out.reserve(hits.size());
    for (const auto& h : hits) {
        RaycastHit r;
        r.distance = h.fraction * reach;
        r.point = origin + d * r.distance;
        r.normal = Vector::Normalized(bt::Vec(h.normal));
        FillHit(r, h.collider);
        out.push_back(r);
    }
}

bool PhysicsWorld::SphereSweep(const Vector3& origin, float radius, const Vector3& dir, float maxDistance, int mask,
                               bool triggers, RaycastHit& hit) {
    // Written as a negated test so that a NaN radius is refused along with zero and negative ones.
    if (!(radius > 0)) return false;
    btSphereShape sphere(radius);
    return ConvexSweep(sphere, origin, Quaternions::identity, dir, maxDistance, mask, triggers, hit);
}

// Sweeps a shape in a straight line and reports the first collider met after the start. The shape
// is borrowed for the call, so callers can build it on the stack. As in RayClosest, `hit` is
// written on success alone.
bool PhysicsWorld::ConvexSweep(const btConvexShape& shape, const Vector3& origin, const Quaternion& rotation,
                               const Vector3& dir, float maxDistance, int mask, bool triggers, RaycastHit& hit) {
    Vector3 d = Vector::Normalized(dir);
    float reach = Reach(maxDistance);
    if (d == Vector3(0) || reach <= 0) return false;
    SweepCallback cb(*this, mask, triggers);
    // The same rotation is used at both ends, so the shape slides without turning.
    const btQuaternion q = bt::Rot(UnitRotation(rotation));
    btTransform from(q, bt::Vec(origin));
    btTransform to(q, bt::Vec(origin + d * reach));
    world->convexSweepTest(&shape, from, to, cb);
    if (cb.collider < 0) return false;
    hit = RaycastHit{};
    // This is how far the shape's centre travelled, not the distance to the contact point: a
    // sphere of radius 0.5 sent straight at a wall 10 units away stops at about 9.5.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = bt::Vec(cb.point);
    hit.normal = Vector::Normalized(bt::Vec(cb.normal));
    FillHit(hit, cb.collider);
    return true;
}

// Reuses one sphere and one collision object for each call instead of building them, which relies
// on queries staying on the main thread. The object is not added to the world; contactTest works
// from its shape and transform.
void PhysicsWorld::SphereOverlap(const Vector3& center, float radius, int mask, bool triggers, bool first,
                                 std::vector<Collider*>& out) {
    out.clear();
    if (!(radius > 0)) return;
    querySphere_->setUnscaledRadius(radius);
    queryObject_->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt::Vec(center)));
    OverlapCallback cb(*this, queryObject_.get(), mask, triggers, first, out);
    world->contactTest(queryObject_.get(), cb);
}

void PhysicsWorld::BoxOverlap(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation, int mask,
                              bool triggers, bool first, std::vector<Collider*>& out) {
    out.clear();
    // NaN fails the comparisons and infinity fails the sum, so a box that Bullet could not give
    // proper bounds does not reach it.
    if (!(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0) || !std::isfinite(halfExtents.x + halfExtents.y + halfExtents.z))
        return;
    // Box and probe live on the stack and are used for this one test, so nothing in the world
    // refers to them afterwards.
    btBoxShape box(btVector3(halfExtents.x, halfExtents.y, halfExtents.z));
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(btTransform(bt::Rot(UnitRotation(rotation)), bt::Vec(center)));
    OverlapCallback cb(*this, &probe, mask, triggers, first, out);
    world->contactTest(&probe, cb);
}

// ---- Physics ----

Vector3 Physics::gravity() { return W().gravity; }
// The value is kept in two places: RebuildBody reads w.gravity when it sets up a body, and Bullet
// uses its own copy when a body is added.
void Physics::SetGravity(const Vector3& g) {
    PhysicsWorld& w = W();
    w.gravity = g;
    w.world->setGravity(bt::Vec(g));
    // Bodies keep the gravity they were added with; give the new one to those that use it.
    auto& objects = w.world->getCollisionObjectArray();
    // upcast gives null for statics, triggers and characters. The flag is the one RebuildBody sets
    // for bodies whose useGravity is off.
    for (int i = 0; i < objects.size(); ++i)
        if (btRigidBody* b = btRigidBody::upcast(objects[i]); b && !(b->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
            b->setGravity(bt::Vec(g));
            // A sleeping body would otherwise ignore the new gravity until something touched it.
            b->activate(true);
        }
}
bool Physics::queriesHitTriggers() { return W().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { W().queriesHitTriggers = value; }

// The matrix stores which layers do collide, so the flag is inverted. SetLayerCollision writes
// both directions and logs layer numbers outside 0 to 31.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) { W().SetLayerCollision(layer1, layer2, !ignore); }
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // An invalid layer answers "not ignored", without a log line.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return ((W().layerMasks[static_cast<size_t>(layer1)] >> layer2) & 1u) == 0;
}
int Physics::GetLayerCollisionMask(int layer) { return layer < 0 || layer > 31 ? 0 : W().LayerMaskOf(layer); }

// Runs the same pass that Step makes first, so pending MovePosition and MoveRotation requests are
// used up here as well.
void Physics::SyncTransforms() { W().SyncTransforms(); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
    PhysicsWorld& w = W();
    return w.RayClosest(origin, direction, maxDistance, layerMask, w.Triggers(q), hit);
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    // The hit is thrown away, but the search for the nearest one still runs in full, so this
    // overload is no cheaper than the other.
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}
bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction q) {
    // Raycast normalises the direction, so the length has to be passed as the maximum distance:
    // from (0, 0, 0) to (0, 0, 4) casts along (0, 0, 1) for 4 units. Equal end points, or a NaN in
    // either, give no hit.
    const float length = glm::length(end - start);
    if (!(length > 0)) return false;
    return Raycast(start, end - start, hit, length, layerMask, q);
}
bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask, QueryTriggerInteraction q) {
    RaycastHit hit;
    return Linecast(start, end, hit, layerMask, q);
}
std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
    PhysicsWorld& w = W();
    std::vector<RaycastHit> out;
    w.RayAll(origin, direction, maxDistance, layerMask, w.Triggers(q), out);
    return out;
}
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction q) {
    PhysicsWorld& w = W();
    return w.SphereSweep(origin, radius, direction, maxDistance, layerMask, w.Triggers(q), hit);
}
bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hit,
                      const Quaternion& orientation, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    // The same refusal BoxOverlap makes, done before a Bullet box is built from the values.
    if (!(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0) || !std::isfinite(halfExtents.x + halfExtents.y + halfExtents.z))
        return false;
    PhysicsWorld& w = W();
    btBoxShape box(btVector3(halfExtents.x, halfExtents.y, halfExtents.z));
    return w.ConvexSweep(box, center, orientation, direction, maxDistance, layerMask, w.Triggers(q), hit);
}
bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, int layerMask,
                       QueryTriggerInteraction q) {
    PhysicsWorld& w = W();
    // Keeps its capacity between calls. It is emptied again before returning, so no collider
    // pointers linger in it until the next check.
    static std::vector<Collider*> found;  // checks run every frame: no allocation
    w.BoxOverlap(center, halfExtents, orientation, layerMask, w.Triggers(q), true, found);
    bool any = !found.empty();
    found.clear();
    return any;
}
// Collects all overlapped colliders in no particular order. The default mask here is AllLayers, so
// unlike CheckBox it also finds colliders on IgnoreRaycastLayer unless told otherwise.
std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask, QueryTriggerInteraction q) {
    PhysicsWorld& w = W();
    std::vector<Collider*> found;
    w.BoxOverlap(center, halfExtents, orientation, layerMask, w.Triggers(q), false, found);
    return found;
}
bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction q) {
    PhysicsWorld& w = W();
    static std::vector<Collider*> found;  // ground checks run every frame: no allocation
    // Passing true for `first` ends the work at the first accepted collider, which is enough for a
    // yes or no.
    w.SphereOverlap(position, radius, layerMask, w.Triggers(q), true, found);
    bool any = !found.empty();
    found.clear();
    return any;
}
std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
    PhysicsWorld& w = W();
    std::vector<Collider*> found;
    w.SphereOverlap(position, radius, layerMask, w.Triggers(q), false, found);
    return found;
}

PhysicsStats Physics::stats() {
    // Without a module the counts are all zero, and asking for them does not create one.
    PhysicsModule* m = PhysicsModule::Find();
    return m ? m->world().Stats() : PhysicsStats{};
}

}  // namespace engine
