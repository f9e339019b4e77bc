#pragma once
// Advances every enabled animator once per frame, after the navigation agents have moved the
// figures, and applies root motion. Animators join in OnEnable and leave in OnDisable.

#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Animator;

class AnimatorModule : public EngineModule {
public:
    static constexpr int kOrder = 450;
    static constexpr HookMask kHooks = Hooks(EngineHook::Animate);

    void OnAnimate() override;

    void Add(Animator* animator);
    void Remove(Animator* animator);
    int count() const { return live_; }

private:
    std::vector<Animator*> animators_;  // removed entries are nulled while a frame walks the list
    int live_ = 0;
    bool walking_ = false;
    bool holes_ = false;
};

}  // namespace engine
