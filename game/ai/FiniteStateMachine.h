#pragma once
// The characters' state machine: one current state, changed with ChangeState. States are plain
// objects created by their owner (a Unit) and reused for its whole life; the owner forwards its
// frame, physics-step and late-frame calls to whatever state is current. Main thread only.

#include <functional>
#include <string>

#include "engine/core/Any.h"
#include "engine/core/GameObject.h"

namespace game {

class FiniteStateMachine;

class FiniteState {
public:
    static constexpr float STOPPING_DISTANCE = 0.5f;

    // Raised by states that finish by themselves. Both start as a shared no-op, so they can
    // always be invoked.
    std::function<void()> OnDone = &FiniteState::NoOp;
    std::function<void()> OnEnter = &FiniteState::NoOp;

    FiniteState(engine::GameObject* go, FiniteStateMachine* fsm) : source_(go), finiteStateMachine(fsm) {}
    virtual ~FiniteState() = default;
    FiniteState(const FiniteState&) = delete;
    FiniteState& operator=(const FiniteState&) = delete;

    // The object that owns the state.
    engine::GameObject* source() const { return source_.Get(); }
    void SetSource(engine::GameObject* go) { source_ = go; }

    virtual void Enter(const engine::Any& data) {}
    virtual void HandleInput() {}
    virtual void DoUpdate() {}
    virtual void DoLateUpdate() {}
    virtual void DoFixedUpdate() {}
    virtual void Exit() {}
    virtual void Cancel() {}

    static void NoOp() {}

protected:
    engine::Ref<engine::GameObject> source_;
    FiniteStateMachine* finiteStateMachine = nullptr;

private:
    friend class FiniteStateMachine;
    const std::string* typeName_ = nullptr;  // looked up on its first entry, kept for good
};

class FiniteStateMachine {
public:
    FiniteState* CurrentState() const { return currentState_; }
    void SetCurrentState(FiniteState* state) { currentState_ = state; }

    // Starts the machine on `startingState` (Enter with no data). The state that was current
    // before, if any, gets no Exit. Nothing happens for none.
    void Initialize(FiniteState* startingState);
    // Exit on the current state, then Enter(data) on the new one. Changing to the current state
    // exits and re-enters it; changing to none leaves the machine without a state.
    void ChangeState(FiniteState* newState, const engine::Any& data = {});
    // No state, without calling Exit.
    void Clear();

    // Type name of the current state, for display: "null" after a change to none, empty after Clear.
    const std::string& currentStateName() const { return *currentStateName_; }

private:
    // Names are shared, one per state type, so that changing state allocates nothing.
    static const std::string& NameOf(FiniteState& state);
    static const std::string kNull;
    static const std::string kEmpty;

    FiniteState* currentState_ = nullptr;
    const std::string* currentStateName_ = &kEmpty;
};

}  // namespace game
