// The event bus: registration lists with removal marks, and the index that finds a
// registration again.
#include "game/core/EventDispatcher.h"

#include <algorithm>
#include <functional>

namespace game {

using detail::ListenerTable;

// Without a current engine the table joins no squeezer, and queued entries then wait until
// SqueezeDue is called some other way.
ListenerTable::ListenerTable() : engine_(engine::Engine::TryCurrent()) {
    if (engine_) engine_->Module<detail::ListenerSqueezer>().tables.push_back(this);
}

// The squeezer holds raw pointers and calls each one at the frame's end, so the table must leave
// its list. The stored engine is followed only while it is still the current one.
ListenerTable::~ListenerTable() {
    if (!engine_ || engine::Engine::TryCurrent() != engine_) return;
    if (auto* squeezer = engine_->FindModule<detail::ListenerSqueezer>()) std::erase(squeezer->tables, this);
}

ListenerTable::Slot& ListenerTable::FindOrAdd(int id) {
    // The cast turns negative ids into large values, so one comparison covers both ends: 1012
    // indexes the array, while -1 and 2000 go to sparse_.
    if (static_cast<unsigned>(id) < kDirect) {
        if (!direct_) direct_ = std::make_unique<Slot[]>(kDirect);
        return direct_[static_cast<size_t>(id)];
    }
    return sparse_[id];
}

// Equal callbacks must hash alike, so only the target and the key go in. The upper half is kept
// because the high bits of a product depend on more of the input than the low ones.
uint32_t ListenerTable::HashOf(const EventCallback& callback) {
    uint64_t h = reinterpret_cast<uintptr_t>(callback.target()) * 0x9E3779B97F4A7C15ull;
    h ^= reinterpret_cast<uintptr_t>(callback.key()) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32_t>(h >> 32);
}

ListenerTable::Cell* ListenerTable::Lookup(Entry& entry, const EventCallback& callback, uint32_t hash) {
    auto& cells = entry.index;
    if (cells.empty()) return nullptr;
    const size_t mask = cells.size() - 1;
    // The mask works because the size is a power of two, and the walk ends because at least half
    // of the cells are empty.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Cell& c = cells[i];
        if (c.at < 0) return nullptr;
        if (c.hash == hash && entry.items[static_cast<size_t>(c.at)].callback == callback) return &c;
    }
}

// Does not look for an equal callback, so callers run Lookup first to keep one cell per callback.
void ListenerTable::Insert(Entry& entry, uint32_t hash, int32_t at) {
    auto& cells = entry.index;
    // Keeps the index at most half full: 16 cells take 8 callbacks, and the ninth (18 > 16)
    // doubles them to 32. Reinserting the 8 old cells cannot trigger growth again.
    if ((entry.used + 1) * 2 > cells.size()) {
        std::vector<Cell> old = std::move(cells);
        cells.assign(old.empty() ? 16 : old.size() * 2, Cell{});
        entry.used = 0;
        for (const Cell& c : old)
            if (c.at >= 0) Insert(entry, c.hash, c.at);
    }
    const size_t mask = cells.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (cells[i].at < 0) {
            cells[i] = Cell{hash, at};
            ++entry.used;
            return;
        }
    }
}

void ListenerTable::Erase(Entry& entry, Cell* cell) {
    // Backward shift: the cells after it that were pushed past their home move up, so a lookup
    // never stops early at the hole.
    auto& cells = entry.index;
    const size_t mask = cells.size() - 1;
    size_t hole = static_cast<size_t>(cell - cells.data());
    for (size_t i = (hole + 1) & mask;; i = (i + 1) & mask) {
        Cell& c = cells[i];
        if (c.at < 0) break;
        // With 16 cells, a hole at 15 and a cell at 0 whose home is 15, both distances are 1 and
        // the cell moves. If its home were 0, its distance would be 0 and it would stay.
        const size_t home = c.hash & mask;
        // Moves when its home is not within (hole, i] going round.
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            cells[hole] = c;
            hole = i;
        }
    }
    cells[hole] = Cell{};
    --entry.used;
}

void ListenerTable::DeliverMarked(Entry& entry, const engine::Any& param) {
    if (entry.live == 0) {
        Drop(entry);
        return;
    }
    const size_t count = entry.items.size();
    // If the stamp is 7 here, a registration removed at 5 is skipped. One removed by a callback
    // gets 8 or more and is still called, as is a live one, whose kLive is the largest value.
    const uint64_t snapshot = stamp_;
    for (size_t i = 0; i < count; ++i) {
        const Registration& r = entry.items[i];
        if (r.removedAt > snapshot) r.callback(param);
    }
}

// Frees nothing, since an outer post may still be walking the list. Later posts return early until
// Add sets present again.
void ListenerTable::Drop(Entry& entry) {
    entry.present = false;
    MaybeSqueeze(entry);
}

void ListenerTable::MaybeSqueeze(Entry& entry) {
    const size_t removed = entry.items.size() - entry.live;
    // With 8 of 16 removed the entry is queued; with 8 of 20, or 5 of 10, it is not. The flag
    // keeps an entry from being queued twice.
    if (entry.squeezeDue || removed == 0 ||
        (entry.live > 0 && (removed < kSqueezeAt || removed * 2 < entry.items.size())))
        return;
    entry.squeezeDue = true;
    squeezeDue_.push_back(&entry);
}

void ListenerTable::SqueezeDue() {
    for (Entry* e : squeezeDue_) {
        e->squeezeDue = false;
        Squeeze(*e);
    }
    squeezeDue_.clear();
}

void ListenerTable::Add(Entry& entry, const EventCallback& callback) {
    // Must run before the new registration counts: an emptied list with 3 marks is queued now, but
    // with one live it would fall below kSqueezeAt.
    MaybeSqueeze(entry);
    const uint32_t hash = HashOf(callback);
    const auto at = static_cast<int32_t>(entry.items.size());
    int32_t previous = -1;
    Cell* cell = Lookup(entry, callback, hash);
    if (cell) {
        previous = cell->at;
        cell->at = at;
    }
    entry.items.push_back(Registration{callback, kLive});
    entry.previousSame.push_back(previous);
    if (!cell) Insert(entry, hash, at);
    entry.present = true;
    ++entry.live;
    ++stamp_;
}

bool ListenerTable::Remove(Entry& entry, const EventCallback& callback) {
    if (entry.live == 0) return false;
    Cell* cell = Lookup(entry, callback, HashOf(callback));
    if (!cell) return false;
    const auto at = static_cast<size_t>(cell->at);
    entry.items[at].removedAt = ++stamp_;
    // A callback registered at 2 and again at 5 has its cell at 5, linked to 2. Removing it marks
    // 5 and points the cell back to 2, which is still live because the latest always goes first.
    if (const int32_t previous = entry.previousSame[at]; previous >= 0)
        cell->at = previous;
    else
        Erase(entry, cell);
    --entry.live;
    ++removedHeld_;
    // An emptied entry stays until its next post, which drops it.
    if (entry.live > 0) MaybeSqueeze(entry);
    return true;
}

// Moves registrations to new positions, so it must not run during a post. Positions in the index
// and links would go stale, hence both are rebuilt.
void ListenerTable::Squeeze(Entry& entry) {
    auto& items = entry.items;
    auto& links = entry.previousSame;
    const size_t removed = items.size() - entry.live;
    if (removed == 0) return;
    removedHeld_ -= removed;
    // Keep the order, and index the live registrations again from scratch: the latest of each
    // callback ends up in the index, each linked to the one before it.
    std::fill(entry.index.begin(), entry.index.end(), Cell{});
    entry.used = 0;
    size_t w = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].removedAt != kLive) continue;
        if (w != i) items[w] = std::move(items[i]);
        const uint32_t hash = HashOf(items[w].callback);
        const auto at = static_cast<int32_t>(w);
        // Lookup reads only positions below w here, which are already compacted.
        if (Cell* cell = Lookup(entry, items[w].callback, hash)) {
            links[w] = cell->at;
            cell->at = at;
        } else {
            links[w] = -1;
            Insert(entry, hash, at);
        }
        ++w;
    }
    items.resize(w);
    links.resize(w);
}

// Marks instead of erasing, so a post under way finishes its current bucket, then finds present
// false in the later ones.
void ListenerTable::Clear() {
    ++stamp_;
    auto clear = [this](Slot& slot) {
        for (Entry& e : slot.buckets) {
            for (Registration& r : e.items)
                if (r.removedAt == kLive) {
                    r.removedAt = stamp_;
                    ++removedHeld_;
                }
            std::fill(e.index.begin(), e.index.end(), Cell{});
            e.used = 0;
            e.live = 0;
            e.present = false;
            MaybeSqueeze(e);
        }
    };
    if (direct_)
        for (size_t i = 0; i < kDirect; ++i) clear(direct_[i]);
    for (auto& [id, slot] : sparse_) clear(slot);
}

namespace {
// Guards the index into the three buckets against values cast from other integers.
bool IsBucket(DispatcherType type) {
    return type == DispatcherType::Early || type == DispatcherType::Normal || type == DispatcherType::Late;
}
}  // namespace

void EventDispatcher::RegisterListener(int eventID, const EventCallback& callback, DispatcherType eventType) {
    if (!IsBucket(eventType)) return;
    _listeners.Add(_listeners.FindOrAdd(eventID).buckets[static_cast<int>(eventType)], callback);
}

void EventDispatcher::RemoveListener(int eventID, const EventCallback& callback) {
    // Find, unlike FindOrAdd, creates no slot for an id that was never registered.
    auto* slot = _listeners.Find(eventID);
    if (!slot) return;
    // The entry stays, possibly with no registration, until the id is next posted.
    for (auto& entry : slot->buckets) _listeners.Remove(entry, callback);
}

void EventDispatcher::ClearAllListener() { _listeners.Clear(); }

bool EventDispatcher::HasListeners(int eventID) const {
    const auto* slot = _listeners.Find(eventID);
    // Counts live registrations, because present stays true on an emptied entry until the next
    // post.
    return slot && (slot->buckets[0].live + slot->buckets[1].live + slot->buckets[2].live) > 0;
}

bool EventDispatcher::HasEntry(int eventID, DispatcherType eventType) {
    if (!IsBucket(eventType)) return false;
    auto* slot = _listeners.Find(eventID);
    return slot && slot->buckets[static_cast<int>(eventType)].present;
}

void EventDispatcherExtension::RegisterListener(const engine::Component*, int eventID, const EventCallback& callback,
                                                DispatcherType eventType) {
    if (auto* d = EventDispatcher::Current()) d->RegisterListener(eventID, callback, eventType);
}

}  // namespace game
