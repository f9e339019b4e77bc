// Animation-state reports on the event bus, and the bool reset on state exit.
#include "game/ai/AnimationStateMachine.h"

#include "game/core/EventDispatcher.h"

namespace game {
namespace {

// The shared pointer itself is posted, so a listener that keeps it holds the same object the next
// play posts again. With no current dispatcher the report is dropped.
void Post(const std::shared_ptr<MessageAnimator>& msg) {
    if (!msg) return;  // an exit with no entry before it has nothing to report
    if (auto* d = EventDispatcher::Current()) d->PostEvent(EventID::OnAnimatorTrigger, engine::Any(msg));
}

// Fills the message only when there is none yet: a triggerId changed after the first entry does
// not reach messages already made.
void Make(std::shared_ptr<MessageAnimator>& msg, const std::string& id, engine::GameObject* source,
          AnimationState state) {
    if (!msg) msg = std::make_shared<MessageAnimator>(MessageAnimator{id, source, state});
}

}  // namespace

void AnimationStateMachine::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    if (!source) source = animator.gameObject();
    Make(enterMsg, triggerId, source.Get(), AnimationState::Enter);
    Make(triggerStartMsg, triggerId, source.Get(), AnimationState::TriggerStart);
    Make(triggerEndMsg, triggerId, source.Get(), AnimationState::TriggerEnd);
    Make(exitMsg, triggerId, source.Get(), AnimationState::Exit);
    Post(enterMsg);
    // A point at 0 or below counts as reached on entry. OnStateUpdate handles only points above 0,
    // so neither path reports the other's.
    isTriggerStart = triggerStartAt <= 0;
    if (isTriggerStart) Post(triggerStartMsg);
    isTriggerEnd = triggerEndAt <= 0;
    if (isTriggerEnd) Post(triggerEndMsg);
}

void AnimationStateMachine::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo& stateInfo, int) {
    // Normalised time is not wrapped: a looping state reports each point once per entry.
    if (triggerStartAt > 0 && !isTriggerStart && stateInfo.normalizedTime >= triggerStartAt) {
        isTriggerStart = true;
        Post(triggerStartMsg);
    }
    // Checked after the start point, so one long frame from 0.2 to 0.7 with points at 0.3 and 0.5
    // posts start, then end.
    if (triggerEndAt > 0 && !isTriggerEnd && stateInfo.normalizedTime >= triggerEndAt) {
        isTriggerEnd = true;
        Post(triggerEndMsg);
    }
}

void AnimationStateMachine::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    // Leaving early still posts the end, before the exit. Left at 0.4 with the end at 0.5, the
    // state posts TriggerEnd, then Exit.
    if (!isTriggerEnd) {
        isTriggerEnd = true;
        Post(triggerEndMsg);
    }
    Post(exitMsg);
}

ASMResetBool::ASMResetBool(std::vector<std::string> t, std::vector<std::string> f)
    : trueParams(std::move(t)), falseParams(std::move(f)) {
    for (const auto& n : trueParams) trueHashes_.push_back(engine::Animator::StringToHash(n));
    for (const auto& n : falseParams) falseHashes_.push_back(engine::Animator::StringToHash(n));
}

void ASMResetBool::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    // True goes first, so a name in both lists ends up false.
    for (int h : trueHashes_) animator.SetBool(h, true);
    for (int h : falseHashes_) animator.SetBool(h, false);
}

}  // namespace game
