#pragma once
// An ordered list of pointers whose items know their own position, so removing one is constant
// time: it leaves a hole, and holes are squeezed out (order kept) the next time the whole list
// is read. Scene roots and transform children are kept this way, so destroying or re-parenting
// thousands of objects in a frame stays linear.

#include <cstdint>
#include <vector>

namespace engine {

// SlotOf(T*) -> int&: where an item keeps its position.
template <class T, int& (*SlotOf)(T*)>
class SlotList {
public:
    // The live items in order.
    const std::vector<T*>& Items() const {
        if (holes_ > 0) Compact();
        return items_;
    }
    int Count() const { return static_cast<int>(items_.size()) - holes_; }
    bool Empty() const { return Count() == 0; }

    void Add(T* item) {
        SlotOf(item) = static_cast<int>(items_.size());
        items_.push_back(item);
    }
    void Remove(T* item) {
        int& slot = SlotOf(item);
        if (slot < 0 || static_cast<size_t>(slot) >= items_.size() || items_[static_cast<size_t>(slot)] != item) return;
        items_[static_cast<size_t>(slot)] = nullptr;
        slot = -1;
        ++holes_;
        if (static_cast<size_t>(holes_) == items_.size()) {
            items_.clear();
            holes_ = 0;
        }
    }
    // Moves an item to `index` among the live items (clamped).
    void Move(T* item, int index) {
        Compact();
        int from = SlotOf(item);
        if (from < 0 || static_cast<size_t>(from) >= items_.size() || items_[static_cast<size_t>(from)] != item) return;
        items_.erase(items_.begin() + from);
        if (index < 0) index = 0;
        if (index > static_cast<int>(items_.size())) index = static_cast<int>(items_.size());
        items_.insert(items_.begin() + index, item);
        Renumber(from < index ? from : index);
    }
    // Position among the live items, or -1.
    int IndexOf(T* item) const {
        Items();
        int slot = SlotOf(item);
        return (slot >= 0 && static_cast<size_t>(slot) < items_.size() && items_[static_cast<size_t>(slot)] == item) ? slot : -1;
    }
    void Clear() {
        items_.clear();
        holes_ = 0;
    }
    void Compact() const {
        if (holes_ == 0) return;
        size_t w = 0;
        for (size_t r = 0; r < items_.size(); ++r) {
            T* item = items_[r];
            if (!item) continue;
            SlotOf(item) = static_cast<int>(w);
            items_[w++] = item;
        }
        items_.resize(w);
        holes_ = 0;
    }

private:
    void Renumber(int from) {
        for (size_t i = static_cast<size_t>(from); i < items_.size(); ++i) SlotOf(items_[i]) = static_cast<int>(i);
    }

    mutable std::vector<T*> items_;
    mutable int holes_ = 0;
};

}  // namespace engine
