#include "game/core/EventDispatcher.h"

#include <algorithm>

namespace game {

namespace detail {
const ListenerList* ListenerList::Make(std::vector<EventCallback> items) { return new ListenerList(std::move(items)); }
}  // namespace detail

using detail::ListenerMap;
using detail::ListRef;

ListenerMap* EventDispatcher::Bucket(DispatcherType type) {
    switch (type) {
        case DispatcherType::Early: return &_earlyListeners;
        case DispatcherType::Normal: return &_normalListeners;
        case DispatcherType::Late: return &_lateListeners;
    }
    return nullptr;
}

void EventDispatcher::Register(ListenerMap& map, int eventID, const EventCallback& callback) {
    auto& entry = map.FindOrAdd(eventID);
    std::vector<EventCallback> items;
    if (entry.list) items = entry.list->items();
    items.push_back(callback);
    entry.present = true;
    entry.list = ListRef(detail::ListenerList::Make(std::move(items)));
}

void EventDispatcher::Post(ListenerMap& map, int eventID, const std::any& param) {
    auto* entry = map.Find(eventID);
    if (!entry || !entry->present) return;
    if (!entry->list || entry->list->items().empty()) {
        map.Erase(eventID);
        return;
    }
    // Held for the whole delivery: callbacks may replace the entry's list.
    ListRef held = entry->list;
    for (const auto& callback : held->items()) callback(param);
}

void EventDispatcher::Remove(ListenerMap& map, int eventID, const EventCallback& callback) {
    auto* entry = map.Find(eventID);
    if (!entry || !entry->present || !entry->list) return;
    const auto& items = entry->list->items();
    auto it = std::find(items.rbegin(), items.rend(), callback);
    if (it == items.rend()) return;
    std::vector<EventCallback> rest = items;
    rest.erase(rest.begin() + (std::distance(it, items.rend()) - 1));
    entry->list = rest.empty() ? ListRef() : ListRef(detail::ListenerList::Make(std::move(rest)));
}

void EventDispatcher::RegisterListener(int eventID, const EventCallback& callback, DispatcherType eventType) {
    if (ListenerMap* map = Bucket(eventType)) Register(*map, eventID, callback);
}

void EventDispatcher::PostEvent(int eventID, const std::any& param) {
    Post(_earlyListeners, eventID, param);
    Post(_normalListeners, eventID, param);
    Post(_lateListeners, eventID, param);
}

void EventDispatcher::RemoveListener(int eventID, const EventCallback& callback) {
    Remove(_earlyListeners, eventID, callback);
    Remove(_normalListeners, eventID, callback);
    Remove(_lateListeners, eventID, callback);
}

void EventDispatcher::ClearAllListener() {
    _earlyListeners.Clear();
    _lateListeners.Clear();
    _normalListeners.Clear();
}

bool EventDispatcher::HasEntry(int eventID, DispatcherType eventType) {
    ListenerMap* map = Bucket(eventType);
    return map && map->Contains(eventID);
}

void EventDispatcherExtension::RegisterListener(const engine::Component*, EventID eventID,
                                                const EventCallback& callback, DispatcherType eventType) {
    if (auto* d = EventDispatcher::Instance()) d->RegisterListener(eventID, callback, eventType);
}

void EventDispatcherExtension::PostEvent(const engine::Component*, EventID eventID, const std::any& param) {
    if (auto* d = EventDispatcher::Instance()) d->PostEvent(eventID, param);
}

void EventDispatcherExtension::PostEvent(const engine::Component* sender, EventID eventID) {
    PostEvent(sender, eventID, std::any{});
}

}  // namespace game
