#include "game/core/ObjectPool.h"

namespace game {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::TemplatePtr;
using engine::Transform;
using engine::Vector3;

ObjectPool* ObjectPool::instance() {
    if (_instance) return _instance.Get();
    if (auto* found = Object::FindObjectOfType<ObjectPool>(true)) {
        _instance = found;
        return found;
    }
    GameObject* go = GameObject::Create("ObjectPool");
    go->transform()->SetPositionAndRotation(engine::Vectors::zero, engine::Quaternions::identity);
    ObjectPool* pool = go->AddComponent<ObjectPool>();
    // Inside a scene or template build Awake comes later; the new pool serves from now on.
    if (!_instance) _instance = pool;
    return _instance.Get();
}

void ObjectPool::Awake() {
    _instance = this;
    if (startupPoolMode == StartupPoolMode::Awake) CreateStartupPools();
}

void ObjectPool::Start() {
    if (startupPoolMode == StartupPoolMode::Start) CreateStartupPools();
}

void ObjectPool::CreateStartupPools() {
    ObjectPool* pool = instance();
    if (pool->startupPoolsCreated) return;
    pool->startupPoolsCreated = true;
    auto pools = pool->startupPools;  // CreatePool may run Awake of templates that touch the list
    for (auto& p : pools) CreatePool(p.prefab, p.size);
}

void ObjectPool::CreatePool(const TemplatePtr& prefab, int initialPoolSize) {
    if (!prefab) return;
    ObjectPool* pool = instance();
    if (pool->pooledObjects.count(prefab.get())) return;
    auto& entry = pool->pooledObjects[prefab.get()];
    entry.prefab = prefab;
    if (initialPoolSize < 1) return;
    // Copies are made inactive, so they do not wake up before they are spawned.
    bool wasActive = prefab->activeSelf();
    prefab->SetActive(false);
    while (static_cast<int>(entry.items.size()) < initialPoolSize) {
        GameObject* obj = Object::Instantiate(*prefab, pool->transform());
        entry.items.emplace_back(obj);
    }
    prefab->SetActive(wasActive);
}

void ObjectPool::Place(GameObject* obj, Transform* parent, const Vector3& position, const Quaternion& rotation) {
    Transform* t = obj->transform();
    t->SetParent(parent, false);
    t->SetLocalPositionAndRotation(position, rotation);
    t->SetLocalScale(engine::Vectors::one);
    obj->SetActive(true);
}

GameObject* ObjectPool::Spawn(const TemplatePtr& prefab, Transform* parent, const Vector3& position,
                              const Quaternion& rotation) {
    if (!prefab) return nullptr;
    ObjectPool* pool = instance();
    auto it = pool->pooledObjects.find(prefab.get());
    if (it == pool->pooledObjects.end()) {
        GameObject* obj = Object::Instantiate(*prefab);
        Place(obj, parent, position, rotation);
        return obj;
    }
    GameObject* obj = nullptr;
    auto& items = it->second.items;
    while (!obj && !items.empty()) {
        obj = items.front().Get();  // null when destroyed while it waited
        items.pop_front();
    }
    if (!obj) obj = Object::Instantiate(*prefab);
    // Recorded before activation, so code woken by it already sees it as spawned.
    pool->spawnedObjects[obj->GetInstanceID()] = Spawned{obj, prefab};
    Place(obj, parent, position, rotation);
    return obj;
}

GameObject* ObjectPool::Spawn(const TemplatePtr& prefab, Transform* parent, const Vector3& position) {
    return Spawn(prefab, parent, position, engine::Quaternions::identity);
}
GameObject* ObjectPool::Spawn(const TemplatePtr& prefab, const Vector3& position, const Quaternion& rotation) {
    return Spawn(prefab, nullptr, position, rotation);
}
GameObject* ObjectPool::Spawn(const TemplatePtr& prefab, Transform* parent) {
    return Spawn(prefab, parent, engine::Vectors::zero, engine::Quaternions::identity);
}
GameObject* ObjectPool::Spawn(const TemplatePtr& prefab, const Vector3& position) {
    return Spawn(prefab, nullptr, position, engine::Quaternions::identity);
}
GameObject* ObjectPool::Spawn(const TemplatePtr& prefab) {
    return Spawn(prefab, nullptr, engine::Vectors::zero, engine::Quaternions::identity);
}

void ObjectPool::Recycle(GameObject* obj) {
    if (!obj) return;
    ObjectPool* pool = instance();
    auto it = pool->spawnedObjects.find(obj->GetInstanceID());
    if (it != pool->spawnedObjects.end() && it->second.obj.Get() == obj) {
        TemplatePtr prefab = it->second.prefab;
        Recycle(obj, prefab);
        return;
    }
    obj->transform()->SetParent(pool->transform());
    Object::Destroy(obj);
}

void ObjectPool::Recycle(GameObject* obj, const TemplatePtr& prefab) {
    if (!obj || !prefab) return;
    ObjectPool* pool = instance();
    auto& entry = pool->pooledObjects[prefab.get()];
    if (!entry.prefab) entry.prefab = prefab;
    entry.items.emplace_back(obj);
    pool->spawnedObjects.erase(obj->GetInstanceID());
    obj->transform()->SetParent(pool->transform());
    obj->SetActive(false);
}

void ObjectPool::RecycleAll(const TemplatePtr& prefab) {
    ObjectPool* pool = instance();
    tempList.clear();
    std::vector<int> gone;
    for (auto& [id, s] : pool->spawnedObjects) {
        if (s.prefab != prefab) continue;
        if (s.obj)
            tempList.push_back(s.obj);
        else
            gone.push_back(id);
    }
    for (int id : gone) pool->spawnedObjects.erase(id);
    for (auto& ref : tempList)
        if (GameObject* obj = ref.Get()) Recycle(obj, prefab);
    tempList.clear();
}

void ObjectPool::RecycleAll() {
    ObjectPool* pool = instance();
    tempList.clear();
    std::vector<std::pair<Ref<GameObject>, TemplatePtr>> live;
    std::vector<int> gone;
    for (auto& [id, s] : pool->spawnedObjects) {
        if (s.obj)
            live.emplace_back(s.obj, s.prefab);
        else
            gone.push_back(id);
    }
    for (int id : gone) pool->spawnedObjects.erase(id);
    for (auto& [ref, prefab] : live) tempList.push_back(ref);
    for (auto& [ref, prefab] : live)
        if (GameObject* obj = ref.Get()) Recycle(obj, prefab);
    tempList.clear();
}

bool ObjectPool::IsSpawned(const GameObject* obj) {
    if (!obj) return false;
    ObjectPool* pool = instance();
    auto it = pool->spawnedObjects.find(obj->GetInstanceID());
    return it != pool->spawnedObjects.end() && it->second.obj.Get() == obj;
}

int ObjectPool::CountPooled(const TemplatePtr& prefab) {
    if (!prefab) return 0;
    ObjectPool* pool = instance();
    auto it = pool->pooledObjects.find(prefab.get());
    return it == pool->pooledObjects.end() ? 0 : static_cast<int>(it->second.items.size());
}

int ObjectPool::CountSpawned(const TemplatePtr& prefab) {
    ObjectPool* pool = instance();
    int n = 0;
    for (auto& [id, s] : pool->spawnedObjects)
        if (s.prefab == prefab && s.obj) ++n;
    return n;
}

int ObjectPool::CountAllPooled() {
    ObjectPool* pool = instance();
    int n = 0;
    for (auto& [t, p] : pool->pooledObjects) n += static_cast<int>(p.items.size());
    return n;
}

namespace {
std::vector<GameObject*>& Prepare(std::vector<GameObject*>* list, std::vector<GameObject*>& local, bool append) {
    std::vector<GameObject*>& out = list ? *list : local;
    if (!append) out.clear();
    return out;
}
}  // namespace

std::vector<GameObject*> ObjectPool::GetPooled(const TemplatePtr& prefab, std::vector<GameObject*>* list,
                                               bool append) {
    std::vector<GameObject*> local;
    auto& out = Prepare(list, local, append);
    ObjectPool* pool = instance();
    auto it = prefab ? pool->pooledObjects.find(prefab.get()) : pool->pooledObjects.end();
    if (it != pool->pooledObjects.end())
        for (auto& ref : it->second.items)
            if (ref) out.push_back(ref.Get());
    return out;
}

std::vector<GameObject*> ObjectPool::GetSpawned(const TemplatePtr& prefab, std::vector<GameObject*>* list,
                                                bool append) {
    std::vector<GameObject*> local;
    auto& out = Prepare(list, local, append);
    ObjectPool* pool = instance();
    for (auto& [id, s] : pool->spawnedObjects)
        if (s.prefab == prefab && s.obj) out.push_back(s.obj.Get());
    return out;
}

std::vector<GameObject*> ObjectPool::GetPooledByName(std::string_view name) {
    std::vector<GameObject*> out;
    for (Transform* child : instance()->transform()->children())
        if (child->gameObject()->name().find(name) != std::string::npos) out.push_back(child->gameObject());
    return out;
}

void ObjectPool::RemovePooledByName(std::string_view name) {
    ObjectPool* pool = instance();
    std::vector<Ref<GameObject>> doomed;
    for (GameObject* go : GetPooledByName(name)) doomed.emplace_back(go);
    if (doomed.empty()) return;
    pool->StartCoroutine(pool->RemoveRoutine(std::move(doomed)));
}

engine::Task<> ObjectPool::RemoveRoutine(std::vector<Ref<GameObject>> doomed) {
    for (auto& ref : doomed) {
        if (GameObject* go = ref.Get()) Object::Destroy(go);
        co_await engine::NextFrame();
    }
}

}  // namespace game
