#pragma once
// State behaviours that let an animator report on the event bus. AnimationStateMachine posts
// OnAnimatorTrigger (a std::shared_ptr<MessageAnimator>) when its animation state is entered,
// when the state's normalised time reaches triggerStartAt and triggerEndAt, and when it is left;
// ASMResetBool sets bool parameters as its state is left. The code that builds a figure
// attaches them to the states of its animator (engine::Animator::AddStateBehaviour).

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace game {

enum class AnimationState : int32_t { Enter = 0, Exit = 1, TriggerStart = 2, TriggerEnd = 3 };

// Payload of OnAnimatorTrigger.
struct MessageAnimator {
    std::string triggerId;
    engine::Ref<engine::GameObject> source;
    AnimationState state = AnimationState::Enter;
};

class AnimationStateMachine : public engine::StateMachineBehaviour {
public:
    AnimationStateMachine() = default;
    AnimationStateMachine(std::string triggerId, float triggerStartAt, float triggerEndAt)
        : triggerId(std::move(triggerId)), triggerStartAt(triggerStartAt), triggerEndAt(triggerEndAt) {}

    // Settings.
    std::string triggerId;
    float triggerStartAt = 0;  // normalised time
    float triggerEndAt = 0;    // normalised time

    // Run time.
    bool isTriggerStart = true;
    bool isTriggerEnd = true;
    engine::Ref<engine::GameObject> source;
    // Made once, on the first entry, and reused for every later play of the state.
    std::shared_ptr<MessageAnimator> enterMsg, exitMsg, triggerStartMsg, triggerEndMsg;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
};

class ASMResetBool : public engine::StateMachineBehaviour {
public:
    ASMResetBool(std::vector<std::string> trueParams, std::vector<std::string> falseParams);

    const std::vector<std::string> trueParams;
    const std::vector<std::string> falseParams;

    // Every trueParams entry set true, then every falseParams entry false, on the animator.
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;

private:
    std::vector<int> trueHashes_, falseHashes_;
};

}  // namespace game
