#pragma once
// A catalog data asset: an authored list of items of one kind (SaveData or a record derived
// from it), the current (selected) item, unlock filters, the conversion to and from the
// profile's item records, and a change event shared by every catalog of the same kind.
// Items are shared: a run-time catalog may hold the authored catalog's own item objects.
// Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "game/content/SaveData.h"

namespace game {

template <class T>
class BaseAsset {
public:
    using Item = std::shared_ptr<T>;
    using ItemList = std::vector<Item>;
    using DataChangedDelegate = engine::Delegate<const Item&, const ItemList&>;

    ItemList list;

    // Raised with (the item, unlockedList) by writing Current and by SetChanged; one list of
    // subscribers per item kind.
    static inline engine::Event<const Item&, const ItemList&> OnChanged;

    BaseAsset() { (void)&reset_; }
    virtual ~BaseAsset() = default;

    // The last item that is both selected and unlocked and has a name; failing that, the first
    // item, which becomes selected and unlocked. Null for an empty catalog. Cached.
    Item Current() {
        if (!current_ || !HasName(*current_)) {
            current_ = nullptr;
            for (const auto& item : list)
                if (item && item->isSelected && item->isUnlocked) current_ = item;
        }
        if (current_ && HasName(*current_)) return current_;
        current_ = list.empty() ? nullptr : list.front();
        if (current_) {
            current_->isUnlocked = true;
            current_->isSelected = true;
        }
        return current_;
    }

    // Deselects the previous current item, selects `value` and raises OnChanged. Writing the
    // current item again does nothing. Nothing is saved here: the data manager saves.
    void SetCurrent(const Item& value) {
        if (value == current_) return;
        if (current_) current_->isSelected = false;
        current_ = value;
        if (current_) current_->isSelected = true;
        if (!OnChanged.Empty()) OnChanged.Invoke(value, unlockedList());
    }

    void SetChanged(const Item& data) {
        if (!OnChanged.Empty()) OnChanged.Invoke(data, unlockedList());
    }

    // Unlocked items with a price of 0 or more, in catalog order.
    ItemList unlockedList() const {
        ItemList out;
        for (const auto& item : list)
            if (item && item->isUnlocked && item->unlockPrice >= 0) out.push_back(item);
        return out;
    }

    // Locked items priced at most `price`.
    ItemList GetNotUnlockedList(float price) const {
        ItemList out;
        for (const auto& item : list)
            if (item && !item->isUnlocked && static_cast<float>(item->unlockPrice) <= price) out.push_back(item);
        return out;
    }

    // The records to save: every item unlocked or partly paid for, as a fresh SaveData with
    // only id, isUnlocked, isSelected, count and unlockPay (the rest at their defaults).
    virtual std::vector<std::shared_ptr<SaveData>> itemSaveList() const {
        std::vector<std::shared_ptr<SaveData>> out;
        for (const auto& item : list)
            if (item && (item->isUnlocked || item->unlockPay > 0)) out.push_back(SaveRecord(*item));
        return out;
    }

    // Applies saved records: the first item with the record's id takes count and unlockPay,
    // and becomes unlocked / selected when the record is. A record never locks or deselects.
    virtual void ConvertToData(const std::vector<std::shared_ptr<SaveData>>& saveData) {
        for (const auto& record : saveData) {
            T* item = record ? Find(record->id) : nullptr;
            if (!item) continue;
            item->count = record->count;
            item->unlockPay = record->unlockPay;
            if (record->isUnlocked) item->isUnlocked = true;
            if (record->isSelected) item->isSelected = true;
        }
    }

    // Everything unlocked while some item is locked, else only the first item unlocked.
    void UnlockAll() {
        size_t unlocked = 0;
        for (const auto& item : list)
            if (item && item->isUnlocked) ++unlocked;
        bool unlock = unlocked < list.size();
        for (const auto& item : list)
            if (item) item->isUnlocked = unlock;
        if (!list.empty() && list.front()) list.front()->isUnlocked = true;
    }

    // Back to the first run: only the first item unlocked, nothing selected or counted.
    virtual void ResetData() {
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            list[i]->count = 0;
            list[i]->countHit = 0;
            list[i]->unlockPay = 0;
            list[i]->isSelected = false;
            list[i]->isUnlocked = i == 0;
        }
        current_ = nullptr;
    }

protected:
    static std::shared_ptr<SaveData> SaveRecord(const T& item) {
        auto record = std::make_shared<SaveData>();
        record->id = item.id;
        record->isUnlocked = item.isUnlocked;
        record->isSelected = item.isSelected;
        record->count = item.count;
        record->unlockPay = item.unlockPay;
        return record;
    }

    // The first item with this id (exact); null when none has it.
    T* Find(const std::optional<std::string>& id) const {
        for (const auto& item : list)
            if (item && item->id == id) return item.get();
        return nullptr;
    }

private:
    static bool HasName(const T& item) { return item.name && !item.name->empty(); }

    Item current_;  // run-time cache, never saved

    static inline engine::ResetHook reset_{[] { OnChanged.Clear(); }};
};

}  // namespace game
