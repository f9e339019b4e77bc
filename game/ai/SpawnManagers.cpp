// The spawn managers: figure and vehicle spawns on OnSpawnByHit, the lists and their removals.
#include "game/ai/SpawnManagers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "game/ai/ZombieController.h"
#include "game/combat/EffectManager.h"
#include "game/core/AddressableHelper.h"
#include "game/core/EventDispatcher.h"
#include "game/core/ObjectPayload.h"
#include "game/core/ObjectPool.h"
#include "game/persistence/DataManager.h"
#include "game/player/PlayerController.h"

namespace game {

using engine::GameObject;
using engine::Vector3;
using Shot = std::pair<Vector3, Vector3>;

// ---- FigureList --------------------------------------------------------------------------------

int FigureList::IndexOf(const GameObject* go) const {
    // A figure holds one owner and one slot, so the slot is used only when the owner is this list.
    // A figure owned by another list, or an object without a ZombieController, goes through the
    // search below.
    if (!go) return -1;
    if (auto* z = const_cast<GameObject*>(go)->GetComponent<ZombieController>(); z && z->listOwner == this)
        return z->listSlot;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Get() == go) return static_cast<int>(i);
    return -1;
}

void FigureList::Add(GameObject* go) {
    // Duplicates are refused because a figure can remember only one slot.
    if (!go || Contains(go)) return;
    auto* z = go->GetComponent<ZombieController>();
    if (z) {
        z->listOwner = this;
        // The size before the append is the index the figure is about to take.
        z->listSlot = static_cast<int>(items_.size());
    }
    items_.emplace_back(go);
    // Pushed even when null, so both vectors keep the same length and an index means the same
    // object in each.
    figures_.push_back(z);
}

bool FigureList::Remove(const GameObject* go) {
    const int i = IndexOf(go);
    if (i < 0) return false;
    const auto at = static_cast<size_t>(i);
    if (ZombieController* z = figures_[at]) {
        z->listOwner = nullptr;
        z->listSlot = -1;
    }
    // The last element fills the gap, so order is not kept: removing B from A, B, C, D leaves A,
    // D, C, and D's slot becomes 1. A loop that removes while walking forward would skip the moved
    // element.
    items_[at] = items_.back();
    figures_[at] = figures_.back();
    // When the removed figure is itself the last, moved is that same figure, and writing its slot
    // would undo the -1 set above.
    if (ZombieController* moved = figures_[at]; moved && at + 1 < items_.size()) moved->listSlot = i;
    items_.pop_back();
    figures_.pop_back();
    return true;
}

GameObject* FigureList::Random() const {
    if (items_.empty()) return nullptr;
    return items_[static_cast<size_t>(engine::Random::Range(0, Count()))].Get();
}

void FigureList::Clear() {
    // The back-links must go with the entries; otherwise IndexOf would return an old slot into an
    // emptied list.
    for (ZombieController* z : figures_)
        if (z) {
            z->listOwner = nullptr;
            z->listSlot = -1;
        }
    items_.clear();
    figures_.clear();
}

// ---- spawning ----------------------------------------------------------------------------------

namespace {

// Null when no item is selected, its category is not among those asked for, it has no template
// path or the prefab is not found. All the managers listen to the same shot event, and this
// category test keeps the others from acting on it.
engine::TemplatePtr CurrentTemplate(std::initializer_list<ItemCategory> categories) {
    const std::shared_ptr<ItemIngameData> item = DataManager::CurrentItem();
    if (!item || std::find(categories.begin(), categories.end(), item->category) == categories.end()) return nullptr;
    engine::TemplatePtr prefab;
    if (!item->templatePath || !AddressableHelper::TryGetPrefab(*item->templatePath, prefab)) return nullptr;
    return prefab;
}

// The handlers test the result for null before use. In the pair, first is the fire point and
// second the point hit.
const Shot* ShotOf(const engine::Any& payload) { return engine::any_cast<Shot>(&payload); }

// On the navigation mesh within kMaxNavDistance of `at`, facing the player; null when the mesh
// is not that near or the pool gives nothing.
GameObject* PlaceFigure(engine::Transform* parent, const engine::TemplatePtr& prefab, const Vector3& at, FigureList& list) {
    engine::NavMeshHit nav;
    if (!engine::NavMesh::SamplePosition(at, nav, SpawnRules::kMaxNavDistance, engine::NavMesh::AllAreas)) return nullptr;
    engine::Quaternion facing = engine::Quaternions::identity;
    if (engine::Transform* player = PlayerController::Tf()) {
        // Flattened so the figure stays upright. The direction is taken from the requested point,
        // not from the mesh point it is moved to.
        Vector3 d = player->position() - at;
        d.y = 0;
        // With the player straight above or below there is no horizontal direction, and
        // normalizing a zero vector would give NaN, so the figure keeps the identity rotation.
        if (std::sqrt(d.x * d.x + d.z * d.z) > 1e-5f) facing = engine::Quaternions::LookRotation(glm::normalize(d));
    }
    GameObject* go = ObjectPool::SpawnInWorld(prefab, parent, nav.position, facing);
    if (!go) return nullptr;
    // Init comes before Add, so a figure is made ready before it can be picked from the list.
    if (auto* z = go->GetComponent<ZombieController>()) z->Init();
    list.Add(go);
    return go;
}

GameObject* SpawnFigure(engine::Transform* parent, const engine::TemplatePtr& prefab, const Shot& shot, FigureList& list,
                        int beam) {
    GameObject* go = PlaceFigure(parent, prefab, shot.second, list);
    // The beam is drawn only for a successful spawn and ends at the point hit, which may differ
    // from where the figure stands on the mesh.
    if (go) EffectManager::SpawnBean(shot.first, shot.second, beam, 1, 1, 0.25f);
    return go;
}

template <class M>
void Listen(M* self, bool on, bool deaths) {
    using CB = EventCallback;
    if (on) {
        auto* bus = EventDispatcher::Instance();
        if (!bus) return;
        bus->RegisterListener(EventID::OnSpawnByHit, CB::Bind<&M::OnSpawnByHit>(self));
        // The requires test drops this branch for a manager without an OnDeath member, so the
        // template still compiles for VehiclesManager.
        if constexpr (requires { &M::OnDeath; })
            if (deaths) bus->RegisterListener(EventID::OnDeath, CB::Bind<&M::OnDeath>(self));
    } else if (!EventDispatcher::IsQuitting()) {
        auto* bus = EventDispatcher::Current();
        if (!bus) return;
        // Removal binds the callback afresh, so it has to name the same method and object as the
        // registration above.
        bus->RemoveListener(EventID::OnSpawnByHit, CB::Bind<&M::OnSpawnByHit>(self));
        if constexpr (requires { &M::OnDeath; })
            if (deaths) bus->RemoveListener(EventID::OnDeath, CB::Bind<&M::OnDeath>(self));
    }
}

}  // namespace

// ---- EnemiesManager ----------------------------------------------------------------------------

void EnemiesManager::Awake() {
    Singleton::Awake();
    tf = transform();
}
void EnemiesManager::OnEnable() { Listen(this, true, true); }
void EnemiesManager::OnDisable() { Listen(this, false, true); }

// Returns the live list, or a shared empty one without a manager, so callers need no null check.
// Since a removal reorders the list, a caller that may cause deaths while looping should walk a
// copy.
const std::vector<engine::Ref<GameObject>>& EnemiesManager::Zombies() {
    static const std::vector<engine::Ref<GameObject>> none;
    return instance ? instance->zombies.Items() : none;
}
bool EnemiesManager::IsEmpty() { return !instance || instance->zombies.Empty(); }
GameObject* EnemiesManager::RandomZombie() { return instance ? instance->zombies.Random() : nullptr; }
// Forgetting a figure that OnDeath has already removed does nothing, so both may happen for one
// figure in either order.
void EnemiesManager::Forget(const GameObject* go) {
    if (instance) instance->zombies.Remove(go);
}

// Spawns without a shot: the current catalog item is not consulted and no beam is drawn.
GameObject* EnemiesManager::SpawnAt(const engine::TemplatePtr& prefab, const Vector3& at) {
    if (!instance || !prefab) return nullptr;
    return PlaceFigure(instance->tf.Get(), prefab, at, instance->zombies);
}

void EnemiesManager::OnSpawnByHit(const engine::Any& payload) {
    const Shot* shot = ShotOf(payload);
    if (!shot) return;
    if (auto prefab = CurrentTemplate({ItemCategory::Enemy, ItemCategory::Nextbot}))
        SpawnFigure(tf.Get(), prefab, *shot, zombies, kBeam);
}

// The death may be of a figure from another list, or the payload may hold no object; Remove then
// finds nothing and leaves the list as it is.
void EnemiesManager::OnDeath(const engine::Any& payload) { zombies.Remove(ObjectOfPayload(payload)); }

// ---- AlliesManager -----------------------------------------------------------------------------

void AlliesManager::Awake() {
    Singleton::Awake();
    tf = transform();
}
void AlliesManager::OnEnable() { Listen(this, true, true); }
void AlliesManager::OnDisable() { Listen(this, false, true); }

const std::vector<engine::Ref<GameObject>>& AlliesManager::Soliders() {
    static const std::vector<engine::Ref<GameObject>> none;
    return instance ? instance->soliders.Items() : none;
}
bool AlliesManager::IsEmpty() { return !instance || instance->soliders.Empty(); }
GameObject* AlliesManager::RandomSolider() { return instance ? instance->soliders.Random() : nullptr; }
void AlliesManager::Forget(const GameObject* go) {
    if (instance) instance->soliders.Remove(go);
}

// Follows the same path as the enemies' handler, but accepts only the Ally category and uses this
// manager's list and beam.
void AlliesManager::OnSpawnByHit(const engine::Any& payload) {
    const Shot* shot = ShotOf(payload);
    if (!shot) return;
    if (auto prefab = CurrentTemplate({ItemCategory::Ally})) SpawnFigure(tf.Get(), prefab, *shot, soliders, kBeam);
}

void AlliesManager::OnDeath(const engine::Any& payload) { soliders.Remove(ObjectOfPayload(payload)); }

// ---- VehiclesManager ---------------------------------------------------------------------------

void VehiclesManager::Awake() {
    Singleton::Awake();
    tf = transform();
}
// The last argument is false because this manager has no death handler to register.
void VehiclesManager::OnEnable() { Listen(this, true, false); }
void VehiclesManager::OnDisable() { Listen(this, false, false); }

const std::vector<engine::Ref<GameObject>>& VehiclesManager::Cars() {
    static const std::vector<engine::Ref<GameObject>> none;
    return instance ? instance->cars.Items() : none;
}
bool VehiclesManager::IsEmpty() { return !instance || instance->cars.Empty(); }
GameObject* VehiclesManager::RandomSolider() { return instance ? instance->cars.Random() : nullptr; }

void VehiclesManager::OnSpawnByHit(const engine::Any& payload) {
    const Shot* shot = ShotOf(payload);
    if (!shot) return;
    // Looks the item up here rather than through CurrentTemplate, whose null result would not tell
    // a missing template, which is logged below, from an item of another category, which is
    // silently ignored.
    const std::shared_ptr<ItemIngameData> item = DataManager::CurrentItem();
    if (!item || item->category != ItemCategory::Vehicle || !item->templatePath) return;
    engine::TemplatePtr prefab;
    if (!AddressableHelper::TryGetPrefab(*item->templatePath, prefab)) {
        // The vehicle templates are their own room's work; until one is there, say what is missing.
        engine::Debug::LogWarning("[VehiclesManager] no template for '" + *item->templatePath + "'");
        return;
    }
    const float yaw = static_cast<float>(engine::Random::Range(0, 360));
    // Vehicles skip the navigation mesh: a hit at height 2 spawns one at height 7, wherever the
    // hit lies.
    GameObject* go = ObjectPool::SpawnInWorld(prefab, tf.Get(), shot->second + Vector3(0, SpawnRules::kVehicleHeight, 0),
                                              engine::Quaternions::Euler(0, yaw, 0));
    if (!go) return;
    // A vehicle without a ZombieController gets a null entry in figures_ and is found by search,
    // not by slot.
    cars.Add(go);
    EffectManager::SpawnBean(shot->first, shot->second, kBeam, 1, 1, 0.25f);
}

}  // namespace game
