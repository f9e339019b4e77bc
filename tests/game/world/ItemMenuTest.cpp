// The item menu: the tab it opens on, tab alpha and pages, refreshes that stay on the open tab,
// selection handing the item's weapon to slot 0, unlocking only by a rewarded ad watched to the
// end, the item a click is about when the rows are refilled, and pages outside the five tabs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdNetworkSimulator.h"
#include "game/core/EventDispatcher.h"
#include "game/persistence/DataManager.h"
#include "game/weapons/WeaponController.h"
#include "game/world/ItemMenu.h"
#include "tests/game/ads/AdsFixture.h"

namespace game {
namespace {

using engine::GameObject;
using Item = std::shared_ptr<ItemIngameData>;

// A row as the shipped template makes it, reduced to what the menu drives.
engine::TemplatePtr RowTemplate() {
    return std::make_shared<engine::Template>("ItemRow", [](GameObject& g) {
        auto* row = g.AddComponent<UIItemIngame>();
        row->imgIcon = GameObject::Create("Icon", g.transform())->AddComponent<engine::ui::Image>();
        row->txtName = GameObject::Create("Name", g.transform())->AddComponent<engine::ui::Text>();
        auto button = [&](const char* name) {
            auto* go = GameObject::Create(name, g.transform());
            go->AddComponent<engine::ui::Image>();
            return go;
        };
        row->goSelect = button("Select");
        row->goSelected = GameObject::Create("Selected", g.transform());
        row->goClaim = button("Claim");
        row->goSelect->AddComponent<engine::ui::Button>()->onClick.AddListener(
            engine::ui::UIEvent<>::Listener::Bind<&UIItemIngame::Ins_BtnSelect_OnClick>(row));
        row->goClaim->AddComponent<engine::ui::Button>()->onClick.AddListener(
            engine::ui::UIEvent<>::Listener::Bind<&UIItemIngame::Ins_BtnClaim_OnClick>(row));
    });
}

class ItemMenuTest : public test::AdsFixture {
protected:
    ItemMenuTest() {
        DataManager::ItemsInGameAsset = std::make_shared<ItemsInGameAsset>();
        EventDispatcher::Instance()->RegisterListener(EventID::OnWeaponPickup, EventCallback::From([this](const engine::Any& a) {
            if (const auto* p = engine::any_cast<WeaponPickup>(&a)) equipped.push_back(*p);
        }));
    }

    Item Add(const std::string& id, ItemCategory category, bool unlocked = true) {
        auto item = std::make_shared<ItemIngameData>(static_cast<int32_t>(Catalog().list.size()), id, id);
        item->category = category;
        item->isUnlocked = unlocked;
        auto weapon = std::make_shared<WeaponSO>();
        weapon->_name = "weapon of " + id;
        item->weaponSO = weapon;
        Catalog().list.push_back(item);
        return item;
    }
    ItemsInGameAsset& Catalog() { return *DataManager::ItemsInGameAsset; }

    // The popup with its five tabs, pages and containers, shown (enabled) at once.
    void Open() {
        auto* canvas = GameObject::Create("UI");
        canvas->AddComponent<engine::ui::Canvas>();
        auto* go = GameObject::Create("PopupItemsSelection", canvas->transform());
        go->SetActive(false);
        popup = go->AddComponent<PopupItemsSelection>();
        popup->uiItemTemplate = RowTemplate();
        for (int i = 0; i < PopupItemsSelection::kTabCount; ++i) {
            auto* tab = GameObject::Create("Tab", go->transform());
            tab->AddComponent<engine::ui::Image>();
            popup->tabs.emplace_back(tab->AddComponent<engine::ui::Button>());
            auto* page = GameObject::Create("Page", go->transform());
            popup->contents.emplace_back(page);
            popup->containerOfItems.emplace_back(engine::ui::RectTransform::Of(GameObject::Create("Rows", page->transform())));
        }
        go->SetActive(true);
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (UIItemIngame* row : popup->Rows()) names.push_back(row->txtName->text());
        return names;
    }
    // Which of select / selected / claim a row shows: "select", "selected", "claim".
    static std::string Marks(const UIItemIngame* row) {
        std::string s;
        if (row->goSelect->activeSelf()) s += "select";
        if (row->goSelected->activeSelf()) s += "selected";
        if (row->goClaim->activeSelf()) s += "claim";
        return s;
    }
    UIItemIngame* RowOf(const Item& item) const {
        for (UIItemIngame* row : popup->Rows())
            if (row->currentData == item) return row;
        return nullptr;
    }
    static void Press(const engine::Ref<engine::GameObject>& go) { go->GetComponent<engine::ui::Button>()->Press(); }
    std::vector<float> TabAlphas() const {
        std::vector<float> a;
        for (const auto& img : popup->imgTabs) a.push_back(img->alpha());
        return a;
    }
    std::vector<bool> PagesShown() const {
        std::vector<bool> p;
        for (const auto& page : popup->contents) p.push_back(page->activeSelf());
        return p;
    }

    PopupItemsSelection* popup = nullptr;
    std::vector<WeaponPickup> equipped;
};

TEST_F(ItemMenuTest, OpensOnTheCurrentItemsTabAndRefreshesTheOpenTabWithoutJumping) {
    Item walker = Add("Walker", ItemCategory::Enemy);
    Item runner = Add("Runner", ItemCategory::Enemy);
    Add("Grin", ItemCategory::Nextbot);
    Item jeep = Add("Jeep", ItemCategory::Vehicle);
    Item truck = Add("Truck", ItemCategory::Vehicle, false);
    Add("Brute", ItemCategory::Enemy, false);
    DataManager::SetCurrentItem(jeep);
    Open();

    EXPECT_EQ(popup->currentTabIndex, 3);
    EXPECT_EQ(TabAlphas(), (std::vector<float>{0.6f, 0.6f, 0.6f, 1, 0.6f}));
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Jeep", "Truck"}));
    EXPECT_EQ(Marks(RowOf(jeep)), "selected");
    EXPECT_EQ(Marks(RowOf(truck)), "claim");
    EXPECT_EQ(popup->Rows()[0]->transform()->parent(), popup->containerOfItems[3]->transform());

    popup->tabs[0]->Press();
    EXPECT_EQ(popup->currentTabIndex, 0);
    EXPECT_EQ(TabAlphas(), (std::vector<float>{1, 0.6f, 0.6f, 0.6f, 0.6f}));
    EXPECT_EQ(PagesShown(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Walker", "Runner", "Brute"}));
    EXPECT_EQ(Marks(RowOf(walker)), "select");

    // Selecting redraws the open tab: the runner selected, the jeep (on another tab) no longer.
    Press(RowOf(runner)->goSelect);
    EXPECT_EQ(DataManager::CurrentItem(), runner);
    EXPECT_FALSE(jeep->isSelected);
    EXPECT_EQ(popup->currentTabIndex, 0);
    EXPECT_EQ(Marks(RowOf(runner)), "selected");
    EXPECT_EQ(Marks(RowOf(walker)), "select");
    ASSERT_EQ(equipped.size(), 1u);
    EXPECT_EQ(equipped[0].first, 0);
    EXPECT_EQ(equipped[0].second, runner->weaponSO);

    // A change made elsewhere (the current item set on another tab) redraws this tab too.
    DataManager::SetCurrentItem(jeep);
    EXPECT_EQ(popup->currentTabIndex, 0);
    EXPECT_EQ(Marks(RowOf(runner)), "select");

    // Closed, it no longer follows the catalog; opened again, it is on the current item's tab.
    popup->gameObject()->SetActive(false);
    DataManager::SetCurrentItem(walker);
    EXPECT_EQ(popup->currentTabIndex, 0);
    DataManager::SetCurrentItem(jeep);
    popup->gameObject()->SetActive(true);
    EXPECT_EQ(popup->currentTabIndex, 3);
}

// With the rows refilled from the pool during the selection, a row may show another item by the
// time the weapon is handed over, and the ad answers after any number of refills.
TEST_F(ItemMenuTest, TheItemOfTheClickIsTheOneEquippedOrUnlockedWithManyRows) {
    std::vector<Item> bots;
    for (int i = 0; i < 20; ++i) bots.push_back(Add("Bot" + std::to_string(i), ItemCategory::Nextbot, i < 10));
    DataManager::SetCurrentItem(bots[0]);
    BuildCore();  // ads without a network: a permitted ad completes at once
    Open();
    ASSERT_EQ(popup->Rows().size(), 20u);

    UIItemIngame* row = RowOf(bots[3]);
    Press(row->goSelect);
    EXPECT_NE(row->currentData, bots[3]) << "the refill put another item on the clicked row";
    EXPECT_EQ(DataManager::CurrentItem(), bots[3]);
    ASSERT_EQ(equipped.size(), 1u);
    EXPECT_EQ(equipped[0].second, bots[3]->weaponSO);
    EXPECT_EQ(Marks(RowOf(bots[3])), "selected");

    // The ad answers at once here, inside the click, through the same refill.
    Press(RowOf(bots[15])->goClaim);
    EXPECT_TRUE(bots[15]->isUnlocked);
    EXPECT_EQ(DataManager::CurrentItem(), bots[15]);
    ASSERT_EQ(equipped.size(), 2u);
    EXPECT_EQ(equipped[1].second, bots[15]->weaponSO);
    for (int i = 10; i < 20; ++i) {
        if (i != 15) {
            EXPECT_FALSE(bots[static_cast<size_t>(i)]->isUnlocked) << i;
        }
    }
}

TEST_F(ItemMenuTest, PagesOutsideTheFiveTabsStayEmptyAndThePoolOnlyGrowsForABigTab) {
    for (int i = 0; i < 35; ++i) Add("Tool" + std::to_string(i), ItemCategory::Tools);
    Add("Walker", ItemCategory::Enemy);
    DataManager::SetCurrentItem(Catalog().list[0]);
    Open();
    EXPECT_EQ(popup->RowsMade(), 35) << "30 made in advance, 5 more for the tab of 35";

    for (int index : {7, -2, 5}) {
        SCOPED_TRACE(index);
        popup->TabSelect(index);
        EXPECT_TRUE(popup->Rows().empty());
        EXPECT_EQ(PagesShown(), (std::vector<bool>(5, false)));
        EXPECT_EQ(TabAlphas(), (std::vector<float>(5, 0.6f)));
        EXPECT_TRUE(log.Contains("[PopupItemsSelection] no tab " + std::to_string(index) + ": the page stays empty"));
    }
    // A refresh on the bad tab stays there and empty; a good tab fills again from the same rows.
    DataManager::SetCurrentItem(Catalog().list[35]);
    EXPECT_TRUE(popup->Rows().empty());
    popup->TabSelect(0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Walker"});
    for (int i = 0; i < 3; ++i) popup->TabSelect(4), popup->TabSelect(0);
    EXPECT_EQ(popup->RowsMade(), 35);
}

AdSimulatorSettings QuickAds() {
    AdSimulatorSettings s;
    for (SimAdFormatSettings* f : {&s.interstitial, &s.rewarded}) {
        *f = SimAdFormatSettings{1, 0.5f, 0, 0, 10, 0, 3, 1};
    }
    return s;
}

// Only an ad watched to the end unlocks, and then the item is unlocked and selected in one step;
// closing it early, a failed show and no ad leave the row as it was, without a word from the row.
TEST_F(ItemMenuTest, ClaimUnlocksOnlyOnARewardedAdWatchedToTheEnd) {
    BuildCore(QuickAds());
    AdsManager::instance->StartCoroutine(AdsManager::DOInit());
    Run(4, 0.25f);
    Item walker = Add("Walker", ItemCategory::Enemy);
    Item brute = Add("Brute", ItemCategory::Enemy, false);
    DataManager::SetCurrentItem(walker);
    Open();
    ASSERT_EQ(Marks(RowOf(brute)), "claim");

    struct Case {
        const char* what;
        SimScriptedShow show;
    };
    for (const Case& c : {Case{"closed early", {false, SimPlayerChoice::Close}}, Case{"show failed", {true}}}) {
        SCOPED_TRACE(c.what);
        AdNetworkSimulator::instance->ScriptShow(SimAdFormat::Rewarded, c.show);
        Press(RowOf(brute)->goClaim);
        Run(24, 0.25f);  // past the ad's end and its reload
        EXPECT_FALSE(brute->isUnlocked);
        EXPECT_EQ(Marks(RowOf(brute)), "claim");
        EXPECT_EQ(DataManager::CurrentItem(), walker);
        EXPECT_TRUE(equipped.empty());
    }

    // While the ad plays the rows are refilled (another tab and back): the brute is still the
    // item the reward is for.
    AdNetworkSimulator::instance->ScriptShow(SimAdFormat::Rewarded, {false, SimPlayerChoice::Watch});
    UIItemIngame* clicked = RowOf(brute);
    Press(clicked->goClaim);
    popup->TabSelect(1);
    popup->TabSelect(0);
    EXPECT_NE(RowOf(brute), clicked);
    Run(4, 0.25f);
    EXPECT_FALSE(brute->isUnlocked) << "still playing";
    Run(12, 0.25f);
    EXPECT_TRUE(brute->isUnlocked);
    EXPECT_EQ(DataManager::CurrentItem(), brute);
    EXPECT_EQ(Marks(RowOf(brute)), "selected");
    EXPECT_EQ(Marks(RowOf(walker)), "select");
    ASSERT_EQ(equipped.size(), 1u);
    EXPECT_EQ(equipped[0].second, brute->weaponSO);
    EXPECT_EQ(LastParams("ad_success")[6]["value"], "unlock_item_by_ads");
}

}  // namespace
}  // namespace game
