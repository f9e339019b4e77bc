#pragma once
// Sits next to a figure's animator: receives the clips' "OnFootstep" and "OnLand" events and
// the root-motion callback, and does nothing with them. While it is enabled it owns the
// animator's root motion, so a clip's root motion never moves the figure by itself (the
// figure's agent or state moves it). Main thread only.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace game {

class AnimationHelper : public engine::Behaviour {
public:
    // Animation events.
    void OnFootstep() {}
    void OnLand() {}
    // Root motion of the frame, taken over and dropped.
    void OnAnimatorMove() {}

    void OnEnable() override;
    // An animator added after this helper was enabled.
    void Start() override;
    void OnDisable() override;

private:
    void TakeOverRootMotion();

    engine::Ref<engine::Animator> animator_;
};

}  // namespace game
