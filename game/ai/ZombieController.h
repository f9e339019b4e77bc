#pragma once
// The one AI figure: zombies (animated), nextbots (flat sprites, no animator) and allied
// soldiers, told apart only by their templates. A figure tagged "Enemy" hunts the player and the
// allies; any other hunts the enemies. It walks the navigation mesh through its agent and runs
// three states: chase (until the target is within range), attack (one attack animation, the blow
// at triggerForAttack of it) and dead (back to the pool 3 s later while it stays active). It
// takes hits through OnHit with a MessageDamage, buffs through OnBuffByHit and the HUD's kill-all.
//
// Built for hundreds at once:
//  - OnHit, OnDeath, OnUIKillAll and OnBuffByHit are heard once for all figures (a roster with one
//    listener each) and handed to the figure they concern: a hit reaches its victim only, a death
//    the figures hunting the dead one, and the wake rule (a hit on an enemy gives every figure
//    without a target one) walks only the figures that have none, kept in a set;
//  - a destination is asked for again only when the target has moved more than kRepathDistance
//    since the last one, and the requests wait in one queue of which at most
//    kPathRequestsPerFrame are served a frame, oldest first, so a crowd that wakes at once starts
//    over a few frames;
//  - the hit records a figure posts are reused while no listener keeps them, and the waits
//    (the recycle, the sprite's reset) are timers polled in LateUpdate: a steady frame allocates
//    nothing.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ai/Character.h"
#include "game/ai/CharacterFinitState.h"
#include "game/core/GameTimer.h"
#include "game/core/MessageDamage.h"

namespace game {

class ZombieController;
struct MessageBuffByHit;

// Base of the zombie's own states: the figure, and the done flag cleared on entry.
class ZombieFiniteState : public CharacterFinitState {
public:
    ZombieFiniteState(ZombieController* zombie, FiniteStateMachine* fsm);

    ZombieController* zombie = nullptr;
    bool isDone = false;

    engine::NavMeshAgent* agent() const;
    engine::Animator* anim() const;
    engine::Transform* tf() const;

    void Enter(const engine::Any& data) override;
};

class ZombieChaseFS : public CharacterFinitState {
public:
    ZombieChaseFS(ZombieController* zc, FiniteStateMachine* fsm, float attackRange);

    std::function<void()> OnTargetInRange = &FiniteState::NoOp;
    ZombieController* zc = nullptr;
    // Fixed at construction: size buffs change only the blow's range.
    float attackRange = 0;

    engine::Transform* target() const;
    void DoUpdate() override;
};

class ZombieAttackFS : public ZombieFiniteState {
public:
    ZombieAttackFS(ZombieController* zombie, FiniteStateMachine* fsm, float timeToTrigger);

    std::function<void()> OnTrigger = &FiniteState::NoOp;
    bool isAttacking = false;
    bool isTriggered = false;
    float elapsed = 0;
    float timeToTrigger = 0;  // fraction of the attack animation
    float timeStart = 0;      // game time at entry

    // The attack's length without an animator.
    static constexpr float kLengthWithoutAnimator = 1.5f;

    engine::Transform* target() const;
    // The length of the base layer's current animation state, or kLengthWithoutAnimator.
    float AttackLength() const;
    void Enter(const engine::Any& data) override;
    void DoUpdate() override;
};

class ZombieDeadFS : public ZombieFiniteState {
public:
    using ZombieFiniteState::ZombieFiniteState;
    void Enter(const engine::Any& data) override;
};

// A reaction state the controller does not enter by itself: a short hit animation.
class ZombieHitFS : public TimerFiniteState {
public:
    using TimerFiniteState::TimerFiniteState;
    void Enter(const engine::Any& data) override;
};

// Knocked down: moves by the animation's root velocity until the animation clears "IsKnocking"
// (ASMResetBool on the state), then done. Not entered by the controller by itself either.
class ZombieKnockdownFS : public ZombieFiniteState {
public:
    using ZombieFiniteState::ZombieFiniteState;
    void Enter(const engine::Any& data) override;
    void DoUpdate() override;
};

class ZombieController : public Character {
public:
    // Authored per template.
    float maxSpeed = 7;
    float attackRange = 5;
    float animScale = 1;
    float triggerForAttack = 0.5f;
    float attackStart = 5;
    float healthStart = 20;
    float totalTimeForImmortal = 20;

    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::SpriteRenderer> spr;  // flat figures only
    engine::Ref<engine::GameObject> fxImmortal;  // the hidden "FX_Electricity_Red" child
    float sizeY = 2;  // the box collider's height

    // Run time.
    float attackCurrent = 0;
    float healthCurrent = 0;
    std::unique_ptr<ZombieChaseFS> chaseState;
    std::unique_ptr<ZombieAttackFS> attackState;
    std::unique_ptr<FiniteState> deadState;
    // Left empty: the reaction states have no place in the controller's transitions.
    FiniteState* hitState = nullptr;
    FiniteState* knockState = nullptr;
    engine::Ref<engine::Transform> tfHip;
    engine::Ref<engine::Transform> tfHead;
    float scale = 1;
    float originScale = 1;
    float originAttackRange = 0;
    bool isDead = false;
    float oririnY = 0;
    std::string originLayer;
    bool isImmortal = false;
    float timeStartImmotal = 0;

    static constexpr float kRepathDistance = 0.5f;
    static constexpr int kPathRequestsPerFrame = 32;
    static constexpr float kRecycleDelay = 3;
    static constexpr float kSpriteResetDelay = 0.1f;
    static constexpr float kSpriteSinkTime = 1;
    static constexpr float kSpriteSinkHeight = -2;
    static constexpr float kScaleMin = 0.5f, kScaleMax = 3, kScaleStep = 0.5f;
    static constexpr float kScaleTweenTime = 0.5f;
    static constexpr float kLethalDamage = 9999;
    static constexpr float kResurrectionHealth = 100;

    // What the figure hunts: null when none, or when the target's object is no longer active
    // (back in its pool).
    engine::Transform* target() const;
    void SetTarget(Character* newTarget);
    void SetTarget(engine::Transform* newTarget);

    // Restarts a figure placed by its spawner: health, attack, size, layer, the chase state, no
    // target and no immortality.
    void Init() override;
    // Resumes a stopped agent (with the "Run" trigger) and heads for `position`.
    void MoveToTarget(const engine::Vector3& position);
    // Stops the agent (with the "Idle" trigger) if it walks, and zeroes its velocity.
    void StopMove();
    // One hit: its number and impact, then the damage, unless immortal.
    void DoHit(const MessageDamage& message);
    // The target by side: enemies the player while no ally lives, else a random ally; allies a
    // random enemy, or none.
    void ChooseTarget();

    // The chase's move: as MoveToTarget, but the destination is asked for again only when the
    // target moved more than kRepathDistance since the last one, through the frame's queue.
    void ChaseTo(const engine::Vector3& position);
    // Sets the "Idle", "Run" or "Fight" trigger, the others reset: the controllers go to each from
    // any state, so one left pending (standing already, say) would undo the next change.
    void Cue(int trigger);

    // Bus handlers, as the roster hands them on.
    void OnHitHandle(const MessageDamage& message);
    void OnDeath(const engine::GameObject* dead);
    void OnUIKillAll();
    void OnBuffByHit(const MessageBuffByHit& buff);

    engine::NavMeshAgent* Agent() const { return agent.Get(); }
    engine::SpriteRenderer* Spr() const { return spr.Get(); }
    float AnimScale() const { return animScale; }
    bool IsEnemy() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Replaces the machine's late update: immortality's end, the recycle and the sprite's waits.
    void LateUpdate() override;

    // The roster of enabled figures, for tests and the report.
    static int ActiveCount();
    // Figures alive, enabled and without a target: the ones the wake rule reaches.
    static int IdleCount();
    // Destination requests waiting for a later frame.
    static int QueuedPathRequests();

    // Kept by the spawn managers' lists: where this figure sits in one (constant-time removal).
    const void* listOwner = nullptr;
    int listSlot = -1;

private:
    friend struct FigureRoster;
    friend class ZombieDeadFS;
    void Attack();  // the blow, at the attack's trigger point
    void Die();
    void ServePath();
    void PostOwnHit(engine::GameObject* victim, float damage);

    engine::Ref<engine::Transform> target_;
    int originLayerIndex_ = 0;  // for a layer without a name
    // Roster bookkeeping.
    int rosterSlot_ = -1;
    int idleSlot_ = -1;
    int huntSlot_ = -1;
    const engine::GameObject* hunted_ = nullptr;
    bool queued_ = false;
    bool hasRequest_ = false;
    engine::Vector3 requested_{0, 0, 0};
    GameTimer recycle_;
    GameTimer spriteReset_;
    float sinkElapsed_ = -1;  // the dead sprite's sink, -1 when not sinking
    float sinkFrom_ = 0;
};

}  // namespace game
