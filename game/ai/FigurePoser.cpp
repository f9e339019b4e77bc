// FigurePoser: bone turns for each of the figures' animation states.
#include "game/ai/FigurePoser.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Renderer.h"

namespace game {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
namespace Q = engine::Quaternions;

namespace {

// Turns an animation state into bone rotations. LateUpdate decides whether this frame needs a pose
// and how strongly to blend it, then passes the state's hash, seconds and phase to Pose. Pose
// picks angles in degrees in one branch per state and writes them through Bone::Turn, which
// carries them into each bone's parent frame. The angles are measured from the rotations Bind
// captures, so Bind has to run once, while the skeleton still stands as built.
constexpr float kPi = 3.14159265f;
constexpr float kEaseTime = 0.1f;

constexpr int H(std::string_view s) { return engine::Animator::StringToHash(s); }
constexpr int kIdle = H("Idle"), kRun = H("Run"), kHit1 = H("Hit1"), kHit2 = H("Hit2"), kKnockDown = H("KnockDown"),
              kDeath = H("Death"), kGetUpBack = H("GetUpFromBack"), kGetUpBelly = H("GetUpFromBelly"),
              kVictory = H("Victory");
// Order matters: Pose takes the index as the variant. 1 and 3 strike with the left arm, 2 with
// both, 0 and 4 with the right.
constexpr int kAttacks[] = {H("Attack0"), H("Attack1"), H("Attack2"), H("Attack3"), H("Attack4")};

Quaternion Rx(float deg) { return glm::angleAxis(glm::radians(deg), Vector3(1, 0, 0)); }
Quaternion Rz(float deg) { return glm::angleAxis(glm::radians(deg), Vector3(0, 0, 1)); }

// Clamping lets callers pass values outside 0..1, so a phase that has not begun gives 0 and a
// finished one gives 1. The slope is zero at both ends, so chained pieces meet without a jerk.
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

Transform* FindBone(Transform* t, std::string_view name) {
    if (t->gameObject()->name() == name) return t;
    for (Transform* c : t->children())
        if (Transform* found = FindBone(c, name)) return found;
    return nullptr;
}

// An arm's swing for an attack at `u` (0..1 of the clip): raised, then brought down through the
// blow at 0.45, then back to `rest`.
float Strike(float u, float rest) {
    // The pieces meet at their borders. From rest 0 the angle reaches -150 at u = 0.35, passes
    // -105 at 0.45, is -60 at 0.55 and returns to 0 at 1.
    if (u < 0.35f) return rest + (-150 - rest) * Smooth(u / 0.35f);
    if (u < 0.55f) return -150 + 90 * Smooth((u - 0.35f) / 0.2f);
    return -60 + (rest + 60) * Smooth((u - 0.55f) / 0.45f);
}

}  // namespace

void FigurePoser::Bone::Turn(const Quaternion& delta, float weight) const {
    if (!t) return;
    // Conjugating by parentRest moves the turn from the figure's axes into the parent's. It uses
    // the parent's rest rotation, not its current one, so a child is still carried along when its
    // parent turns.
    const Quaternion want = glm::inverse(parentRest) * delta * parentRest * rest;
    if (weight >= 1) return t->SetLocalRotation(want);
    // A normalised blend: the steps are small, and slerp's arc cosine costs a crowd dearly.
    Quaternion from = t->localRotation();
    // q and -q are the same rotation; flipping the sign makes the blend take the short way round.
    if (glm::dot(from, want) < 0) from = -from;
    t->SetLocalRotation(glm::normalize(from + (want - from) * weight));
}

void FigurePoser::Bind() {
    bound_ = true;
    anim_ = GetComponentInChildren<engine::Animator>(true);
    renderer_ = GetComponentInChildren<engine::FigureRenderer>(true);
    Transform* root = transform();
    auto bind = [&](Bone& b, std::string_view name) {
        b.t = FindBone(root, name);
        // A missing bone keeps a null transform, which Turn skips, so the other bones still move.
        if (!b.t) return;
        b.rest = b.t->localRotation();
        Quaternion parent = Q::identity;
        // Multiplies the rotations from just below the root down to the parent. The root's own is
        // left out, so the figure's heading does not enter.
        for (Transform* p = b.t->parent(); p && p != root; p = p->parent()) parent = p->localRotation() * parent;
        b.parentRest = parent;
    };
    bind(hips_, "Hips");
    bind(spine_, "Spine");
    bind(chest_, "Chest");
    bind(head_, "Head");
    bind(upperArm_[0], "LeftUpperArm");
    bind(upperArm_[1], "RightUpperArm");
    bind(lowerArm_[0], "LeftLowerArm");
    bind(lowerArm_[1], "RightLowerArm");
    bind(upperLeg_[0], "LeftUpperLeg");
    bind(upperLeg_[1], "RightUpperLeg");
    bind(lowerLeg_[0], "LeftLowerLeg");
    bind(lowerLeg_[1], "RightLowerLeg");
    if (hips_.t) hipsRest_ = hips_.t->localPosition();
    // Spread the impostors' frames over the crowd.
    phaseFrame_ = static_cast<int>(GetInstanceID() & 3);
}

void FigurePoser::Start() {
    // Pose may have bound the bones already; binding again would capture a posed skeleton as the
    // rest pose.
    if (!bound_) Bind();
}

void FigurePoser::LateUpdate() {
    engine::Animator* a = anim_.Get();
    if (!a || !hips_.t) return;
    // Poses are only seen: nothing draws in a headless run.
    if (!alwaysPose) {
        const engine::RendererModule* renderer = engine::RendererModule::Find();
        if (!renderer || !renderer->hasContext()) return;
    }
    // Exponential easing keeps the pace independent of frame rate: a 1/60 s frame covers about 15%
    // of the remaining way, and 0.1 s covers about 63% however it is divided.
    float weight = 1 - std::exp(-engine::Time::deltaTime() / kEaseTime);
    if (engine::FigureRenderer* r = renderer_.Get()) {
        const engine::FigureLod lod = r->lod();
        if (lod == engine::FigureLod::Hidden) return;
        if (lod == engine::FigureLod::Impostor) {
            // An impostor takes its pose in full, since easing only on every fourth frame would
            // lag.
            if ((engine::Time::frameCount() & 3) != phaseFrame_) return;
            weight = 1;
        }
    }
    const engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    const float time = info.normalizedTime * info.length;
    // The phase goes in unclamped: a run needs its fraction on every loop, while Pose clamps it
    // for the one-shot states.
    Pose(info.shortNameHash, std::isfinite(time) ? time : 0, info.normalizedTime, weight);
}

void FigurePoser::Pose(int state, float time, float phase, float weight) {
    if (!bound_) Bind();
    const float u = std::clamp(phase, 0.0f, 1.0f);
    const float s = stride;
    const float armRest = reach ? -90.0f : 0.0f;
    // Every bone gets a turn each time, so nothing keeps a pose from the state before.
    float arm[2] = {armRest, armRest}, elbow[2] = {reach ? -5.0f : -15.0f, reach ? -5.0f : -15.0f};
    float leg[2] = {0, 0}, knee[2] = {0, 0};
    float spine = reach ? 10.0f : 0.0f, chest = 0, head = 0, fall = 0, armsOut = 0;
    float drop = 0;  // hips lowered, metres
    if (state == kRun) {
        // Only the fraction counts: phase 2.25 gives w = 1, so at stride 1 the legs turn -35 and
        // 35 and the knees 45 and 10.
        const float w = std::sin(2 * kPi * (phase - std::floor(phase)));
        // A negative turn about x swings a hanging limb forward. The arms below take the opposite
        // sign to the leg on their side.
        leg[0] = -35 * s * w;
        leg[1] = 35 * s * w;
        knee[0] = 10 + 35 * s * std::max(0.0f, w);
        knee[1] = 10 + 35 * s * std::max(0.0f, -w);
        if (reach) {
            arm[0] = armRest + 8 * w;
            arm[1] = armRest - 8 * w;
        } else {
            arm[0] = 30 * s * w;
            arm[1] = -30 * s * w;
            elbow[0] = elbow[1] = -35;
        }
        spine += 8;
        drop = 0.03f * std::abs(w);
    } else if (const int* at = std::find(std::begin(kAttacks), std::end(kAttacks), state); at != std::end(kAttacks)) {
        const int variant = static_cast<int>(at - std::begin(kAttacks));
        const bool left = variant == 1 || variant == 3, both = variant == 2;
        const float strike = Strike(u, armRest);
        if (both || !left) arm[1] = strike;
        if (both || left) arm[0] = strike;
        elbow[0] = elbow[1] = -20;
        // Added to the base lean: back 10 degrees by 0.35, forward to 20 by 0.55, then back to
        // none.
        spine += u < 0.35f ? -10 * Smooth(u / 0.35f) : u < 0.55f ? -10 + 30 * Smooth((u - 0.35f) / 0.2f)
                                                                 : 20 * (1 - Smooth((u - 0.55f) / 0.45f));
        // The leg on the striking side steps forward, the right one for a two-armed blow, and is
        // held at -15 from 0.4 to 0.6.
        leg[left ? 0 : 1] = -15 * Smooth(u / 0.4f) * (1 - Smooth((u - 0.6f) / 0.4f));
    } else if (state == kHit1 || state == kHit2) {
        const float k = std::sin(kPi * u);
        spine -= 20 * k;
        head = state == kHit1 ? -15 * k : 15 * k;
        arm[0] -= 25 * k;
        arm[1] -= 25 * k;
    } else if (state == kKnockDown || state == kDeath || state == kGetUpBack || state == kGetUpBelly) {
        // 1 is lying, 0 standing. Getting up starts at 1, where a finished knockdown ends, and is
        // upright at 80% of the clip.
        fall = state == kGetUpBack || state == kGetUpBelly ? 1 - Smooth(u / 0.8f) : Smooth(u / 0.4f);
        armsOut = 60 * fall;
        // A hip rest height of 1 drops by 0.85 when fully down, leaving the hips at 0.15.
        drop = (hipsRest_.y - 0.15f) * fall;
        knee[0] = knee[1] = 20 * fall;
    } else if (state == kVictory) {
        const float w = std::sin(2 * kPi * time);
        arm[0] = arm[1] = -165 + 10 * w;
        elbow[0] = elbow[1] = 0;
        drop = 0.04f * std::abs(w);
    } else if (state == kIdle) {
        chest = 2 * std::sin(time * 2.2f);  // breathing
    }
    hips_.Turn(Rx(-85 * fall), weight);
    if (hips_.t) {
        // Starts from the rest position, so drops do not add up over frames.
        Vector3 p = hipsRest_;
        p.y -= drop;
        hips_.t->SetLocalPosition(weight >= 1 ? p : glm::mix(hips_.t->localPosition(), p, weight));
    }
    spine_.Turn(Rx(spine * (1 - fall)), weight);
    chest_.Turn(Rx(chest), weight);
    head_.Turn(Rx(head), weight);
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;  // out from the body: the left arm to -x, the right to +x
        // The right factor applies first: the arm swings forward or back, then out to the side.
        // Lying down fades the swing and leaves only the spread.
        upperArm_[i].Turn(Rz(side * armsOut) * Rx(arm[i] * (1 - fall)), weight);
        lowerArm_[i].Turn(Rx(elbow[i] * (1 - fall)), weight);
        upperLeg_[i].Turn(Rx(leg[i]), weight);
        lowerLeg_[i].Turn(Rx(knee[i]), weight);
    }
}

}  // namespace game
