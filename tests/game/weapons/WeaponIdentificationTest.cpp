// A weapon instance's ammunition from its definition, and the authoring command that finds its
// fire points.

#include "game/weapons/WeaponIdentification.h"

#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

class WeaponIdentificationTest : public engine::test::EngineTest {};

TEST_F(WeaponIdentificationTest, AmmunitionComesFromTheDefinition) {
    auto* weapon = engine::GameObject::Create("Rifle")->AddComponent<WeaponIdentification>();
    weapon->InitAmmo();  // no definition: nothing changes
    EXPECT_EQ(weapon->bulletsLeftInMagazine, 0);
    const std::tuple<bool, int, int> cases[] = {{true, 30, 90}, {false, 30, 30}};
    for (auto [limited, magazine, reserve] : cases) {
        auto so = std::make_shared<WeaponSO>();
        so->magazineSize = 30;
        so->totalMagazines = 3;
        so->limitedMagazines = limited;
        weapon->weapon = so;
        weapon->bulletsLeftInMagazine = 2;
        weapon->InitAmmo();
        EXPECT_EQ(weapon->bulletsLeftInMagazine, magazine) << limited;
        EXPECT_EQ(weapon->totalBullets, reserve) << limited;
        EXPECT_EQ(weapon->magazineSize, 30);
        EXPECT_EQ(weapon->totalMagazines, 3);
    }
}

TEST_F(WeaponIdentificationTest, TheLabelShowsTheNameAndTheAnimatorCrossFades) {
    auto* root = engine::GameObject::Create("Booster");
    auto* animator = root->AddComponent<engine::Animator>(engine::AnimatorController::Parse(
        R"({"layers": [{"states": [{"name": "Unholster", "length": 0.5}, {"name": "Shot", "length": 0.2}]}]})",
        "booster.json"));
    auto* weapon = root->AddComponent<WeaponIdentification>();
    auto* label = engine::GameObject::Create("Label", root->transform())->AddComponent<engine::TextMesh>();
    auto* picture = engine::GameObject::Create("Syringe", root->transform())->AddComponent<engine::SpriteRenderer>();
    weapon->EditorConfig();
    EXPECT_EQ(weapon->anim.Get(), animator);
    EXPECT_EQ(weapon->tmp.Get(), label);
    EXPECT_EQ(weapon->spr.Get(), picture);

    auto so = std::make_shared<WeaponSO>();
    so->_name = "Shrink Ray";
    so->iconPickup = "UI/Pickups/syringe_shrink";
    auto icon = std::make_shared<engine::Sprite>();
    struct Pictures final : WeaponAssets {
        std::string address;
        engine::SpritePtr icon;
        engine::TemplatePtr Template(std::string_view) const override { return nullptr; }
        engine::SpritePtr Sprite(std::string_view a) const override { return a == address ? icon : nullptr; }
    };
    auto pictures = std::make_shared<Pictures>();
    pictures->address = so->iconPickup;
    pictures->icon = icon;
    weapon->assets = pictures;
    weapon->weapon = so;
    weapon->InitAmmo();
    EXPECT_EQ(label->text(), "Shrink Ray");
    EXPECT_EQ(picture->sprite(), icon);

    Step();  // Start: keeps the animator's state while the weapon is put away
    EXPECT_TRUE(animator->keepAnimatorStateOnDisable());
    weapon->PlayAnim("Shot");
    Step();
    EXPECT_TRUE(animator->IsInTransition(0) || animator->GetCurrentAnimatorStateInfo(0).IsName("Shot"));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Shot") ||
                animator->GetCurrentAnimatorStateInfo(0).IsName("Shot"));

    auto* bare = engine::GameObject::Create("Bat")->AddComponent<WeaponIdentification>();
    Step();
    bare->PlayAnim("Shot");  // no animator: nothing happens
    EXPECT_FALSE(bare->anim);
}

TEST_F(WeaponIdentificationTest, FirePointsAreTheChildrenNamedSoAtAnyDepth) {
    auto* root = engine::GameObject::Create("Shotgun");
    auto* weapon = root->AddComponent<WeaponIdentification>();
    auto* barrel = engine::GameObject::Create("Barrel", root->transform());
    auto* left = engine::GameObject::Create("FirePoint_L", barrel->transform());
    engine::GameObject::Create("Stock", root->transform());
    auto* right = engine::GameObject::Create("FirePoint_R", root->transform());
    weapon->EditorConfig();
    ASSERT_EQ(weapon->FirePoint.size(), 2u);
    EXPECT_EQ(weapon->FirePoint[0].Get(), left->transform());
    EXPECT_EQ(weapon->FirePoint[1].Get(), right->transform());
}

}  // namespace
}  // namespace game
