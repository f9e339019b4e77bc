#pragma once
// States of a character: entry and exit are reported on the event bus (OnFSMStateEnter /
// OnFSMStateExit with the state, as a FiniteState*, as payload); the timer state reports its
// progress every frame while anyone listens (OnFSMStateUpdate with a MessageFSMUpdate) and
// raises OnDone once when its time is up; the victory state plays one of twelve victory
// animations.

#include <memory>

#include "engine/anim/Animator.h"
#include "game/ai/Character.h"
#include "game/ai/FiniteStateMachine.h"

namespace game {

// Payload of OnFSMStateUpdate, sent as std::shared_ptr<MessageFSMUpdate>. Each timed state
// keeps one record and fills it again for every report, so a listener reads it during the
// post (or copies it) rather than keeping the pointer.
struct MessageFSMUpdate {
    FiniteState* state = nullptr;
    float process = 0;  // 0..1
    float elapsed = 0;  // seconds
    float total = 0;    // seconds
    MessageFSMUpdate(FiniteState* state, float process, float elapsed, float total)
        : state(state), process(process), elapsed(elapsed), total(total) {}
};

class CharacterFinitState : public FiniteState {
public:
    CharacterFinitState(Character* character, FiniteStateMachine* fsm)
        : FiniteState(character ? character->gameObject() : nullptr, fsm), character_(character) {}

    Character* character() const { return character_.Get(); }
    void SetCharacter(Character* c) { character_ = c; }

    // Posts OnFSMStateEnter, then invokes OnEnter.
    void Enter(const engine::Any& data) override;
    // Posts OnFSMStateExit.
    void Exit() override;

protected:
    engine::Ref<Character> character_;
};

class TimerFiniteState : public CharacterFinitState {
public:
    float totalTime = 0;

    TimerFiniteState(Character* character, FiniteStateMachine* fsm, float time)
        : CharacterFinitState(character, fsm), totalTime(time) {}

    // elapsedTime over totalTime (over 1 when totalTime is not above 0), clamped to 0..1.
    float process() const;

    void Enter(const engine::Any& data) override;
    // Game time: the frame's delta time is added after the frame's report. Without a listener
    // for OnFSMStateUpdate nothing is posted: hundreds of figures wait in timed states.
    void DoUpdate() override;

protected:
    float elapsedTime = 0;
    bool isTimeOut = false;

private:
    std::shared_ptr<MessageFSMUpdate> updateMessage_;  // made on the first report
};

class VictoryFiniteState : public CharacterFinitState {
public:
    VictoryFiniteState(Character* character, FiniteStateMachine* fsm);

    // Sets "VictoryType" to a random whole number 0..11 and fires "Victory".
    void Enter(const engine::Any& data) override;
    void Exit() override;

protected:
    int victoryParam;
    int victoryTypeParam;
};

}  // namespace game
