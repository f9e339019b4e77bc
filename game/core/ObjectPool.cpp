/*
 * Reuses instances of templates instead of creating and destroying them each time. Every pooled
 * template has a Pool, a first-in first-out list of inactive instances, and SpawnedTable records
 * which pool each instance in use came from. Spawn takes the oldest waiting instance or makes one,
 * records it, places it and activates it; Recycle drops the record, appends the instance to its
 * pool and deactivates it. Records and the lookup cache hold plain Pool pointers, so a pool's
 * address must not change while they refer to it.
 */
#include "game/core/ObjectPool.h"

namespace game {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::TemplatePtr;
using engine::Transform;
using engine::Vector3;

// Popping only advances `head`, so used-up places gather at the front. With 5 items and head 3,
// the first 3 are erased, 2 move down and the new one becomes the third. An erase never moves more
// entries than it removes, which keeps the average cost of a push constant.
void ObjectPool::Pool::PushBack(GameObject* obj) {
    // Storage before `head` is reused once it is at least half of the list.
    if (head > 0 && head * 2 >= items.size()) {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
    items.emplace_back(obj);
}

// The caller must make sure the list is not empty. The returned reference may be null if the
// object was destroyed while it waited.
Ref<GameObject> ObjectPool::Pool::PopFront() {
    Ref<GameObject> front = items[head++];
    if (head == items.size()) {
        items.clear();
        head = 0;
    }
    return front;
}

// Finds a record by the slot number in the object's id, without searching the records. The answer
// is -1 when the slot lies past the table, has no record or belongs to a record with another id.
int ObjectPool::SpawnedTable::Find(const GameObject* obj) const {
    // A live object's identity is its own: no record of an older object in the slot matches.
    const engine::ObjectId id = obj->Id();
    if (id.slot >= bySlot.size()) return -1;
    int index = bySlot[id.slot];
    return (index >= 0 && records[static_cast<size_t>(index)].id == id) ? index : -1;
}

void ObjectPool::SpawnedTable::Add(GameObject* obj, Pool* pool) {
    // An object has at most one record, so an old one goes before the new one is appended.
    if (int old = Find(obj); old >= 0) Erase(old);
    // Compacting waits for more than 16 holes that make up at least half of the records: 17 holes
    // among 34 qualify, 16 among 20 do not. It must come before records.size() is taken as the new
    // index, since it changes that size.
    if (holes > 16 && holes * 2 >= records.size()) Compact();
    const engine::ObjectId id = obj->Id();
    if (id.slot >= bySlot.size()) bySlot.resize(id.slot + 1, -1);
    bySlot[id.slot] = static_cast<int>(records.size());
    records.push_back(Spawned{obj, pool, id});
}

// Leaves a hole, marked by a null pool, instead of shifting later records. Indexes held in bySlot
// stay right, and a loop over the records by index may erase as it goes.
void ObjectPool::SpawnedTable::Erase(int index) {
    Spawned& s = records[static_cast<size_t>(index)];
    // Erasing a hole does nothing, so `holes` is not counted twice.
    if (!s.pool) return;
    // The slot may have passed to a newer object with its own record; its entry is cleared only
    // while it still points here.
    if (s.id.slot < bySlot.size() && bySlot[s.id.slot] == index) bySlot[s.id.slot] = -1;
    s = Spawned{};
    // Holes at the end are dropped at once, so they never need compacting. For A, hole, C, erasing
    // C removes C and then the hole, which leaves A alone and `holes` at 0.
    if (static_cast<size_t>(index) + 1 == records.size()) {
        records.pop_back();
        while (!records.empty() && !records.back().pool) {
            records.pop_back();
            --holes;
        }
        return;
    }
    ++holes;
}

void ObjectPool::SpawnedTable::Compact() {
    // Squeeze the holes out, keeping the order.
    size_t w = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        if (!records[r].pool) continue;
        const uint32_t slot = records[r].id.slot;
        // The slot's index follows its record to the new place, but only if it still refers to
        // this record. It is compared with the old index r, so this has to happen before the move.
        if (slot < bySlot.size() && bySlot[slot] == static_cast<int>(r)) bySlot[slot] = static_cast<int>(w);
        if (w != r) records[w] = std::move(records[r]);
        ++w;
    }
    records.resize(w);
    holes = 0;
}

ObjectPool* ObjectPool::FindOrCreate() {
    if (auto* found = Object::FindObjectOfType<ObjectPool>(true)) {
        _instance = found;
        return found;
    }
    GameObject* go = GameObject::Create("ObjectPool");
    // HoldsSpawnedInstances tests for exactly this pose. A pool object placed elsewhere could not
    // hold instances spawned without a parent.
    go->transform()->SetPositionAndRotation(engine::Vectors::zero, engine::Quaternions::identity);
    ObjectPool* pool = go->AddComponent<ObjectPool>();
    // Inside a scene or template build Awake comes later; the new pool serves from now on.
    if (!_instance) _instance = pool;
    return _instance.Get();
}

// Registration comes first because CreateStartupPools reaches the pool through instance().
void ObjectPool::Awake() {
    RegisterInstance();
    if (startupPoolMode == StartupPoolMode::Awake) CreateStartupPools();
}

void ObjectPool::Start() {
    if (startupPoolMode == StartupPoolMode::Start) CreateStartupPools();
}

void ObjectPool::CreateStartupPools() {
    ObjectPool* pool = instance();
    if (pool->startupPoolsCreated) return;
    // Set before the loop, so a call made by code that runs during the loop returns at once
    // instead of building the pools again.
    pool->startupPoolsCreated = true;
    auto pools = pool->startupPools;  // CreatePool may run Awake of templates that touch the list
    for (auto& p : pools) CreatePool(p.prefab, p.size);
}

void ObjectPool::CreatePool(const TemplatePtr& prefab, int initialPoolSize) {
    if (!prefab) return;
    ObjectPool* pool = instance();
    // An existing pool is left as it is, even if a larger size is asked for; WarmPool is the way
    // to add to one.
    if (pool->pooledObjects.count(prefab.get())) return;
    auto& entry = pool->pooledObjects[prefab.get()];
    entry.prefab = prefab;
    pool->lastTemplate_ = nullptr;
    // A pool without instances still matters: from now on Spawn records this template's instances,
    // and Recycle keeps them instead of destroying them.
    if (initialPoolSize < 1) return;
    // Copies are made inactive, so they do not wake up before they are spawned.
    bool wasActive = prefab->activeSelf();
    prefab->SetActive(false);
    while (static_cast<int>(entry.Count()) < initialPoolSize) {
        GameObject* obj = Object::Instantiate(*prefab, pool->transform());
        obj->PrepareActivation();  // its first spawn then lists nothing afresh
        entry.PushBack(obj);
    }
    prefab->SetActive(wasActive);
}

// Tops a pool up to `count` instances in total, creating the pool if needed. Those in use count
// too: with 3 waiting and 4 spawned, a count of 10 makes 3 more.
void ObjectPool::WarmPool(const TemplatePtr& prefab, int count) {
    if (!prefab || count < 1) return;
    ObjectPool* pool = instance();
    auto& entry = pool->pooledObjects[prefab.get()];
    if (!entry.prefab) entry.prefab = prefab;
    int have = static_cast<int>(entry.Count()) + CountSpawned(prefab);
    if (have >= count) return;
    // The waiting list holds at most twice its content before it is squeezed (PushBack).
    entry.items.reserve(entry.head + 2 * static_cast<size_t>(count) + 2);
    // Room in the lists is made here, ahead of use, so that later spawning and recycling has less
    // growing to do.
    auto& table = pool->spawnedObjects;
    table.records.reserve(table.records.size() + static_cast<size_t>(count - have));
    bool wasActive = prefab->activeSelf();
    prefab->SetActive(false);
    for (; have < count; ++have) {
        GameObject* obj = Object::Instantiate(*prefab, pool->transform());
        obj->PrepareActivation();
        // Gives the copy's slot its place now, so that Add need not enlarge the table when the
        // copy is first spawned.
        if (obj->Id().slot >= table.bySlot.size()) table.bySlot.resize(obj->Id().slot + 1, -1);
        entry.PushBack(obj);
    }
    prefab->SetActive(wasActive);
}

// Position and rotation are local to `parent`. Activation comes last, so code woken by it finds
// the parent, pose and scale already set.
void ObjectPool::Place(GameObject* obj, Transform* parent, const Vector3& position, const Quaternion& rotation) {
    Transform* t = obj->transform();
    if (t->parent() != parent) t->SetParent(parent, false);
    t->SetLocalPositionAndRotation(position, rotation);
    // A reused instance may still carry the scale SpawnInWorld gave it. The scale becomes one on
    // each spawn, whatever the template had.
    if (t->localScale() != engine::Vectors::one) t->SetLocalScale(engine::Vectors::one);
    obj->SetActive(true);
}

// Remembers the last template found, so a run of spawns of one template skips the map. A miss is
// not remembered, so a pool created later is still found.
ObjectPool::Pool* ObjectPool::FindPool(const engine::Template* prefab) {
    if (prefab == lastTemplate_) return lastPool_;
    auto it = pooledObjects.find(prefab);
    if (it == pooledObjects.end()) return nullptr;
    lastTemplate_ = prefab;
    lastPool_ = &it->second;
    return lastPool_;
}

GameObject* ObjectPool::Spawn(const TemplatePtr& prefab, Transform* parent, const Vector3& position,
                              const Quaternion& rotation) {
    if (!prefab) return nullptr;
    ObjectPool* pool = instance();
    Pool* entry = pool->FindPool(prefab.get());
    if (!entry) {
        // A template without a pool gets a plain instance and no record, so IsSpawned is false for
        // it and Recycle(obj) destroys it.
        GameObject* obj = Object::Instantiate(*prefab);
        Place(obj, parent, position, rotation);
        return obj;
    }
    GameObject* obj = nullptr;
    while (!obj && entry->Count() > 0) obj = entry->PopFront().Get();  // null when destroyed while it waited
    // An exhausted pool grows: the new instance is recorded like a reused one and joins the
    // waiting list when recycled.
    if (!obj) obj = Object::Instantiate(*prefab);
    // Recorded before activation, so code woken by it already sees it as spawned.
    pool->spawnedObjects.Add(obj, entry);
    // Without a parent it stays where it waited, under the pool's object, which lies at the
    // origin: the same world pose as at a scene root, and no re-parenting either way.
    if (!parent && pool->HoldsSpawnedInstances()) parent = pool->transform();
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

// Takes a world pose, converts it to the parent's local space for Spawn, then corrects the scale
// so the parent's own scale does not stretch the instance.
GameObject* ObjectPool::SpawnInWorld(const TemplatePtr& prefab, Transform* parent, const Vector3& position,
                                     const Quaternion& rotation) {
    if (!parent) return Spawn(prefab, nullptr, position, rotation);
    // World rotation is the parent's rotation times the local one, so the inverse of the parent's
    // on the left gives the local part.
    const Quaternion local = glm::inverse(parent->rotation()) * rotation;
    GameObject* obj = Spawn(prefab, parent, parent->InverseTransformPoint(position), local);
    if (!obj) return nullptr;
    // Each axis is shrunk by what the parent's scale does to it (level blocks are scaled primitives).
    const Vector3 parentScale = parent->lossyScale();
    Vector3 scale(1);
    for (int i = 0; i < 3; ++i) {
        Vector3 axis(0);
        axis[i] = 1;
        // Measures how long a unit step along the instance's axis becomes under the parent's
        // scale. With a parent scale of (2, 1, 1) and no local rotation, x gives 2 and so a scale
        // of 0.5. Turned 90 degrees about z, the instance's x lies along the parent's y and keeps
        // 1.
        const float stretch = glm::length((local * axis) * parentScale);
        // An axis the parent flattens to nothing keeps scale 1, which avoids a division by zero.
        if (stretch > 1e-6f) scale[i] = 1 / stretch;
    }
    obj->transform()->SetLocalScale(scale);
    return obj;
}

void ObjectPool::Recycle(GameObject* obj) {
    if (!obj) return;
    ObjectPool* pool = instance();
    // The record names the pool, so the caller need not know the template. It is erased before
    // RecycleInto, so code run by the deactivation no longer sees the object as spawned.
    if (int index = pool->spawnedObjects.Find(obj); index >= 0) {
        Pool* entry = pool->spawnedObjects.records[static_cast<size_t>(index)].pool;
        pool->spawnedObjects.Erase(index);
        pool->RecycleInto(obj, *entry);
        return;
    }
    // Without a record there is no pool to return to, so the object is destroyed. That covers
    // instances of templates without a pool, and also an object that was recycled before, since
    // its record went then.
    obj->transform()->SetParent(pool->transform());
    Object::Destroy(obj);
}

void ObjectPool::Recycle(GameObject* obj, const TemplatePtr& prefab) {
    if (!obj || !prefab) return;
    ObjectPool* pool = instance();
    Pool* entry = pool->FindPool(prefab.get());
    // Naming the template is enough to start a pool, so an instance spawned before the template
    // had one can still be kept for reuse.
    if (!entry) {
        entry = &pool->pooledObjects[prefab.get()];
        entry->prefab = prefab;
    }
    if (int index = pool->spawnedObjects.Find(obj); index >= 0) pool->spawnedObjects.Erase(index);
    pool->RecycleInto(obj, *entry);
}

// Tells whether a child of the pool's object looks the same as an object at the scene root. An
// inactive pool object would hide the child, and a parent, offset, rotation or scale could shift
// its world pose; Spawn then leaves the parent null.
bool ObjectPool::HoldsSpawnedInstances() const {
    const GameObject* go = gameObject();
    const Transform* t = go->transform();
    return go->activeInHierarchy() && !t->parent() && t->localPosition() == engine::Vectors::zero &&
           t->localRotation() == engine::Quaternions::identity && t->localScale() == engine::Vectors::one;
}

void ObjectPool::RecycleInto(GameObject* obj, Pool& entry) {
    entry.PushBack(obj);
    // Local values as they are: Spawn sets them all again, and a waiting instance is never seen.
    if (Transform* t = obj->transform(); t->parent() != transform()) t->SetParent(transform(), false);
    obj->SetActive(false);
}

void ObjectPool::RecycleAll(const TemplatePtr& prefab) {
    ObjectPool* pool = instance();
    tempList.clear();
    auto& table = pool->spawnedObjects;
    // The size is read again on each turn because Erase may drop records from the end. Recycling
    // waits for a second pass, since it erases records and runs code through deactivation.
    for (size_t i = 0; i < table.records.size(); ++i) {
        const Spawned& s = table.records[i];
        if (!s.pool || s.pool->prefab != prefab) continue;
        if (s.obj)
            tempList.push_back(s.obj);
        else
            table.Erase(static_cast<int>(i));  // destroyed meanwhile: only forgotten
    }
    // Each reference is resolved only when its turn comes, so an object destroyed by an earlier
    // recycle is skipped.
    for (auto& ref : tempList)
        if (GameObject* obj = ref.Get()) Recycle(obj, prefab);
    tempList.clear();
}

void ObjectPool::RecycleAll() {
    ObjectPool* pool = instance();
    tempList.clear();
    // Keeps the template beside each object, because the record that leads to it is erased on
    // recycling.
    std::vector<std::pair<Ref<GameObject>, TemplatePtr>> live;
    auto& table = pool->spawnedObjects;
    for (size_t i = 0; i < table.records.size(); ++i) {
        const Spawned& s = table.records[i];
        if (!s.pool) continue;
        if (s.obj)
            live.emplace_back(s.obj, s.pool->prefab);
        else
            table.Erase(static_cast<int>(i));
    }
    for (auto& [ref, prefab] : live) tempList.push_back(ref);
    for (auto& [ref, prefab] : live)
        if (GameObject* obj = ref.Get()) Recycle(obj, prefab);
    tempList.clear();
}

bool ObjectPool::IsSpawned(const GameObject* obj) {
    if (!obj) return false;
    return instance()->spawnedObjects.Find(obj) >= 0;
}

int ObjectPool::CountPooled(const TemplatePtr& prefab) {
    if (!prefab) return 0;
    ObjectPool* pool = instance();
    auto it = pool->pooledObjects.find(prefab.get());
    return it == pool->pooledObjects.end() ? 0 : static_cast<int>(it->second.Count());
}

// Walks the records of all templates, so its cost grows with everything spawned, not just with
// this template. Objects destroyed while in use are left out.
int ObjectPool::CountSpawned(const TemplatePtr& prefab) {
    ObjectPool* pool = instance();
    int n = 0;
    pool->spawnedObjects.ForEach([&](const Spawned& s) {
        if (s.pool->prefab == prefab && s.obj) ++n;
    });
    return n;
}

int ObjectPool::CountAllPooled() {
    ObjectPool* pool = instance();
    int n = 0;
    for (auto& [t, p] : pool->pooledObjects) n += static_cast<int>(p.Count());
    return n;
}

namespace {
// Picks the caller's list, or the local one if none was given. Without `append`, earlier content
// is cleared first.
std::vector<GameObject*>& Prepare(std::vector<GameObject*>* list, std::vector<GameObject*>& local, bool append) {
    std::vector<GameObject*>& out = list ? *list : local;
    if (!append) out.clear();
    return out;
}
}  // namespace

// The result is returned as a copy even when the caller passes a list, and with `append` it
// includes what the list held before. A null template adds nothing.
std::vector<GameObject*> ObjectPool::GetPooled(const TemplatePtr& prefab, std::vector<GameObject*>* list,
                                               bool append) {
    std::vector<GameObject*> local;
    auto& out = Prepare(list, local, append);
    ObjectPool* pool = instance();
    auto it = prefab ? pool->pooledObjects.find(prefab.get()) : pool->pooledObjects.end();
    if (it != pool->pooledObjects.end()) {
        auto& items = it->second.items;
        // Starts at `head`, since the places before it were already handed out, and skips
        // instances destroyed while they waited.
        for (size_t i = it->second.head; i < items.size(); ++i)
            if (items[i]) out.push_back(items[i].Get());
    }
    return out;
}

// Add appends and Compact keeps the order, so the result runs from the instance spawned longest
// ago to the latest.
std::vector<GameObject*> ObjectPool::GetSpawned(const TemplatePtr& prefab, std::vector<GameObject*>* list,
                                                bool append) {
    std::vector<GameObject*> local;
    auto& out = Prepare(list, local, append);
    ObjectPool* pool = instance();
    pool->spawnedObjects.ForEach([&](const Spawned& s) {
        if (s.pool->prefab == prefab && s.obj) out.push_back(s.obj.Get());
    });
    return out;
}

// Searches the children of the pool's object, not the waiting lists, and matches any part of the
// name: "Crate" also finds "BigCrate".
std::vector<GameObject*> ObjectPool::GetPooledByName(std::string_view name) {
    std::vector<GameObject*> out;
    // The waiting ones: instances spawned without a parent live here too, active.
    for (Transform* child : instance()->transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeSelf() && go->name().find(name) != std::string::npos) out.push_back(go);
    }
    return out;
}

void ObjectPool::RemovePooledByName(std::string_view name) {
    ObjectPool* pool = instance();
    std::vector<Ref<GameObject>> doomed;
    // Held as references because the removal is spread over later frames, and an object may be
    // destroyed by other code before its turn.
    for (GameObject* go : GetPooledByName(name)) doomed.emplace_back(go);
    if (doomed.empty()) return;
    pool->StartCoroutine(pool->RemoveRoutine(std::move(doomed)));
}

// Destroys at most one object per frame to spread the cost, so 30 objects take 30 frames. The
// waiting lists are not edited: Spawn passes over the null references left behind. The vector is
// taken by value so that it lives in the coroutine's frame between steps.
engine::Task<> ObjectPool::RemoveRoutine(std::vector<Ref<GameObject>> doomed) {
    for (auto& ref : doomed) {
        if (GameObject* go = ref.Get()) Object::Destroy(go);
        co_await engine::NextFrame();
    }
}

}  // namespace game
