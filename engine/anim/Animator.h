#pragma once
// The Animator component: plays an AnimatorController on its object. Parameters are addressed
// by precomputed name hashes (Animator::StringToHash); each frame the AnimatorModule advances
// every enabled animator: pending Play / cross-fade requests, state time, transitions, then the
// state behaviours' calls. There is no skinning: the renderer poses figures from the state
// (and the humanoid bone transforms built here); root motion is a velocity per state.
//
// Frame semantics, per layer:
//  - A state entered in a frame gets OnStateEnter in that frame and starts counting time from
//    the next one; it gets OnStateUpdate in every later frame it is still playing, and
//    OnStateExit when it stops. Each play of a state is enter, updates, exit, in that order.
//  - Play / CrossFadeInFixedTime take effect at the next evaluation, as do parameter changes.
//  - At most one transition starts per layer per frame. Any-state transitions are tried first,
//    then the current state's, in their listed order; the triggers a taken transition tests
//    are consumed. During a blend any-state transitions and the interruption source may start
//    another transition.
//  - Normalised time is not wrapped: 2.5 is the middle of the third loop.
//  - Animation events: each time a playing state's time passes one of its clip's events, the
//    behaviours on the animator's object get OnAnimationEvent once, after the frame's step of
//    every layer: also when one frame passes it with a large step, once per loop (a looping
//    state, at most 8 loops a frame), and for both states of a blend. A state's first step
//    includes the time it starts at; a clip that does not loop passes each event once per play.
// Disabling the animator stops it; unless keepAnimatorStateOnDisable, the parameters and states
// go back to their defaults (no exit calls are made) and enabling starts the default states
// afresh. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Animator;

struct AnimatorStateInfo {
    int fullPathHash = 0;       // hash of "<layer>.<state>"
    int shortNameHash = 0;      // hash of the state's name
    float normalizedTime = 0;   // 1 per full play of the clip, not wrapped
    float length = 0;           // seconds one play takes at the state's speed (infinite at speed 0)
    float speed = 1;            // the state's speed
    float speedMultiplier = 1;  // its speed parameter's value, 1 without one
    bool loop = false;
    // Matches the state's name or its "<layer>.<state>" path.
    bool IsName(std::string_view name) const {
        int h = AnimatorNameHash(name);
        return fullPathHash != 0 && (h == fullPathHash || h == shortNameHash);
    }
};

// What Behaviour::OnAnimationEvent receives: the event as its controller declares it and the
// state that passed it. Valid during the call.
struct AnimationEvent {
    std::string_view functionName;  // the event's name
    std::string_view stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
    float time = 0;  // seconds into the clip
    AnimatorStateInfo animatorStateInfo;
    int layerIndex = 0;
    Animator* animator = nullptr;
};

// An object attached to a state of one animator, called as that state plays. Created by the
// code that builds a figure (Animator::AddStateBehaviour) and owned by the animator.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
};

// The bones of the small humanoid hierarchy. The gaps in the numbering are bones (neck,
// shoulders, fingers, ...) this hierarchy leaves out, so stored values stay the same if they join.
enum class HumanBodyBones : int32_t {
    Hips = 0,
    LeftUpperLeg = 1,
    RightUpperLeg = 2,
    LeftLowerLeg = 3,
    RightLowerLeg = 4,
    LeftFoot = 5,
    RightFoot = 6,
    Spine = 7,
    Chest = 8,
    Head = 10,
    LeftUpperArm = 13,
    RightUpperArm = 14,
    LeftLowerArm = 15,
    RightLowerArm = 16,
    LeftHand = 17,
    RightHand = 18,
    LeftToes = 19,
    RightToes = 20,
    LastBone = 21,
};

enum class AnimatorUpdateMode : int32_t { Normal = 0, UnscaledTime = 2 };

class Animator : public Behaviour {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    ~Animator() override;

    static constexpr int StringToHash(std::string_view name) { return AnimatorNameHash(name); }

    // Controller. Setting one resets parameters and states and, for a humanoid controller, builds
    // the bone hierarchy (once). Null gives an inert animator.
    const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
    void SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);
    // False without a usable controller; every call below is then ignored.
    bool IsValid() const { return controller_ && controller_->IsValid(); }

    // Parameters, by hash or by name. Unknown parameters are logged once per animator and hash.
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    // Approaches `value`, closing 1 - e^(-deltaTime / dampTime) of the gap.
    void SetFloat(int id, float value, float dampTime, float deltaTime);
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
        SetFloat(StringToHash(name), value, dampTime, deltaTime);
    }
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    // A trigger stays set until a transition that tests it is taken, or it is reset.
    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    bool HasParameter(int id) const;

    // Jumps to a state (short name or "<layer>.<state>" hash). With the default normalizedTime a
    // state that is already playing goes on; otherwise it starts at that time. Layer -1: the
    // first layer that has the state.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    void Play(int stateHash, int layer = -1, float normalizedTime = kKeepTime);
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    // Blends to a state over `fixedTransitionDuration` seconds, the destination starting
    // `fixedTimeOffset` seconds in. Duration 0 is a Play.
    void CrossFadeInFixedTime(int stateHash, float fixedTransitionDuration, int layer = -1, float fixedTimeOffset = 0,
                              float normalizedTransitionTime = 0);
    void CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration, int layer = -1,
                              float fixedTimeOffset = 0, float normalizedTransitionTime = 0);

    // State of a layer. Out-of-range layers and inert animators give an empty info.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
    // The destination of the running blend; an empty info when there is none.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex) const;
    bool IsInTransition(int layerIndex) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }
    int GetLayerIndex(std::string_view layerName) const;
    float GetLayerWeight(int layerIndex) const;
    void SetLayerWeight(int layerIndex, float weight);

    // Playback.
    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    bool keepAnimatorStateOnDisable() const { return keepStateOnDisable_; }
    void SetKeepAnimatorStateOnDisable(bool v) { keepStateOnDisable_ = v; }
    AnimatorUpdateMode updateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode m) { updateMode_ = m; }
    // Parameters back to defaults, layers to their default states (entered on the next frame).
    void Rebind();
    // Advances the animator by deltaTime seconds (the module calls this each frame).
    void Evaluate(float deltaTime);

    // Root motion: the base layer's root velocity (blended during a transition) in world space,
    // scaled by the state and animator speeds. With applyRootMotion the module moves the object
    // by it each frame, unless a root-motion handler takes it over (as a figure's helper does).
    bool applyRootMotion() const { return applyRootMotion_; }
    void SetApplyRootMotion(bool v) { applyRootMotion_ = v; }
    Vector3 velocity() const { return velocity_; }
    Vector3 deltaPosition() const { return deltaPosition_; }
    void SetRootMotionHandler(std::function<void(Animator&)> handler) { rootMotionHandler_ = std::move(handler); }
    bool hasRootMotionHandler() const { return static_cast<bool>(rootMotionHandler_); }

    // Humanoid bones (child transforms built for a humanoid controller), or null.
    bool isHuman() const { return bones_[0] != nullptr; }
    Transform* GetBoneTransform(HumanBodyBones bone) const;

    // State behaviours. `state` is a state name or "<layer>.<state>". Null (with a warning) when
    // there is no such state, and null without one on an inert animator.
    template <class T, class... A>
    T* AddStateBehaviour(std::string_view state, A&&... args) {
        static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
        auto b = std::make_shared<T>(std::forward<A>(args)...);
        T* raw = b.get();
        return AddStateBehaviour(state, std::move(b)) ? raw : nullptr;
    }
    bool AddStateBehaviour(std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour);
    template <class T>
    T* GetBehaviour() const {
        for (auto& layer : behaviours_)
            for (auto& list : layer)
                for (auto& b : list)
                    if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> out;
        for (auto& layer : behaviours_)
            for (auto& list : layer)
                for (auto& b : list)
                    if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatorModule;
    struct ParameterValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    enum class RequestKind : uint8_t { None, Play, CrossFade };
    struct Request {
        RequestKind kind = RequestKind::None;
        int state = -1;
        float time = 0;      // Play: normalised time; CrossFade: offset in seconds
        float duration = 0;  // CrossFade
        float startFraction = 0;
    };
    // What owns the running transition, for the interruption rules.
    enum class Owner : uint8_t { None, AnyState, Source, Destination };
    struct LayerState {
        int current = -1;
        float currentTime = 0;  // normalised
        int next = -1;
        float nextTime = 0;
        float blendDuration = 0;
        float blendElapsed = 0;
        const AnimatorStateTransition* transition = nullptr;  // null for a cross-fade
        int transitionIndex = -1;                             // in its owner's list
        Owner owner = Owner::None;
        bool started = false;          // the default state has been entered
        bool currentAdvanced = false;  // the current state has advanced since it was entered
        bool nextAdvanced = false;
        float weight = 1;
        Request request;
    };

    const AnimatorControllerParameter* Param(int id, AnimatorControllerParameterType type, int* index) const;
    void WarnParameter(int id) const;
    void ResetRuntime();
    void BuildBones();
    bool ResolveState(int hash, int layer, int& outLayer, int& outState, std::string_view label) const;
    float StateRate(const AnimatorState& s) const;  // normalised time per second, without speed_
    AnimatorStateInfo InfoOf(int layer, int state, float time) const;
    void StepLayer(int layerIndex, float dt);
    // These return false when a behaviour call reset or replaced this animator's state.
    bool ApplyRequest(int layerIndex, const Request& r, bool& currentNew, bool& nextNew);
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    bool ExitTimeReached(const AnimatorStateTransition& t, float from, float to, bool inclusive) const;
    void ConsumeTriggers(const AnimatorStateTransition& t);
    // Begins a transition (or switches at once when it has no duration) from the current state.
    bool StartTransition(int layerIndex, int destination, float duration, float offsetNormalised, float startElapsed,
                         const AnimatorStateTransition* t, int index, Owner owner, bool& currentNew, bool& nextNew);
    bool PromoteNext(int layerIndex);
    bool DropNext(int layerIndex);
    static void ClearBlend(LayerState& L);
    enum class Call : uint8_t { Enter, Update, Exit };
    bool CallBehaviours(Call call, int layer, int state, float time);
    void UpdateRootMotion(float dt);
    // Queues the events of a state whose normalised time went from `from` to `to`.
    void CollectEvents(int layer, int state, float from, float to, bool inclusive);
    // Hands the events queued from `first` on to the object's behaviours, then drops them.
    void DeliverEvents(size_t first);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<ParameterValue> values_;
    std::vector<LayerState> layers_;
    std::vector<std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>>> behaviours_;  // [layer][state]
    mutable std::vector<int> warnedParameters_;
    std::array<Transform*, static_cast<size_t>(HumanBodyBones::LastBone)> bones_{};
    struct PendingEvent {
        int layer, state, event;
        float time;  // the state's normalised time after the step that passed it
    };
    // Stacks, so that an Evaluate made from an event call keeps to its own part.
    std::vector<PendingEvent> pendingEvents_;
    std::vector<Ref<Behaviour>> eventListeners_;
    std::function<void(Animator&)> rootMotionHandler_;
    Vector3 velocity_{0, 0, 0};
    Vector3 deltaPosition_{0, 0, 0};
    float speed_ = 1;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    bool keepStateOnDisable_ = false;
    bool applyRootMotion_ = false;
    bool registered_ = false;
    uint32_t epoch_ = 0;  // moves on whenever the runtime state is reset or replaced
};

}  // namespace engine
