// ZombieController: its states, its hits and buffs, and the roster that hears the bus for all
// figures at once.
#include "game/ai/ZombieController.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "game/ai/SpawnManagers.h"
#include "game/combat/EffectManager.h"
#include "game/core/AnimatorConstants.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameLayers.h"
#include "game/core/ObjectPayload.h"
#include "game/core/ObjectPool.h"
#include "game/player/PlayerController.h"
#include "game/weapons/WeaponController.h"

namespace game {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using AC = AnimatorConstants;

namespace {

// Unit vector from one point to the other with the height dropped, so figures turn but never tilt.
// Points closer than 1e-5 on the ground plane give zero instead of a division by almost nothing.
Vector3 FlatDirection(const Vector3& from, const Vector3& to) {
    Vector3 d = to - from;
    d.y = 0;
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    return len <= 1e-5f ? Vector3(0, 0, 0) : d / len;
}

// Swap-remove from a list whose items keep their own index.
template <class GetSlot>
void SwapRemove(std::vector<ZombieController*>& list, ZombieController* z, GetSlot slotOf) {
    // A reference into the figure itself, so the last line of this function also marks the figure
    // as out of the list.
    int& slot = slotOf(z);
    // A stale or foreign index leaves the list untouched, so removing a figure twice does nothing.
    if (slot < 0 || static_cast<size_t>(slot) >= list.size() || list[static_cast<size_t>(slot)] != z) return;
    // Constant time at the cost of order: removing B from [A, B, C, D] moves D to index 1 and
    // gives [A, D, C]. When the figure is itself the last one, it is written over itself and
    // popped, which is why its slot is set to -1 only at the end.
    ZombieController* last = list.back();
    list[static_cast<size_t>(slot)] = last;
    slotOf(last) = slot;
    list.pop_back();
    slot = -1;
}

}  // namespace

// Every enabled figure, the idle ones, who hunts whom, and the queue of destination requests;
// one bus listener for each event the figures hear. Per engine.
struct FigureRoster {
    // For this list, the idle list and each hunters list, a figure's slot field equals its
    // position there and is -1 outside. Change the lists only through the methods below, or the
    // slots go wrong.
    std::vector<ZombieController*> active;
    std::vector<ZombieController*> idle;
    // Keyed by the hunted object's address, which is only compared here. A figure is in at most
    // one of these lists, the one for its hunted_.
    std::unordered_map<const GameObject*, std::vector<ZombieController*>> hunters;
    // A ring of figures waiting for a destination, at most one entry each.
    std::vector<ZombieController*> queue;
    // Entries occupy queueCount places from queueHead on, wrapping at the end of the vector. The
    // count includes holes.
    size_t queueHead = 0, queueCount = 0;
    // Starting at -1 makes the first Pump see a new frame, even frame 0.
    int budgetFrame = -1, budgetUsed = 0;
    bool listening = false;
    // Shared by OnHit and OnDeath for the copies they walk. Code whose loop can set off either of
    // them needs a list of its own.
    std::vector<ZombieController*> scratch;
    // Reused while no listener keeps the last one, so blows and kills allocate nothing.
    std::shared_ptr<MessageDamage> record;

    static FigureRoster& Get();

    // The slot is taken before the push, so it is the index the figure is about to get. The first
    // figure in also registers the bus listeners.
    void Join(ZombieController* z) {
        z->rosterSlot_ = static_cast<int>(active.size());
        active.push_back(z);
        if (!listening) Listen(true);
    }
    // Takes the figure out of every list here, so no bus event or path request reaches it
    // afterwards. The last one out removes the listeners.
    void Leave(ZombieController* z) {
        SwapRemove(active, z, [](ZombieController* c) -> int& { return c->rosterSlot_; });
        SetIdle(z, false);
        Unhunt(z);
        Dequeue(z);
        if (active.empty() && listening) Listen(false);
    }

    void SetIdle(ZombieController* z, bool idleNow) {
        // The slot itself tells whether the figure is in the set, so a repeated call can neither
        // add it twice nor remove it twice.
        if (idleNow == (z->idleSlot_ >= 0)) return;
        if (idleNow) {
            z->idleSlot_ = static_cast<int>(idle.size());
            idle.push_back(z);
        } else {
            SwapRemove(idle, z, [](ZombieController* c) -> int& { return c->idleSlot_; });
        }
    }

    void Hunt(ZombieController* z, const GameObject* prey) {
        if (z->hunted_ == prey) return;
        // A figure has a single huntSlot_, so the old list must be left before the slot is given a
        // place in the new one.
        Unhunt(z);
        if (!prey) return;
        auto& list = hunters[prey];
        z->huntSlot_ = static_cast<int>(list.size());
        z->hunted_ = prey;
        list.push_back(z);
    }
    void Unhunt(ZombieController* z) {
        if (!z->hunted_) return;
        auto it = hunters.find(z->hunted_);
        if (it != hunters.end())
            SwapRemove(it->second, z, [](ZombieController* c) -> int& { return c->huntSlot_; });
        // Cleared even when no list was found, so that the next Hunt for the same prey is not
        // taken for a repeat.
        z->hunted_ = nullptr;
        z->huntSlot_ = -1;
    }

    void Enqueue(ZombieController* z) {
        if (z->queued_) return;
        // Also true for the empty vector at the start, so the ring has a size before any modulo is
        // taken. It goes from 0 to 64 places, then doubles.
        if (queueCount == queue.size()) {
            // Grow, unrolling the ring.
            std::vector<ZombieController*> grown(std::max<size_t>(64, queue.size() * 2), nullptr);
            // Copied oldest first. With 64 full places and the head at 60, the entry in old place
            // 0 is the fifth oldest and lands in place 4, after which the head can be 0.
            for (size_t i = 0; i < queueCount; ++i) grown[i] = queue[(queueHead + i) % queue.size()];
            queue.swap(grown);
            queueHead = 0;
        }
        queue[(queueHead + queueCount) % queue.size()] = z;
        ++queueCount;
        z->queued_ = true;
    }
    // A figure leaving keeps its place as a hole, skipped when served.
    void Dequeue(ZombieController* z) {
        // The flag spares the walk through the ring for figures that are not waiting. Once it is
        // cleared the figure can queue again, at the back, while its hole stays ahead.
        if (!z->queued_) return;
        for (size_t i = 0; i < queueCount; ++i) {
            auto& slot = queue[(queueHead + i) % queue.size()];
            if (slot == z) slot = nullptr;
        }
        z->queued_ = false;
    }
    // Serves the oldest waiting requests while this frame's budget lasts.
    void Pump() {
        const int frame = engine::Time::frameCount();
        // Called by every chasing figure, so only the first call of a frame refills the budget.
        // With 100 figures waiting and 32 served a frame, the last 4 get their path in the fourth
        // frame.
        if (frame != budgetFrame) {
            budgetFrame = frame;
            budgetUsed = 0;
        }
        while (queueCount > 0 && budgetUsed < ZombieController::kPathRequestsPerFrame) {
            ZombieController* z = queue[queueHead];
            queueHead = (queueHead + 1) % queue.size();
            --queueCount;
            // A hole costs nothing from the budget.
            if (!z) continue;
            // Cleared before serving, so the figure is free to queue again from then on.
            z->queued_ = false;
            z->ServePath();
            ++budgetUsed;
        }
    }

    std::shared_ptr<MessageDamage>& NextRecord() {
        // A count above one means someone still holds the last record, so that one is left alone
        // and a new one made. Otherwise the record is reset, because PostOwnHit fills only the
        // victim and the damage and the other fields would carry over.
        if (!record || record.use_count() > 1)
            record = std::make_shared<MessageDamage>();
        else
            *record = MessageDamage{};
        return record;
    }

    void Listen(bool on) {
        // Set before the early returns, so the flag follows whether figures are present, even when
        // no bus could be reached.
        listening = on;
        // Going away with the game: nothing to register with or take back.
        if (EventDispatcher::IsQuitting()) return;
        EventDispatcher* bus = on ? EventDispatcher::Instance() : EventDispatcher::Current();
        if (!bus) return;
        using CB = EventCallback;
        if (on) {
            bus->RegisterListener(EventID::OnHit, CB::FromFunction<&FigureRoster::OnHit>());
            // Late: the spawn managers (normal) have dropped the dead figure from their lists
            // before its hunters choose again.
            bus->RegisterListener(EventID::OnDeath, CB::FromFunction<&FigureRoster::OnDeath>(), DispatcherType::Late);
            bus->RegisterListener(EventID::OnUIKillAll, CB::FromFunction<&FigureRoster::OnUIKillAll>());
            bus->RegisterListener(EventID::OnBuffByHit, CB::FromFunction<&FigureRoster::OnBuffByHit>());
        } else {
            // Each removal names the same event and function as its registration above. A listener
            // added there needs its counterpart here.
            bus->RemoveListener(EventID::OnHit, CB::FromFunction<&FigureRoster::OnHit>());
            bus->RemoveListener(EventID::OnDeath, CB::FromFunction<&FigureRoster::OnDeath>());
            bus->RemoveListener(EventID::OnUIKillAll, CB::FromFunction<&FigureRoster::OnUIKillAll>());
            bus->RemoveListener(EventID::OnBuffByHit, CB::FromFunction<&FigureRoster::OnBuffByHit>());
        }
    }

    static ZombieController* FigureOf(const GameObject* go) {
        if (!go) return nullptr;
        // The const_cast is only for the component lookup. A figure that is not in the roster,
        // such as a disabled one, counts as no figure, so hits and buffs pass it by.
        auto* z = const_cast<GameObject*>(go)->GetComponent<ZombieController>();
        return z && z->rosterSlot_ >= 0 ? z : nullptr;
    }

    static void OnHit(const engine::Any& payload) {
        const MessageDamage* m = AsMessageDamage(payload);
        if (!m) return;
        FigureRoster& r = Get();
        GameObject* victim = m->victim.Get();
        // The wake rule: a hit on an enemy gives every figure without a target one.
        if (victim && victim->CompareTag(GameLayers::kEnemyTag) && !r.idle.empty()) {
            // Walked as a copy because ChooseTarget takes figures out of the idle list as they
            // find a target. The slot is checked again before each turn.
            r.scratch.assign(r.idle.begin(), r.idle.end());
            for (ZombieController* z : r.scratch)
                if (z->idleSlot_ >= 0) z->ChooseTarget();
        }
        // The damage comes after the wake rule, so an idle enemy that is hit gets a target first
        // and may then die of the same hit.
        if (ZombieController* z = FigureOf(victim)) z->DoHit(*m);
    }

    static void OnDeath(const engine::Any& payload) {
        const GameObject* dead = ObjectOfPayload(payload);
        if (!dead) return;
        FigureRoster& r = Get();
        auto it = r.hunters.find(dead);
        if (it == r.hunters.end() || it->second.empty()) return;
        // Copied because choosing again moves figures between the hunters lists. It can also add a
        // key to the map, after which the iterator may no longer be used.
        r.scratch.assign(it->second.begin(), it->second.end());
        for (ZombieController* z : r.scratch)
            if (z->hunted_ == dead) z->OnDeath(dead);
    }

    static void OnUIKillAll(const engine::Any&) {
        // The copy below is a local vector and not scratch, since every kill posts a hit and
        // perhaps a death, and the handlers of both refill scratch.
        FigureRoster& r = Get();
        // Copied: each kill changes the lists. A figure that left meanwhile is skipped.
        std::vector<ZombieController*> all(r.active.begin(), r.active.end());
        for (ZombieController* z : all)
            if (z->rosterSlot_ >= 0 && static_cast<size_t>(z->rosterSlot_) < r.active.size() &&
                r.active[static_cast<size_t>(z->rosterSlot_)] == z)
                z->OnUIKillAll();
    }

    static void OnBuffByHit(const engine::Any& payload) {
        const auto* m = engine::any_cast<MessageBuffByHit>(&payload);
        if (!m) return;
        if (ZombieController* z = FigureOf(m->target.Get())) z->OnBuffByHit(*m);
    }
};

FigureRoster& FigureRoster::Get() {
    static FigureRoster roster;
    return roster;
}

namespace {
// Assigns a fresh roster over the old one in place, so references obtained from Get() still point
// at the roster in use.
engine::ResetHook resetRoster{[] { FigureRoster::Get() = FigureRoster{}; }};
}  // namespace

// ---- states ----------------------------------------------------------------------------------

ZombieFiniteState::ZombieFiniteState(ZombieController* zombie, FiniteStateMachine* fsm)
    : CharacterFinitState(zombie, fsm), zombie(zombie) {}

engine::NavMeshAgent* ZombieFiniteState::agent() const { return zombie ? zombie->Agent() : nullptr; }
engine::Animator* ZombieFiniteState::anim() const { return zombie ? zombie->Anim() : nullptr; }
Transform* ZombieFiniteState::tf() const { return zombie ? zombie->tf.Get() : nullptr; }

// Derived states call this first in their own Enter, since a state left with isDone set would skip
// its DoUpdate on the next entry.
void ZombieFiniteState::Enter(const engine::Any& data) {
    CharacterFinitState::Enter(data);
    isDone = false;
}

ZombieChaseFS::ZombieChaseFS(ZombieController* zc, FiniteStateMachine* fsm, float attackRange)
    : CharacterFinitState(zc, fsm), zc(zc), attackRange(attackRange) {}

Transform* ZombieChaseFS::target() const { return zc ? zc->target() : nullptr; }

// Runs each update while chasing: stand without a target, walk while it is out of range, otherwise
// hand over to the attack. A target at exactly attackRange counts as in range, and height counts
// in the distance.
void ZombieChaseFS::DoUpdate() {
    Transform* t = target();
    if (!t) {
        zc->StopMove();
        return;
    }
    const Vector3 at = t->position();
    if (glm::distance(zc->tf->position(), at) > attackRange) {
        zc->ChaseTo(at);
    } else {
        // Stopping comes first because it may cue "Idle". The attack's entry then cues "Fight" and
        // resets "Idle"; the other way round, the fight trigger would be lost.
        zc->StopMove();
        if (OnTargetInRange) OnTargetInRange();
    }
}

ZombieAttackFS::ZombieAttackFS(ZombieController* zombie, FiniteStateMachine* fsm, float timeToTrigger)
    : ZombieFiniteState(zombie, fsm), timeToTrigger(timeToTrigger) {}

Transform* ZombieAttackFS::target() const { return zombie ? zombie->target() : nullptr; }

// Asked anew at each update, since the value follows whichever state is playing at that moment.
// The end and the blow of one attack can therefore shift while it runs.
float ZombieAttackFS::AttackLength() const {
    engine::Animator* a = anim();
    return a ? a->GetCurrentAnimatorStateInfo(0).length : kLengthWithoutAnimator;
}

// Starts two clocks: timeStart, from which the end is measured in game time, and elapsed, which
// DoUpdate adds up for the blow.
void ZombieAttackFS::Enter(const engine::Any& data) {
    ZombieFiniteState::Enter(data);
    elapsed = 0;
    isAttacking = true;
    isTriggered = false;
    zombie->Cue(AC::fightParam);
    zombie->SetAnimationInt(AC::attackParam, engine::Random::Range(0, 5));
    timeStart = engine::Time::time();
}

// With a length of 1.5 s and timeToTrigger 0.5, the blow falls at the first update where elapsed
// has reached 0.75 s, and the attack ends once more than 1.5 s have passed since entry. The end is
// tested first, so an update that ends the attack gives no blow.
void ZombieAttackFS::DoUpdate() {
    if (isDone) return;
    const float dt = engine::Time::deltaTime();
    if (Transform* t = target()) {
        Transform* self = tf();
        const Vector3 want = FlatDirection(self->position(), t->position());
        // Turns part of the way each update: at 60 frames a second dt * 15 is 0.25, a quarter of
        // the way. The cap at 1 keeps a long frame from turning past the target.
        const Vector3 forward = glm::mix(self->forward(), want, std::min(1.0f, dt * 15));
        // The mix can shrink to nothing, for example halfway towards a target straight behind, and
        // a zero vector gives no direction to face.
        if (glm::dot(forward, forward) > 1e-10f) self->SetForward(forward);
    }
    const float length = AttackLength();
    if (engine::Time::time() - timeStart > length && isAttacking) {
        isAttacking = false;
        isDone = true;
        // The controller's callback changes to the chase state here, so nothing of this attack may
        // run after it.
        if (OnDone) OnDone();
        return;
    }
    if (isAttacking && !isTriggered && elapsed >= length * timeToTrigger) {
        // Set before the call, so there is one blow per attack however long the animation goes on.
        isTriggered = true;
        if (OnTrigger) OnTrigger();
    }
    // Added after the test, so the first update of an attack sees 0.
    elapsed += dt;
}

void ZombieDeadFS::Enter(const engine::Any& data) {
    ZombieFiniteState::Enter(data);
    // Must come before the triggers are reset below: stopping a walking agent cues "Idle", which
    // would otherwise be left pending beside the death trigger.
    zombie->StopMove();
    if (zombie->Anim()) {
        zombie->ResetTriggerAnimation({AC::idleParam, AC::fightParam, AC::deathParam, AC::runParam});
        zombie->TriggerAnimation(AC::deathParam);
    }
    if (engine::SpriteRenderer* s = zombie->Spr()) {
        // Running tweens and the pending height reset both move this transform and would fight the
        // sink. LateUpdate does the sinking from the height stored here, starting once
        // sinkElapsed_ is 0 or more.
        engine::Tweens::Kill(s->transform());
        zombie->spriteReset_.Stop();
        zombie->sinkFrom_ = s->transform()->localPosition().y;
        zombie->sinkElapsed_ = 0;
    }
    // LateUpdate polls this timer and returns the figure to the pool. OnDisable and Init stop it,
    // so a figure taken away early is not recycled in its next life.
    zombie->recycle_.Start(ZombieController::kRecycleDelay);
}

void ZombieHitFS::Enter(const engine::Any& data) {
    TimerFiniteState::Enter(data);
    Character* c = character();
    if (!c) return;
    if (engine::Animator* a = c->Anim())
        a->CrossFadeInFixedTime(engine::Random::Range(1, 3) == 1 ? "Hit1" : "Hit2", 0.2f);
    // The state works for any Character, but only a ZombieController has an agent to stop.
    if (auto* z = dynamic_cast<ZombieController*>(c)) z->StopMove();
}

void ZombieKnockdownFS::Enter(const engine::Any& data) {
    ZombieFiniteState::Enter(data);
    zombie->SetAnimationBool(AC::isKnocking, true);
    if (engine::Animator* a = anim()) a->CrossFadeInFixedTime("KnockDown", 0.2f);
    zombie->StopMove();
}

// Without an animator there is no flag to wait for, so the state is done at its first update.
void ZombieKnockdownFS::DoUpdate() {
    if (isDone) return;
    engine::Animator* a = anim();
    if (a && a->GetBool(AC::isKnocking)) {
        // Velocity times frame time gives this frame's step, scaled for the figure: 2 units a
        // second over 0.02 s at scale 1 moves it 0.04. The agent does the moving although its own
        // steering is stopped.
        if (engine::NavMeshAgent* ag = agent()) ag->Move(a->velocity() * engine::Time::deltaTime() * zombie->AnimScale());
        return;
    }
    isDone = true;
    if (OnDone) OnDone();
}

// ---- the figure ------------------------------------------------------------------------------

bool ZombieController::IsEnemy() const { return gameObject()->CompareTag(GameLayers::kEnemyTag); }

// Only the answer is null for an inactive target; target_ keeps the reference, which OnDeath
// relies on.
Transform* ZombieController::target() const {
    Transform* t = target_.Get();
    return t && t->gameObject()->activeInHierarchy() ? t : nullptr;
}

void ZombieController::SetTarget(Character* newTarget) { SetTarget(newTarget ? newTarget->transform() : nullptr); }

void ZombieController::SetTarget(Transform* newTarget) {
    target_ = newTarget;
    // Forgets the last destination, so the next ChaseTo asks for a path even if the new target
    // stands where the old one did.
    hasRequest_ = false;
    // A figure outside the roster only stores its target. OnEnable enters it in the right list
    // later.
    if (rosterSlot_ < 0) return;
    FigureRoster& r = FigureRoster::Get();
    r.Hunt(this, newTarget ? newTarget->gameObject() : nullptr);
    // A dead figure without a target stays out of the idle set, or the wake rule would give it
    // one.
    r.SetIdle(this, !newTarget && !isDead);
}

void ZombieController::Awake() {
    Character::Awake();
    if (!anim || !rigid) EditorConfig();
    if (!agent) agent = GetComponent<engine::NavMeshAgent>();
    if (engine::Animator* a = anim.Get()) {
        tfHip = a->GetBoneTransform(engine::HumanBodyBones::Hips);
        tfHead = a->GetBoneTransform(engine::HumanBodyBones::Head);
        // Only x is read, and Init puts it back on all three axes, so the model is expected to be
        // scaled evenly.
        originScale = a->transform()->localScale().x;
    }
    if (engine::SpriteRenderer* s = spr.Get()) oririnY = s->transform()->localPosition().y;
    originLayerIndex_ = gameObject()->layer();
    originLayer = engine::LayerMask::LayerToName(originLayerIndex_);
    originAttackRange = attackRange;

    // The states copy attackRange and triggerForAttack here, so later changes to the controller's
    // fields do not reach them.
    chaseState = std::make_unique<ZombieChaseFS>(this, fsm.get(), attackRange);
    attackState = std::make_unique<ZombieAttackFS>(this, fsm.get(), triggerForAttack);
    deadState = std::make_unique<ZombieDeadFS>(this, fsm.get());
    // These callbacks form the living figure's loop: chase until in range, attack once, chase
    // again. The dead state is entered from Die alone.
    chaseState->OnTargetInRange = [this] { fsm->ChangeState(attackState.get()); };
    attackState->OnDone = [this] { fsm->ChangeState(chaseState.get()); };
    attackState->OnTrigger = [this] { Attack(); };
}

void ZombieController::OnEnable() {
    FigureRoster& r = FigureRoster::Get();
    // Joining comes first because it gives the figure its roster slot. A target set while the
    // figure was disabled is then taken up, and without one the figure waits in the idle set.
    r.Join(this);
    if (Transform* t = target()) r.Hunt(this, t->gameObject());
    else r.SetIdle(this, !isDead);
}

// Undoes what could still reach the figure in the pool: the roster lists, the spawn managers'
// lists, both timers and the sink.
void ZombieController::OnDisable() {
    FigureRoster::Get().Leave(this);
    EnemiesManager::Forget(gameObject());
    AlliesManager::Forget(gameObject());
    recycle_.Stop();
    spriteReset_.Stop();
    sinkElapsed_ = -1;
}

void ZombieController::Init() {
    Character::Init();
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->SetSpeed(maxSpeed);
        // Puts the agent where the spawner placed the transform.
        a->Warp(transform()->position());
    }
    // A figure from the pool forgets its last life: whom it hunted, its immortality, its waits.
    SetTarget(static_cast<Transform*>(nullptr));
    isImmortal = false;
    recycle_.Stop();
    hasRequest_ = false;
    fsm->Initialize(chaseState.get());
    // The name is looked up first; the stored index serves when the name gives no layer. This also
    // undoes the dead-body layer set by Die.
    const int layer = engine::LayerMask::NameToLayer(originLayer);
    gameObject()->SetLayer(layer >= 0 ? layer : originLayerIndex_);
    isDead = false;
    // SetTarget above ran while isDead could still be true from the last life, which keeps a
    // figure out of the idle set. Now that it is alive the choice is made again.
    if (rosterSlot_ >= 0) FigureRoster::Get().SetIdle(this, !target());
    attackCurrent = attackStart;
    healthCurrent = healthStart;
    scale = 1;
    attackRange = originAttackRange;
    if (GameObject* fx = fxImmortal.Get()) fx->SetActive(false);
    if (engine::Animator* a = anim.Get()) {
        // A size tween still running would overwrite the scale restored on the next line.
        engine::Tweens::Kill(a->transform());
        a->transform()->SetLocalScale(Vector3(originScale));
    }
    if (engine::SpriteRenderer* s = spr.Get()) {
        engine::Tweens::Kill(s->transform());
        // Ends a sink left from the last life before the timer is set; when that is due,
        // LateUpdate puts the sprite back at its authored height.
        sinkElapsed_ = -1;
        spriteReset_.Start(kSpriteResetDelay);
    }
}

void ZombieController::MoveToTarget(const Vector3& position) {
    engine::NavMeshAgent* a = agent.Get();
    if (!a) return;
    // The cue comes only on the change from standing to walking, so repeated calls do not restart
    // the run animation.
    if (a->isStopped()) {
        a->SetIsStopped(false);
        Cue(AC::runParam);
    }
    // Asks at once, outside the queue and its budget, and records the destination so that a later
    // ChaseTo measures from it.
    a->SetDestination(position);
    requested_ = position;
    hasRequest_ = true;
}

void ZombieController::ChaseTo(const Vector3& position) {
    engine::NavMeshAgent* a = agent.Get();
    if (!a) return;
    if (a->isStopped()) {
        a->SetIsStopped(false);
        Cue(AC::runParam);
    }
    FigureRoster& r = FigureRoster::Get();
    // Compared as squares, which saves a root: a target 0.4 away from the last destination gives
    // 0.16, below 0.25, and the old path stands, while 0.6 gives 0.36 and queues a request.
    const Vector3 d = position - requested_;
    if (!hasRequest_ || glm::dot(d, d) > kRepathDistance * kRepathDistance) r.Enqueue(this);
    // Pumped even when this figure asks for nothing, since the chasing figures' calls are what
    // moves the queue on.
    r.Pump();
}

// Reads the target's position now, not the one that caused the request, as the figure may have
// waited some frames. If the target has gone meanwhile, nothing is recorded and the turn is still
// charged to the budget.
void ZombieController::ServePath() {
    Transform* t = target();
    engine::NavMeshAgent* a = agent.Get();
    if (!t || !a || isDead) return;
    const Vector3 p = t->position();
    a->SetDestination(p);
    requested_ = p;
    hasRequest_ = true;
}

void ZombieController::StopMove() {
    engine::NavMeshAgent* a = agent.Get();
    if (!a) return;
    if (!a->isStopped()) {
        a->SetIsStopped(true);
        Cue(AC::idleParam);
    }
    // Done on every call, also for an agent already stopped, so no leftover speed carries the
    // figure on.
    a->SetVelocity(Vector3(0, 0, 0));
}

// The death trigger is not among those reset here; ZombieDeadFS handles it.
void ZombieController::Cue(int trigger) {
    ResetTriggerAnimation({AC::idleParam, AC::runParam, AC::fightParam});
    TriggerAnimation(trigger);
}

// When nothing is found, SetTarget gets null and a living figure goes to the idle set, to choose
// again at the next hit on an enemy. An enemy that draws no ally falls back to the player.
void ZombieController::ChooseTarget() {
    if (IsEnemy()) {
        if (AlliesManager::IsEmpty()) {
            SetTarget(PlayerController::Tf());
        } else {
            GameObject* ally = AlliesManager::RandomSolider();
            SetTarget(ally ? ally->transform() : PlayerController::Tf());
        }
    } else {
        GameObject* enemy = EnemiesManager::IsEmpty() ? nullptr : EnemiesManager::RandomZombie();
        SetTarget(enemy ? enemy->transform() : nullptr);
    }
}

// The blow goes over the bus, even against the figure itself, so it returns through the roster's
// OnHit to the victim's DoHit and also wakes idle figures when the victim is an enemy.
void ZombieController::PostOwnHit(GameObject* victim, float damage) {
    std::shared_ptr<MessageDamage>& m = FigureRoster::Get().NextRecord();
    m->victim = victim;
    m->damage = damage;
    EventDispatcherExtension::PostEvent(this, EventID::OnHit, engine::Any(m));
}

void ZombieController::Attack() {
    Transform* t = target();
    if (!t) return;
    // Measured again at the moment of the blow, since the target may have moved since the attack
    // began. This range follows the size buffs, unlike the one in the chase state.
    if (glm::distance(t->position(), tf->position()) > attackRange) return;
    PostOwnHit(t->gameObject(), attackCurrent);
}

void ZombieController::OnHitHandle(const MessageDamage& message) {
    GameObject* victim = message.victim.Get();
    if (victim && victim->CompareTag(GameLayers::kEnemyTag) && !target() && !isDead) ChooseTarget();
    if (victim == gameObject()) DoHit(message);
}

void ZombieController::OnDeath(const GameObject* dead) {
    // Uses target_ directly because target() gives null once the dead object is inactive, and the
    // figure would then never choose again.
    Transform* t = target_.Get();
    if (t && t->gameObject() == dead) ChooseTarget();
}

// Goes through DoHit like any other hit, so an immortal figure survives it.
void ZombieController::OnUIKillAll() { PostOwnHit(gameObject(), kLethalDamage); }

void ZombieController::DoHit(const MessageDamage& message) {
    // Left before the effects too: an immortal figure shows neither number nor impact.
    if (isImmortal) return;
    const Transform* self = tf.Get();
    const float agentHeight = agent ? agent->height() : 0.0f;
    Vector3 numberAt;
    if (Transform* head = tfHead.Get()) numberAt = head->position();
    else numberAt = self->position() + Vector3(0, 0, 1) + Vector3(0, agentHeight, 0);
    numberAt.x += engine::Random::Range(-1.0f, 1.0f);
    EffectManager::SpawnDamage(numberAt, message.damage);
    // A negative height is taken to mean that the hit carries no impact point, and a random spot
    // on the body is used. The inner max keeps the range valid for an agent lower than 1, or none
    // at all.
    if (message.attackPosition.y >= 0)
        EffectManager::SpawnImpactEnemy(message.attackPosition, message.attackNormal);
    else
        EffectManager::SpawnImpactEnemy(self->position() + Vector3(0, engine::Random::Range(1.0f, std::max(1.0f, agentHeight)), 0),
                                        self->forward());
    healthCurrent -= message.damage;
    // Health of exactly 0 is death: 20 health and blows of 5 end at the fourth. The flag keeps
    // further hits on the body from running Die again.
    if (healthCurrent <= 0 && !isDead) Die();
}

void ZombieController::Die() {
    // Set first, so that whatever the steps below set off already finds the figure dead.
    isDead = true;
    FigureRoster& r = FigureRoster::Get();
    // The dead hunt no one and are not woken.
    target_.Reset();
    r.Unhunt(this);
    r.SetIdle(this, false);
    r.Dequeue(this);
    fsm->ChangeState(deadState.get());
    const int layer = engine::LayerMask::NameToLayer(GameLayers::kDeadBodyName);
    gameObject()->SetLayer(layer >= 0 ? layer : GameLayers::kDeadBody);
    // Posted last, when the figure is out of the lists and in its dead state. The roster's own
    // listener then makes the hunters of this object choose again.
    EventDispatcherExtension::PostEvent(this, EventID::OnDeath, engine::Any(gameObject()));
}

void ZombieController::OnBuffByHit(const MessageBuffByHit& buff) {
    if (buff.target.Get() != gameObject() || !buff.weapon) return;
    // Each handled style sets its own value and the default case returns, so -1 never reaches
    // SpawnBean.
    int beam = -1;
    auto resize = [this](float step) {
        if (engine::Animator* a = anim.Get()) {
            // Steps of 0.5 kept between 0.5 and 3: from 1, one growth gives 1.5 and turns an
            // attack range of 5 into 7.5. Without an animator the scale stays as it is, and so
            // does the range.
            scale = std::clamp(scale + step, kScaleMin, kScaleMax);
            Transform* t = a->transform();
            // The previous size tween is ended so that two do not pull at one scale. The range
            // changes at once, while the model takes 0.5 s to follow.
            engine::Tweens::Kill(t);
            engine::TransformTweens::DOScale(t, scale * originScale, kScaleTweenTime)->SetLink(gameObject());
        }
        attackRange = originAttackRange * scale;
    };
    switch (buff.weapon->buffStyle) {
        case BuffStyle::MinScale:
            resize(-kScaleStep);
            beam = 5;
            break;
        case BuffStyle::MaxScale:
            resize(kScaleStep);
            beam = 0;
            break;
        case BuffStyle::Resurrection:
            healthStart += kResurrectionHealth;
            healthCurrent += kResurrectionHealth;
            EffectManager::SpawnHealthBuff(tf->position(), sizeY / 2.5f);
            beam = 1;
            break;
        case BuffStyle::Immortality:
            isImmortal = true;
            // A second such buff during the first starts the full time over rather than adding to
            // it.
            timeStartImmotal = engine::Time::time();
            if (GameObject* fx = fxImmortal.Get()) fx->SetActive(true);
            beam = 3;
            break;
        case BuffStyle::Death:
            // Sent as a hit, so immortality stops it, though the beam is drawn either way.
            PostOwnHit(gameObject(), kLethalDamage);
            beam = 4;
            break;
        default: return;
    }
    EffectManager::SpawnBean(buff.origin, buff.point, beam, 0.1f, 0.3f, 0.25f);
}

void ZombieController::LateUpdate() {
    if (isImmortal && engine::Time::time() - timeStartImmotal >= totalTimeForImmortal) {
        isImmortal = false;
        if (GameObject* fx = fxImmortal.Get()) fx->SetActive(false);
    }
    if (engine::SpriteRenderer* s = spr.Get()) {
        Transform* st = s->transform();
        // Only the height is written, here and in the sink, so the sprite keeps its x and z.
        if (spriteReset_.Due()) {
            spriteReset_.Stop();
            Vector3 p = st->localPosition();
            p.y = oririnY;
            st->SetLocalPosition(p);
        }
        if (sinkElapsed_ >= 0) {
            // Capped at the full time so the last step lands exactly on the final height and the
            // test below ends the sink. Starting from 0, half a second gives u 0.5, e 0.75 and a
            // height of -1.5 on the way to -2.
            sinkElapsed_ = std::min(kSpriteSinkTime, sinkElapsed_ + engine::Time::deltaTime());
            Vector3 p = st->localPosition();
            // Out-quadratic, as the tweens ease by default.
            const float u = sinkElapsed_ / kSpriteSinkTime, e = u * (2 - u);
            p.y = sinkFrom_ + (kSpriteSinkHeight - sinkFrom_) * e;
            st->SetLocalPosition(p);
            if (sinkElapsed_ >= kSpriteSinkTime) sinkElapsed_ = -1;
        }
    }
    // Last, because recycling hands the figure back to the pool. The timer is stopped first so
    // that it cannot come due twice; the sink, at 1 s, is over well before this 3 s wait.
    if (recycle_.Due()) {
        recycle_.Stop();
        ObjectPool::Recycle(gameObject());
    }
}

int ZombieController::ActiveCount() { return static_cast<int>(FigureRoster::Get().active.size()); }
int ZombieController::IdleCount() { return static_cast<int>(FigureRoster::Get().idle.size()); }
// Counts the figures and not the places, since queueCount also includes the holes left by Dequeue.
int ZombieController::QueuedPathRequests() {
    int n = 0;
    const FigureRoster& r = FigureRoster::Get();
    for (size_t i = 0; i < r.queueCount; ++i)
        if (r.queue[(r.queueHead + i) % r.queue.size()]) ++n;
    return n;
}

}  // namespace game
