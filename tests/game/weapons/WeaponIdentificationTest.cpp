// A weapon instance's ammunition from its definition, and the authoring command that finds its
// fire points.

#include "game/weapons/WeaponIdentification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "game/content/AssetReader.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

// Arms weapon instances from definitions and checks the counts, label, picture, animator and fire
// points they end up with. Each ammunition case follows one path: a WeaponSO is filled, in code or
// by AssetReader from JSON, assigned to the component's weapon field, and applied by InitAmmo.
// Assigning a definition is not enough, so InitAmmo is called after each change to it.
// EditorConfig comes before InitAmmo where the label and picture matter, because it finds the
// child components that InitAmmo then writes to.
class WeaponIdentificationTest : public engine::test::EngineTest {};

TEST_F(WeaponIdentificationTest, AmmunitionComesFromTheDefinition) {
    auto* weapon = engine::GameObject::Create("Rifle")->AddComponent<WeaponIdentification>();
    weapon->InitAmmo();  // no definition: nothing changes
    EXPECT_EQ(weapon->bulletsLeftInMagazine, 0);
    // The reserve depends on the flag: limited magazines give 30 * 3 = 90 bullets, otherwise the
    // reserve equals one magazine, 30.
    const std::tuple<bool, int, int> cases[] = {{true, 30, 90}, {false, 30, 30}};
    for (auto [limited, magazine, reserve] : cases) {
        auto so = std::make_shared<WeaponSO>();
        so->magazineSize = 30;
        so->totalMagazines = 3;
        so->limitedMagazines = limited;
        weapon->weapon = so;
        // A partly used magazine is planted so that reading 30 afterwards proves InitAmmo refills
        // it. The same component serves both cases, so the second also shows a reserve of 90 being
        // replaced by 30 and not added to.
        weapon->bulletsLeftInMagazine = 2;
        weapon->InitAmmo();
        EXPECT_EQ(weapon->bulletsLeftInMagazine, magazine) << limited;
        EXPECT_EQ(weapon->totalBullets, reserve) << limited;
        EXPECT_EQ(weapon->magazineSize, 30);
        EXPECT_EQ(weapon->totalMagazines, 3);
    }
}

// Counts a definition cannot mean (a cost or a magazine of billions, a magazine below zero, a
// product past 32 bits) are refused by the reader with the asset and the key, and keep their
// defaults; the instance armed from what is left shows nothing negative and wraps nothing, and
// neither does one armed from a definition made in code.
TEST_F(WeaponIdentificationTest, CountsOutsideTheirBoundsKeepTheirDefaults) {
    struct Case {
        const char* key;
        const char* value;
        // A pointer to member lets one loop check a different field for each key.
        int32_t WeaponSO::*field;
        // Zero does double duty: it is the default a refused key keeps, and the loop takes it as
        // the sign that a refusal must be logged. An accepted value of zero would therefore need
        // its own flag.
        int32_t want;
    } cases[] = {
        {"ammoCostPerFire", "2147483647", &WeaponSO::ammoCostPerFire, 0},
        {"ammoCostPerFire", "-3", &WeaponSO::ammoCostPerFire, 0},
        {"magazineSize", "-30", &WeaponSO::magazineSize, 0},
        {"magazineSize", "2000000000", &WeaponSO::magazineSize, 0},
        {"totalMagazines", "1000000", &WeaponSO::totalMagazines, 0},
        {"totalMagazines", "0", &WeaponSO::totalMagazines, 0},
        {"bulletsPerFire", "100000", &WeaponSO::bulletsPerFire, 0},
        {"bulletRange", "-1", &WeaponSO::bulletRange, 0},
        {"magazineSize", "10000", &WeaponSO::magazineSize, 10000},  // the bounds themselves are fine
        {"totalMagazines", "100", &WeaponSO::totalMagazines, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value);
        // Without this, a refusal logged by an earlier case with the same key would satisfy the
        // search below.
        log.Clear();
        // The value is spliced in unquoted so that it parses as a number. Magazines are limited
        // here so that the reserve is worked out from both counts.
        auto json = engine::Json::parse(std::string("{\"limitedMagazines\": true, \"") + c.key + "\": " + c.value + "}");
        auto so = std::make_shared<WeaponSO>();
        AssetReader r("weapons/huge", json);
        so->Read(r);
        r.Finish();
        EXPECT_EQ((*so).*c.field, c.want);
        const bool refused = c.want == 0;
        const std::string said = std::string("[Content] weapons/huge: '") + c.key + "' is outside ";
        const auto lines = log.Messages();
        // Only the start of the message is matched, since the range after "is outside " differs by
        // key. Comparing with refused checks both directions: a bad value must be reported and a
        // value on the bound must not be.
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(said); }),
                  refused);
        if (std::string_view(c.key) == "totalMagazines" && refused) {
            EXPECT_TRUE(log.Contains("[Content] weapons/huge: 'totalMagazines' is outside 1 to 100; the default is kept"));
        }
        auto* weapon = engine::GameObject::Create("W")->AddComponent<WeaponIdentification>();
        weapon->weapon = so;
        weapon->InitAmmo();
        // Only the sign is checked, because the counts differ with whichever key was refused and
        // left at its default.
        EXPECT_GE(weapon->bulletsLeftInMagazine, 0);
        EXPECT_GE(weapon->totalBullets, 0);
    }

    // Made in code, past what the reader allows: the reserve stops at the largest count.
    auto so = std::make_shared<WeaponSO>();
    // The full product would be 2147483647 * 100 = 214748364700, far beyond 32 bits, so the
    // reserve has to stop at 2147483647 instead of wrapping.
    so->magazineSize = std::numeric_limits<int32_t>::max();
    so->totalMagazines = 100;
    so->limitedMagazines = true;
    auto* weapon = engine::GameObject::Create("Huge")->AddComponent<WeaponIdentification>();
    weapon->weapon = so;
    weapon->InitAmmo();
    EXPECT_EQ(weapon->totalBullets, std::numeric_limits<int32_t>::max());
    // The cast comes before the multiplication so that the product is formed in 64 bits;
    // multiplying two int32_t values would overflow in the test itself. The reserve is already
    // full, so adding to it must leave it unchanged.
    weapon->AddReserve(static_cast<int64_t>(so->magazineSize) * so->totalMagazines);
    EXPECT_EQ(weapon->totalBullets, std::numeric_limits<int32_t>::max());
    // The weapon already refers to this definition, so the edit takes effect at the next InitAmmo.
    // Unclamped, the magazine would be -5 and the reserve -5 * 100 = -500; both must come out as
    // zero.
    so->magazineSize = -5;
    weapon->InitAmmo();
    EXPECT_EQ(weapon->bulletsLeftInMagazine, 0);
    EXPECT_EQ(weapon->totalBullets, 0);
}

TEST_F(WeaponIdentificationTest, TheLabelShowsTheNameAndTheAnimatorCrossFades) {
    auto* root = engine::GameObject::Create("Booster");
    auto* animator = root->AddComponent<engine::Animator>(engine::AnimatorController::Parse(
        R"({"layers": [{"states": [{"name": "Unholster", "length": 0.5}, {"name": "Shot", "length": 0.2}]}]})",
        "booster.json"));
    auto* weapon = root->AddComponent<WeaponIdentification>();
    auto* label = engine::GameObject::Create("Label", root->transform())->AddComponent<engine::TextMesh>();
    auto* picture = engine::GameObject::Create("Syringe", root->transform())->AddComponent<engine::SpriteRenderer>();
    // The animator sits on the weapon's own object while the label and picture are on children, so
    // the search has to cover both. All three references are filled here, before InitAmmo needs
    // the last two.
    weapon->EditorConfig();
    EXPECT_EQ(weapon->anim.Get(), animator);
    EXPECT_EQ(weapon->tmp.Get(), label);
    EXPECT_EQ(weapon->spr.Get(), picture);

    auto so = std::make_shared<WeaponSO>();
    so->_name = "Shrink Ray";
    so->iconPickup = "UI/Pickups/syringe_shrink";
    auto icon = std::make_shared<engine::Sprite>();
    // Stands in for the asset source and answers a single address. The picture can only receive
    // the icon if InitAmmo asks for exactly the definition's iconPickup.
    struct Pictures final : WeaponAssets {
        std::string address;
        engine::SpritePtr icon;
        engine::TemplatePtr Template(std::string_view) const override { return nullptr; }
        engine::SpritePtr Sprite(std::string_view a) const override { return a == address ? icon : nullptr; }
    };
    auto pictures = std::make_shared<Pictures>();
    pictures->address = so->iconPickup;
    pictures->icon = icon;
    // Has to be set before InitAmmo, which fetches the icon through it.
    weapon->assets = pictures;
    weapon->weapon = so;
    weapon->InitAmmo();
    EXPECT_EQ(label->text(), "Shrink Ray");
    EXPECT_EQ(picture->sprite(), icon);

    Step();  // Start: keeps the animator's state while the weapon is put away
    EXPECT_TRUE(animator->keepAnimatorStateOnDisable());
    weapon->PlayAnim("Shot");
    Step();
    // One step may leave the fade running or already finished, so both outcomes are accepted. Shot
    // is the next state during the fade and the current one after it, which is why the following
    // check looks in both places.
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
    // Stops the test on a wrong count, since the lines below index into the list. Barrel and Stock
    // must not be in it.
    ASSERT_EQ(weapon->FirePoint.size(), 2u);
    // The order is depth first, in child order: FirePoint_L lies deeper but belongs to the first
    // child, so it precedes FirePoint_R. A level-by-level search would give the reverse.
    EXPECT_EQ(weapon->FirePoint[0].Get(), left->transform());
    EXPECT_EQ(weapon->FirePoint[1].Get(), right->transform());
}

}  // namespace
}  // namespace game
