// The animator's parameters, state stepping, transitions, state behaviour calls and bones.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using PT = AnimatorControllerParameterType;

const char* TypeName(PT t) {
    switch (t) {
        case PT::Float: return "Float";
        case PT::Int: return "Int";
        case PT::Bool: return "Bool";
        case PT::Trigger: return "Trigger";
    }
    return "?";
}

// The small humanoid: parent bone and local offset (metres, standing, arms out to the sides;
// left is -X). Hips sit at about hip height above the object's origin at the feet.
struct BoneDef {
    HumanBodyBones bone;
    HumanBodyBones parent;  // LastBone: the animator's own transform
    const char* name;
    Vector3 offset;
};
// Parents must stay above their children, because BuildBones looks up a row's parent in bones_
// while it walks the table; a child listed first would be handed a null parent. The leg offsets
// add up to the ground: 0.95 - 0.05 - 0.42 - 0.42 - 0.06 = 0 at the toes.
constexpr BoneDef kBones[] = {
    {HumanBodyBones::Hips, HumanBodyBones::LastBone, "Hips", {0, 0.95f, 0}},
    {HumanBodyBones::Spine, HumanBodyBones::Hips, "Spine", {0, 0.1f, 0}},
    {HumanBodyBones::Chest, HumanBodyBones::Spine, "Chest", {0, 0.2f, 0}},
    {HumanBodyBones::Head, HumanBodyBones::Chest, "Head", {0, 0.3f, 0}},
    {HumanBodyBones::LeftUpperArm, HumanBodyBones::Chest, "LeftUpperArm", {-0.18f, 0.15f, 0}},
    {HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftUpperArm, "LeftLowerArm", {-0.28f, 0, 0}},
    {HumanBodyBones::LeftHand, HumanBodyBones::LeftLowerArm, "LeftHand", {-0.25f, 0, 0}},
    {HumanBodyBones::RightUpperArm, HumanBodyBones::Chest, "RightUpperArm", {0.18f, 0.15f, 0}},
    {HumanBodyBones::RightLowerArm, HumanBodyBones::RightUpperArm, "RightLowerArm", {0.28f, 0, 0}},
    {HumanBodyBones::RightHand, HumanBodyBones::RightLowerArm, "RightHand", {0.25f, 0, 0}},
    {HumanBodyBones::LeftUpperLeg, HumanBodyBones::Hips, "LeftUpperLeg", {-0.1f, -0.05f, 0}},
    {HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftUpperLeg, "LeftLowerLeg", {0, -0.42f, 0}},
    {HumanBodyBones::LeftFoot, HumanBodyBones::LeftLowerLeg, "LeftFoot", {0, -0.42f, 0}},
    {HumanBodyBones::LeftToes, HumanBodyBones::LeftFoot, "LeftToes", {0, -0.06f, 0.12f}},
    {HumanBodyBones::RightUpperLeg, HumanBodyBones::Hips, "RightUpperLeg", {0.1f, -0.05f, 0}},
    {HumanBodyBones::RightLowerLeg, HumanBodyBones::RightUpperLeg, "RightLowerLeg", {0, -0.42f, 0}},
    {HumanBodyBones::RightFoot, HumanBodyBones::RightLowerLeg, "RightFoot", {0, -0.42f, 0}},
    {HumanBodyBones::RightToes, HumanBodyBones::RightFoot, "RightToes", {0, -0.06f, 0.12f}},
};

// Null when no engine is current, so enabling an animator then leaves it unregistered instead of
// failing.
AnimatorModule* Module() {
    Engine* e = Engine::TryCurrent();
    return e ? &e->Module<AnimatorModule>() : nullptr;
}

}  // namespace

// Goes through the setter so that bones, behaviour slots and runtime state are set up in one
// place. With a humanoid controller this reaches transform() and gameObject(), so both must
// already work during construction.
Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    SetRuntimeAnimatorController(std::move(controller));
}

// Covers an animator destroyed while still registered, which would leave the module with a
// dangling pointer. The module is looked up with a null check because it may be gone already.
Animator::~Animator() {
    if (registered_)
        if (Engine* e = Engine::TryCurrent())
            if (auto* m = e->FindModule<AnimatorModule>()) m->Remove(this);
}

// Behaviours are stored by layer and state index, so those of the old controller are dropped and
// the slots resized to fit the new one. The reset comes last: it builds values_ and layers_ from
// the new controller and makes a step in progress stop. Bones built for an earlier humanoid stay.
// A null controller leaves the animator idle.
void Animator::SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    behaviours_.clear();
    warnedParameters_.clear();
    if (controller_) {
        behaviours_.resize(controller_->layers.size());
        for (size_t i = 0; i < controller_->layers.size(); ++i)
            behaviours_[i].resize(controller_->layers[i].states.size());
        if (controller_->humanoid) BuildBones();
    }
    ResetRuntime();
}

// Returns parameters and layers to the controller's defaults. Attached behaviours and bones are
// kept. values_ runs parallel to the controller's parameters and layers_ to its layers, so an
// index found in the controller is used directly on both.
void Animator::ResetRuntime() {
    // Bumped before anything is cleared, and even without a valid controller: CallBehaviours,
    // Evaluate and DeliverEvents compare it to notice that a callback pulled the state from under
    // them.
    ++epoch_;
    values_.clear();
    layers_.clear();
    velocity_ = deltaPosition_ = Vector3(0);
    if (!IsValid()) return;
    for (auto& p : controller_->parameters) {
        ParameterValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        values_.push_back(v);
    }
    for (auto& l : controller_->layers) {
        LayerState s;
        s.current = l.defaultStateIndex;
        s.weight = l.defaultWeight;
        layers_.push_back(s);
    }
}

void Animator::Rebind() { ResetRuntime(); }

void Animator::BuildBones() {
    // A filled slot 0 marks the skeleton as built, so switching between humanoid controllers keeps
    // the same bone objects.
    if (bones_[0]) return;
    for (const auto& def : kBones) {
        Transform* parent =
            def.parent == HumanBodyBones::LastBone ? transform() : bones_[static_cast<size_t>(def.parent)];
        GameObject* go = GameObject::Create(def.name, parent);
        go->SetLayer(gameObject()->layer());
        go->transform()->SetLocalPositionAndRotation(def.offset, Quaternions::identity);
        bones_[static_cast<size_t>(def.bone)] = go->transform();
    }
}

// Gives null for a value outside the array, for a bone that was not built and for one that is no
// longer alive. A negative value wraps to a huge index in the cast and fails the same range check.
Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    auto i = static_cast<size_t>(bone);
    if (i >= bones_.size()) return nullptr;
    Transform* t = bones_[i];
    return t && t->IsAlive() ? t : nullptr;
}

void Animator::OnEnable() {
    // Keeps the animator from being added to the module twice.
    if (registered_) return;
    if (auto* m = Module()) {
        m->Add(this);
        registered_ = true;
    }
}

void Animator::OnDisable() {
    if (registered_) {
        if (Engine* e = Engine::TryCurrent())
            if (auto* m = e->FindModule<AnimatorModule>()) m->Remove(this);
        registered_ = false;
    }
    // Unless the state is kept, disabling returns parameters to their defaults and makes the
    // layers enter their default states again later. It also ends a step in progress if a
    // behaviour did the disabling.
    if (!keepStateOnDisable_) ResetRuntime();
}

// ---- parameters ------------------------------------------------------------------------------

void Animator::WarnParameter(int id) const {
    // One warning per parameter id until the controller changes, so a call repeated each frame
    // doesn't flood the log. Param's type mismatch warning shares this list.
    if (std::find(warnedParameters_.begin(), warnedParameters_.end(), id) != warnedParameters_.end()) return;
    warnedParameters_.push_back(id);
    Debug::LogWarning("[Animator] Parameter '" + controller_->NameOfHash(id) + "' does not exist on " +
                      controller_->path + " (" + name() + ")");
}

// Finds a parameter by hash and checks its type. Writes index only on success, so callers may read
// it only after a non-null result.
const AnimatorControllerParameter* Animator::Param(int id, PT type, int* index) const {
    if (!IsValid()) return nullptr;
    int i = controller_->FindParameter(id);
    if (i < 0) {
        WarnParameter(id);
        return nullptr;
    }
    const auto& p = controller_->parameters[static_cast<size_t>(i)];
    if (p.type != type) {
        if (std::find(warnedParameters_.begin(), warnedParameters_.end(), id) == warnedParameters_.end()) {
            warnedParameters_.push_back(id);
            Debug::LogWarning("[Animator] Parameter '" + p.name + "' is a " + TypeName(p.type) + ", not a " +
                              TypeName(type) + ", on " + controller_->path + " (" + name() + ")");
        }
        return nullptr;
    }
    *index = i;
    return &p;
}

// An unknown id or a parameter of another type leaves the values alone; apart from the warning
// nothing happens. The other setters behave the same way.
void Animator::SetFloat(int id, float value) {
    int i;
    if (Param(id, PT::Float, &i)) values_[static_cast<size_t>(i)].f = value;
}

void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    int i;
    if (!Param(id, PT::Float, &i)) return;
    float& v = values_[static_cast<size_t>(i)].f;
    if (dampTime <= 0) {
        v = value;
    } else if (deltaTime > 0) {
        // Exponential approach, independent of how time is cut into frames. From 0 towards 10 with
        // dampTime 0.1, one step of 0.1 s gives 10 * (1 - 1/e), about 6.32, and two steps of 0.05
        // s give the same.
        v += (value - v) * (1.0f - std::exp(-deltaTime / dampTime));
    }
}

float Animator::GetFloat(int id) const {
    int i;
    return Param(id, PT::Float, &i) ? values_[static_cast<size_t>(i)].f : 0.0f;
}

void Animator::SetInteger(int id, int value) {
    int i;
    if (Param(id, PT::Int, &i)) values_[static_cast<size_t>(i)].i = value;
}

int Animator::GetInteger(int id) const {
    int i;
    return Param(id, PT::Int, &i) ? values_[static_cast<size_t>(i)].i : 0;
}

void Animator::SetBool(int id, bool value) {
    int i;
    if (Param(id, PT::Bool, &i)) values_[static_cast<size_t>(i)].b = value;
}

bool Animator::GetBool(int id) const {
    int i;
    return Param(id, PT::Bool, &i) ? values_[static_cast<size_t>(i)].b : false;
}

// The trigger stays set until a transition that tests it is taken, ResetTrigger is called or the
// runtime state is reset.
void Animator::SetTrigger(int id) {
    int i;
    if (Param(id, PT::Trigger, &i)) values_[static_cast<size_t>(i)].b = true;
}

void Animator::ResetTrigger(int id) {
    int i;
    if (Param(id, PT::Trigger, &i)) values_[static_cast<size_t>(i)].b = false;
}

// Asks without logging, unlike the getters, which warn about an unknown id.
bool Animator::HasParameter(int id) const { return IsValid() && controller_->FindParameter(id) >= 0; }

// ---- playing states ---------------------------------------------------------------------------

bool Animator::ResolveState(int hash, int layer, int& outLayer, int& outState, std::string_view label) const {
    if (!IsValid()) return false;
    if (layer >= layerCount()) {
        Debug::LogWarning("[Animator] Invalid layer index " + std::to_string(layer) + " on " + controller_->path);
        return false;
    }
    // Negative layers get past the check above and are left to FindState, which reports the layer
    // it found in outLayer; AddStateBehaviour relies on this by passing -1.
    if (controller_->FindState(hash, layer, outLayer, outState)) return true;
    std::string n = label.empty() ? controller_->NameOfHash(hash) : std::string(label);
    Debug::LogWarning("[Animator] State '" + n + "' could not be found on " + controller_->path + " (" + name() + ")");
    return false;
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    int l, s;
    if (!ResolveState(stateHash, layer, l, s, {})) return;
    // Only recorded here; StepLayer applies it on the layer's next step. There is one slot per
    // layer, so a later Play or cross-fade before that step replaces this one. For Play the time
    // is normalised, for a cross-fade it is in seconds.
    layers_[static_cast<size_t>(l)].request = Request{RequestKind::Play, s, normalizedTime, 0, 0};
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    int l, s;
    if (!ResolveState(StringToHash(stateName), layer, l, s, stateName)) return;
    layers_[static_cast<size_t>(l)].request = Request{RequestKind::Play, s, normalizedTime, 0, 0};
}

// Duration and offset are in seconds of blend and clip; startFraction is the share of the blend to
// skip and is clamped to 0..1 when the request is applied.
void Animator::CrossFadeInFixedTime(int stateHash, float duration, int layer, float offset, float startFraction) {
    int l, s;
    if (!ResolveState(stateHash, layer, l, s, {})) return;
    layers_[static_cast<size_t>(l)].request = Request{RequestKind::CrossFade, s, offset, duration, startFraction};
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float duration, int layer, float offset,
                                    float startFraction) {
    int l, s;
    if (!ResolveState(StringToHash(stateName), layer, l, s, stateName)) return;
    layers_[static_cast<size_t>(l)].request = Request{RequestKind::CrossFade, s, offset, duration, startFraction};
}

// Normalised time gained per second: speed 1.5 with a multiplier of 2 on a 3 s state gives 1, one
// loop a second. Negative rates play backwards. The length must not be zero.
float Animator::StateRate(const AnimatorState& s) const {
    float mult = s.speedParameterIndex >= 0 ? values_[static_cast<size_t>(s.speedParameterIndex)].f : 1.0f;
    return s.speed * mult / s.length;
}

AnimatorStateInfo Animator::InfoOf(int layer, int state, float time) const {
    AnimatorStateInfo info;
    // A state of -1 does occur: ApplyRequest clears the current state while exit behaviours run,
    // and a query made from one of them gets a default info.
    if (!IsValid() || state < 0) return info;
    const AnimatorState& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.nameHash;
    info.normalizedTime = time;
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameterIndex >= 0 ? values_[static_cast<size_t>(s.speedParameterIndex)].f : 1.0f;
    info.loop = s.loop;
    float rate = std::fabs(s.speed * info.speedMultiplier);
    // Seconds one pass takes at the state's own rate: a 3 s clip at speed 2 and multiplier 0.75
    // reports 2 s. A stopped state would take forever, hence infinity. The animator's overall
    // speed_ is not included.
    info.length = rate > 0 ? s.length / rate : std::numeric_limits<float>::infinity();
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= layerCount()) return {};
    const auto& L = layers_[static_cast<size_t>(layerIndex)];
    return InfoOf(layerIndex, L.current, L.currentTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= layerCount()) return {};
    const auto& L = layers_[static_cast<size_t>(layerIndex)];
    return L.next >= 0 ? InfoOf(layerIndex, L.next, L.nextTime) : AnimatorStateInfo{};
}

// A next state of 0 or more is the one sign of a running blend; ClearBlend sets it back to -1.
bool Animator::IsInTransition(int layerIndex) const {
    return layerIndex >= 0 && layerIndex < layerCount() && layers_[static_cast<size_t>(layerIndex)].next >= 0;
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    if (!IsValid()) return -1;
    for (size_t i = 0; i < controller_->layers.size(); ++i)
        if (controller_->layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

float Animator::GetLayerWeight(int layerIndex) const {
    return layerIndex >= 0 && layerIndex < layerCount() ? layers_[static_cast<size_t>(layerIndex)].weight : 0.0f;
}

// The weight is stored as given, without clamping, and lasts until a runtime reset restores the
// layer's default.
void Animator::SetLayerWeight(int layerIndex, float weight) {
    if (layerIndex >= 0 && layerIndex < layerCount()) layers_[static_cast<size_t>(layerIndex)].weight = weight;
}

// The behaviour belongs to this animator, not to the shared controller. It survives Rebind but is
// dropped when a controller is set. Attaching to a state that is already playing does not produce
// an enter call.
bool Animator::AddStateBehaviour(std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour) {
    if (!IsValid() || !behaviour) return false;
    int l, s;
    if (!ResolveState(StringToHash(state), -1, l, s, state)) return false;
    behaviours_[static_cast<size_t>(l)][static_cast<size_t>(s)].push_back(std::move(behaviour));
    return true;
}

// ---- stepping ---------------------------------------------------------------------------------

bool Animator::CallBehaviours(Call call, int layer, int state, float time) {
    // Returns false when a behaviour caused a reset. Callers must then return at once, because
    // their references into layers_ and the controller may no longer be valid.
    if (behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)].empty()) return true;
    const uint32_t epoch = epoch_;
    const AnimatorStateInfo info = InfoOf(layer, state, time);
    // Re-read the list each time: a behaviour may attach another one to its own state.
    for (size_t i = 0; i < behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)].size(); ++i) {
        // The copied pointer keeps the behaviour alive through its own call, even if it sets a new
        // controller and so empties behaviours_.
        std::shared_ptr<StateMachineBehaviour> b =
            behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)][i];
        // An exception is logged and the remaining behaviours still get their call.
        try {
            switch (call) {
                case Call::Enter: b->OnStateEnter(*this, info, layer); break;
                case Call::Update: b->OnStateUpdate(*this, info, layer); break;
                case Call::Exit: b->OnStateExit(*this, info, layer); break;
            }
        } catch (const std::exception& e) {
            Debug::LogException(call == Call::Enter    ? "StateMachineBehaviour.OnStateEnter"
                                : call == Call::Update ? "StateMachineBehaviour.OnStateUpdate"
                                                       : "StateMachineBehaviour.OnStateExit",
                                e);
        }
        // Disabling the animator or giving it a new controller resets what this step walks.
        if (epoch != epoch_) return false;
    }
    return true;
}

// The conditions must hold together; a transition without conditions holds at once and is left to
// its exit time.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    using M = AnimatorConditionMode;
    for (const auto& c : t.conditions) {
        const auto& p = controller_->parameters[static_cast<size_t>(c.parameterIndex)];
        const ParameterValue& v = values_[static_cast<size_t>(c.parameterIndex)];
        float number = p.type == PT::Int ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case M::If: ok = v.b; break;
            case M::IfNot: ok = !v.b; break;
            case M::Greater: ok = number > c.threshold; break;
            case M::Less: ok = number < c.threshold; break;
            // The threshold is stored as a float, so it is rounded rather than truncated: 2.9999
            // compares as 3, not 2.
            case M::Equals: ok = v.i == static_cast<int>(std::lround(c.threshold)); break;
            case M::NotEqual: ok = v.i != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Whether the source's normalised time passed an exit point while moving from `from` to `to`
// this frame (`inclusive`: the state's first step, so a point right at its start counts).
bool Animator::ExitTimeReached(const AnimatorStateTransition& t, float from, float to, bool inclusive) const {
    if (!t.hasExitTime) return true;
    float lo = std::min(from, to), hi = std::max(from, to);
    // No time passed, as with a zero step or a stopped state, so no point can have been crossed.
    if (lo == hi && !inclusive) return false;
    auto passes = [&](float point) { return (inclusive ? point >= lo : point > lo) && point <= hi; };
    // From 1 upwards the exit time counts from the state's start and is passed once: 2.5 lies in
    // the middle of the third loop and doesn't repeat.
    if (t.exitTime >= 1) return passes(t.exitTime);
    // Once per loop: the first exit point at or after `lo`.
    float point = std::floor(lo) + t.exitTime;
    // With exit time 0.75, a step from 1.70 to 1.80 tests 1.75 and passes. A step from 1.80 to
    // 1.90 has 1.75 behind it, moves on to 2.75 and fails. Without the inclusive flag a point
    // exactly at lo belongs to the previous step and is skipped too.
    if (point < lo || (point == lo && !inclusive)) point += 1;
    return passes(point);
}

// Clears the triggers a transition tests. Call it only for a transition that is being taken, or a
// trigger would be lost without effect.
void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
    for (const auto& c : t.conditions)
        if (controller_->parameters[static_cast<size_t>(c.parameterIndex)].type == PT::Trigger)
            values_[static_cast<size_t>(c.parameterIndex)].b = false;
}

// Needs a layer with no running blend; callers end one with DropNext or PromoteNext first. The two
// flags tell StepLayer which state was entered in this step, so that it gets no time or update
// call until the next. Returns false after a reset, like CallBehaviours.
bool Animator::StartTransition(int li, int destination, float duration, float offset, float startElapsed,
                               const AnimatorStateTransition* t, int index, Owner owner, bool& currentNew,
                               bool& nextNew) {
    LayerState& L = layers_[static_cast<size_t>(li)];
    // Without a duration the layer switches at once. The new state is in place before the
    // callbacks, so exit behaviours already see it as current, and the old index and time are
    // copied first for their info.
    if (duration <= 0) {
        int old = L.current;
        float oldTime = L.currentTime;
        L.current = destination;
        L.currentTime = offset;
        L.currentAdvanced = false;
        currentNew = true;
        if (!CallBehaviours(Call::Exit, li, old, oldTime)) return false;
        return CallBehaviours(Call::Enter, li, destination, offset);
    }
    L.next = destination;
    L.nextTime = offset;
    L.nextAdvanced = false;
    L.blendDuration = duration;
    L.blendElapsed = startElapsed;
    // Points into the controller's own list, or is null for a blend asked for by a request.
    // StepLayer compares this address to recognise the running transition.
    L.transition = t;
    L.transitionIndex = index;
    L.owner = owner;
    nextNew = true;
    return CallBehaviours(Call::Enter, li, destination, offset);
}

// Ends the blend keeping its destination: the source leaves.
bool Animator::PromoteNext(int li) {
    LayerState& L = layers_[static_cast<size_t>(li)];
    int old = L.current;
    float oldTime = L.currentTime;
    L.current = L.next;
    L.currentTime = L.nextTime;
    // Carried over so that a destination which already had its first step doesn't count a point at
    // its start time again.
    L.currentAdvanced = L.nextAdvanced;
    // The blend is cleared before the exit call, so behaviours see the layer settled in its new
    // state.
    ClearBlend(L);
    return CallBehaviours(Call::Exit, li, old, oldTime);
}

// Ends the blend keeping its source: the destination leaves.
bool Animator::DropNext(int li) {
    LayerState& L = layers_[static_cast<size_t>(li)];
    // Copied out first because ClearBlend wipes both values, and the exit call needs them.
    int dropped = L.next;
    float droppedTime = L.nextTime;
    ClearBlend(L);
    return CallBehaviours(Call::Exit, li, dropped, droppedTime);
}

void Animator::ClearBlend(LayerState& L) {
    L.next = -1;
    L.nextTime = 0;
    L.nextAdvanced = false;
    L.blendDuration = L.blendElapsed = 0;
    L.transition = nullptr;
    L.transitionIndex = -1;
    L.owner = Owner::None;
}

bool Animator::ApplyRequest(int li, const Request& r, bool& currentNew, bool& nextNew) {
    LayerState& L = layers_[static_cast<size_t>(li)];
    const AnimatorState& target = controller_->layers[static_cast<size_t>(li)].states[static_cast<size_t>(r.state)];
    // A cross-fade needs a source and a length of time. On a layer that has not started, or with
    // no duration, it becomes a direct entry.
    bool play = r.kind == RequestKind::Play || !L.started || r.duration <= 0;
    if (play) {
        // A cross-fade offset is in seconds, so 0.5 s into a 2 s state becomes 0.25; Play's time
        // is normalised already.
        float time = r.kind == RequestKind::Play ? r.time : r.time / target.length;
        // kKeepTime leaves a state alone if it is playing with no blend running; in other cases it
        // starts from 0.
        if (r.kind == RequestKind::Play && r.time == kKeepTime) {
            if (L.started && L.current == r.state && L.next < 0) return true;  // already playing
            time = 0;
        }
        if (L.started) {
            // The blend's destination was entered when the blend began, so it must get its own
            // exit before the source gets one.
            if (L.next >= 0 && !DropNext(li)) return false;
            int old = L.current;
            float oldTime = L.currentTime;
            L.current = -1;
            if (!CallBehaviours(Call::Exit, li, old, oldTime)) return false;
        }
        L.started = true;
        L.current = r.state;
        L.currentTime = time;
        L.currentAdvanced = false;
        currentNew = true;
        return CallBehaviours(Call::Enter, li, r.state, time);
    }
    // A cross-fade during a blend starts from the blend's destination.
    if (L.next >= 0 && !PromoteNext(li)) return false;
    // startFraction turns into elapsed blend time: 0.25 of a 0.4 s blend starts at 0.1 s. With no
    // transition behind it, only any-state transitions can interrupt this blend.
    return StartTransition(li, r.state, r.duration, r.time / target.length,
                           Mathf::Clamp01(r.startFraction) * r.duration, nullptr, -1, Owner::None, currentNew, nextNew);
}

// Advances one layer by dt, already scaled by speed_. The order matters: requests decide which
// states play, time moves them, events and exit times look at the span just covered, and updates
// come last. A false result from a helper means the layer was reset, and the step ends there.
void Animator::StepLayer(int li, float dt) {
    const AnimatorControllerLayer& layer = controller_->layers[static_cast<size_t>(li)];
    bool currentNew = false, nextNew = false;
    auto L = [&]() -> LayerState& { return layers_[static_cast<size_t>(li)]; };

    // 1. Requests, or the first entry of the default state.
    if (L().request.kind != RequestKind::None) {
        Request r = L().request;
        // Cleared before it is applied, so that a request made by an enter or exit behaviour
        // survives for the next step.
        L().request = {};
        if (!ApplyRequest(li, r, currentNew, nextNew)) return;
    } else if (!L().started) {
        L().started = true;
        L().currentTime = 0;
        L().currentAdvanced = false;
        currentNew = true;
        if (!CallBehaviours(Call::Enter, li, L().current, 0)) return;
    }

    // 2. Time. States entered this frame start counting from the next one.
    const float prevCurrent = L().currentTime, prevNext = L().nextTime;
    // Set on a state's first step, where events and exit points exactly at its start time still
    // count.
    bool firstCurrent = false, firstNext = false;
    if (!currentNew) {
        firstCurrent = !L().currentAdvanced;
        // Normalised time is not wrapped at 1; 2.3 means 30% into the third loop, which the exit
        // time and event code rely on.
        L().currentTime += dt * StateRate(layer.states[static_cast<size_t>(L().current)]);
        L().currentAdvanced = true;
    }
    if (L().next >= 0 && !nextNew) {
        firstNext = !L().nextAdvanced;
        L().nextTime += dt * StateRate(layer.states[static_cast<size_t>(L().next)]);
        L().nextAdvanced = true;
        L().blendElapsed += dt;
    }
    // Events are gathered before transitions run, since a transition may replace the current or
    // next state and the span just played would be lost.
    if (!currentNew) CollectEvents(li, L().current, prevCurrent, L().currentTime, firstCurrent);
    if (L().next >= 0 && !nextNew) CollectEvents(li, L().next, prevNext, L().nextTime, firstNext);

    // 3. Transitions: at most one change per frame.
    auto fires = [&](const AnimatorStateTransition& t, float from, float to, bool first) {
        return ConditionsHold(t) && ExitTimeReached(t, from, to, first);
    };
    // Triggers are cleared before the enter call, so a behaviour that sets the same trigger again
    // keeps it for a later step.
    auto take = [&](const AnimatorStateTransition& t, int index, Owner owner) {
        ConsumeTriggers(t);
        return StartTransition(li, t.destinationState, t.duration, t.offset, 0, &t, index, owner, currentNew, nextNew);
    };
    if (L().next >= 0) {
        if (!nextNew) {
            // Finishing a blend is this frame's one change; the new current state's transitions
            // wait for the next step.
            if (L().blendElapsed >= L().blendDuration) {
                if (!PromoteNext(li)) return;
            } else {
                // Interruptions. Any-state transitions never restart the blend's own destination.
                bool done = false;
                for (size_t i = 0; i < layer.anyStateTransitions.size() && !done; ++i) {
                    const auto& t = layer.anyStateTransitions[i];
                    if (t.destinationState == L().next) continue;
                    if (!t.canTransitionToSelf && t.destinationState == L().current) continue;
                    if (!fires(t, prevCurrent, L().currentTime, firstCurrent)) continue;
                    done = true;
                    // The abandoned destination exits, and the new blend or switch starts from the
                    // unchanged source state.
                    if (!DropNext(li) || !take(t, static_cast<int>(i), Owner::AnyState)) return;
                }
                const AnimatorStateTransition* running = L().transition;
                auto fromSource = [&]() {
                    const auto& list = layer.states[static_cast<size_t>(L().current)].transitions;
                    size_t limit = list.size();
                    // With ordered interruption only transitions listed before the running one may
                    // replace it: if index 2 is running, 0 and 1 are tested. If the blend came
                    // from an any-state transition, the whole list is open.
                    if (L().owner == Owner::Source && running->orderedInterruption)
                        limit = static_cast<size_t>(std::max(L().transitionIndex, 0));
                    for (size_t i = 0; i < limit; ++i) {
                        if (&list[i] == running || !fires(list[i], prevCurrent, L().currentTime, firstCurrent))
                            continue;
                        done = true;
                        return DropNext(li) && take(list[i], static_cast<int>(i), Owner::Source);
                    }
                    return true;
                };
                auto fromDestination = [&]() {
                    const auto& list = layer.states[static_cast<size_t>(L().next)].transitions;
                    for (size_t i = 0; i < list.size(); ++i) {
                        if (!fires(list[i], prevNext, L().nextTime, firstNext)) continue;
                        done = true;
                        // The destination becomes the current state first, because the transition
                        // taken here leaves from it. The list lives in the controller, so
                        // promoting doesn't disturb it.
                        return PromoteNext(li) && take(list[i], static_cast<int>(i), Owner::Source);
                    }
                    return true;
                };
                using S = TransitionInterruptionSource;
                // Settles whose transitions may interrupt, and in what order. The second search
                // runs only if the first found nothing, and a blend made by a request counts as
                // None.
                S source = running ? running->interruptionSource : S::None;
                bool ok = true;
                if (!done && (source == S::Source || source == S::SourceThenDestination)) ok = fromSource();
                if (ok && !done && source != S::None && source != S::Source) ok = fromDestination();
                if (ok && !done && source == S::DestinationThenSource) ok = fromSource();
                if (!ok) return;
            }
        }
    } else {
        bool done = false;
        for (size_t i = 0; i < layer.anyStateTransitions.size() && !done; ++i) {
            const auto& t = layer.anyStateTransitions[i];
            if (!t.canTransitionToSelf && t.destinationState == L().current) continue;
            if (!fires(t, prevCurrent, L().currentTime, firstCurrent)) continue;
            done = true;
            if (!take(t, static_cast<int>(i), Owner::AnyState)) return;
        }
        // An any-state transition without duration has already changed the current state here; the
        // done flag keeps the new state's list from being tested in the same frame.
        const auto& list = layer.states[static_cast<size_t>(L().current)].transitions;
        for (size_t i = 0; i < list.size() && !done; ++i) {
            if (!fires(list[i], prevCurrent, L().currentTime, firstCurrent)) continue;
            done = true;
            if (!take(list[i], static_cast<int>(i), Owner::Source)) return;
        }
    }

    // 4. Updates for the states that were already playing before this frame.
    if (!currentNew && !CallBehaviours(Call::Update, li, L().current, L().currentTime)) return;
    // The result can be ignored: nothing follows in this step, and Evaluate checks the epoch
    // itself.
    if (L().next >= 0 && !nextNew) CallBehaviours(Call::Update, li, L().next, L().nextTime);
}

void Animator::Evaluate(float deltaTime) {
    if (!IsValid()) return;
    const uint32_t epoch = epoch_;
    // Earlier entries can belong to an Evaluate that is still delivering events further up the
    // call stack. Only entries from here on are dropped or delivered by this call.
    const size_t firstEvent = pendingEvents_.size();
    const float dt = deltaTime * speed_;
    for (int li = 0; li < layerCount(); ++li) {
        StepLayer(li, dt);
        if (epoch != epoch_) {
            // Reset or given a new controller by a state behaviour: what was passed is gone.
            pendingEvents_.resize(std::min(firstEvent, pendingEvents_.size()));
            return;
        }
    }
    // Comes before delivery because an event handler may reset or destroy the animator. It takes
    // the unscaled time, as it applies speed_ itself.
    UpdateRootMotion(deltaTime);
    DeliverEvents(firstEvent);
}

void Animator::CollectEvents(int li, int si, float from, float to, bool inclusive) {
    const AnimatorState& s = controller_->layers[static_cast<size_t>(li)].states[static_cast<size_t>(si)];
    // Infinite or NaN times would break the floor and loop arithmetic below.
    if (s.events.empty() || !std::isfinite(from) || !std::isfinite(to)) return;
    if (!s.loop) {
        // One play: the clip holds its last frame after 1.
        from = Mathf::Clamp01(from);
        // A step from 0.9 to 1.2 becomes 0.9 to 1 and still passes an event at the very end; the
        // next one becomes 1 to 1 and passes nothing.
        to = Mathf::Clamp01(to);
    }
    if (from == to && !inclusive) return;
    const bool forward = to >= from;
    const float lo = std::min(from, to), hi = std::max(from, to);
    // A point p is passed when it lies in (from, to] going forward, [to, from) going back, and
    // also at `from` itself on the state's first step.
    auto passed = [&](float p) {
        const bool atStart = p == from;
        if (atStart) return inclusive;
        return p >= lo && p <= hi;
    };
    auto queue = [&](size_t e) {
        pendingEvents_.push_back(PendingEvent{li, si, static_cast<int>(e), to});
    };
    if (!s.loop) {
        for (size_t k = 0; k < s.events.size(); ++k) {
            // Walks the list backwards when time runs backwards, which gives the order of crossing
            // provided the events are listed by time.
            const size_t e = forward ? k : s.events.size() - 1 - k;
            if (passed(s.events[e].time / s.length)) queue(e);
        }
        return;
    }
    // Looping: every loop the step crossed, in the order they were crossed.
    constexpr int kMaxLoopsPerStep = 8;
    const float first = std::floor(lo), last = std::floor(hi);
    // Limits a huge step to eight loops, counted from where the step began; later loops queue
    // nothing. The limit is applied before the cast, so a large difference can't overflow the int.
    const int loops = static_cast<int>(std::min(last - first, static_cast<float>(kMaxLoopsPerStep - 1)));
    for (int n = 0; n <= loops; ++n) {
        // For a step from 0.9 to 2.1 the bases are 0, 1 and 2. An event halfway through gives 0.5,
        // 1.5 and 2.5, and only 1.5 lies in the step.
        const float base = forward ? first + static_cast<float>(n) : last - static_cast<float>(n);
        for (size_t k = 0; k < s.events.size(); ++k) {
            const size_t e = forward ? k : s.events.size() - 1 - k;
            if (passed(base + s.events[e].time / s.length)) queue(e);
        }
    }
}

// Sends the events queued from `first` on to the object's listening behaviours. Handlers may
// reset, re-evaluate or destroy this animator, so state is checked again after the calls.
void Animator::DeliverEvents(size_t first) {
    const size_t end = pendingEvents_.size();
    if (end <= first) return;
    Ref<Animator> self(this);
    const uint32_t epoch = epoch_;
    // The event names are views into the controller: keep it for the calls.
    const std::shared_ptr<const AnimatorController> controller = controller_;
    // Listeners are gathered once, so a component added by a handler gets none of this batch.
    // Appending to the shared list gives a nested delivery its own range.
    const size_t firstListener = eventListeners_.size();
    for (const auto& c : gameObject()->components())
        if (Behaviour* b = c->AsBehaviour(); b && (b->callbacks() & Behaviour::kAnimationEventCall))
            eventListeners_.emplace_back(b);
    const size_t endListener = eventListeners_.size();
    for (size_t i = first; i < end && epoch == epoch_; ++i) {
        // A copy, because an Evaluate called from a handler may grow the vector and move its
        // elements.
        const PendingEvent p = pendingEvents_[i];
        const AnimatorStateEvent& def = controller->layers[static_cast<size_t>(p.layer)]
                                            .states[static_cast<size_t>(p.state)]
                                            .events[static_cast<size_t>(p.event)];
        AnimationEvent e;
        e.functionName = def.name;
        e.stringParameter = def.stringParameter;
        e.floatParameter = def.floatParameter;
        e.intParameter = def.intParameter;
        e.time = def.time;
        e.animatorStateInfo = InfoOf(p.layer, p.state, p.time);
        e.layerIndex = p.layer;
        e.animator = this;
        for (size_t k = firstListener; k < endListener && epoch == epoch_; ++k) {
            // Looked up for each event, since an earlier handler may have destroyed the behaviour.
            Behaviour* b = eventListeners_[k].Get();
            if (!b || !b->gameObject()->activeInHierarchy()) continue;
            try {
                b->OnAnimationEvent(e);
            } catch (const std::exception& ex) {
                Debug::LogException("OnAnimationEvent", ex);
            }
            if (!self) return;  // destroyed by the call: nothing of it may be touched
        }
    }
    // Trims only this call's entries and leaves those of an outer delivery in place.
    eventListeners_.resize(firstListener);
    pendingEvents_.resize(first);
}

// Works out velocity and displacement from layer 0 alone, so there must be at least one layer. It
// only stores the results and doesn't move the transform.
void Animator::UpdateRootMotion(float deltaTime) {
    const auto& L = layers_[0];
    const auto& states = controller_->layers[0].states;
    auto rootOf = [&](int state) {
        const AnimatorState& s = states[static_cast<size_t>(state)];
        float mult = s.speedParameterIndex >= 0 ? values_[static_cast<size_t>(s.speedParameterIndex)].f : 1.0f;
        return s.rootVelocity * (s.speed * mult);
    };
    Vector3 local = rootOf(L.current);
    if (L.next >= 0) {
        // Share of the destination: 0.2 s into a 0.5 s blend gives 0.4, so the source still
        // contributes 60%.
        float w = L.blendDuration > 0 ? Mathf::Clamp01(L.blendElapsed / L.blendDuration) : 1.0f;
        local = local * (1 - w) + rootOf(L.next) * w;
    }
    // Turned from the object's axes into world space. A local speed of 2 at speed_ 1.5 gives 3,
    // and over 0.02 s a displacement of 0.06.
    velocity_ = transform()->rotation() * (local * speed_);
    deltaPosition_ = deltaTime > 0 ? velocity_ * deltaTime : Vector3(0);
}

}  // namespace engine
