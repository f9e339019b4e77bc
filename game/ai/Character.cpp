// Unit's frame forwarding and Character's guarded animation setters.
#include "game/ai/Character.h"

#include "engine/core/Time.h"
#include "game/core/EventDispatcher.h"

namespace game {

// The new machine has no current state, so the frame calls below do nothing until a state is
// entered. States keep a raw pointer to their machine, so they must be built after this has run.
void Unit::Awake() {
    tf = transform();
    go = gameObject();
    fsm = std::make_unique<FiniteStateMachine>();
}

void Unit::Update() {
    if (!fsm) return;
    // Input comes first, so a state entered from HandleInput gets its DoUpdate in this same frame
    // and the state it replaced gets none.
    if (FiniteState* s = fsm->CurrentState()) s->HandleInput();
    // Read again: HandleInput may have changed the state.
    if (FiniteState* s = fsm->CurrentState()) s->DoUpdate();
}

void Unit::LateUpdate() {
    if (fsm)
        if (FiniteState* s = fsm->CurrentState()) s->DoLateUpdate();
}

void Unit::FixedUpdate() {
    if (fsm)
        if (FiniteState* s = fsm->CurrentState()) s->DoFixedUpdate();
}

void Character::Init() {
    // The payload's type is Character* even when the object is a subclass, so receivers must ask
    // for that type. Without a current dispatcher nothing is posted.
    if (auto* d = EventDispatcher::Current()) d->PostEvent(EventID::OnInit, engine::Any(this));
}

void Character::EditorConfig() {
    anim = GetComponentInChildren<engine::Animator>(true);
    rigid = GetComponentInChildren<engine::Rigidbody>(true);
}

void Character::SetAnimationBool(int param, bool value) {
    if (auto* a = anim.Get()) a->SetBool(param, value);
}

void Character::SetAnimationInt(int param, int value) {
    if (auto* a = anim.Get()) a->SetInteger(param, value);
}

void Character::SetAnimationFloat(int param, float value, bool force) {
    // The animator is fetched once and tested, because figures without one still receive these
    // calls from their states.
    auto* a = anim.Get();
    if (!a) return;
    if (force)
        a->SetFloat(param, value);
    else
        a->SetFloat(param, value, 0.1f, engine::Time::deltaTime());
}

void Character::SetAnimationFloat(int param, int value) {
    if (auto* a = anim.Get()) a->SetFloat(param, static_cast<float>(value));
}

void Character::TriggerAnimation(int param) {
    if (auto* a = anim.Get()) a->SetTrigger(param);
}

void Character::ResetTriggerAnimation(std::span<const int> params) {
    auto* a = anim.Get();
    if (!a) return;
    for (int p : params) a->ResetTrigger(p);
}

}  // namespace game
