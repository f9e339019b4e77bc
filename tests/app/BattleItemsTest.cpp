// The battle's items on its level: pickups at the pickup spots with their pictures, taken by the
// player into slot 1; the start points; the item menu behind its HUD button, putting the chosen
// item's weapon into slot 0 of the player's weapon controller.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/BattleItems.h"
#include "app/BattleScene.h"
#include "app/CoreScene.h"
#include "app/LevelScene.h"
#include "app/ScriptedRun.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/CharacterController.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Controls.h"
#include "game/core/GameStateManager.h"
#include "game/hud/ItemMenuButton.h"
#include "game/persistence/DataManager.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"
#include "game/weapons/WeaponController.h"
#include "game/world/EnvironmentManager.h"
#include "game/world/ItemController.h"
#include "game/world/ItemMenu.h"
#include "tests/app/GameRun.h"
#include "tests/support/EngineTest.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Vector3;

// Brings the game into a battle and keeps the two objects these tests work with: the player
// manager and the weapon controller behind it. Both pointers are null until Play has run, so each
// test calls it first.
class BattleItemsTest : public engine::test::EngineTest {
protected:
    void Play() {
        // The shared helper gets the fixture's Step as a callback, so it advances this fixture's
        // engine frame by frame until the battle is reached.
        ASSERT_TRUE(test::IntoBattle([this] { Step(); }));
        Run(60);
        manager = engine::Object::FindObjectOfType<game::PlayerManager>();
        ASSERT_NE(manager, nullptr);
        // The manager knows its weapon only through an interface; the tests need the inventory of
        // the concrete controller, and the cast gives null if something else is wired there.
        wc = dynamic_cast<game::WeaponController*>(manager->weapon);
        ASSERT_NE(wc, nullptr);
    }
    game::PlayerManager* manager = nullptr;
    game::WeaponController* wc = nullptr;
};

TEST_F(BattleItemsTest, PickupsLieAtTheSpotsWithTheirPicturesAndThePlayerTakesOneIntoSlotOne) {
    Play();
    const auto spots = GameObject::FindGameObjectsWithTag("WeaponPickup");
    ASSERT_EQ(spots.size(), 3u);
    size_t expected = 0;
    // PickupWeapons(i) lists what lies at spot i, so the expected count is the sum over the three
    // spots and follows the lists when they change.
    for (int i = 0; i < 3; ++i) expected += PickupWeapons(i).size();
    const auto pickups = engine::Object::FindObjectsOfType<game::ItemController>();
    ASSERT_EQ(pickups.size(), expected);
    game::ItemController* pistol = nullptr;
    for (game::ItemController* p : pickups) {
        ASSERT_TRUE(p->weaponSO);
        SCOPED_TRACE(p->weaponSO->iconPickup);
        EXPECT_TRUE(p->IsShown());
        EXPECT_EQ(p->gameObject()->layer(), 2) << "shots and sight lines pass";
        EXPECT_TRUE(p->col && p->col->isTrigger());
        ASSERT_TRUE(p->sprIcon && p->sprIcon->sprite());
        EXPECT_EQ(p->sprIcon->sprite()->texture->name, p->weaponSO->iconPickup) << "the shipped picture";
        // Finds the distance to the closest spot, starting from a number far larger than a
        // distance on the level. The limit of 1.7 lets a pickup lie beside the centre of its spot.
        float nearest = 1e9f;
        for (GameObject* s : spots) nearest = std::min(nearest, glm::distance(s->transform()->position(), p->transform()->position()));
        EXPECT_LE(nearest, 1.7f);
        if (p->weaponSO->_name == "Pistol") pistol = p;
    }
    ASSERT_NE(pistol, nullptr);

    // Walked into, the pistol goes to slot 1 (the rifle's) and into the player's hands.
    auto* body = manager->player->GetComponent<engine::CharacterController>();
    const Vector3 at = pistol->transform()->position();
    // The player starts 3 units short of the pistol on x and moves 0.05 a step. That is 60 steps
    // to its centre, and the limit of 90 steps covers 4.5 units, so the walk ends even if the
    // pickup is never taken. The small downward part of each move keeps the body on the ground.
    body->transform()->SetPosition(at + Vector3(-3, 0.1f, 0));
    for (int i = 0; i < 90 && pistol->IsShown(); ++i) {
        body->Move({0.05f, -0.01f, 0});
        Step();
    }
    EXPECT_FALSE(pistol->IsShown());
    // One more frame, so that what the pickup set off is done before the inventory is read.
    Step();
    // The size is asserted before slot 1 is indexed, since reading past the end of the vector
    // would be undefined.
    ASSERT_GE(wc->inventory.size(), 2u);
    ASSERT_TRUE(wc->inventory[1]);
    EXPECT_EQ(wc->inventory[1]->weapon, pistol->weaponSO);
    EXPECT_EQ(wc->CurrentWeaponIndex(), 1);
}

TEST_F(BattleItemsTest, TheStartPointsAreThePlayerStartsAndAReadyGamePutsThePlayerThere) {
    Play();
    game::EnvironmentManager* env = game::EnvironmentManager::instance.Get();
    ASSERT_NE(env, nullptr);
    const auto starts = GameObject::FindGameObjectsWithTag("PlayerStart");
    // The sizes are compared before the first elements, so index 0 is known to exist on one side
    // when it exists on the other.
    ASSERT_EQ(env->startPoints.size(), starts.size());
    EXPECT_EQ(env->startPoints[0]->position(), starts[0]->transform()->position());
    ASSERT_TRUE(manager->startPoints);

    // Moved away first; otherwise the player might already stand near the start, and the distance
    // check below would pass without Ready doing a thing.
    manager->player->transform()->SetPosition({5, 0.1f, 5});
    Step();
    game::GameStateManager::Ready();
    game::GameStateManager::Play();
    Run(30);
    // A tolerance and not equality, because 30 frames of play have passed since the player was put
    // there.
    EXPECT_LT(glm::distance(manager->player->transform()->position(), starts[0]->transform()->position()), 1.2f);
    // The level has one start point: a random one is that one.
    manager->RandomStartPoint();
    EXPECT_EQ(env->currentIndex, 0);
}

TEST_F(BattleItemsTest, TheMenuButtonOpensTheMenuAndAChosenToolGoesIntoSlotZero) {
    Play();
    EXPECT_TRUE(game::UIManager::instance) << "the battle's popups register";
    auto* button = engine::Object::FindObjectOfType<game::UIItemMenuButton>();
    ASSERT_NE(button, nullptr) << "shown on desktops too";
    game::PopupItemsSelection* menu = button->popup.Get();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsOpen());

    // Calls the button's handler directly, without a pointer. The handler toggles: this call opens
    // the menu and the same call at the end of the test closes it, each followed by 20 frames for
    // the popup to finish.
    button->Ins_OnClick();
    Run(20);
    ASSERT_TRUE(menu->IsOpen());
    // The manager tracks the open popup by its animation component, so that is compared and not
    // the menu object.
    EXPECT_EQ(game::UIManager::CurPopup(), menu->anim.Get());
    const auto current = game::DataManager::CurrentItem();
    ASSERT_TRUE(current);
    // The menu opens on the tab of the item in use; the category's number doubles as the tab
    // index.
    EXPECT_EQ(menu->currentTabIndex, static_cast<int>(current->category));
    for (game::UIItemIngame* row : menu->Rows()) {
        ASSERT_TRUE(row->imgIcon->sprite());
        EXPECT_EQ(row->imgIcon->sprite()->texture->name, row->currentData->thumbnail) << "the shipped thumbnail";
    }

    // Without an ad network a permitted rewarded ad completes at once: the tool is unlocked,
    // chosen, and in slot 0.
    menu->tabs[static_cast<int>(game::ItemCategory::Tools)]->Press();
    // Rows are asked for again after the tab press, so this one belongs to the Tools tab. at()
    // throws if the tab has fewer than two rows.
    game::UIItemIngame* row = menu->Rows().at(1);
    const auto tool = row->currentData;
    // The item must still be locked here, or the claim below would prove nothing about unlocking.
    ASSERT_FALSE(tool->isUnlocked);
    row->goClaim->GetComponent<engine::ui::Button>()->Press();
    Run(30);
    EXPECT_EQ(game::DataManager::CurrentItem(), tool);
    ASSERT_TRUE(wc->inventory[0]);
    EXPECT_EQ(wc->inventory[0]->weapon, tool->weaponSO);
    EXPECT_EQ(wc->CurrentWeaponIndex(), 0);
    EXPECT_NE(ReportLine(1).find("\"item\":\"" + *tool->id + "\""), std::string::npos) << ReportLine(1);

    button->Ins_OnClick();
    Run(20);
    EXPECT_FALSE(menu->IsOpen());
}

// A click on the menu button opens the menu, unless the window holds the mouse for looking: then
// the click fires, and the hidden pointer, wherever it drifted, presses nothing.
TEST_F(BattleItemsTest, AClickReachesTheHudOnlyWhileTheMouseIsFree) {
    // This test sends pointer events where the others call the handler, so it needs the UI
    // pointers installed and a known screen size before the battle starts.
    InstallUiPointers(engine());
    engine::Screen::SetSize(1280, 720);
    Play();
    auto* button = engine::Object::FindObjectOfType<game::UIItemMenuButton>();
    ASSERT_NE(button, nullptr);
    const engine::Rect r = engine::ui::RectTransform::Of(button->gameObject())->ScreenRect();
    // The middle of the button: a rectangle at x 100 with width 40 gives 120.
    const engine::Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
    // The script moves the pointer onto the button at 0, presses at 1 and releases at 2, so the
    // press already finds the button under the pointer. The 20 steps cover the script and the
    // opening of the popup.
    auto click = [&] {
        engine::Input::PlayScript(engine::InputScript().Pointer(0, at).MouseButton(1, 0, true).MouseButton(2, 0, false));
        Run(20);
    };
    // The captured case goes first, while the menu is still closed, so a click that leaked through
    // would show as an open menu. The free click at the same place then proves that the position
    // does hit the button and the first result was no plain miss.
    game::InputManager::mouseCaptured = true;
    click();
    EXPECT_FALSE(button->popup->IsOpen());
    // The flag is static and outlives the test, so it also has to end up false for the tests after
    // this one.
    game::InputManager::mouseCaptured = false;
    click();
    EXPECT_TRUE(button->popup->IsOpen());
}

}  // namespace
}  // namespace app
