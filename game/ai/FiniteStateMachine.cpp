// The characters' state machine.
#include "game/ai/FiniteStateMachine.h"

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace game {

// Moves a pointer between states owned elsewhere, calling Exit and Enter around a change. The name
// pointer always refers to a string that outlives the state: a cached type name, kNull or kEmpty.
const std::string FiniteStateMachine::kNull = "null";
const std::string FiniteStateMachine::kEmpty;

const std::string& FiniteStateMachine::NameOf(FiniteState& state) {
    if (!state.typeName_) {
        // "game::ZombieChaseFS" -> "ZombieChaseFS": the dynamic type, as the debug display shows it.
        static std::unordered_map<std::type_index, std::string> names;
        // Map elements stay put when the table grows, so pointers kept in typeName_ remain valid.
        auto [it, added] = names.try_emplace(std::type_index(typeid(state)));
        if (added) {
            std::string full = engine::DemangledTypeName(typeid(state));
            auto pos = full.rfind("::");
            it->second = pos == std::string::npos ? full : full.substr(pos + 2);
        }
        state.typeName_ = &it->second;
    }
    return *state.typeName_;
}

void FiniteStateMachine::Initialize(FiniteState* startingState) {
    if (!startingState) return;
    currentState_ = startingState;
    currentStateName_ = &NameOf(*startingState);
    startingState->Enter(engine::Any{});
}

void FiniteStateMachine::ChangeState(FiniteState* newState, const engine::Any& data) {
    if (currentState_) currentState_->Exit();
    // Set before Enter runs, so a state that calls ChangeState from its own Enter is exited
    // properly and the nested change stands.
    currentState_ = newState;
    if (newState) {
        currentStateName_ = &NameOf(*newState);
        newState->Enter(data);
    } else {
        currentStateName_ = &kNull;
    }
}

void FiniteStateMachine::Clear() {
    currentState_ = nullptr;
    currentStateName_ = &kEmpty;
}

}  // namespace game
