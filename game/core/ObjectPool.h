#pragma once
// One pool component keeps deactivated instances of templates for reuse: a spawn takes from
// the front of the template's list, a recycle appends at its end. Waiting instances live,
// deactivated, under the pool's own object.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/Singletons.h"

namespace game {

enum class StartupPoolMode : int32_t { Awake = 0, Start = 1, CallManually = 2 };

struct StartupPool {
    int size = 0;
    engine::TemplatePtr prefab;  // the template
};

class ObjectPool : public Singleton<ObjectPool> {
public:
    StartupPoolMode startupPoolMode = StartupPoolMode::Awake;
    std::vector<StartupPool> startupPools;
    bool startupPoolsCreated = false;

    // The registered pool (Singleton::instance, under the pool's own name).
    static inline engine::Ref<ObjectPool>& _instance = Singleton::instance;
    // Scratch list of the recycle-all operations, cleared after use.
    static inline std::vector<engine::Ref<engine::GameObject>> tempList;

    // The registered pool, else one found in the loaded scenes, else a new "ObjectPool".
    static ObjectPool* instance() {
        if (ObjectPool* pool = _instance.Get()) return pool;
        return FindOrCreate();
    }

    static void CreateStartupPools();
    // Creates an empty pool for a template that has none, then fills it with
    // `initialPoolSize` inactive instances. A template that already has a pool is left alone.
    static void CreatePool(const engine::TemplatePtr& prefab, int initialPoolSize);
    // Tops the template's pool up with inactive instances until it has at least `count`, waiting
    // or handed out, with room kept to record and take them all back: a steady use of up to
    // `count` at once then makes nothing. It instantiates, so it is for set-up, not for a frame.
    static void WarmPool(const engine::TemplatePtr& prefab, int count);

    static engine::GameObject* Spawn(const engine::TemplatePtr& prefab, engine::Transform* parent,
                                     const engine::Vector3& position, const engine::Quaternion& rotation);
    static engine::GameObject* Spawn(const engine::TemplatePtr& prefab, engine::Transform* parent,
                                     const engine::Vector3& position);
    static engine::GameObject* Spawn(const engine::TemplatePtr& prefab, const engine::Vector3& position,
                                     const engine::Quaternion& rotation);
    static engine::GameObject* Spawn(const engine::TemplatePtr& prefab, engine::Transform* parent);
    static engine::GameObject* Spawn(const engine::TemplatePtr& prefab, const engine::Vector3& position);
    static engine::GameObject* Spawn(const engine::TemplatePtr& prefab);
    // Spawn at a world pose under `parent` (Spawn itself takes local values), keeping the
    // instance's own world size however the parent is stretched.
    static engine::GameObject* SpawnInWorld(const engine::TemplatePtr& prefab, engine::Transform* parent,
                                            const engine::Vector3& position, const engine::Quaternion& rotation);

    // An instance from a pooled spawn goes back to its pool; anything else is destroyed.
    static void Recycle(engine::GameObject* obj);
    static void Recycle(engine::GameObject* obj, const engine::TemplatePtr& prefab);
    static void RecycleAll(const engine::TemplatePtr& prefab);
    static void RecycleAll();

    static bool IsSpawned(const engine::GameObject* obj);
    static int CountPooled(const engine::TemplatePtr& prefab);
    static int CountSpawned(const engine::TemplatePtr& prefab);
    static int CountAllPooled();
    // Fill `list` (a new one when null; cleared first unless `append`) and return it.
    static std::vector<engine::GameObject*> GetPooled(const engine::TemplatePtr& prefab,
                                                      std::vector<engine::GameObject*>* list = nullptr,
                                                      bool append = false);
    static std::vector<engine::GameObject*> GetSpawned(const engine::TemplatePtr& prefab,
                                                       std::vector<engine::GameObject*>* list = nullptr,
                                                       bool append = false);
    // Waiting objects directly under the pool whose name contains `name`.
    static std::vector<engine::GameObject*> GetPooledByName(std::string_view name);
    // Destroys those objects, one per frame, in a routine on the pool.
    static void RemovePooledByName(std::string_view name);

    void Awake() override;
    void Start() override;

private:
    // Waiting instances, oldest first: a vector read from `head`, so taking from the front and
    // appending at the end reuse the same storage once the pool is warm.
    struct Pool {
        engine::TemplatePtr prefab;
        std::vector<engine::Ref<engine::GameObject>> items;
        size_t head = 0;
        size_t Count() const { return items.size() - head; }
        void PushBack(engine::GameObject* obj);
        engine::Ref<engine::GameObject> PopFront();
    };
    struct Spawned {
        engine::Ref<engine::GameObject> obj;
        Pool* pool = nullptr;  // its template's pool (pools never move or go away); null for a hole
        engine::ObjectId id;   // the instance's identity: found by its slot, told apart by it
    };
    // Instances handed out by pooled spawns, in hand-out order, found through their object
    // slot: recording one allocates nothing once the pool is warm. Removal leaves a hole;
    // holes are squeezed out when records are added, never while the list is being walked.
    struct SpawnedTable {
        std::vector<Spawned> records;
        std::vector<int> bySlot;
        size_t holes = 0;
        int Find(const engine::GameObject* obj) const;
        void Add(engine::GameObject* obj, Pool* pool);
        void Erase(int index);
        void Compact();
        template <class F>
        void ForEach(F&& fn) const {
            for (const Spawned& s : records)
                if (s.pool) fn(s);
        }
    };

    static ObjectPool* FindOrCreate();
    static void Place(engine::GameObject* obj, engine::Transform* parent, const engine::Vector3& position,
                      const engine::Quaternion& rotation);
    // The template's pool, or null; a spawn wave asks for the same template many times over.
    Pool* FindPool(const engine::Template* prefab);
    void RecycleInto(engine::GameObject* obj, Pool& entry);
    // Whether instances spawned without a parent can stay under the pool's object: it is a root
    // at the origin, unrotated and unscaled, and active.
    bool HoldsSpawnedInstances() const;
    engine::Task<> RemoveRoutine(std::vector<engine::Ref<engine::GameObject>> doomed);

    std::unordered_map<const engine::Template*, Pool> pooledObjects;
    SpawnedTable spawnedObjects;
    const engine::Template* lastTemplate_ = nullptr;
    Pool* lastPool_ = nullptr;

    static inline engine::ResetHook reset_{[] {
        _instance.Reset();
        tempList.clear();
    }};
};

// The same operations as calls on a template or an instance.
struct ObjectPoolExtensions {
    static void CreatePool(const engine::TemplatePtr& prefab) { ObjectPool::CreatePool(prefab, 0); }
    static void CreatePool(const engine::TemplatePtr& prefab, int initialPoolSize) {
        ObjectPool::CreatePool(prefab, initialPoolSize);
    }
    template <class... A>
    static engine::GameObject* Spawn(const engine::TemplatePtr& prefab, A&&... args) {
        return ObjectPool::Spawn(prefab, std::forward<A>(args)...);
    }
    static void Recycle(engine::GameObject* obj) { ObjectPool::Recycle(obj); }
    static void RecycleAll(const engine::TemplatePtr& prefab) { ObjectPool::RecycleAll(prefab); }
    static bool IsSpawned(const engine::GameObject* obj) { return ObjectPool::IsSpawned(obj); }
    static int CountPooled(const engine::TemplatePtr& prefab) { return ObjectPool::CountPooled(prefab); }
    static int CountSpawned(const engine::TemplatePtr& prefab) { return ObjectPool::CountSpawned(prefab); }
    static std::vector<engine::GameObject*> GetPooled(const engine::TemplatePtr& prefab,
                                                      std::vector<engine::GameObject*>* list = nullptr,
                                                      bool append = false) {
        return ObjectPool::GetPooled(prefab, list, append);
    }
    static std::vector<engine::GameObject*> GetSpawned(const engine::TemplatePtr& prefab,
                                                       std::vector<engine::GameObject*>* list = nullptr,
                                                       bool append = false) {
        return ObjectPool::GetSpawned(prefab, list, append);
    }
};

}  // namespace game
