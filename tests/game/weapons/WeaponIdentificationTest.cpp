// A weapon instance's ammunition from its definition, and the authoring command that finds its
// fire points.

#include "game/weapons/WeaponIdentification.h"

#include <gtest/gtest.h>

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
