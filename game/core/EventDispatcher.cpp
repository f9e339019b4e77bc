/*
 * Changes the event bus's listener lists by copying: registering and removing each build an
 * altered copy and hand it to the table, which swaps it in and sets the old one aside. Each table
 * also enrols with a module of the current engine, which releases those old lists when the frame
 * ends, and withdraws when it is destroyed. Components can register through a static shorthand
 * that forwards to the current dispatcher.
 */
#include "game/core/EventDispatcher.h"

#include <algorithm>

namespace game {

detail::ListenerTable::ListenerTable() : engine_(engine::Engine::TryCurrent()) {
    if (engine_) engine_->Module<RetiredListReaper>().tables.push_back(this);
}

detail::ListenerTable::~ListenerTable() {
    // The table may outlive its engine, so the stored pointer is used only while that engine is
    // still the current one. When it is, the table must leave the reaper's list, or the next frame
    // end would call into a destroyed table.
    if (!engine_ || engine::Engine::TryCurrent() != engine_) return;
    if (auto* reaper = engine_->FindModule<RetiredListReaper>()) std::erase(reaper->tables, this);
}

namespace {
// Guards the cast to an index into the three-element bucket array; a value of 3 would read past
// its end.
bool IsBucket(DispatcherType type) {
    return type == DispatcherType::Early || type == DispatcherType::Normal || type == DispatcherType::Late;
}
}  // namespace

void EventDispatcher::RegisterListener(int eventID, const EventCallback& callback, DispatcherType eventType) {
    if (!IsBucket(eventType)) return;
    auto& entry = _listeners.FindOrAdd(eventID).buckets[static_cast<int>(eventType)];
    std::vector<EventCallback> items;
    if (entry.list) items = *entry.list;
    // Duplicates are kept: a callback registered twice is called twice per post and needs two
    // removals.
    items.push_back(callback);
    entry.present = true;
    _listeners.Replace(entry, std::move(items));
}

void EventDispatcher::RemoveListener(int eventID, const EventCallback& callback) {
    auto* slot = _listeners.Find(eventID);
    if (!slot) return;
    for (auto& entry : slot->buckets) {
        if (!entry.present || !entry.list) continue;
        const auto& items = *entry.list;
        auto it = std::find(items.rbegin(), items.rend(), callback);
        if (it == items.rend()) continue;
        std::vector<EventCallback> rest = items;
        // Turns the reverse iterator into a forward index. With A, B, A, C and A to remove, the
        // search stops at the second A, three steps from rend, so index 2 is erased and the first
        // A stays.
        rest.erase(rest.begin() + (std::distance(it, items.rend()) - 1));
        // The entry stays, possibly with an empty list, until the id is next posted.
        _listeners.Replace(entry, std::move(rest));
    }
}

void EventDispatcher::ClearAllListener() { _listeners.Clear(); }

bool EventDispatcher::HasEntry(int eventID, DispatcherType eventType) {
    if (!IsBucket(eventType)) return false;
    // Find never creates a slot, so asking about an unknown id leaves the table as it was.
    auto* slot = _listeners.Find(eventID);
    return slot && slot->buckets[static_cast<int>(eventType)].present;
}

void EventDispatcherExtension::RegisterListener(const engine::Component*, int eventID, const EventCallback& callback,
                                                DispatcherType eventType) {
    if (auto* d = EventDispatcher::Current()) d->RegisterListener(eventID, callback, eventType);
}

}  // namespace game
