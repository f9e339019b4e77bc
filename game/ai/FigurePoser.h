#pragma once
// Poses an articulated figure's bones from its animator's current state, since the animator
// plays no clips of its own: legs and arms swing with a run's phase, an attack swings the arms
// and lands at the blow, a hit rocks the body, a knockdown or a death lays it on its back, a
// victory raises the arms. Bones are found by name (Hips, Spine, Chest, Head, Left/Right
// UpperArm, LowerArm, UpperLeg, LowerLeg) and turned from the pose they were built in, so any
// skeleton with those names takes part. Each pose is eased into over a tenth of a second.
// Figures the renderer draws as impostors are posed every fourth frame, hidden ones not at all,
// and none while nothing draws (headless), unless alwaysPose asks for it (benchmarks that
// measure what a drawn frame costs). Main thread only.

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class FigureRenderer;
}

namespace game {

class FigurePoser : public engine::Behaviour {
public:
    // Zombies walk with their arms held out in front.
    bool reach = false;
    // How far the limbs swing, 1 for a person's stride.
    float stride = 1;
    // Pose without a renderer too.
    static inline bool alwaysPose = false;

    void Start() override;
    void LateUpdate() override;

    // Where the bones are put for the state, at `time` seconds into it and `phase` (0..1) of it;
    // `weight` of 1 puts them there at once.
    void Pose(int stateHash, float time, float phase, float weight);

private:
    // A turn is given in the figure's own frame (x right, y up, z forward) and applied at the
    // bone, whatever frame its parent was built in.
    struct Bone {
        engine::Transform* t = nullptr;
        engine::Quaternion rest{1, 0, 0, 0};
        engine::Quaternion parentRest{1, 0, 0, 0};  // the parent's rest turn in the figure's frame
        void Turn(const engine::Quaternion& delta, float weight) const;
    };
    void Bind();

    engine::Ref<engine::Animator> anim_;
    engine::Ref<engine::FigureRenderer> renderer_;
    Bone hips_, spine_, chest_, head_;
    Bone upperArm_[2], lowerArm_[2], upperLeg_[2], lowerLeg_[2];
    engine::Vector3 hipsRest_{0, 0, 0};
    bool bound_ = false;
    int phaseFrame_ = 0;
};

}  // namespace game
