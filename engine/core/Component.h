#pragma once
// A Component belongs to exactly one GameObject. Behaviour adds `enabled` and the life-cycle
// calls the frame loop makes.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Collider;
class Behaviour;
struct Collision;
struct ControllerColliderHit;
struct AnimationEvent;
template <class T>
class Task;

class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    // A component shares its object's name.
    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // Shorthands for the same calls on gameObject(); defined in GameObject.h.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // This component as a Behaviour, or null; cheaper than a dynamic_cast in per-step walks.
    Behaviour* AsBehaviour();

protected:
    Component();

private:
    friend class GameObject;
    friend class Engine;
    friend struct EngineAccess;
    friend class Behaviour;
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool inConstruction_ = false;  // created inside a template or scene build not yet finished
    bool destroying_ = false;
    bool destroyCalled_ = false;  // OnDestroy runs once, whichever teardown gets there first
    bool isBehaviour_ = false;    // saves a dynamic_cast on every activation
};

class Behaviour : public Component {
public:
    Behaviour() { isBehaviour_ = true; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled, on an active object, and its OnEnable has run.
    bool isActiveAndEnabled() const { return enabledActive_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    // Physics calls, made after the fixed step that found them (engine/physics says when).
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit& hit) {}
    // A named event in an animation clip played by the Animator on this object (engine/anim).
    virtual void OnAnimationEvent(const AnimationEvent& animationEvent) {}

    // Coroutines owned by this behaviour; they stop when its object is deactivated or
    // destroyed (not when the behaviour is merely disabled). Defined in engine/async/Task.h.
    template <class T>
    Task<T> StartCoroutine(Task<T> routine);
    template <class T>
    void StopCoroutine(const Task<T>& routine);
    inline void StopAllCoroutines();

    // The per-frame calls a behaviour type overrides; the frame walks only those lists. The
    // event calls' bits let the modules that deliver them skip behaviours that take none.
    enum Callback : uint8_t {
        kUpdate = 1,
        kFixedUpdate = 2,
        kLateUpdate = 4,
        kAllCallbacks = 7,
        kTriggerCalls = 8,
        kCollisionCalls = 16,
        kControllerHitCall = 32,
        kAnimationEventCall = 64,
        kAllEventCalls = 120,
    };
    uint8_t callbacks() const { return callbacks_; }

private:
    friend class Engine;
    friend class GameObject;
    friend struct EngineAccess;
    bool enabled_ = true;
    bool enabledActive_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    bool listed_ = false;  // in the per-frame lists (started and enabled)
    uint8_t callbacks_ = kAllCallbacks | kAllEventCalls;
    int listSlot_[3] = {-1, -1, -1};  // position in the Update, FixedUpdate and LateUpdate lists
};

namespace detail {
// Whether T (or a base between it and Behaviour) overrides a per-frame call. A call that cannot
// be named from here (a private override) counts as overridden.
#define GRIMFIELD_OVERRIDES(Fn)                                                   \
    template <class T>                                                            \
    constexpr bool Overrides##Fn() {                                              \
        if constexpr (requires { &T::Fn; })                                       \
            return !std::is_same_v<decltype(&T::Fn), void (Behaviour::*)()>;      \
        else                                                                      \
            return true;                                                          \
    }
GRIMFIELD_OVERRIDES(Update)
GRIMFIELD_OVERRIDES(FixedUpdate)
GRIMFIELD_OVERRIDES(LateUpdate)
#undef GRIMFIELD_OVERRIDES

#define GRIMFIELD_OVERRIDES_EVENT(Fn, Arg)                                         \
    template <class T>                                                            \
    constexpr bool Overrides##Fn() {                                              \
        if constexpr (requires { &T::Fn; })                                       \
            return !std::is_same_v<decltype(&T::Fn), void (Behaviour::*)(Arg)>;   \
        else                                                                      \
            return true;                                                          \
    }
GRIMFIELD_OVERRIDES_EVENT(OnTriggerEnter, Collider&)
GRIMFIELD_OVERRIDES_EVENT(OnTriggerStay, Collider&)
GRIMFIELD_OVERRIDES_EVENT(OnTriggerExit, Collider&)
GRIMFIELD_OVERRIDES_EVENT(OnCollisionEnter, const Collision&)
GRIMFIELD_OVERRIDES_EVENT(OnCollisionStay, const Collision&)
GRIMFIELD_OVERRIDES_EVENT(OnCollisionExit, const Collision&)
GRIMFIELD_OVERRIDES_EVENT(OnControllerColliderHit, const ControllerColliderHit&)
GRIMFIELD_OVERRIDES_EVENT(OnAnimationEvent, const AnimationEvent&)
#undef GRIMFIELD_OVERRIDES_EVENT

template <class T>
constexpr uint8_t CallbacksOf() {
    const bool trigger = OverridesOnTriggerEnter<T>() || OverridesOnTriggerStay<T>() || OverridesOnTriggerExit<T>();
    const bool collision =
        OverridesOnCollisionEnter<T>() || OverridesOnCollisionStay<T>() || OverridesOnCollisionExit<T>();
    return (OverridesUpdate<T>() ? Behaviour::kUpdate : 0) | (OverridesFixedUpdate<T>() ? Behaviour::kFixedUpdate : 0) |
           (OverridesLateUpdate<T>() ? Behaviour::kLateUpdate : 0) | (trigger ? Behaviour::kTriggerCalls : 0) |
           (collision ? Behaviour::kCollisionCalls : 0) |
           (OverridesOnControllerColliderHit<T>() ? Behaviour::kControllerHitCall : 0) |
           (OverridesOnAnimationEvent<T>() ? Behaviour::kAnimationEventCall : 0);
}
}  // namespace detail

inline Behaviour* Component::AsBehaviour() { return isBehaviour_ ? static_cast<Behaviour*>(this) : nullptr; }

}  // namespace engine
