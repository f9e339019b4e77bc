// Weapon pickups (the player only, back after 20 s, the picture by address) and the level's start
// points (a random one is never the one in use; a level without any keeps the player).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/EventDispatcher.h"
#include "game/weapons/WeaponController.h"
#include "game/world/EnvironmentManager.h"
#include "game/world/ItemController.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;

constexpr float kDt = 1.0f / 60;

// Knows one address and answers null for any other, so finding this very sprite on the icon proves
// that the pickup asked for its weapon's iconPickup.
struct OnePicture final : WeaponAssets {
    engine::SpritePtr sprite = std::make_shared<engine::Sprite>();
    engine::TemplatePtr Template(std::string_view) const override { return nullptr; }
    engine::SpritePtr Sprite(std::string_view address) const override {
        return address == "UI/Pickups/rifle" ? sprite : nullptr;
    }
};

class PickupTest : public engine::test::EngineTest {
protected:
    PickupTest() {
        EventDispatcher::Instance()->RegisterListener(EventID::OnWeaponPickup, EventCallback::From([this](const engine::Any& a) {
            if (const auto* p = engine::any_cast<WeaponPickup>(&a)) {
                posts.push_back(*p);
                // Noted at the moment of the post, because Walk() goes on for seconds after the
                // pickup is taken and the clock read afterwards would be too late to measure the
                // 20 s from.
                takenAt = engine::Time::time();
            }
        }));
        rifle->iconPickup = "UI/Pickups/rifle";
        auto* go = GameObject::Create("Pickup");
        // Kept inactive while the fields are filled in, so the component first becomes active with
        // its weapon, assets, children and collider in place. Activating it earlier would let it
        // start with null references.
        go->SetActive(false);
        pickup = go->AddComponent<ItemController>();
        pickup->weaponSO = rifle;
        pickup->assets = pictures;
        pickup->pivot = GameObject::Create("Pivot", go->transform());
        pickup->particle = GameObject::Create("Particle", go->transform());
        // The icon hangs under the pivot and so disappears with it; the particle is a sibling and
        // has to be switched separately.
        pickup->sprIcon = GameObject::Create("Icon", pickup->pivot->transform())->AddComponent<engine::SpriteRenderer>();
        auto* col = go->AddComponent<engine::SphereCollider>();
        col->SetRadius(1);
        col->SetIsTrigger(true);
        pickup->col = col;
        go->SetActive(true);
    }

    // The tag serves as the object's name too. The figure starts 4 m before the pickup, which sits
    // at the origin with a trigger of radius 1; z shifts its path sideways.
    engine::CharacterController* Walker(const char* tag, float z) {
        auto* go = GameObject::Create(tag);
        go->SetTag(tag);
        go->transform()->SetPosition({-4, 0, z});
        return go->AddComponent<engine::CharacterController>();
    }
    // Walks `who` along x (towards the pickup from where Walker puts it), `speed` metres a second
    // for `seconds`.
    void Walk(engine::CharacterController* who, float seconds, float speed = 1) {
        // Adding 0.5 rounds to the nearest step count, so a quotient just under a whole number
        // loses no step: 8 s gives 480 steps. Each move is followed by a step, so the trigger is
        // tested all along the path and not just at its end.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            who->Move({speed * kDt, 0, 0});
            Step(kDt);
        }
    }
    // True only when the flag, both visuals and the collider agree. A false result doesn't say
    // which of them is off, so the test checks the hidden state one by one.
    bool Shown() const {
        return pickup->IsShown() && pickup->pivot->activeSelf() && pickup->particle->activeSelf() && pickup->col->enabled();
    }

    // These initialisers run before the constructor's body, which already uses rifle and pictures.
    std::shared_ptr<WeaponSO> rifle = std::make_shared<WeaponSO>();
    std::shared_ptr<OnePicture> pictures = std::make_shared<OnePicture>();
    ItemController* pickup = nullptr;
    std::vector<WeaponPickup> posts;
    float takenAt = 0;
};

TEST_F(PickupTest, OnlyThePlayerTakesItIntoSlotOneAndItComesBackAfterTwentySeconds) {
    EXPECT_EQ(pickup->sprIcon->sprite(), pictures->sprite) << "the weapon's pickup picture";
    ASSERT_TRUE(Shown());

    // Eight seconds at 1 m/s lead from x = -4 to x = 4, straight through the centre of the
    // trigger.
    Walk(Walker("Enemy", 0), 8);
    EXPECT_TRUE(Shown()) << "a figure walks through";
    EXPECT_TRUE(posts.empty());

    auto* player = Walker("Player", 0.3f);
    Walk(player, 8);  // through the trigger and out again
    // Exactly one post, although the player spends many steps inside the sphere.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].first, 1);
    EXPECT_EQ(posts[0].second, rifle);
    EXPECT_FALSE(pickup->IsShown());
    EXPECT_FALSE(pickup->pivot->activeSelf());
    EXPECT_FALSE(pickup->particle->activeSelf());
    EXPECT_FALSE(pickup->col->enabled());

    // Hidden for 20 s of game time, then back; walking through again takes it again.
    const float taken = takenAt;
    while (engine::Time::time() < taken + 19.5f) Step(kDt);
    // Checked half a second before and after the 20 s mark, which leaves room for step rounding.
    EXPECT_FALSE(pickup->IsShown());
    while (engine::Time::time() < taken + 20.5f) Step(kDt);
    EXPECT_TRUE(Shown());
    // The player stopped near x = 4, outside the trigger, so the return alone posts nothing.
    EXPECT_EQ(posts.size(), 1u);
    // The negative speed leads back from x = 4 to x = -4.
    Walk(player, 8, -1);
    EXPECT_EQ(posts.size(), 2u);
}

class StartPointsTest : public engine::test::EngineTest {
protected:
    // A level's environment with start points at x = 0, 10, 20 (one nested, one decoy name).
    EnvironmentManager* Level(int points) {
        auto* root = GameObject::Create("Environment");
        auto* env = root->AddComponent<EnvironmentManager>();
        for (int i = 0; i < points; ++i) {
            engine::Transform* parent = root->transform();
            // Point 1 goes one level deeper, so a search of the root's direct children alone would
            // miss it.
            if (i == 1) parent = GameObject::Create("Group", parent)->transform();
            auto* p = GameObject::Create("StartPoint", parent);
            p->transform()->SetPosition({10.0f * static_cast<float>(i), 0, 0});
        }
        GameObject::Create("StartPoint 2", root->transform());
        // Differs from the real name only in the case of one letter. It relies on the decoy above
        // being made first: with no points, that decoy is the root's child 0, and without it there
        // would be no child to hang this one on.
        GameObject::Create("Startpoint", root->transform()->GetChild(0));
        // Comes after all objects are in place, since startPoints is expected to be filled from
        // the finished hierarchy.
        env->EditorConfig();
        return env;
    }
};

TEST_F(StartPointsTest, ARandomPointIsNeverTheOneInUseAndAnIndexIsKept) {
    EnvironmentManager* env = Level(3);
    ASSERT_EQ(env->startPoints.size(), 3u) << "only transforms named exactly \"StartPoint\", nested ones too";

    auto one = EnvironmentManager::GetStartPoints(1);
    ASSERT_TRUE(one);
    EXPECT_FLOAT_EQ(one->x, 10);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
        // Reset each round because a pick moves currentIndex to the chosen point; without this the
        // excluded point would wander and x = 10 could rightly come up.
        env->currentIndex = 1;
        auto p = EnvironmentManager::GetStartPoints(-1);
        ASSERT_TRUE(p);
        EXPECT_NE(p->x, 10);
        // The position returned and the index stored must name the same point: index 2 goes with x
        // = 20.
        EXPECT_EQ(p->x, 10.0f * static_cast<float>(env->currentIndex));
        seen.insert(p->x);
    }
    EXPECT_EQ(seen, (std::set<float>{0, 20})) << "both others come up";

    // An index past the last point leaves the one in use.
    env->currentIndex = 2;
    // With three points the valid indices are 0 to 2, so 3 is the first one outside. The result is
    // empty.
    EXPECT_FALSE(EnvironmentManager::GetStartPoints(3));
    EXPECT_EQ(env->currentIndex, 2);
    EXPECT_TRUE(log.Contains("[EnvironmentManager] no start point 3 of 3; the player stays where it is"));
}

TEST_F(StartPointsTest, OnePointIsKeptAndNoPointOrNoEnvironmentKeepsThePlayer) {
    // Has to come before any Level() call, while there is no environment at all.
    EXPECT_FALSE(EnvironmentManager::GetStartPoints(0));
    EXPECT_TRUE(log.Contains("[EnvironmentManager] no environment in the level; the player stays where it is"));

    EnvironmentManager* single = Level(1);
    for (int i = 0; i < 5; ++i) {
        // With a single point there is no other to switch to, so the random pick must return that
        // one instead of searching on for a different index.
        auto p = EnvironmentManager::GetStartPoints(-1);
        ASSERT_TRUE(p);
        EXPECT_FLOAT_EQ(p->x, 0);
    }
    engine::Object::Destroy(single->gameObject());
    // Gives the destruction a step to take effect before the next environment is made.
    Step(kDt);

    // A level without "StartPoint": neither an index nor a random pick finds one (nor loops).
    EnvironmentManager* none = Level(0);
    // The two decoys are still in this level, so the empty list also shows that neither was
    // accepted.
    EXPECT_TRUE(none->startPoints.empty());
    EXPECT_FALSE(EnvironmentManager::GetStartPoints(-1));
    EXPECT_FALSE(EnvironmentManager::GetStartPoints(0));
    EXPECT_TRUE(log.Contains("[EnvironmentManager] the level has no \"StartPoint\"; the player stays where it is"));
}

}  // namespace
}  // namespace game
