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

// Event id -> one callback list per bucket (the early, normal and late listener maps side by
// side, so that a post finds all three with one look-up). A bucket's entry may exist with an
// empty list (after removals) until the id is next posted. Small ids (all of EventID) index a
// fixed array, others hash. Slots never move or go away while the table lives (clearing only
// empties them), so a post can keep its slot while callbacks register new ids or clear all.
//
// Lists are immutable: registering or removing builds a new list and retires the old one.
// Retired lists are freed only between frames, never while a post may still be walking them,
// so a post needs no bookkeeping of its own.
class ListenerTable {
public:
    // Each table frees its retired lists once the frame is over (an engine hook, so that an
    // inactive dispatcher object does not keep them).
    ListenerTable();
    ~ListenerTable();
    ListenerTable(const ListenerTable&) = delete;
    ListenerTable& operator=(const ListenerTable&) = delete;

    using List = std::vector<EventCallback>;
    struct Entry {
        bool present = false;
        const EventCallback* first = nullptr;
        const EventCallback* last = nullptr;
        std::unique_ptr<const List> list;  // null for an empty list
    };
    struct Slot {
        Entry buckets[3];  // indexed by DispatcherType
    };

    Slot* Find(int id) {
        if (static_cast<unsigned>(id) < kDirect) return direct_ ? &direct_[static_cast<size_t>(id)] : nullptr;
        auto it = sparse_.find(id);
        return it == sparse_.end() ? nullptr : &it->second;
    }
    Slot& FindOrAdd(int id) {
        if (static_cast<unsigned>(id) < kDirect) {
            if (!direct_) direct_ = std::make_unique<Slot[]>(kDirect);
            return direct_[static_cast<size_t>(id)];
        }
        return sparse_[id];
    }
    // Gives the entry a new list (null or empty: an empty list), retiring the old one.
    void Replace(Entry& entry, List next) {
        if (entry.list) retired_.push_back(std::move(entry.list));
        if (next.empty()) {
            entry.first = entry.last = nullptr;
            return;
        }
        auto list = std::make_unique<const List>(std::move(next));
        entry.first = list->data();
        entry.last = list->data() + list->size();
        entry.list = std::move(list);
    }
    void Drop(Entry& entry) {
        Replace(entry, {});
        entry.present = false;
    }
    void Clear() {
        auto clear = [this](Slot& slot) {
            for (auto& e : slot.buckets) Drop(e);
        };
        if (direct_)
            for (size_t i = 0; i < kDirect; ++i) clear(direct_[i]);
        for (auto& [id, slot] : sparse_) clear(slot);
    }
    // Frees retired lists; only call when no post is running.
    void FreeRetired() { retired_.clear(); }
    size_t RetiredCount() const { return retired_.size(); }

private:
    static constexpr unsigned kDirect = 1024;
    std::unique_ptr<Slot[]> direct_;
    std::unordered_map<int, Slot> sparse_;
    std::vector<std::unique_ptr<const List>> retired_;
    engine::Engine* engine_ = nullptr;
};

// Frees the retired lists of every listener table at the end of each frame.
class RetiredListReaper : public engine::EngineModule {
public:
    static constexpr int kOrder = 1000;
    static constexpr engine::HookMask kHooks = engine::Hooks(engine::EngineHook::FrameEnd);
    void OnFrameEnd() override {
        for (ListenerTable* t : tables) t->FreeRetired();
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
    // changes to the bucket being delivered apply from the next post.
    // Inline: posting is on hot paths (every hit); an id nobody listens to costs one look-up.
    void PostEvent(int eventID, const engine::Any& param = {}) {
        detail::ListenerTable::Slot* slot = _listeners.Find(eventID);
        if (!slot) return;
        Deliver(slot->buckets[0], param);
        Deliver(slot->buckets[1], param);
        Deliver(slot->buckets[2], param);
    }
    void PostEvent(EventID eventID, const engine::Any& param = {}) { PostEvent(static_cast<int>(eventID), param); }
    // Removes the last equal registration from each bucket.
    void RemoveListener(int eventID, const EventCallback& callback);
    void RemoveListener(EventID eventID, const EventCallback& callback) {
        RemoveListener(static_cast<int>(eventID), callback);
    }
    void ClearAllListener();

    // For tests: whether a bucket still holds an entry (possibly empty) for the id, and how many
    // replaced lists wait for the end of the frame.
    bool HasEntry(int eventID, DispatcherType eventType);
    size_t RetiredListCount() const { return _listeners.RetiredCount(); }

private:
    void Deliver(detail::ListenerTable::Entry& entry, const engine::Any& param) {
        if (!entry.present) return;
        if (entry.first == entry.last) {
            entry.present = false;  // emptied by removals: dropped now
            return;
        }
        // The list read now is delivered in full: callbacks that change the entry make a new
        // list, and this one stays alive until the frame ends.
        const EventCallback* end = entry.last;
        for (const EventCallback* it = entry.first; it != end; ++it) (*it)(param);
    }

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
