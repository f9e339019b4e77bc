#pragma once
// Base of everything that lives in a scene. Objects are owned by the engine; code that
// does not own one holds a Ref<T>, which reads as null once the object is destroyed.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Transform;
class Template;
class Object;

namespace detail {
// Liveness of every object: a slot per live object, whose generation moves on when the object
// is destroyed. Handles keep (slot, generation), so a stale one is detected, never followed.
struct ObjectSlot {
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};
struct ObjectSlots {
    static inline std::vector<ObjectSlot> table{ObjectSlot{}};  // slot 0 is never handed out
    static inline uint32_t freeHead = 0;
    // Moves on with every destruction, so a walk that listed objects can tell that all of them
    // are still alive without looking each one up.
    static inline uint64_t releases = 0;
    static uint32_t Acquire();
    static void Release(uint32_t slot);
};
}  // namespace detail

// Identity of an object that outlives it: reads not alive once the object is destroyed.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool IsAlive() const { return slot != 0 && detail::ObjectSlots::table[slot].generation == generation; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// Thrown when code dereferences a Ref whose object is gone. The frame loop logs it.
class MissingReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    // Objects are named by their GameObject (components share their object's name).
    virtual const std::string& name() const;
    virtual void SetName(std::string name) {}

    // False once the object has been destroyed (its memory may still be alive for a moment
    // inside the engine's teardown).
    bool IsAlive() const { return id_.IsAlive(); }
    ObjectId Id() const { return id_; }

    // Destruction is deferred to the end of the frame (or `delay` seconds of game time later).
    static void Destroy(Object* obj, float delay = 0.0f);
    static void DestroyImmediate(Object* obj);
    static void DontDestroyOnLoad(Object* obj);

    // Runs the template's builder: a fresh object tree with its authored values, placed under
    // `parent` (or at the root of the active scene). Without a pose the root keeps its authored
    // local values; with one, `position` and `rotation` are in world space, as everywhere on
    // this platform (the object pool sets local values itself after spawning).
    static GameObject* Instantiate(const Template& tmpl);
    static GameObject* Instantiate(const Template& tmpl, Transform* parent);
    static GameObject* Instantiate(const Template& tmpl, Transform* parent, const Vector3& position,
                                   const Quaternion& rotation);

    // Defined in GameObject.h: searches the loaded scenes (including the kept-alive one).
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

protected:
    Object();

private:
    friend class Engine;
    friend class EngineModule;
    friend struct EngineAccess;
    // Marks the object destroyed: every handle to it reads null from now on.
    void Kill();

    // Small on purpose: activation walks touch every object and component of a figure, so what
    // they read (the vtable, the identity and the flags after it) fits in few cache lines.
    int instanceId_;
    ObjectId id_;
    uint32_t moduleMarks_ = 0;  // modules that keep state for this object (EngineModule::MarkObject)
};

// A weak handle to an object. Reads as null once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), id_(p ? static_cast<const Object*>(p)->Id() : ObjectId{}) {}
    Ref(T& p) : Ref(&p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return (ptr_ && id_.IsAlive()) ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }

    void Reset() {
        ptr_ = nullptr;
        id_ = {};
    }

    // Equal when both name the same live object, or both are null/destroyed.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

private:
    T& Deref() const {
        T* p = Get();
        if (!p) throw MissingReferenceException("The object of type '" + TypeName() + "' has been destroyed or was never set.");
        return *p;
    }
    static std::string TypeName();

    T* ptr_ = nullptr;
    ObjectId id_;
};

std::string DemangledTypeName(const std::type_info& info);

template <class T>
std::string Ref<T>::TypeName() {
    return DemangledTypeName(typeid(T));
}

// Type name without namespaces, as the game prints it ("EventDispatcher").
template <class T>
std::string TypeNameOf() {
    std::string full = DemangledTypeName(typeid(T));
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}

}  // namespace engine
