#pragma once
// A named object in a scene: tag, layer, active flag, a Transform and owned components.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
struct ActivationPlan;

namespace detail {
// Set while a component is being constructed, so its constructor can already reach its object.
GameObject*& ConstructingOwner();
}  // namespace detail

class GameObject final : public Object {
public:
    // New objects go to the scene being built, else the active scene, at its root.
    static GameObject* Create(std::string name = "New Game Object");
    static GameObject* Create(std::string name, Transform* parent);
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    const std::string& name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }

    // On an active object the component wakes (Awake, OnEnable) before this returns; inside a
    // template or scene build it wakes when the build ends. A component whose Awake destroys it
    // at once is already gone when this returns: hold a Ref when that can happen.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(!std::is_same_v<T, Transform>, "every GameObject already has a Transform");
        GameObject*& owner = detail::ConstructingOwner();
        GameObject* previous = owner;
        owner = this;
        std::unique_ptr<T> c;
        try {
            c = std::make_unique<T>(std::forward<A>(args)...);
        } catch (...) {
            owner = previous;
            throw;
        }
        owner = previous;
        T* raw = c.get();
        if constexpr (std::is_base_of_v<Behaviour, T>) raw->callbacks_ = detail::CallbacksOf<T>();
        Attach(std::move(c));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // Depth-first, this object first. Inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree([&](const GameObject& go) {
            if (!found) found = go.GetComponent<T>();
            return found == nullptr;
        }, includeInactive);
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree([&](const GameObject& go) {
            for (auto* t : go.GetComponents<T>()) out.push_back(t);
            return true;
        }, includeInactive);
        return out;
    }
    // This object first, then up the parent chain.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->ParentObject()) {
            if (!includeInactive && !go->activeInHierarchy()) continue;
            if (auto* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value) {
        if (activeSelf_ == value) return;
        activeSelf_ = value;
        Propagate();
    }
    // Lists the subtree's objects and behaviours for activation now, so the first SetActive of a
    // copy made ahead (a warmed pool's) allocates nothing. The list is kept until the subtree's
    // shape changes, as one made by a walk is.
    void PrepareActivation();

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Layers are 0..31; other values are refused with an error.
    void SetLayer(int layer);

    // The first active object with that name (or path "a/b/c" from a root) in the loaded scenes.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Calls fn(go) for this object and its descendants, depth first, while fn returns true.
    template <class F>
    bool VisitTree(F&& fn, bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!fn(*this)) return false;
        for (Transform* child : transform_->children())
            if (!child->gameObject()->VisitTree(fn, includeInactive)) return false;
        return true;
    }

private:
    friend class Engine;
    friend struct EngineAccess;
    friend class Transform;
    friend class Object;
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void Propagate();  // activeInHierarchy below, with the calls
    GameObject* ParentObject() const {
        return transform_->parent() ? transform_->parent()->gameObject() : nullptr;
    }

    // What activation walks read comes first, next to the object's identity.
    Transform* transform_ = nullptr;
    std::unique_ptr<ActivationPlan> plan_;  // made by the first walk of a subtree with children
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    int layer_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    size_t storeIndex_ = 0;
    std::string name_;
    std::string tag_ = "Untagged";
};

// Component shorthands.
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}

// Searches of the loaded scenes and the kept-alive objects.
std::vector<GameObject*> AllRootObjects();

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
    for (GameObject* root : AllRootObjects())
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* root : AllRootObjects())
        for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

}  // namespace engine
