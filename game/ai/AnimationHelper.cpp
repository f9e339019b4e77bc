// Taking over an animator's root motion while enabled.
#include "game/ai/AnimationHelper.h"

namespace game {

void AnimationHelper::OnEnable() { TakeOverRootMotion(); }

void AnimationHelper::Start() {
    if (!animator_) TakeOverRootMotion();
}

void AnimationHelper::OnDisable() {
    if (auto* a = animator_.Get()) a->SetRootMotionHandler(nullptr);
    animator_ = nullptr;
}

void AnimationHelper::TakeOverRootMotion() {
    auto* a = GetComponent<engine::Animator>();
    if (!a) return;
    animator_ = a;
    // The animator may outlive this helper: reach it through a reference that knows.
    a->SetRootMotionHandler([self = engine::Ref<AnimationHelper>(this)](engine::Animator&) {
        if (auto* h = self.Get()) h->OnAnimatorMove();
    });
}

}  // namespace game
