#pragma once
// The process-wide event bus: an event id and one payload, delivered at once and in order
// to the callbacks registered for that id, bucket by bucket (Early, Normal, Late). No queue,
// no deferred delivery, no filtering by sender. Main thread only.

#include <any>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Delegate.h"
#include "game/core/Singletons.h"

namespace game {

enum class DispatcherType : int32_t { Early = 0, Normal = 1, Late = 2 };

enum class EventID : int32_t {
    None = 0,
    OnFSMStateEnter = 1,
    OnFSMStateUpdate = 2,
    OnFSMStateExit = 3,
    OnAnimatorTrigger = 4,
    OnAttack = 5,
    OnDeath = 6,
    OnInit = 7,
    OnHit = 8,
    OnSwitchControl = 9,
    OnVehicleInteractEnter = 10,
    OnVehicleInteractExit = 11,
    OnWeaponChange = 12,
    OnAttackTrigger = 13,
    OnWeaponFire = 14,
    OnReborn = 15,
    OnCrosshairResize = 16,
    OnSpawnByHit = 17,
    OnWeaponPickup = 18,
    OnBuffByHit = 19,
    OnCarInteract = 100,
    OnCarChangeDoorState = 101,
    OnCarGetIn = 102,
    OnBtnJump = 1000,
    OnBtnEnterVehicle = 1001,
    OnBtnExitVehicle = 1002,
    OnBtnVehicleAccelerator = 1003,
    OnBtnVehicleBrake = 1004,
    OnBtnVehicleLeft = 1005,
    OnBtnVehicleRight = 1006,
    OnBtnAttack = 1007,
    OnBtnWeapon = 1008,
    OnUIWeaponUpdate = 1009,
    OnUIPlayerStatUpdate = 1010,
    OnUIKillAll = 1011,
    OnUIChangePlanet = 1012,
};

// A listener: one argument, the payload (an empty std::any for none).
using EventCallback = engine::Delegate<const std::any&>;

namespace detail {

// An immutable callback list shared by reference count (main thread only, so not atomic):
// a post holds the list it is delivering, so registrations and removals made by callbacks
// build a new list and never disturb the delivery in progress.
class ListenerList {
public:
    static const ListenerList* Make(std::vector<EventCallback> items);
    const std::vector<EventCallback>& items() const { return items_; }
    void Retain() const { ++refs_; }
    void Release() const {
        if (--refs_ == 0) delete this;
    }

private:
    explicit ListenerList(std::vector<EventCallback> items) : items_(std::move(items)) {}
    std::vector<EventCallback> items_;
    mutable int refs_ = 0;
};

class ListRef {
public:
    ListRef() = default;
    explicit ListRef(const ListenerList* l) : list_(l) {
        if (list_) list_->Retain();
    }
    ListRef(const ListRef& o) : ListRef(o.list_) {}
    ListRef& operator=(const ListRef& o) {
        ListRef copy(o);
        std::swap(list_, copy.list_);
        return *this;
    }
    ~ListRef() {
        if (list_) list_->Release();
    }
    const ListenerList* get() const { return list_; }
    const ListenerList* operator->() const { return list_; }
    explicit operator bool() const { return list_ != nullptr; }

private:
    const ListenerList* list_ = nullptr;
};

// Event id -> callback list. An entry may exist with an empty list (after removals) until
// the id is next posted. Small ids (all of EventID) are a direct index, others hash.
class ListenerMap {
public:
    struct Entry {
        bool present = false;
        ListRef list;  // null for an empty list
    };

    Entry* Find(int id) {
        if (id >= 0 && id < kDirect) return static_cast<size_t>(id) < direct_.size() ? &direct_[id] : nullptr;
        auto it = sparse_.find(id);
        return it == sparse_.end() ? nullptr : &it->second;
    }
    Entry& FindOrAdd(int id) {
        if (id >= 0 && id < kDirect) {
            if (static_cast<size_t>(id) >= direct_.size()) direct_.resize(static_cast<size_t>(id) + 1);
            return direct_[id];
        }
        return sparse_[id];
    }
    void Erase(int id) {
        if (id >= 0 && id < kDirect) {
            if (static_cast<size_t>(id) < direct_.size()) direct_[id] = Entry{};
        } else {
            sparse_.erase(id);
        }
    }
    bool Contains(int id) {
        Entry* e = Find(id);
        return e && e->present;
    }
    void Clear() {
        direct_.clear();
        sparse_.clear();
    }

private:
    static constexpr int kDirect = 2048;
    std::vector<Entry> direct_;
    std::unordered_map<int, Entry> sparse_;
};

}  // namespace detail

class EventDispatcher : public PersistentLazySingleton<EventDispatcher> {
public:
    // Types other than Early, Normal and Late are ignored.
    void RegisterListener(int eventID, const EventCallback& callback, DispatcherType eventType = DispatcherType::Normal);
    void RegisterListener(EventID eventID, const EventCallback& callback,
                          DispatcherType eventType = DispatcherType::Normal) {
        RegisterListener(static_cast<int>(eventID), callback, eventType);
    }
    void PostEvent(int eventID, const std::any& param = {});
    void PostEvent(EventID eventID, const std::any& param = {}) { PostEvent(static_cast<int>(eventID), param); }
    // Removes the last equal registration from each bucket.
    void RemoveListener(int eventID, const EventCallback& callback);
    void RemoveListener(EventID eventID, const EventCallback& callback) {
        RemoveListener(static_cast<int>(eventID), callback);
    }
    void ClearAllListener();

    // For tests: whether a bucket still holds an entry (possibly empty) for the id.
    bool HasEntry(int eventID, DispatcherType eventType);

private:
    detail::ListenerMap* Bucket(DispatcherType type);
    static void Register(detail::ListenerMap& map, int eventID, const EventCallback& callback);
    static void Post(detail::ListenerMap& map, int eventID, const std::any& param);
    static void Remove(detail::ListenerMap& map, int eventID, const EventCallback& callback);

    detail::ListenerMap _earlyListeners;
    detail::ListenerMap _lateListeners;
    detail::ListenerMap _normalListeners;
};

// One-call forms for components. The component argument neither filters nor identifies
// the registration.
class EventDispatcherExtension {
public:
    static void RegisterListener(const engine::Component* listener, EventID eventID, const EventCallback& callback,
                                 DispatcherType eventType = DispatcherType::Normal);
    static void PostEvent(const engine::Component* sender, EventID eventID, const std::any& param);
    static void PostEvent(const engine::Component* sender, EventID eventID);
};

// A marker component with no behaviour of its own.
class RaiseEventHelper : public engine::Behaviour {};

}  // namespace game
