// The weapon slot widget and the weapon-kind buttons.

#include "game/hud/WeaponSlots.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/core/EventDispatcher.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;

// Builds the HUD weapon slot and the weapon-kind selection out of bare game objects, wires their
// fields by hand, calls their handlers directly and reads back sprites, text, parents and scale.
// The slot test runs through direct calls and callbacks alone, while the selection test also
// listens to and posts on the shared EventDispatcher. Wiring has to come before activation there,
// because switching the selection's root on already acts as a click.
class WeaponSlotsTest : public engine::test::EngineTest {
protected:
    // gtest constructs a new fixture for each test, so the dispatcher is requested before either
    // body creates a widget or registers a listener.
    WeaponSlotsTest() { EventDispatcher::Instance(); }
};

TEST_F(WeaponSlotsTest, FillDataShowsCountsAndSelectionAndKeepsThePictureWithoutIcon) {
    auto* go = GameObject::Create("Slot");
    auto* slot = go->AddComponent<UIWeapon>();
    slot->imgIcon = GameObject::Create("Icon", go->transform())->AddComponent<engine::ui::Image>();
    slot->imgBg = go->AddComponent<engine::ui::Image>();
    slot->tmpBullet = GameObject::Create("Bullet", go->transform())->AddComponent<engine::ui::Text>();
    slot->tmpMagazine = GameObject::Create("Magazine", go->transform())->AddComponent<engine::ui::Text>();
    // Two separate sprite objects, since the checks below compare pointers and could not tell on
    // from off if both fields shared one.
    slot->sprOn = std::make_shared<engine::Sprite>();
    slot->sprOff = std::make_shared<engine::Sprite>();
    auto icon = std::make_shared<engine::Sprite>();

    slot->FillData(2, icon, 12, 48, true);
    EXPECT_EQ(slot->Index(), 2);
    EXPECT_EQ(slot->imgIcon->sprite(), icon);
    EXPECT_EQ(slot->imgBg->sprite(), slot->sprOn);
    EXPECT_EQ(slot->tmpBullet->text(), "12");
    EXPECT_EQ(slot->tmpMagazine->text(), "/48");

    // With no icon passed, the picture from the first call must stay, while index, background and
    // both texts still change; a count of 0 prints "0", not an empty text.
    slot->FillData(3, nullptr, 0, 99, false);
    EXPECT_EQ(slot->imgIcon->sprite(), icon);
    EXPECT_EQ(slot->imgBg->sprite(), slot->sprOff);
    EXPECT_FALSE(slot->isSelected);
    EXPECT_EQ(slot->tmpBullet->text(), "0");
    EXPECT_EQ(slot->tmpMagazine->text(), "/99");

    // Clicks reach the handler with the slot number, and do nothing without one.
    slot->Ins_OnClick();
    std::vector<int> clicked;
    // Set only after one click has gone by without a handler, so the single 3 expected below comes
    // from the second click, with the index of the last FillData.
    slot->OnSelectedHandle = [&](int i) { clicked.push_back(i); };
    slot->Ins_OnClick();
    // The panel's wiring goes through the same callback.
    int panelClicks = 0;
    // SetSlot takes over both number and callback: the third click raises panelClicks to 1 and
    // adds nothing to clicked.
    slot->SetSlot(1, [&] { ++panelClicks; });
    slot->Ins_OnClick();
    EXPECT_EQ(clicked, std::vector<int>{3});
    EXPECT_EQ(panelClicks, 1);
    EXPECT_EQ(slot->Index(), 1);
}

TEST_F(WeaponSlotsTest, KindButtonsPostTheirTypeMoveTheMarkerAndToggleTheCrosshair) {
    std::vector<WeaponType> posted;
    // The cast result is tested first, so an event whose payload is not a WeaponType leaves posted
    // unchanged.
    EventDispatcher::Instance()->RegisterListener(EventID::OnBtnWeapon, EventCallback::From([&](const engine::Any& a) {
        if (const auto* t = engine::any_cast<WeaponType>(&a)) posted.push_back(*t);
    }));
    auto* root = GameObject::Create("Selection");
    // Kept inactive while the fields are filled, so the click that activation triggers finds its
    // buttons, marker and crosshair in place.
    root->SetActive(false);
    auto* sel = root->AddComponent<UIWeaponSelection>();
    engine::Ref<engine::Transform>* buttons[] = {&sel->goBtnWeaponNormal, &sel->goBtnWeaponMelee, &sel->goBtnWeaponGun,
                                                 &sel->goBtnWeaponRiffle, &sel->goBtnWeaponSword, &sel->goBtnWeaponRPG};
    for (auto* b : buttons) *b = GameObject::Create("Button", root->transform())->transform();
    sel->tfSelection = GameObject::Create("Marker", root->transform())->transform();
    sel->goCrosshair = GameObject::Create("Crosshair");
    root->SetActive(true);  // acts as a click on "normal"
    ASSERT_EQ(posted, std::vector<WeaponType>{WeaponType::None});
    EXPECT_FALSE(sel->goCrosshair->activeSelf());

    using Click = void (UIWeaponSelection::*)();
    // Read the expected values from the rows, not from the handler names: OnClick_BtnWeapon_Gun,
    // for one, posts WeaponType::Fist and shows the crosshair. Normal comes last, straight after a
    // row that shows the crosshair, so hiding it again is tested too.
    const struct {
        Click click;
        engine::Transform* button;
        WeaponType type;
        bool crosshair;
    } table[] = {
        {&UIWeaponSelection::OnClick_BtnWeapon_Melee, sel->goBtnWeaponMelee.Get(), WeaponType::Pistol, false},
        {&UIWeaponSelection::OnClick_BtnWeapon_Gun, sel->goBtnWeaponGun.Get(), WeaponType::Fist, true},
        {&UIWeaponSelection::OnClick_BtnWeapon_Riffle, sel->goBtnWeaponRiffle.Get(), WeaponType::Bat, true},
        {&UIWeaponSelection::OnClick_BtnWeapon_Sword, sel->goBtnWeaponSword.Get(), WeaponType::Rifle, false},
        {&UIWeaponSelection::OnClick_BtnWeapon_RPG, sel->goBtnWeaponRPG.Get(), WeaponType::Sword, true},
        {&UIWeaponSelection::OnClick_BtnWeapon_Normal, sel->goBtnWeaponNormal.Get(), WeaponType::None, false},
    };
    for (const auto& row : table) {
        (sel->*row.click)();
        // posted keeps growing from the activation's entry on, so only its last element belongs to
        // this row.
        EXPECT_EQ(posted.back(), row.type);
        EXPECT_EQ(sel->goCrosshair->activeSelf(), row.crosshair) << static_cast<int>(row.type);
        // The marker moves by becoming a child of the clicked button; the zero local position then
        // puts it at that button's origin.
        EXPECT_EQ(sel->tfSelection->parent(), row.button);
        EXPECT_EQ(sel->tfSelection->localPosition(), engine::Vector3(0, 0, 0));
    }

    // A fire punch scales the crosshair up and back to 1 over 0.25 s.
    sel->goCrosshair->SetActive(true);
    EventDispatcher::Instance()->PostEvent(EventID::OnWeaponFire);
    // Read before any Run call, so the enlarged scale must be set as soon as the event is posted.
    EXPECT_FLOAT_EQ(sel->goCrosshair->transform()->localScale().x, 1.25f);
    Run(20);
    EXPECT_FLOAT_EQ(sel->goCrosshair->transform()->localScale().x, 1.0f);
}

}  // namespace
}  // namespace game
