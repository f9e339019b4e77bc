#pragma once
// Switches a humanoid figure between its animation and its ragdoll bodies, and blends it back
// to the animation from where the ragdoll lay (re-seated on the ground, turned the way it lay,
// getting up from its back or belly). Main thread only.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {
class Animator;
class Rigidbody;
class Collider;
class CharacterJoint;
}  // namespace engine

namespace game {

enum class RagdollState : int32_t { animated = 0, ragdolled = 1, blendToAnim = 2 };

class RagdollController : public engine::Behaviour {
public:
    float force = 50;
    float timeToRagdollBlendAnim = 0.5f;
    engine::Ref<engine::Animator> anim;
    std::vector<engine::Ref<engine::Rigidbody>> rigids;
    std::vector<engine::Ref<engine::Collider>> cols;
    std::vector<engine::Ref<engine::CharacterJoint>> joints;
    RagdollState ragdollState = RagdollState::animated;
    engine::Vector3 ragdolledHipPosition{0, 0, 0};
    engine::Vector3 ragdolledHeadPosition{0, 0, 0};
    engine::Vector3 ragdolledFeetPosition{0, 0, 0};
    std::vector<engine::Vector3> storedPositions;
    std::vector<engine::Quaternion> storedRotations;
    std::vector<engine::Vector3> originPositions;
    engine::Ref<engine::Transform> tfHip, tfLeftFoot, tfRightFoot, tfHead;
    float ragdollingEndTime = 0;

    // The body that takes the push when the ragdoll goes on.
    static constexpr size_t kPushedBody = 8;

    // On: only from animated. Off: only from ragdolled; starts the blend back.
    void DoRagdoll(bool active, const engine::Vector3& forward);

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void FindBones();
    void Reseat();
};

}  // namespace game
