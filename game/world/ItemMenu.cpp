// The item menu's popup and rows: tabs, pooled rows, selection and unlocking by a rewarded ad.
#include "game/world/ItemMenu.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/AdsManager.h"
#include "game/core/EventDispatcher.h"
#include "game/persistence/DataManager.h"
#include "game/weapons/WeaponController.h"

namespace game {

using engine::Color;
using engine::Debug;

// ---- UIItemIngame ----

Color UIItemIngame::CategoryColor(ItemCategory category) {
    switch (category) {
        case ItemCategory::Enemy: return {0.45f, 0.62f, 0.32f, 1};
        case ItemCategory::Nextbot: return {0.62f, 0.34f, 0.62f, 1};
        case ItemCategory::Ally: return {0.3f, 0.5f, 0.78f, 1};
        case ItemCategory::Vehicle: return {0.85f, 0.58f, 0.22f, 1};
        case ItemCategory::Tools: return {0.78f, 0.78f, 0.3f, 1};
    }
    // Reached only by a value outside the five categories, which gets a neutral grey.
    return {0.5f, 0.5f, 0.5f, 1};
}

void UIItemIngame::FillData(const std::shared_ptr<ItemIngameData>& data) {
    // Stored even when null, so a click on an emptied row finds no item; the row's visuals then
    // stay as they were.
    currentData = data;
    if (!data) return;
    if (txtName) txtName->SetText(data->name.value_or(""));
    if (imgIcon) {
        engine::SpritePtr picture = pictures && !data->thumbnail.empty() ? pictures->Sprite(data->thumbnail) : nullptr;
        imgIcon->SetSprite(picture);
        // Rows are reused, so the tint is set both ways: white clears a category colour left by an
        // earlier item, which would otherwise stain the picture.
        imgIcon->SetColor(picture ? Color::White() : CategoryColor(data->category));
    }
    // At most one of the three objects shows: an unlocked item gets `goSelected` or `goSelect` by
    // its selection, and a locked, unselected one gets `goClaim`.
    const bool unlocked = data->isUnlocked, selected = data->isSelected;
    if (goSelected) goSelected->SetActive(unlocked && selected);
    if (goSelect) goSelect->SetActive(unlocked && !selected);
    if (goClaim) goClaim->SetActive(!unlocked && !selected);
}

void UIItemIngame::Ins_BtnSelect_OnClick() {
    UIAnimation::SoundPlay(PopupItemsSelection::kClickSound);
    SelectItem();
}

void UIItemIngame::Ins_BtnClaim_OnClick() {
    // The ad answers later, and the rows may show other items by then.
    std::shared_ptr<ItemIngameData> item = currentData;
    if (!item) return;
    UIAnimation::SoundPlay(PopupItemsSelection::kClickSound);
    // The callback holds the item itself and nothing of the row, so it still unlocks the clicked
    // item if the row has been refilled or destroyed meanwhile. Any other ad event changes
    // nothing.
    AdsManager::ShowVideoReward(
        [item](AdEvent e, AdType) {
            if (e == AdEvent::ShowSuccess) SelectItem(item);
        },
        kClaimPlacement, "default");
}

void UIItemIngame::SelectItem() { SelectItem(currentData); }

// By value: a row's own currentData changes under the refill this raises.
void UIItemIngame::SelectItem(std::shared_ptr<ItemIngameData> item) {
    if (!item) return;
    // The flags change before SetCurrentItem because that call refills the rows, and FillData
    // reads `isUnlocked` and `isSelected` from the items. Choosing the current item again leaves
    // its own selection flag alone.
    item->isUnlocked = true;
    if (auto previous = DataManager::CurrentItem(); previous && previous != item) previous->isSelected = false;
    DataManager::SetCurrentItem(item);
    // An item without a weapon is by now unlocked and current all the same; only the pickup event
    // is left out.
    if (!item->weaponSO) {
        Debug::LogWarning("[UIItemIngame] " + item->id.value_or("?") + " has no weapon to hand over");
        return;
    }
    if (auto* bus = EventDispatcher::Current()) bus->PostEvent(EventID::OnWeaponPickup, WeaponPickup{0, item->weaponSO});
}

// ---- PopupItemsSelection ----

void PopupItemsSelection::Awake() {
    imgTabs.clear();
    for (const auto& tab : tabs) {
        engine::ui::Image* image = nullptr;
        if (tab) {
            image = dynamic_cast<engine::ui::Image*>(tab->targetGraphic);
            if (!image) image = tab->GetComponent<engine::ui::Image>();
        }
        // A missing tab or image still takes an entry, so `imgTabs` keeps the same indices as
        // `tabs` and TabSelect can use one index for both.
        imgTabs.emplace_back(image);
    }
    // The pool waits under a switched-off holder, so idle rows neither draw nor take hits.
    engine::GameObject* holder = engine::GameObject::Create("RowPool", transform());
    holder->SetActive(false);
    poolRoot_ = holder;
    free_.reserve(kRowPoolSize);
    inUse_.reserve(kRowPoolSize);
    if (!uiItemTemplate) {
        Debug::LogError("[PopupItemsSelection] no row template: the pages stay empty");
        return;
    }
    for (int i = 0; i < kRowPoolSize; ++i) {
        engine::GameObject* go = engine::Object::Instantiate(*uiItemTemplate, holder->transform());
        auto* row = go->GetComponent<UIItemIngame>();
        // Every copy comes from the same template, so one failure ends the loop rather than
        // repeating the error for each row.
        if (!row) {
            Debug::LogError("[PopupItemsSelection] the row template has no UIItemIngame: the pages stay empty");
            engine::Object::Destroy(go);
            return;
        }
        ++made_;
        free_.push_back(row);
    }
}

// Hands over a row that is in neither list; the caller must put it in `inUse_`, or ReturnRows will
// never bring it back. A tab with 34 items uses the 30 pooled rows and makes 4 more, and since
// those return to `free_` as well, the next refill makes none.
UIItemIngame* PopupItemsSelection::TakeRow() {
    if (free_.empty()) {
        // A tab with more items than the pool holds: the pool grows, once per extra row.
        if (!uiItemTemplate || !poolRoot_) return nullptr;
        engine::GameObject* go = engine::Object::Instantiate(*uiItemTemplate, poolRoot_->transform());
        auto* row = go->GetComponent<UIItemIngame>();
        if (!row) {
            engine::Object::Destroy(go);
            return nullptr;
        }
        ++made_;
        return row;
    }
    UIItemIngame* row = free_.back();
    free_.pop_back();
    return row;
}

void PopupItemsSelection::ReturnRows() {
    for (UIItemIngame* row : inUse_) {
        // Lets go of the item so an idle row does not keep it alive.
        row->currentData = nullptr;
        if (poolRoot_) row->transform()->SetParent(poolRoot_->transform(), false);
        free_.push_back(row);
    }
    inUse_.clear();
}

void PopupItemsSelection::FillData() {
    // No tab counts as open now, so the TabSelect below treats its tab as a new one and scrolls it
    // to the top each time the popup is enabled.
    currentTabIndex = -1;
    for (size_t i = 0; i < tabs.size(); ++i) {
        engine::ui::Button* tab = tabs[i].Get();
        if (!tab) continue;
        // This runs on every enable; without the removal each opening would add another listener
        // and one click would select the tab several times.
        tab->onClick.RemoveAllListeners();
        const int index = static_cast<int>(i);
        engine::Ref<PopupItemsSelection> self(this);
        tab->onClick.AddListener([self, index] {
            if (!self) return;
            UIAnimation::SoundPlay(kClickSound);
            self->TabSelect(index);
        });
    }
    const auto current = DataManager::CurrentItem();
    // The category's numeric value doubles as the tab index, so tabs, pages and containers must be
    // in the order of the enum.
    TabSelect(current ? static_cast<int>(current->category) : static_cast<int>(ItemCategory::Enemy));
}

void PopupItemsSelection::TabSelect(int index) {
    // A refresh of the open tab keeps its scroll position; another tab starts at its top.
    const bool otherTab = index != currentTabIndex;
    currentTabIndex = index;
    // Runs to the longer of the two lists and checks each separately, so a tab without a page, or
    // a page without a tab image, is still updated.
    for (size_t i = 0; i < contents.size() || i < imgTabs.size(); ++i) {
        const bool selected = static_cast<int>(i) == index;
        if (i < imgTabs.size() && imgTabs[i]) imgTabs[i]->SetAlpha(selected ? kSelectedTabAlpha : kOtherTabAlpha);
        if (i < contents.size() && contents[i]) contents[i]->SetActive(selected);
    }
    // Comes before the scroll reset, since the normalized position depends on the content height
    // that the refill and its forced layout produce.
    FillDataOnTab(index);
    if (otherTab && index >= 0 && index < static_cast<int>(contents.size()) && contents[static_cast<size_t>(index)])
        if (auto* scroll = contents[static_cast<size_t>(index)]->GetComponent<engine::ui::ScrollRect>())
            scroll->SetVerticalNormalizedPosition(1);
}

void PopupItemsSelection::FillDataOnTab(int index) {
    // Comes before the index check, so a bad index also clears the rows of the page shown before.
    ReturnRows();
    if (index < 0 || index >= kTabCount || index >= static_cast<int>(containerOfItems.size()) ||
        !containerOfItems[static_cast<size_t>(index)]) {
        if (index != -1) Debug::LogWarning("[PopupItemsSelection] no tab " + std::to_string(index) + ": the page stays empty");
        return;
    }
    engine::ui::RectTransform* container = containerOfItems[static_cast<size_t>(index)].Get();
    if (const auto& catalog = DataManager::ItemsInGameAsset) {
        for (const auto& item : catalog->list) {
            if (!item || static_cast<int>(item->category) != index) continue;
            UIItemIngame* row = TakeRow();
            if (!row) break;
            row->transform()->SetParent(container->transform(), false);
            // Must be set before FillData, which looks the thumbnail up through it.
            row->pictures = pictures;
            row->FillData(item);
            inUse_.push_back(row);
        }
    }
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(container);
}

void PopupItemsSelection::OnItemsChanged(const std::shared_ptr<ItemIngameData>&,
                                         const std::vector<std::shared_ptr<ItemIngameData>>&) {
    // The same index again, so the rows are refilled with the new flags while the scroll position
    // stays put.
    TabSelect(currentTabIndex);
}

void PopupItemsSelection::OnEnable() {
    using Catalog = BaseAsset<ItemIngameData>;
    // Subscribed only while enabled; a hidden popup misses changes, and the FillData below catches
    // up on them. OnDisable has to bind the same method and object for the removal to match.
    Catalog::OnChanged.Add(Catalog::DataChangedDelegate::Bind<&PopupItemsSelection::OnItemsChanged>(this));
    FillData();
}

void PopupItemsSelection::OnDisable() {
    using Catalog = BaseAsset<ItemIngameData>;
    Catalog::OnChanged.Remove(Catalog::DataChangedDelegate::Bind<&PopupItemsSelection::OnItemsChanged>(this));
}

void PopupItemsSelection::Show() {
    UIAnimation::SoundPlay(kClickSound);
    if (anim) anim->Show();
    else gameObject()->SetActive(true);
}

void PopupItemsSelection::Hide() {
    UIAnimation::SoundPlay(kClickSound);
    if (anim) anim->Hide();
    else gameObject()->SetActive(false);
}

void PopupItemsSelection::Toggle() {
    if (IsOpen()) Hide();
    else Show();
}

// A popup on its way out counts as closed, so Toggle during the hide animation shows it again.
// Without `anim` the object's own active flag decides, matching what Show and Hide switch in that
// case.
bool PopupItemsSelection::IsOpen() const {
    if (!anim) return gameObject()->activeSelf();
    const UIAnimStatus s = anim->Status();
    return s == UIAnimStatus::IsShow || s == UIAnimStatus::IsAnimationShow;
}

}  // namespace game
