#pragma once
// The process-wide event bus: an event id and one payload, delivered at once and in order
// to the callbacks registered for that id, bucket by bucket (Early, Normal, Late). No queue,
// no deferred delivery, no filtering by sender. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Any.h"
#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "game/core/EventID.h"
#include "game/core/Singletons.h"

namespace game {

enum class DispatcherType : int32_t { Early = 0, Normal = 1, Late = 2 };

// A listener: one argument, the payload (an empty engine::Any for none).
using EventCallback = engine::Delegate<const engine::Any&>;

namespace detail {

// Event id -> one registration list per bucket (the early, normal and late listener maps side
// by side, so that a post finds all three with one look-up). A bucket's entry may exist with no
// live registration (after removals) until the id is next posted. Small ids (all of EventID)
// index a fixed array, others hash. Slots never move or go away while the table lives (clearing
// only empties them), so a post can keep its slot while callbacks register new ids or clear all.
//
// A list is only appended to during a frame: a removal marks its registration with the change
// stamp of the moment, and a post calls what was registered when it began and had not been
// removed by then (a snapshot, without copying anything). Marked registrations are squeezed out
// between frames, never while a post may walk the list, once they are at least half of it, so a
// post does no bookkeeping of its own. A registration is found again for removal through the
// list's index of (target, handler), so registering and removing cost the same with two
// thousand listeners as with ten.
class ListenerTable {
public:
    // Each table is squeezed once the frame is over (an engine hook, so that an inactive
    // dispatcher object still gets it).
    ListenerTable();
    ~ListenerTable();
    ListenerTable(const ListenerTable&) = delete;
    ListenerTable& operator=(const ListenerTable&) = delete;

    static constexpr uint64_t kLive = ~uint64_t{0};
    // What a post reads, one cache line each.
    struct Registration {
        EventCallback callback;
        uint64_t removedAt = kLive;  // change stamp of its removal
    };
    // A place in an entry's index: the hash of a callback's (target, handler) and where its
    // latest live registration is (-1: an empty cell).
    struct Cell {
        uint32_t hash = 0;
        int32_t at = -1;
    };
    struct Entry {
        bool present = false;
        bool squeezeDue = false;  // queued for the end of the frame
        uint32_t live = 0;        // registrations not removed
        std::vector<Registration> items;  // in registration order
        // Per registration: the live registration of the same callback made before it, or -1.
        std::vector<int32_t> previousSame;
        // Open addressing with linear probing, at most half full; it grows, never shrinks, so a
        // warm entry allocates nothing.
        std::vector<Cell> index;
        uint32_t used = 0;
    };
    struct Slot {
        Entry buckets[3];  // indexed by DispatcherType
    };

    Slot* Find(int id) {
        if (static_cast<unsigned>(id) < kDirect) return direct_ ? &direct_[static_cast<size_t>(id)] : nullptr;
        auto it = sparse_.find(id);
        return it == sparse_.end() ? nullptr : &it->second;
    }
    const Slot* Find(int id) const { return const_cast<ListenerTable*>(this)->Find(id); }
    Slot& FindOrAdd(int id);

    void Add(Entry& entry, const EventCallback& callback);
    // Removes the last live registration equal to `callback`; false when there is none.
    bool Remove(Entry& entry, const EventCallback& callback);
    void Clear();

    // Calls what the entry held when the post began, in order. Inline: posting is on hot paths
    // (every hit).
    void Deliver(Entry& entry, const engine::Any& param) {
        if (!entry.present) return;
        const size_t count = entry.items.size();
        if (count != entry.live) {
            DeliverMarked(entry, param);
            return;
        }
        // Nothing removed before this post began: all of it is called (what callbacks remove
        // from now on is still called in this post, what they add comes after `count`). Read
        // again each time: a callback may register more and move the storage.
        for (size_t i = 0; i < count; ++i) entry.items[i].callback(param);
    }

    // Squeezes the lists queued during the frame; only call when no post is running.
    void SqueezeDue();

    // For tests and benchmarks: removed registrations still held (not yet squeezed out).
    size_t RemovedHeld() const { return removedHeld_; }

private:
    static constexpr size_t kSqueezeAt = 8;
    // The same for a list that holds removed registrations: they are skipped (an emptied list
    // is dropped instead).
    void DeliverMarked(Entry& entry, const engine::Any& param);
    // An entry emptied by removals is dropped when its id is posted.
    void Drop(Entry& entry);
    // Queues the entry for the end of the frame if removed registrations are all of it, or
    // half of it and at least a few.
    void MaybeSqueeze(Entry& entry);

    static uint32_t HashOf(const EventCallback& callback);
    // The cell of the callback's latest live registration, or null.
    static Cell* Lookup(Entry& entry, const EventCallback& callback, uint32_t hash);
    static void Insert(Entry& entry, uint32_t hash, int32_t at);
    static void Erase(Entry& entry, Cell* cell);

    // Drops the removed registrations of an entry that no post is walking.
    void Squeeze(Entry& entry);

    static constexpr unsigned kDirect = 1024;
    std::unique_ptr<Slot[]> direct_;
    std::unordered_map<int, Slot> sparse_;
    uint64_t stamp_ = 0;          // moves on with every registration and removal
    size_t removedHeld_ = 0;
    std::vector<Entry*> squeezeDue_;
    engine::Engine* engine_ = nullptr;
};

// Squeezes the listener tables at the end of each frame.
class ListenerSqueezer : public engine::EngineModule {
public:
    static constexpr int kOrder = 1000;
    static constexpr engine::HookMask kHooks = engine::Hooks(engine::EngineHook::FrameEnd);
    void OnFrameEnd() override {
        for (ListenerTable* t : tables) t->SqueezeDue();
    }
    std::vector<ListenerTable*> tables;
};

}  // namespace detail

class EventDispatcher : public PersistentLazySingleton<EventDispatcher> {
public:
    // The dispatcher; once it exists this takes no lock (the component shorthands post on hot paths).
    static EventDispatcher* Current() {
        if (EventDispatcher* d = _instance.Get()) return d;
        return Instance();
    }

    // Types other than Early, Normal and Late are ignored.
    void RegisterListener(int eventID, const EventCallback& callback,
                          DispatcherType eventType = DispatcherType::Normal);
    void RegisterListener(EventID eventID, const EventCallback& callback,
                          DispatcherType eventType = DispatcherType::Normal) {
        RegisterListener(static_cast<int>(eventID), callback, eventType);
    }
    // Early, then Normal, then Late. Each bucket's list is read when its turn comes, so a
    // callback that registers into a later bucket is already called in this post, while
    // changes to the bucket being delivered apply from the next post: one registered during
    // the post is not called in it, one removed during the post still is.
    // Inline: posting is on hot paths (every hit); an id nobody listens to costs one look-up.
    void PostEvent(int eventID, const engine::Any& param = {}) {
        detail::ListenerTable::Slot* slot = _listeners.Find(eventID);
        if (!slot) return;
        _listeners.Deliver(slot->buckets[0], param);
        _listeners.Deliver(slot->buckets[1], param);
        _listeners.Deliver(slot->buckets[2], param);
    }
    void PostEvent(EventID eventID, const engine::Any& param = {}) { PostEvent(static_cast<int>(eventID), param); }
    // Removes the last equal registration from each bucket.
    void RemoveListener(int eventID, const EventCallback& callback);
    void RemoveListener(EventID eventID, const EventCallback& callback) {
        RemoveListener(static_cast<int>(eventID), callback);
    }
    void ClearAllListener();

    // Whether anything is registered for the id: senders with a payload to fill every frame
    // (a timed state's progress) skip the work when nobody would read it.
    bool HasListeners(int eventID) const;
    bool HasListeners(EventID eventID) const { return HasListeners(static_cast<int>(eventID)); }

    // For tests: whether a bucket still holds an entry (possibly empty) for the id, and how many
    // removed registrations are still held, waiting for the end of the frame.
    bool HasEntry(int eventID, DispatcherType eventType);
    size_t RemovedRegistrationsHeld() const { return _listeners.RemovedHeld(); }

private:
    // The early, normal and late listener maps.
    detail::ListenerTable _listeners;
};

// One-call forms for components. The component argument neither filters nor identifies
// the registration.
// Without a dispatcher (after it was destroyed on quit) they do nothing.
class EventDispatcherExtension {
public:
    static void RegisterListener(const engine::Component* listener, int eventID, const EventCallback& callback,
                                 DispatcherType eventType = DispatcherType::Normal);
    static void RegisterListener(const engine::Component* listener, EventID eventID, const EventCallback& callback,
                                 DispatcherType eventType = DispatcherType::Normal) {
        RegisterListener(listener, static_cast<int>(eventID), callback, eventType);
    }
    static void PostEvent(const engine::Component*, int eventID, const engine::Any& param) {
        if (auto* d = EventDispatcher::Current()) d->PostEvent(eventID, param);
    }
    static void PostEvent(const engine::Component* sender, EventID eventID, const engine::Any& param) {
        PostEvent(sender, static_cast<int>(eventID), param);
    }
    static void PostEvent(const engine::Component* sender, int eventID) { PostEvent(sender, eventID, engine::Any{}); }
    static void PostEvent(const engine::Component* sender, EventID eventID) {
        PostEvent(sender, static_cast<int>(eventID), engine::Any{});
    }
};

// A marker component with no behaviour of its own.
class RaiseEventHelper : public engine::Behaviour {};

}  // namespace game
