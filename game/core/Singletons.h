#pragma once
// Singleton bases for components.
//   PersistentLazySingleton<T>: created on first access when the scenes hold none, kept across
//     scene loads; once destroyed (on quit) it is never created again in this run.
//   LazySingleton<T>: created on first access; a second instance destroys itself.
//   SimpleSingleton<T>: the last one created wins.
// Derived classes that override Awake or OnDestroy must call the base's.

#include <mutex>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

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
class SimpleSingleton : public engine::Behaviour {
public:
    static T* Instance() {
        if (!instance) instance = engine::GameObject::Create(engine::TypeNameOf<T>())->template AddComponent<T>();
        return instance.Get();
    }

    void Awake() override { instance = static_cast<T*>(this); }

protected:
    // A Ref: reads null once the registered component is destroyed.
    static inline engine::Ref<T> instance;
};

}  // namespace game
