// The characters' state machine.
#include "game/ai/FiniteStateMachine.h"

#include <typeinfo>

namespace game {
namespace {

// "game::ZombieChaseFS" -> "ZombieChaseFS": the dynamic type, as the debug display shows it.
std::string TypeNameOf(const FiniteState& state) {
    // The argument is a reference to a polymorphic type, so typeid yields the derived state's
    // type, not FiniteState.
    std::string full = engine::DemangledTypeName(typeid(state));
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}

}  // namespace

void FiniteStateMachine::Initialize(FiniteState* startingState) {
    if (!startingState) return;
    // State and name are set before Enter, so a state that changes the machine from its own Enter
    // is not overwritten afterwards.
    currentState_ = startingState;
    currentStateName_ = TypeNameOf(*startingState);
    startingState->Enter(engine::Any{});
}

void FiniteStateMachine::ChangeState(FiniteState* newState, const engine::Any& data) {
    // Exit runs while the old state is still current, so code it calls sees that state in
    // CurrentState().
    if (currentState_) currentState_->Exit();
    currentState_ = newState;
    if (newState) {
        currentStateName_ = TypeNameOf(*newState);
        newState->Enter(data);
    } else {
        currentStateName_ = "null";
    }
}

void FiniteStateMachine::Clear() {
    currentState_ = nullptr;
    currentStateName_.clear();
}

}  // namespace game
