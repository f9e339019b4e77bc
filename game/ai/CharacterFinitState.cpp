// Character states: bus reports, the timer and the victory state.
#include "game/ai/CharacterFinitState.h"

#include <algorithm>
#include <random>

#include "engine/core/Time.h"
#include "game/core/EventDispatcher.h"

namespace game {
namespace {

// Without a dispatcher the report is dropped.
void Post(EventID id, const engine::Any& payload) {
    if (auto* d = EventDispatcher::Current()) d->PostEvent(id, payload);
}

std::mt19937& VictoryRandom() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

}  // namespace

// The payload is a FiniteState pointer, not the derived type, so listeners have to read it as
// that. The bus hears of the entry before OnEnter runs.
void CharacterFinitState::Enter(const engine::Any&) {
    Post(EventID::OnFSMStateEnter, engine::Any(static_cast<FiniteState*>(this)));
    if (OnEnter) OnEnter();  // cleared by a caller: nothing to raise
}

void CharacterFinitState::Exit() { Post(EventID::OnFSMStateExit, engine::Any(static_cast<FiniteState*>(this))); }

float TimerFiniteState::process() const {
    // A total of 0 or less is replaced by 1 to avoid dividing by zero; 0.5 s of 2 s gives 0.25.
    float d = totalTime > 0 ? totalTime : 1.0f;
    return std::clamp(elapsedTime / d, 0.0f, 1.0f);
}

void TimerFiniteState::Enter(const engine::Any& data) {
    // Reset before the base call, so that listeners and OnEnter already see a fresh timer.
    isTimeOut = false;
    elapsedTime = 0;
    CharacterFinitState::Enter(data);
}

void TimerFiniteState::DoUpdate() {
    if (isTimeOut) return;
    if (elapsedTime >= totalTime) {
        // Set before the callback, so OnDone runs once per entry and may re-enter the state
        // without its reset being overwritten.
        isTimeOut = true;
        if (OnDone) OnDone();
        return;
    }
    if (EventDispatcher* d = EventDispatcher::Current(); d && d->HasListeners(EventID::OnFSMStateUpdate)) {
        // One message object serves all posts, so a listener that keeps the pointer sees later
        // values.
        if (updateMessage_)
            *updateMessage_ = MessageFSMUpdate(this, process(), elapsedTime, totalTime);
        else
            updateMessage_ = std::make_shared<MessageFSMUpdate>(this, process(), elapsedTime, totalTime);
        d->PostEvent(EventID::OnFSMStateUpdate, engine::Any(updateMessage_));
    }
    elapsedTime += engine::Time::deltaTime();
}

VictoryFiniteState::VictoryFiniteState(Character* character, FiniteStateMachine* fsm)
    : CharacterFinitState(character, fsm),
      victoryParam(engine::Animator::StringToHash("Victory")),
      victoryTypeParam(engine::Animator::StringToHash("VictoryType")) {}

void VictoryFiniteState::Enter(const engine::Any& data) {
    CharacterFinitState::Enter(data);
    Character* c = character();
    if (!c) return;
    // Picks a whole number from 0 to 11, both included, before the trigger is set.
    c->SetAnimationFloat(victoryTypeParam, std::uniform_int_distribution<int>(0, 11)(VictoryRandom()));
    c->ResetTriggerAnimation({victoryParam});
    c->TriggerAnimation(victoryParam);
}

void VictoryFiniteState::Exit() {
    CharacterFinitState::Exit();
    if (Character* c = character()) c->ResetTriggerAnimation({victoryParam});
}

}  // namespace game
