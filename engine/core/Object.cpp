/*
 * Keeps track of which engine objects are alive and builds, finds and destroys trees of them. Each
 * object takes a slot and generation at construction and gives the slot back in Kill, which is
 * what makes weak handles go stale. GameObject::Create puts new objects into the engine's store
 * and links them to a parent or a scene's root list. Attach then either wakes a component at once
 * or queues it while a construction scope is open, so Instantiate can finish a whole tree first.
 * Destroy only queues; DestroyImmediate acts within the call.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>

#include "engine/core/internal/EngineAccess.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
std::atomic<int> g_nextInstanceId{1};
}

// The demangler allocates its result with malloc, so the text is copied before free. On failure
// the raw name is returned: "N6engine6ObjectE" normally becomes "engine::Object", otherwise it
// stays as it is.
std::string DemangledTypeName(const std::type_info& info) {
    int status = 0;
    char* name = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : info.name();
    std::free(name);
    return out;
}

// Freed slots are reused last in, first out. A freeHead of 0 means the list is empty, which works
// because slot 0 is reserved; the first object ever created therefore gets slot 1.
uint32_t detail::ObjectSlots::Acquire() {
    if (freeHead != 0) {
        uint32_t slot = freeHead;
        freeHead = table[slot].nextFree;
        table[slot].nextFree = 0;
        return slot;
    }
    table.push_back(ObjectSlot{});
    return static_cast<uint32_t>(table.size() - 1);
}

// A handle (3, 1) stops matching once slot 3 moves to generation 2, even after a new object takes
// the slot. Wrapping skips 0, the generation of a default ObjectId.
void detail::ObjectSlots::Release(uint32_t slot) {
    ObjectSlot& s = table[slot];
    // A new generation: every handle to the old object reads stale from now on.
    if (++s.generation == 0) s.generation = 1;
    ++releases;
    s.nextFree = freeHead;
    freeHead = slot;
}

Object::Object() : instanceId_(g_nextInstanceId++) {
    id_.slot = detail::ObjectSlots::Acquire();
    // A reused slot carries the generation its last Release left, so it must be read from the
    // table and not assumed to be 1.
    id_.generation = detail::ObjectSlots::table[id_.slot].generation;
}

Object::~Object() { Kill(); }

const std::string& Object::name() const {
    static const std::string none;
    return none;
}

void Object::Kill() {
    // The destructor calls this again for an object already killed. Without the check the slot
    // would enter the free list twice and two objects could share it.
    if (!id_.IsAlive()) return;
    detail::ObjectSlots::Release(id_.slot);
}

void Object::Destroy(Object* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    auto* in = EngineAccess::TryI();
    if (!in) return;
    auto& I = *in;
    // With a delay of 2 at game time 10 the entry is due at 12; zero or negative delays store -1
    // to mark no wait. The queue holds a Ref, so an entry reads null if its object dies sooner.
    double at = delay > 0.0f ? Time::timeAsDouble() + delay : -1.0;
    I.destroyQueue.push_back({Ref<Object>(obj), at});
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj))
        EngineAccess::DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        EngineAccess::DestroyComponentNow(c);
}

void Object::DontDestroyOnLoad(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    if (!go) return;
    if (go->transform()->parent()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    Scene* keep = EngineAccess::DontDestroyScene();
    if (go->scene() == keep) return;
    // An object has one slot number for whichever list holds it. It must leave the old root list
    // before Add overwrites that number, or a later Remove there would look at the wrong position.
    EngineAccess::DetachFromParentOrScene(go);
    EngineAccess::SetSceneRecursive(go, keep);
    EngineAccess::SceneRoots(keep).Add(go);
}

GameObject* Object::Instantiate(const Template& tmpl) { return Instantiate(tmpl, nullptr); }

GameObject* Object::Instantiate(const Template& tmpl, Transform* parent) {
    GameObject* go = nullptr;
    {
        EngineAccess::ConstructionScope scope;
        go = GameObject::Create(tmpl.name() + "(Clone)", parent);
        go->activeSelf_ = tmpl.activeSelf();
        // Create copied the parent's active state; here the template's own flag is combined with
        // it, so an inactive template gives an inactive instance under an active parent.
        go->activeInHierarchy_ = tmpl.activeSelf() && (!parent || parent->gameObject()->activeInHierarchy());
        if (tmpl.builder()) {
            // A std::exception from the builder is logged and the object built so far is still
            // returned.
            try {
                tmpl.builder()(*go);
            } catch (const std::exception& e) {
                Debug::LogException("Instantiate '" + tmpl.name() + "'", e);
            }
        }
    }
    return go;
}

GameObject* Object::Instantiate(const Template& tmpl, Transform* parent, const Vector3& position,
                                const Quaternion& rotation) {
    GameObject* go = nullptr;
    {
        // This outer scope stays open after the inner Instantiate closes its own, so the pose is
        // set before the queued components start their life cycle.
        EngineAccess::ConstructionScope scope;
        go = Instantiate(tmpl, parent);
        go->transform()->SetPositionAndRotation(position, rotation);
    }
    return go;
}

// ---- GameObject ----

namespace detail {
GameObject*& ConstructingOwner() {
    static thread_local GameObject* owner = nullptr;
    return owner;
}
}  // namespace detail

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    GameObject*& owner = detail::ConstructingOwner();
    // Saved and restored so that an object created while another is being constructed does not
    // lose the outer owner. The Transform reads this pointer in its Component constructor.
    GameObject* previous = owner;
    owner = this;
    auto t = std::make_unique<Transform>();
    owner = previous;
    t->awoken_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

// The transform was pushed first by the constructor, so it is the last component destroyed and the
// others can still reach it.
GameObject::~GameObject() {
    // Components go first, newest first, while the object is still whole.
    while (!components_.empty()) components_.pop_back();
    // A plan still being walked is handed over instead of being freed under the walk.
    if (plan_ && plan_->walking > 0) EngineAccess::RetirePlan(std::move(plan_));
}

GameObject* GameObject::Create(std::string name) { return Create(std::move(name), nullptr); }

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto& I = EngineAccess::I();
    // A destroyed parent counts as none, so the new object becomes a scene root.
    if (parent && !parent->IsAlive()) parent = nullptr;
    // A child goes straight under its parent, with its local values as they are.
    Scene* scene = parent ? parent->gameObject()->scene() : EngineAccess::TargetSceneForNewObject();
    std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
    GameObject* raw = go.get();
    raw->scene_ = scene;
    // Taken before the push, so it equals the object's index in the store.
    raw->storeIndex_ = I.objects.size();
    I.objects.push_back(std::move(go));
    if (parent) {
        raw->transform_->parent_ = parent;
        parent->children_.Add(raw->transform_);
        EngineAccess::TouchSubtree(parent);
        raw->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
    } else {
        EngineAccess::SceneRoots(scene).Add(raw);
    }
    return raw;
}

// Roots and children can share this number because an object is in a scene's root list or a
// parent's child list, not both.
int& SceneRootSlot(GameObject* go) { return TransformListSlot(go->transform()); }

// On an inactive object outside construction, the component is stored but not woken here.
void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    EngineAccess::TouchSubtree(transform_);
    auto& I = EngineAccess::I();
    if (I.constructionDepth > 0) {
        raw->inConstruction_ = true;
        I.constructed.emplace_back(raw);
        return;
    }
    if (activeInHierarchy_) EngineAccess::AwakeAndEnable(raw);
}

void GameObject::Propagate() { EngineAccess::PropagateActivation(this); }

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    layer_ = layer;
}

// Returns a copy of the pointers, with kept-alive roots last, so changes to the scene lists don't
// disturb a caller's loop.
std::vector<GameObject*> AllRootObjects() {
    auto& I = EngineAccess::I();
    std::vector<GameObject*> out;
    for (Scene* s : I.loaded) {
        auto& roots = s->GetRootGameObjects();
        out.insert(out.end(), roots.begin(), roots.end());
    }
    if (I.dontDestroy) {
        auto& roots = I.dontDestroy->GetRootGameObjects();
        out.insert(out.end(), roots.begin(), roots.end());
    }
    return out;
}

// "/UI/Panel/Title" splits into head "UI" and rest "Panel/Title"; a leading slash is merely
// dropped. If several roots share the head name, the search goes on until one leads to an active
// object. A name without a slash is matched at any depth.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        bool fromRoot = slash == 0;
        std::string_view path = fromRoot ? nameOrPath.substr(1) : nameOrPath;
        auto first = path.find('/');
        std::string_view head = path.substr(0, first);
        std::string_view rest = first == std::string_view::npos ? std::string_view{} : path.substr(first + 1);
        for (GameObject* root : AllRootObjects()) {
            if (!root->activeInHierarchy() || root->name() != head) continue;
            Transform* t = rest.empty() ? root->transform() : root->transform()->Find(rest);
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    for (GameObject* root : AllRootObjects()) {
        root->VisitTree([&](const GameObject& go) {
            if (go.name() == nameOrPath) found = const_cast<GameObject*>(&go);
            return found == nullptr;
        }, false);
        if (found) break;
    }
    return found;
}

// Gathers every match before taking the first, so it costs as much as the full search.
GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* root : AllRootObjects()) {
        root->VisitTree([&](const GameObject& go) {
            if (go.CompareTag(tag)) out.push_back(const_cast<GameObject*>(&go));
            return true;
        }, false);
    }
    return out;
}

// ---- Component / Behaviour ----

Component::Component() : gameObject_(detail::ConstructingOwner()) {
    // Throwing here means no component exists without an owner, which is why the accessors below
    // use gameObject_ unchecked.
    if (!gameObject_) throw std::logic_error("Components are created with GameObject::AddComponent");
}

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
void Component::SetName(std::string name) { gameObject_->SetName(std::move(name)); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Before waking, during construction or while being destroyed, only the flag changes and no
    // enable or disable step runs.
    if (!awoken_ || inConstruction_ || destroying_) return;
    if (value) {
        if (gameObject()->activeInHierarchy()) EngineAccess::EnableBehaviour(this);
    } else {
        EngineAccess::DisableBehaviour(this);
    }
}

}  // namespace engine
