#pragma once
// The item menu: PopupItemsSelection shows the item catalog in five tabs by ItemCategory (Enemy,
// Nextbot, Ally, Vehicle, Tools), one page each, filled with UIItemIngame rows taken from a pool
// made when the popup is made. A row selects an unlocked item or unlocks a locked one with a
// rewarded ad; selecting makes it the current item and hands its weapon to the player's slot 0
// (OnWeaponPickup). While shown the popup follows the catalog's changes on the tab that is open.
// Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/content/ItemsInGameAsset.h"
#include "game/content/WeaponSO.h"
#include "game/ui/UIAnimation.h"
#include "game/weapons/WeaponAssets.h"

namespace game {

class UIItemIngame : public engine::Behaviour {
public:
    engine::Ref<engine::ui::Image> imgIcon;
    engine::Ref<engine::ui::Text> txtName;
    engine::Ref<engine::GameObject> goSelect;
    engine::Ref<engine::GameObject> goSelected;
    engine::Ref<engine::GameObject> goClaim;
    std::shared_ptr<ItemIngameData> currentData;
    // Thumbnails by address (the popup hands its own over); without one, or without a picture at
    // the item's address, the icon is a flat colour of the item's category.
    std::shared_ptr<const WeaponAssets> pictures;

    static constexpr const char* kClaimPlacement = "unlock_item_by_ads";

    // Name, picture and which of select / selected / claim shows.
    void FillData(const std::shared_ptr<ItemIngameData>& data);
    void Ins_BtnSelect_OnClick();
    // A rewarded ad; only its ShowSuccess unlocks and selects the item shown at the click.
    void Ins_BtnClaim_OnClick();
    void SelectItem();
    // Unlocks `item`, makes it the current item (which raises the catalog's change: rows are
    // refilled, so the item is passed in, not read back from a row) and posts its weapon for
    // slot 0.
    static void SelectItem(std::shared_ptr<ItemIngameData> item);

    // The flat colour that stands in for a category's thumbnails.
    static engine::Color CategoryColor(ItemCategory category);
};

class PopupItemsSelection : public engine::Behaviour {
public:
    static constexpr int kTabCount = 5;
    static constexpr int kRowPoolSize = 30;
    static constexpr float kSelectedTabAlpha = 1.0f;
    static constexpr float kOtherTabAlpha = 0.6f;
    // What opening, closing, a tab and a row's buttons sound like (asked for on the bus).
    static constexpr const char* kClickSound = "sfx_click";

    // Authored: the row template (a UIItemIngame on its root), one tab button, page and row
    // container per category in category order, and the two weapons the popup does not read.
    engine::TemplatePtr uiItemTemplate;
    std::vector<engine::Ref<engine::ui::Button>> tabs;
    std::vector<engine::Ref<engine::GameObject>> contents;
    std::vector<engine::Ref<engine::ui::RectTransform>> containerOfItems;
    std::shared_ptr<const WeaponSO> gunSpawn;
    std::shared_ptr<const WeaponSO> gunBooster;
    // The show and hide of the popup (optional: without it Show and Hide switch the object).
    engine::Ref<UIAnimation> anim;
    // Thumbnails by address, handed to the rows; handed over when the battle is built.
    std::shared_ptr<const WeaponAssets> pictures;

    // Run time.
    std::vector<engine::Ref<engine::ui::Image>> imgTabs;
    int currentTabIndex = -1;

    // Rebuilds the popup on the tab of the current item (the Enemy tab without one); tabs select
    // their own page.
    void FillData();
    // Tab images at full alpha for `index` and 0.6 for the others, only page `index` shown, and
    // its rows refilled.
    void TabSelect(int index);
    // Back to the pool with every row, then a row per catalog item of category `index` in
    // catalog order under that tab's container, laid out at once. An index outside 0..4, or one
    // without a container, leaves the page empty (logged unless it is -1, the closed tab).
    void FillDataOnTab(int index);

    // Opening fills the popup (FillData, when it becomes enabled); Toggle opens a hidden popup
    // and closes a shown one.
    void Show();
    void Hide();
    void Toggle();
    // Shown or on its way in.
    bool IsOpen() const;

    // The rows on the page, in order, and the pool's size (rows made so far).
    const std::vector<UIItemIngame*>& Rows() const { return inUse_; }
    int RowsMade() const { return made_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    UIItemIngame* TakeRow();
    void ReturnRows();
    void OnItemsChanged(const std::shared_ptr<ItemIngameData>& item,
                        const std::vector<std::shared_ptr<ItemIngameData>>& unlocked);

    engine::Ref<engine::GameObject> poolRoot_;
    std::vector<UIItemIngame*> free_;
    std::vector<UIItemIngame*> inUse_;
    int made_ = 0;
};

}  // namespace game
