#pragma once
// Singleton bases for components.
//   Singleton<T, rule>: the single-instance managers. A component registers in the class-wide
//     `instance` at creation; `rule` says how it meets one already registered (the last one
//     created wins, the first stays and the newcomer is ignored or destroys its object, or the
//     newcomer replaces the first and destroys its object). `instance` reads null once the
//     registered component is destroyed, and is cleared for a new engine.
//   PersistentLazySingleton<T>: created on first access when the scenes hold none, kept across
//     scene loads; once destroyed (on quit) it is never created again in this run.
//   LazySingleton<T>: created on first access; a second instance destroys itself.
//   SimpleSingleton<T>: the last one created wins; created on first access when there is none.
// Derived classes that override Awake or OnDestroy must call the base's (for Singleton,
// RegisterInstance in Awake, at the point where the component takes the place).

#include <mutex>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

// How a component meets another of its kind already registered when it is created.
enum class Duplicate {
    Replaces,                // it becomes the instance; the other is left as it is
    IsIgnored,               // the other stays the instance; this one is neither registered nor removed
    DestroysItself,          // the other stays the instance; this one's object is destroyed
    ReplacesAndDestroysOld,  // it becomes the instance; the other's object is destroyed
};

template <class T, Duplicate rule = Duplicate::Replaces>
class Singleton : public engine::Behaviour {
public:
    static inline engine::Ref<T> instance;

    // The registered instance, or null with the error "[Singleton] <caller>: no <T>".
    static T* Require(const char* caller) {
        if (T* t = instance.Get()) return t;
        engine::Debug::LogError(std::string("[Singleton] ") + caller + ": no " + engine::TypeNameOf<T>());
        return nullptr;
    }

    void Awake() override { RegisterInstance(); }

protected:
    Singleton() { (void)&reset_; }  // makes sure the reset hook is instantiated and registered

    // Registers this component by `rule`; false when another one stays the instance (after
    // DestroysItself this one's object is on its way out).
    bool RegisterInstance() {
        T* self = static_cast<T*>(this);
        T* other = instance.Get();
        if (other && other != self) {
            if constexpr (rule == Duplicate::IsIgnored) return false;
            if constexpr (rule == Duplicate::DestroysItself) {
                engine::Object::Destroy(gameObject());
                return false;
            }
            if constexpr (rule == Duplicate::ReplacesAndDestroysOld) engine::Object::Destroy(other->gameObject());
        }
        instance = self;
        return true;
    }

private:
    static inline engine::ResetHook reset_{[] { instance.Reset(); }};
};

template <class T>
class PersistentLazySingleton : public engine::Behaviour {
public:
    static T* Instance() {
        (void)&reset_;  // makes sure the reset hook is instantiated and registered
        if (applicationIsQuitting) {
            engine::Debug::LogWarning("[Singleton] Instance '" + engine::TypeNameOf<T>() +
                                      "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard lock(_lock);
        if (!_instance) {
            auto found = engine::Object::FindObjectsOfType<T>();
            if (!found.empty()) _instance = found.front();
            if (found.size() > 1) {
                engine::Debug::LogError(
                    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopenning the scene might fix it.");
                return _instance.Get();
            }
            if (!_instance) {
                engine::GameObject* go = engine::GameObject::Create();
                _instance = go->template AddComponent<T>();
                go->SetName("(singleton)" + engine::TypeNameOf<T>());
                engine::Object::DontDestroyOnLoad(go);
                engine::Debug::Log("[Singleton] An instance of " + engine::TypeNameOf<T>() +
                                   " is needed in the scene, so '" + go->name() +
                                   "' was created with DontDestroyOnLoad.");
            }
        }
        return _instance.Get();
    }

    void OnDestroy() override { applicationIsQuitting = true; }

    static bool IsQuitting() { return applicationIsQuitting; }

protected:
    static inline engine::Ref<T> _instance;
    // Recursive: the new instance's Awake may reach Instance() again on this thread.
    static inline std::recursive_mutex _lock;
    static inline bool applicationIsQuitting = false;

private:
    static inline engine::ResetHook reset_{[] {
        _instance.Reset();
        applicationIsQuitting = false;
    }};
};

template <class T>
class LazySingleton : public engine::Behaviour {
public:
    static T* Instance() {
        (void)&reset_;
        if (singletonDestroyed) {
            engine::Debug::LogWarning("[Singleton] Singleton was already destroyed by quiting game. Returning null");
            return nullptr;
        }
        if (!instance) {
            T* made = engine::GameObject::Create(engine::TypeNameOf<T>())->template AddComponent<T>();
            // Inside a scene or template build Awake comes later; the new one is the instance now.
            if (!instance) instance = made;
        }
        return instance.Get();
    }

    void Awake() override {
        if (!instance && !singletonDestroyed) {
            instance = static_cast<T*>(this);
        } else if (instance && instance.Get() != this) {
            engine::Object::Destroy(this);
        }
    }

    void OnDestroy() override {
        if (instance.Get() == this) {
            singletonDestroyed = true;
            instance.Reset();
        }
    }

protected:
    static inline engine::Ref<T> instance;
    static inline bool singletonDestroyed = false;

private:
    static inline engine::ResetHook reset_{[] {
        instance.Reset();
        singletonDestroyed = false;
    }};
};

template <class T>
class SimpleSingleton : public Singleton<T, Duplicate::Replaces> {
public:
    static T* Instance() {
        auto& instance = Singleton<T, Duplicate::Replaces>::instance;
        if (!instance) instance = engine::GameObject::Create(engine::TypeNameOf<T>())->template AddComponent<T>();
        return instance.Get();
    }
};

}  // namespace game
