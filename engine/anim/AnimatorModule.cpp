// Steps the enabled animators each frame and applies their root motion.
#include "engine/anim/AnimatorModule.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

void AnimatorModule::Add(Animator* animator) {
    animators_.push_back(animator);
    ++live_;
}

void AnimatorModule::Remove(Animator* animator) {
    auto it = std::find(animators_.begin(), animators_.end(), animator);
    if (it == animators_.end()) return;
    --live_;
    if (walking_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

void AnimatorModule::OnAnimate() {
    const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    walking_ = true;
    // Animators enabled during the walk (by a state behaviour) start next frame.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        Animator* a = animators_[i];
        if (!a) continue;
        const float dt = a->updateMode() == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled;
        a->Evaluate(dt);
        if (animators_[i] != a) continue;  // disabled or destroyed by a state behaviour
        if (a->hasRootMotionHandler()) {
            a->rootMotionHandler_(*a);
        } else if (a->applyRootMotion() && a->deltaPosition() != Vector3(0)) {
            Transform* t = a->transform();
            t->SetPosition(t->position() + a->deltaPosition());
        }
    }
    walking_ = false;
    if (holes_) {
        std::erase(animators_, nullptr);
        holes_ = false;
    }
}

}  // namespace engine
