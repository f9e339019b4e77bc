// Character controller movement: out of overlaps first, then up (a step), across with slides,
// and down again; a step that lands on a slope too steep to stand on is taken back. What the
// capsule touched is reported to OnControllerColliderHit when the move ends.
#include "engine/physics/CharacterController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/internal/World.h"

namespace engine {

CollisionFlags CharacterController::Move(const Vector3& motion) {
    PhysicsModule* m = PhysicsModule::Find();
    if (!m || !isActiveAndEnabled()) {
        Debug::LogWarning("CharacterController.Move called on inactive controller");
        return CollisionFlags::None;
    }
    return m->world().MoveCharacter(*this, motion);
}

namespace {

constexpr float kGap = 0.001f;  // kept between the swept capsule and what it hit, so the next sweep starts clear

bool Blocks(const btBroadphaseProxy* proxy, const btCollisionObject* self, int group, int mask) {
    if (!(proxy->m_collisionFilterGroup & mask) || !(group & proxy->m_collisionFilterMask)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self && !(o->getUserIndex3() & PhysicsWorld::kTrigger);
}

struct CapsuleSweep final : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self;
    int group, mask;
    btVector3 dir;
    bool hit = false;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    const btCollisionObject* object = nullptr;
    int child = -1;
    CapsuleSweep(const btCollisionObject* s, int g, int m, const btVector3& d) : self(s), group(g), mask(m), dir(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return Blocks(proxy, self, group, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces the capsule slides along or moves away from do not stop it.
        if (n.dot(dir) > -1e-4f || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        hit = true;
        normal = n;
        point = r.m_hitPointLocal;
        object = r.m_hitCollisionObject;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct Penetration final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    const btCollisionObject* probe;
    int group, mask;
    float depth = 0;
    btVector3 push{0, 0, 0};
    Penetration(const btCollisionObject* s, const btCollisionObject* p, int g, int m)
        : self(s), probe(p), group(g), mask(m) {}
    // A body that rolled into the capsule is the solver's to push back: were the capsule pushed
    // out of it, every ball would shove the character along and lift it onto itself.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(proxy, self, group, mask) &&
               !(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex3() & PhysicsWorld::kDynamic);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float d = cp.getDistance();
        if (d < depth) {
            depth = d;
            push = a->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
};

struct DownRay final : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    int group, mask;
    DownRay(const btVector3& from, const btVector3& to, const btCollisionObject* s, int g, int m)
        : ClosestRayResultCallback(from, to), self(s), group(g), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return Blocks(proxy, self, group, mask); }
};

}  // namespace

CollisionFlags PhysicsWorld::MoveCharacter(CharacterController& cc, const Vector3& motion) {
    ColliderRec& cr = colliders_[static_cast<size_t>(cc.slot_)];
    BodyRec& body = bodies_[static_cast<size_t>(cr.body)];
    btCollisionObject* self = body.object.get();
    Transform* t = cc.transform();
    auto* capsule = static_cast<btCapsuleShape*>(cr.shape.get());
    const float radius = capsule->getRadius();
    const float half = capsule->getHalfHeight();  // of the straight part
    const float skin = cc.skinWidth();
    btCapsuleShape swept(radius + skin, 2 * half);
    const int group = static_cast<int>(1u << (t->gameObject()->layer() & 31));
    const int mask = LayerMaskOf(t->gameObject()->layer());
    const float cosLimit = std::cos(cc.slopeLimit() * Mathf::Deg2Rad);

    const Vector3 start = t->position();
    const Vector3 p0 = start + body.offsetPos;

    // Distance the capsule centre can travel along delta before touching something.
    struct Touch {
        bool hit = false;
        float distance = 0;
        Vector3 normal{0, 0, 0}, point{0, 0, 0};
        int collider = -1;
    };
    // Hits of this Move sit above `firstHit`; a nested Move (from a hit call) stacks its own.
    const size_t firstHit = controllerHits_.size();
    auto record = [&](const Touch& touch, const Vector3& delta) {
        if (touch.collider < 0) return;
        for (size_t k = firstHit; k < controllerHits_.size(); ++k)
            if (controllerHits_[k].slot == touch.collider) return;  // once per collider per Move
        controllerHits_.push_back(ControllerHitRec{Ref<Collider>(ColliderComp(touch.collider)), touch.collider,
                                                   touch.point, touch.normal, Vector::Normalized(delta), touch.distance});
    };
    auto sweep = [&](const Vector3& from, const Vector3& delta) {
        Touch out;
        float len = glm::length(delta);
        if (len < 1e-7f) return out;
        btVector3 dir = bt::Vec(delta / len);
        CapsuleSweep cb(self, group, mask, dir);
        world->convexSweepTest(&swept, btTransform(btQuaternion::getIdentity(), bt::Vec(from)),
                               btTransform(btQuaternion::getIdentity(), bt::Vec(from + delta)), cb);
        out.distance = len;
        if (!cb.hit) return out;
        out.hit = true;
        out.distance = std::max(cb.m_closestHitFraction * len - kGap, 0.0f);
        out.normal = Vector::Normalized(bt::Vec(cb.normal));
        out.point = bt::Vec(cb.point);
        out.collider = cb.object ? ColliderOf(cb.object, cb.child) : -1;
        return out;
    };
    auto classify = [&](const Vector3& point, const Vector3& centre) {
        float dy = point.y - centre.y;
        if (dy > half) return CollisionFlags::Above;
        if (dy < -half) return CollisionFlags::Below;
        return CollisionFlags::Sides;
    };
    // Moving across, a touch under the capsule is ground only where it could be stood on: the
    // edge of a step too high to climb, or a slope too steep, blocks from the side as a wall does.
    auto classifyAcross = [&](const Touch& touch, const Vector3& centre) {
        CollisionFlags where = classify(touch.point, centre);
        if (where == CollisionFlags::Below && touch.normal.y < cosLimit - 1e-4f) return CollisionFlags::Sides;
        return where;
    };
    // The slope of the surface under a contact, from a short ray beside it: on an edge the
    // contact normal leans, the face beyond it does not.
    auto surfaceUp = [&](const Touch& touch, const Vector3& centre) {
        Vector3 away = touch.point - centre;
        away.y = 0;
        away = Vector::Normalized(away);
        Vector3 from = touch.point + away * 0.01f + Vectors::up * 0.05f;
        Vector3 to = from - Vectors::up * 0.1f;
        DownRay ray(bt::Vec(from), bt::Vec(to), self, group, mask);
        world->rayTest(bt::Vec(from), bt::Vec(to), ray);
        return ray.hasHit() ? Vector::Normalized(bt::Vec(ray.m_hitNormalWorld)).y : touch.normal.y;
    };

    Vector3 p = p0;
    // Out of anything that moved into the capsule (or that it was placed in).
    {
        btCollisionObject probe;
        probe.setCollisionShape(&swept);
        for (int i = 0; i < 4; ++i) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt::Vec(p)));
            Penetration cb(self, &probe, group, mask);
            world->contactTest(&probe, cb);
            if (cb.depth > -1e-4f) break;
            p += Vector::Normalized(bt::Vec(cb.push)) * (-cb.depth + kGap);
        }
    }
    const Vector3 clear = p;

    const Vector3 across(motion.x, 0, motion.z);
    const float vertical = motion.y;
    const bool mayStep = cc.stepOffset() > 0 && glm::length(across) > 1e-6f && (vertical <= 0 || cc.isGrounded());

    // Returns whether the move ended standing on something it may not step onto: a slope too
    // steep, or a ledge higher than stepOffset above the feet it started from.
    const float startBottom = clear.y - half - radius - skin;
    auto run = [&](float stepUp, Vector3& pos, CollisionFlags& flags) {
        bool badLanding = false;
        // Up: the rise of the motion plus the step.
        float rise = std::max(vertical, 0.0f) + stepUp;
        float raised = 0;
        if (rise > 0) {
            Touch up = sweep(pos, Vectors::up * rise);
            raised = up.distance;
            pos.y += raised;
            if (up.hit) {
                flags |= classify(up.point, pos);
                record(up, Vectors::up);
            }
        }
        const float stepRaised = std::min(raised, stepUp);
        // Across, sliding along what is in the way.
        Vector3 remaining = across;
        for (int i = 0; i < 4; ++i) {
            float len = glm::length(remaining);
            if (len < 1e-6f) break;
            Touch touch = sweep(pos, remaining);
            pos += remaining * (touch.distance / len);
            if (!touch.hit) break;
            flags |= classifyAcross(touch, pos);
            record(touch, remaining);
            remaining *= std::max(1.0f - touch.distance / len, 0.0f);
            Vector3 n = touch.normal;
            if (n.y < cosLimit) {
                // Too steep to walk up (or a wall): only the part along it is left.
                Vector3 flat(n.x, 0, n.z);
                n = glm::length(flat) > 1e-5f ? glm::normalize(flat) : n;
            }
            float into = glm::dot(remaining, n);
            if (into < 0) remaining -= n * into;
            if (glm::dot(remaining, across) <= 0) break;
        }
        // Down: the fall of the motion plus the step taken back.
        float fall = std::max(-vertical, 0.0f) + stepRaised;
        if (fall > 0) {
            Touch down = sweep(pos, Vectors::down * fall);
            pos.y -= down.distance;
            if (down.hit) {
                CollisionFlags where = classify(down.point, pos);
                flags |= where;
                record(down, Vectors::down);
                if (where == CollisionFlags::Below &&
                    (surfaceUp(down, pos) < cosLimit - 1e-4f || down.point.y - startBottom > cc.stepOffset() + 1e-3f))
                    badLanding = true;
            }
        }
        return badLanding;
    };

    CollisionFlags flags = CollisionFlags::None;
    const float stepUp = mayStep ? cc.stepOffset() : 0.0f;
    bool bad = run(stepUp, p, flags);
    if (stepUp > 0 && bad && p.y > clear.y + 1e-4f) {
        // The step put the capsule where it may not climb: move without stepping.
        p = clear;
        flags = CollisionFlags::None;
        controllerHits_.resize(firstHit);
        run(0.0f, p, flags);
    }

    const Vector3 delta = p - p0;
    t->SetPosition(start + delta);
    body.lastMatrix = t->localToWorldMatrix();
    body.curPos = body.prevPos = start + delta;
    self->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt::Vec(p)));
    world->updateSingleAabb(self);
    cc.collisionFlags_ = flags;
    float dt = Time::deltaTime();
    cc.velocity_ = dt > 0 ? delta / dt : Vector3(0);
    ReportControllerHits(cc, firstHit);
    controllerHits_.resize(firstHit);
    return flags;
}

}  // namespace engine
