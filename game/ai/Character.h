#pragma once
// Base components of the AI figures: Unit owns a state machine and forwards the frame calls to
// its current state; Character adds the figure's animator and rigid body, and guarded parameter
// setters that do nothing when the figure has no animator (flat sprite figures). Parameters are addressed
// by precomputed hashes (engine::Animator::StringToHash). Main thread only.

#include <initializer_list>
#include <memory>
#include <span>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/ai/FiniteStateMachine.h"

namespace game {

class Unit : public engine::Behaviour {
public:
    // Cached at creation; may be replaced.
    engine::Ref<engine::Transform> tf;
    engine::Ref<engine::GameObject> go;

    // Subclasses that override these call the base first.
    void Awake() override;
    void OnEnable() override {}
    void OnDisable() override {}
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() final;

protected:
    std::unique_ptr<FiniteStateMachine> fsm;
};

class Character : public Unit {
public:
    engine::Animator* Anim() const { return anim.Get(); }
    engine::Rigidbody* Rigid() const { return rigid.Get(); }
    FiniteState* CurrentState() const { return fsm ? fsm->CurrentState() : nullptr; }

    // Posts OnInit with this character. Subclasses call it first when they (re)start a figure.
    virtual void Init();
    virtual void TriggetGetHitEnd() {}
    // Finds the animator and the rigid body on this object or below it, inactive children
    // included (an authoring step; figures built in code set them through here too).
    virtual void EditorConfig();

    void SetAnimationBool(int param, bool value);
    void SetAnimationInt(int param, int value);
    // With force the value is set at once; without, it is approached with a 0.1 s damping time
    // over the frame's delta time.
    void SetAnimationFloat(int param, float value, bool force);
    // A float parameter set to a whole number at once.
    void SetAnimationFloat(int param, int value);
    // Would silently pick the whole-number overload and drop the fraction.
    void SetAnimationFloat(int param, float value) = delete;
    void TriggerAnimation(int param);
    // Resets each trigger, in order.
    void ResetTriggerAnimation(std::span<const int> params);
    void ResetTriggerAnimation(std::initializer_list<int> params) {
        ResetTriggerAnimation(std::span<const int>(params.begin(), params.size()));
    }

protected:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Rigidbody> rigid;
};

}  // namespace game
