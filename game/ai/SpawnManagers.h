#pragma once
// The scene's spawners and the lists the figures choose targets from. A spawner shot
// (OnSpawnByHit: its first fire point and the point it hit) is taken by the manager of the
// current catalog item's category: EnemiesManager for zombies and nextbots, AlliesManager for
// allies (both on the navigation mesh within kMaxNavDistance of the hit, facing the player, then
// Init), VehiclesManager for vehicles (kVehicleHeight above the hit, turned to a whole number of
// degrees). Templates come from the preloader by the item's address. A figure that dies, or
// leaves the scene for its pool, leaves its list at once, in constant time. Main thread only.

#include <utility>
#include <vector>

#include "engine/core/Any.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/core/Singletons.h"
#include "game/core/UnlockType.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class ZombieController;

// A list of scene objects with constant-time removal: figures keep their own place in it
// (ZombieController::listSlot); other objects are found by a search.
class FigureList {
public:
    const std::vector<engine::Ref<engine::GameObject>>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    bool Contains(const engine::GameObject* go) const { return IndexOf(go) >= 0; }
    void Add(engine::GameObject* go);
    // False when it is not in the list.
    bool Remove(const engine::GameObject* go);
    // A uniformly random element; null when empty.
    engine::GameObject* Random() const;
    void Clear();

private:
    int IndexOf(const engine::GameObject* go) const;
    std::vector<engine::Ref<engine::GameObject>> items_;
    std::vector<ZombieController*> figures_;  // beside items_: the figure each object is, or null
};

// Where and how far the spawners place things.
struct SpawnRules {
    static constexpr float kMaxNavDistance = 10;
    static constexpr float kVehicleHeight = 5;
};

class EnemiesManager : public Singleton<EnemiesManager, Duplicate::Replaces> {
public:
    engine::Ref<engine::Transform> tf;  // parent of what it spawns
    static constexpr int kBeam = 4;
    FigureList zombies;

    static const std::vector<engine::Ref<engine::GameObject>>& Zombies();
    static bool IsEmpty();
    static engine::GameObject* RandomZombie();
    // Drops a figure leaving the scene (it died or went back to its pool).
    static void Forget(const engine::GameObject* go);
    // An enemy from `prefab`'s pool on the navigation mesh near `at`, facing the player, made
    // ready and listed; null without a manager, off the mesh or without an instance.
    static engine::GameObject* SpawnAt(const engine::TemplatePtr& prefab, const engine::Vector3& at);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Bus handlers.
    void OnSpawnByHit(const engine::Any& payload);
    void OnDeath(const engine::Any& payload);
};

class AlliesManager : public Singleton<AlliesManager, Duplicate::Replaces> {
public:
    engine::Ref<engine::Transform> tf;  // parent of what it spawns
    static constexpr int kBeam = 0;
    FigureList soliders;

    static const std::vector<engine::Ref<engine::GameObject>>& Soliders();
    static bool IsEmpty();
    static engine::GameObject* RandomSolider();
    static void Forget(const engine::GameObject* go);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Bus handlers.
    void OnSpawnByHit(const engine::Any& payload);
    void OnDeath(const engine::Any& payload);
};

class VehiclesManager : public Singleton<VehiclesManager, Duplicate::Replaces> {
public:
    engine::Ref<engine::Transform> tf;  // parent of what it spawns
    static constexpr int kBeam = 3;
    FigureList cars;

    static const std::vector<engine::Ref<engine::GameObject>>& Cars();
    static bool IsEmpty();
    static engine::GameObject* RandomSolider();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnSpawnByHit(const engine::Any& payload);
};

}  // namespace game
