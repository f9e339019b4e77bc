/*
 * Hands a figure's bones from its animator to physics and back through three states.
 * DoRagdoll(true) stops the animator and frees the bodies; DoRagdoll(false) freezes them, stores
 * their pose and restarts the animator with a get-up trigger. LateUpdate then blends from the
 * stored pose to the animated one and returns the state to animated. The stored lists share their
 * index with rigids, so the bodies must keep their order during a blend.
 */
#include "game/combat/RagdollController.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/AnimatorConstants.h"

namespace game {

using engine::HumanBodyBones;
using engine::Vector3;
namespace Q = engine::Quaternions;

namespace {

// Horizontal unit direction; a vector with almost no horizontal part gives zero instead of a
// division by zero.
Vector3 Flat(Vector3 v) {
    v.y = 0;
    float len = glm::length(v);
    return len <= 1e-5f ? Vector3(0) : v / len;
}

Vector3 PositionOf(const engine::Ref<engine::Transform>& t) { return t ? t->position() : Vector3(0); }

}  // namespace

void RagdollController::Awake() { DoRagdoll(false, Vector3(0)); }

void RagdollController::OnDisable() { DoRagdoll(false, Vector3(0)); }

void RagdollController::DoRagdoll(bool active, const Vector3& forward) {
    if (active) {
        // Also refuses while blending back, so a new ragdoll has to wait until LateUpdate has
        // finished the blend.
        if (ragdollState != RagdollState::animated) return;
        ragdollState = RagdollState::ragdolled;
        if (engine::Animator* a = anim.Get()) {
            a->transform()->SetPosition(a->transform()->position() + Vector3(0, 0.5f, 0));
            a->SetEnabled(false);
        }
        for (auto& r : rigids) {
            if (!r) continue;
            r->SetVelocity(Vector3(0));
            r->SetIsKinematic(false);
            r->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        }
        // The push goes to one chosen body; a ragdoll authored with fewer bodies falls unpushed.
        if (rigids.size() > kPushedBody && rigids[kPushedBody]) {
            // VelocityChange ignores mass: with force 50, a forward of length 1 adds a speed of
            // 50.
            rigids[kPushedBody]->AddForce(forward * force, engine::ForceMode::VelocityChange);
        } else {
            engine::Debug::LogWarning("RagdollController on " + gameObject()->name() + ": " +
                                      std::to_string(rigids.size()) + " rigid bodies, no body " +
                                      std::to_string(kPushedBody) + " to push");
        }
        for (auto& c : cols)
            if (c) c->SetEnabled(true);
        for (auto& j : joints)
            if (j) j->SetEnableCollision(true);
        return;
    }

    if (ragdollState != RagdollState::ragdolled) return;
    storedPositions.clear();
    storedRotations.clear();
    if (engine::Animator* a = anim.Get()) a->SetEnabled(true);
    for (auto& r : rigids) {
        if (r) {
            r->SetVelocity(Vector3(0));
            r->SetIsKinematic(true);
            r->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        }
        // Kept at the body's index even when a body is gone, so the blend pairs them right.
        storedPositions.push_back(r ? r->transform()->position() : Vector3(0));
        storedRotations.push_back(r ? r->transform()->rotation() : Q::identity);
    }
    for (auto& c : cols)
        if (c) c->SetEnabled(false);
    for (auto& j : joints)
        if (j) j->SetEnableCollision(false);

    FindBones();
    // The pose on the ground is measured now, before the restarted animator moves the bones;
    // Reseat compares against it later.
    ragdolledFeetPosition = (PositionOf(tfLeftFoot) + PositionOf(tfRightFoot)) * 0.5f;
    ragdolledHeadPosition = PositionOf(tfHead);
    ragdolledHipPosition = PositionOf(tfHip);

    if (engine::Animator* a = anim.Get()) {
        // Both triggers are cleared first, so one left from an earlier fall can't start the wrong
        // get-up.
        a->ResetTrigger(AnimatorConstantsV1::standBackParam);
        a->ResetTrigger(AnimatorConstantsV1::standBellyParam);
        bool onBack = tfHip && tfHip->forward().y > 0;
        a->SetTrigger(onBack ? AnimatorConstantsV1::standBackParam : AnimatorConstantsV1::standBellyParam);
    }
    ragdollState = RagdollState::blendToAnim;
    ragdollingEndTime = engine::Time::time();
}

void RagdollController::FindBones() {
    engine::Animator* a = anim.Get();
    // Without an animator, unset bones stay null and PositionOf counts them as the origin.
    if (!a) return;
    if (!tfHip) tfHip = a->GetBoneTransform(HumanBodyBones::Hips);
    if (!tfHead) tfHead = a->GetBoneTransform(HumanBodyBones::Head);
    if (!tfLeftFoot) tfLeftFoot = a->GetBoneTransform(HumanBodyBones::LeftFoot);
    if (!tfRightFoot) tfRightFoot = a->GetBoneTransform(HumanBodyBones::RightToes);
}

void RagdollController::Reseat() {
    engine::Transform* root = transform();
    // Shifts the root by the gap between the two hips: ragdoll hip at x 3, animated hip at x 1 and
    // root at x 1 give p.x 3.
    Vector3 p = root->position() + (ragdolledHipPosition - PositionOf(tfHip));
    float ground = 0;
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(p, Vector3(0, -1, 0), engine::Physics::Infinity, engine::Physics::AllLayers)) {
        // The figure's own colliders must not count as ground. Of the rest the highest hit wins,
        // and never less than 0: hits at 0.2 and 1.5 give 1.5.
        if (hit.transform && hit.transform->IsChildOf(root)) continue;
        ground = std::max(ground, hit.point.y);
    }
    root->SetPosition(Vector3(p.x, ground, p.z));

    Vector3 ragdolled = Flat(ragdolledHeadPosition - ragdolledFeetPosition);
    Vector3 animated = Flat(PositionOf(tfHead) - (PositionOf(tfLeftFoot) + PositionOf(tfRightFoot)) * 0.5f);
    // Both directions are flat, so the turn lines up feet-to-head without tilting the root.
    root->SetRotation(root->rotation() * Q::FromToRotation(animated, ragdolled));
}

void RagdollController::LateUpdate() {
    if (ragdollState != RagdollState::blendToAnim) return;
    const float now = engine::Time::time();
    // Must come before the blend below, because it measures the bones as the animator posed them.
    if (now <= ragdollingEndTime + 0.05f) Reseat();

    // Stays at 1 through the 0.05 s of reseating, then falls to 0. With a blend time of 0.5, 0.3 s
    // after the end gives 1 - 0.25 / 0.5 = 0.5. A blend time of 0 ends the blend at once.
    float w = timeToRagdollBlendAnim > 0 ? 1.0f - (now - ragdollingEndTime - 0.05f) / timeToRagdollBlendAnim : 0.0f;
    w = std::clamp(w, 0.0f, 1.0f);
    const size_t n = std::min({rigids.size(), storedPositions.size(), storedRotations.size()});
    for (size_t i = 0; i < n; ++i) {
        engine::Rigidbody* r = rigids[i].Get();
        if (!r) continue;
        engine::Transform* t = r->transform();
        t->SetRotation(Q::Slerp(t->rotation(), storedRotations[i], w));
        // Only the first body is moved; the others get rotations alone, which keeps their offsets
        // from their parents.
        if (i == 0) t->SetPosition(glm::mix(t->position(), storedPositions[i], w));
    }
    // The clamp yields exactly 0, so the equality test is reliable.
    if (w == 0) ragdollState = RagdollState::animated;
}

}  // namespace game
