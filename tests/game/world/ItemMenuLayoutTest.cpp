// The item menu as built for the HUD, on 16:9 and 4:3 screens: everything on the screen, the
// tabs in one row, as many columns as the width holds, rows cut off at the page's edge and
// scrolled by the wheel, a tap on a row's button selecting that row's item, and a tap beside the
// panel closing the menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "game/core/EventDispatcher.h"
#include "game/persistence/DataManager.h"
#include "game/ui/UIManager.h"
#include "game/world/ItemMenu.h"
#include "game/world/ItemMenuBuilder.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vector2;
namespace ui = engine::ui;

class ItemMenuLayoutTest : public engine::test::EngineTest {
protected:
    void Build(int width, int height) {
        engine::Screen::SetSize(width, height);
        EventDispatcher::Instance();
        DataManager::ItemsInGameAsset = std::make_shared<ItemsInGameAsset>();
        auto add = [](const std::string& id, ItemCategory category) {
            auto item = std::make_shared<ItemIngameData>(0, id, id);
            item->category = category;
            item->isUnlocked = true;
            item->weaponSO = std::make_shared<WeaponSO>();
            DataManager::ItemsInGameAsset->list.push_back(item);
            return item;
        };
        add("Walker", ItemCategory::Enemy);
        for (int i = 0; i < 20; ++i) bots.push_back(add("Bot " + std::to_string(i), ItemCategory::Nextbot));
        DataManager::SetCurrentItem(bots[0]);

        auto* root = GameObject::Create("HUD");
        root->AddComponent<ui::Canvas>();
        root->AddComponent<ui::CanvasScaler>();
        root->AddComponent<UIManager>();
        auto* hud = GameObject::Create("HudRect", root->transform());
        ui::RectTransform::Of(hud)->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        popup = BuildItemMenu(hud->transform());
        Step();
        ASSERT_FALSE(popup->gameObject()->activeSelf()) << "starts hidden";
        popup->Show();
        Run(30);
        ASSERT_EQ(popup->anim->Status(), UIAnimStatus::IsShow);
    }
    void Tap(Vector2 at) {
        ui::EventSystem::Current().Submit({1, at, ui::PointerPhase::Began});
        Step();
        ui::EventSystem::Current().Submit({1, at, ui::PointerPhase::Ended});
        Step();
    }
    static Vector2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
    ui::RectTransform* Page() const { return ui::RectTransform::Of(popup->contents[1].Get()); }
    ui::RectTransform* Rows() const { return popup->containerOfItems[1].Get(); }

    PopupItemsSelection* popup = nullptr;
    std::vector<std::shared_ptr<ItemIngameData>> bots;
};

TEST_F(ItemMenuLayoutTest, FitsWideAndSquarishScreensAndTakesTapsWhereItShowsThem) {
    struct Case {
        int width, height, columns;
    };
    for (const Case c : {Case{1920, 1080, 6}, Case{1280, 720, 6}, Case{1440, 1080, 5}, Case{1024, 768, 5}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Build(c.width, c.height);
        const Rect screen{0, 0, static_cast<float>(c.width), static_cast<float>(c.height)};
        ASSERT_EQ(popup->currentTabIndex, 1);

        // The tabs: one row, side by side, on the screen.
        for (size_t i = 0; i < popup->tabs.size(); ++i) {
            const Rect r = ui::RectTransform::Of(popup->tabs[i]->gameObject())->ScreenRect();
            EXPECT_TRUE(screen.Contains(r.min()) && screen.Contains(r.max())) << "tab " << i;
            if (i > 0) {
                const Rect left = ui::RectTransform::Of(popup->tabs[i - 1]->gameObject())->ScreenRect();
                EXPECT_LE(left.xMax(), r.xMin()) << "tab " << i;
                EXPECT_NEAR(left.y, r.y, 0.5f);
            }
        }

        // The grid is as wide as the page allows, every row inside it from side to side.
        const Rect page = Page()->ScreenRect();
        EXPECT_TRUE(screen.Contains(page.min()) && screen.Contains(page.max()));
        EXPECT_EQ(Rows()->GetComponent<ui::GridLayoutGroup>()->columns(), c.columns);
        ASSERT_EQ(popup->Rows().size(), 20u);
        for (UIItemIngame* row : popup->Rows()) {
            const Rect r = ui::RectTransform::Of(row->gameObject())->ScreenRect();
            EXPECT_GE(r.xMin(), page.xMin());
            EXPECT_LE(r.xMax(), page.xMax());
            EXPECT_TRUE(row->txtName->Layout().fits) << row->txtName->text();
        }

        // A row below the page's edge takes no tap; the wheel over the page brings it up.
        UIItemIngame* last = popup->Rows().back();
        const Vector2 lastButton = Centre(ui::RectTransform::Of(last->goSelect.Get())->ScreenRect());
        EXPECT_LT(lastButton.y, page.yMin());
        EXPECT_NE(ui::EventSystem::RaycastTop(lastButton), last->goSelect.Get());
        const float top = Rows()->anchoredPosition().y;
        ui::EventSystem::Current().Submit({ui::PointerInput::kMouseLeft, Centre(page), ui::PointerPhase::Scroll, {0, -3}});
        Step();
        EXPECT_GT(Rows()->anchoredPosition().y, top) << "scrolled towards the end of the list";

        // A tap on the third row's button selects its item, and the popup stays on its tab.
        Tap(Centre(ui::RectTransform::Of(popup->Rows()[2]->goSelect.Get())->ScreenRect()));
        EXPECT_EQ(DataManager::CurrentItem(), bots[2]);
        EXPECT_EQ(popup->currentTabIndex, 1);

        // A tap beside the panel closes the menu.
        Tap({2, 2});
        Run(30);
        EXPECT_FALSE(popup->IsOpen());
        EXPECT_FALSE(popup->gameObject()->activeSelf());

        engine::Object::Destroy(popup->transform()->root()->gameObject());
        bots.clear();
        Step();
    }
}

}  // namespace
}  // namespace game
