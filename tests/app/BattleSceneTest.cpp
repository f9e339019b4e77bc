// The battle scene's gameplay wiring on its level, and a battle started as the game starts one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/BattleScene.h"
#include "app/CoreScene.h"
#include "app/LevelScene.h"
#include "app/ScriptedRun.h"
#include "engine/core/DateTime.h"
#include "engine/core/Scene.h"
#include "engine/ui/OnScreenControls.h"
#include "game/combat/EffectManager.h"
#include "game/combat/InteractiveForDeath.h"
#include "game/content/GameContent.h"
#include "game/core/GameStateManager.h"
#include "game/core/ObjectPool.h"
#include "game/player/InputManager.h"
#include "game/player/MotionEffects.h"
#include "game/player/PlayerController.h"
#include "game/screens/GameUIManager.h"
#include "game/hud/UIController.h"
#include "game/hud/Crosshair.h"
#include "game/hud/WeaponSlots.h"
#include "engine/ui/Graphic.h"
#include "game/ui/Settings.h"
#include "game/weapons/WeaponController.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "tests/app/GameRun.h"
#include "tests/support/EngineTest.h"

namespace app {
namespace {

using engine::GameObject;

// The first two tests load the scenes themselves and look at the wiring before a game starts. The
// tests that need a weapon in the player's hands go through IntoBattle, which takes the same way
// as a real game.
class BattleSceneTest : public engine::test::EngineTest {
protected:
    void IntoBattle() { ASSERT_TRUE(test::IntoBattle([this] { Step(); })); }
};

TEST_F(BattleSceneTest, PlayerEffectsAndKillZonesJoinTheLevel) {
    RegisterScenes();
    // The core scene is loaded first and the battle is added to it; without the additive mode the
    // second load would replace the core scene and the objects in it.
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate(kCoreScene));
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate(kBattleScene, engine::LoadSceneMode::Additive));
    Step();

    auto* manager = engine::Object::FindObjectOfType<game::PlayerManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->player, nullptr);
    const auto starts = GameObject::FindGameObjectsWithTag("PlayerStart");
    ASSERT_FALSE(starts.empty());
    EXPECT_LT(glm::distance(manager->player->transform()->position(), starts[0]->transform()->position()), 0.5f);
    EXPECT_TRUE(game::InputManager::instance);

    game::EffectManager* fx = game::EffectManager::instance.Get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->beanLines.size(), 6u);
    // The pool is warmed: five wood impacts lie ready before the first one is used, so the spawn
    // below can take one of them.
    EXPECT_EQ(game::ObjectPool::CountPooled(fx->woodImpact), 5);

    const auto zones = GameObject::FindGameObjectsWithTag("KillZone");
    ASSERT_FALSE(zones.empty());
    for (GameObject* z : zones) EXPECT_NE(z->GetComponent<game::InteractiveForDeath>(), nullptr);

    // A desktop run: the on-screen stick, buttons and toggles are hidden; kill-all, which has no
    // key, stays. (The scripted runs press the fire button of the --touch layout.)
    auto* stick = engine::Object::FindObjectOfType<engine::ui::OnScreenJoystick>(true);
    // The lookup passes true to take in inactive objects. The stick is expected to exist and be
    // hidden, and a lookup of active objects alone would not find it.
    ASSERT_NE(stick, nullptr);
    EXPECT_FALSE(stick->gameObject()->activeInHierarchy());
    // This lookup leaves hidden objects out, so the list holds just the buttons that show on a
    // desktop.
    std::vector<std::string> shown;
    for (auto* button : engine::Object::FindObjectsOfType<engine::ui::OnScreenButton>())
        shown.push_back(button->gameObject()->name());
    EXPECT_EQ(shown, std::vector<std::string>{"KillAll"});
    EXPECT_TRUE(engine::Object::FindObjectsOfType<game::UIToggle>().empty());

    // An impact on a wooden surface through the scene's manager recycles itself.
    game::EffectManager::SpawnImpact(13, {0, 1, 0}, {0, 1, 0});
    // One copy is out of the pool right after the impact. After 60 frames the count is back at 0,
    // though nothing in this test returns it.
    EXPECT_EQ(game::ObjectPool::CountSpawned(fx->woodImpact), 1);
    Run(60);
    EXPECT_EQ(game::ObjectPool::CountSpawned(fx->woodImpact), 0);

    // Before the game starts the controller holds nothing: no slot, no counts.
    const std::string line = ReportLine(7);
    // rfind with position 0 is a test for a prefix: the report must begin with the frame number
    // that was passed in.
    EXPECT_EQ(line.rfind("{\"frame\":7,\"state\":", 0), 0u) << line;
    EXPECT_NE(line.find("\"slot\":-1,\"magazine\":null,\"reserve\":null"), std::string::npos) << line;
}

TEST_F(BattleSceneTest, WeaponControllerIsWiredWithATemplateForEveryDefinition) {
    RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate(kCoreScene));
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate(kBattleScene, engine::LoadSceneMode::Additive));
    Step();

    auto* manager = engine::Object::FindObjectOfType<game::PlayerManager>();
    ASSERT_NE(manager, nullptr);
    auto* wc = dynamic_cast<game::WeaponController*>(manager->weapon);
    ASSERT_NE(wc, nullptr) << "the player manager sees the weapon controller";
    // The controller is converted to the interface type first, so that both sides of the
    // comparison point to the same base of the object.
    EXPECT_EQ(manager->player->weapon(), static_cast<game::IPlayerWeapon*>(wc)) << "and so does the player";
    EXPECT_EQ(wc->allWeapons.size(), 10u);
    EXPECT_EQ(wc->initialWeapons.size(), 4u);
    EXPECT_TRUE(wc->mainCM);
    EXPECT_TRUE(wc->mainCamera);
    EXPECT_TRUE(wc->mainCMFollow && wc->cameraPivot && wc->weaponHolder);
    // The mask leaves out the player's own layer, since a shot that starts at the player could
    // otherwise meet the shooter first.
    EXPECT_FALSE(wc->hitLayer.Contains(manager->player->gameObject()->layer()));
    EXPECT_TRUE(wc->hitLayer.Contains(0));
    EXPECT_TRUE(wc->hitLayer.Contains(13));
    ASSERT_TRUE(wc->assets);

    // Every definition's weapon and effects resolve; each weapon carries its definition's needs.
    for (const auto& so : wc->allWeapons) {
        SCOPED_TRACE(so->weaponObject);
        auto tmpl = wc->assets->Template(so->weaponObject);
        ASSERT_NE(tmpl, nullptr);
        // The checks run on an instance and not on the template, so they see the components as a
        // battle would get them.
        GameObject* go = engine::Object::Instantiate(*tmpl);
        auto* id = go->GetComponent<game::WeaponIdentification>();
        ASSERT_NE(id, nullptr);
        // A melee weapon fires nothing, so it alone may come without a fire point.
        if (so->shootStyle != game::ShootStyle::Melee) {
            EXPECT_FALSE(id->FirePoint.empty());
        }
        ASSERT_TRUE(id->anim);
        const auto& controller = id->anim->runtimeAnimatorController();
        ASSERT_TRUE(controller && controller->IsValid());
        // The states are found by the hash of their name, so a renamed state shows up only in a
        // lookup like this. FindState also hands back the layer and index by reference; just its
        // result matters here.
        for (const char* state : {"Unholster", "Shot", "Reload"}) {
            int layer = 0, index = 0;
            EXPECT_TRUE(controller->FindState(engine::Animator::StringToHash(state), 0, layer, index)) << state;
        }
        // An empty address means that the definition has no such effect; only an address that is
        // filled in has to resolve.
        if (!so->muzzleVFX.empty()) {
            EXPECT_NE(wc->assets->Template(so->muzzleVFX), nullptr);
        }
        if (so->showBulletShells) {
            EXPECT_NE(wc->assets->Template(so->bulletGraphics), nullptr);
        }
        for (int layer = 0; layer < 14; ++layer) {
            // Two cases are passed over: a null result and an empty address. The loop covers
            // layers 0 to 13, so it includes 13, the one used for the wood impact above.
            if (const std::string* mark = game::WeaponController::ImpactMarkFor(*so, layer); mark && !mark->empty()) {
                EXPECT_NE(wc->assets->Template(*mark), nullptr) << *mark;
            }
        }
    }

    auto* panel = game::UIController::instance.Get();
    ASSERT_NE(panel, nullptr);
    // One panel slot for each of the four initial weapons counted above.
    EXPECT_EQ(panel->uiWeapons.size(), 4u);
    EXPECT_NE(engine::Object::FindObjectOfType<game::Crosshair>(true), nullptr);
}

// A scripted battle: the weapon in hand reports its counts, and a shell thrown by a shot goes away.
TEST_F(BattleSceneTest, ShotsSpendTheMagazineAndTheirEffectsGoBackToThePools) {
    IntoBattle();
    Run(60);  // past the unholster
    auto* wc = engine::Object::FindObjectOfType<game::WeaponController>();
    ASSERT_NE(wc, nullptr);
    ASSERT_NE(wc->WeaponID(), nullptr);
    const int magazine = wc->WeaponID()->bulletsLeftInMagazine;
    EXPECT_GT(magazine, 0);
    EXPECT_NE(ReportLine(1).find("\"slot\":0,\"magazine\":" + std::to_string(magazine)), std::string::npos) << ReportLine(1);

    // The shell, the flash and the mark on the wall ahead are taken from warmed pools.
    const int pooled = game::ObjectPool::CountAllPooled();
    // The trigger is held for a single step and then released, so one round is spent and the count
    // below can be exact.
    game::InputManager::ShotInput(true);
    Step();
    game::InputManager::ShotInput(false);
    Run(2);
    EXPECT_EQ(wc->WeaponID()->bulletsLeftInMagazine, magazine - 1);
    // The shell, the flash and the mark are all out at this moment, so the pools hold at least
    // three fewer: 40 before the shot means 37 or less now.
    EXPECT_LE(game::ObjectPool::CountAllPooled(), pooled - 3);
    // At 60 steps a second this is six seconds, one more than the mark needs.
    Run(6 * 60);  // the mark lasts longest, 5 s
    // Equality shows both that each effect came back and that no extra copy was made and left in a
    // pool.
    EXPECT_EQ(game::ObjectPool::CountAllPooled(), pooled);
}

// The slots show each weapon's picture from its definition's icon address; a weapon whose
// address has no picture keeps a swatch of its own.
TEST_F(BattleSceneTest, TheWeaponSlotsShowTheWeaponsIcons) {
    IntoBattle();
    Run(30);
    auto* wc = engine::Object::FindObjectOfType<game::WeaponController>();
    auto* panel = game::UIController::instance.Get();
    ASSERT_TRUE(wc && panel);
    // With equal sizes the index i stands for the same weapon in both lists, which the loop relies
    // on.
    ASSERT_EQ(wc->initialWeapons.size(), panel->uiWeapons.size());
    for (size_t i = 0; i < panel->uiWeapons.size(); ++i) {
        auto* slot = dynamic_cast<game::UIWeapon*>(panel->uiWeapons[i]);
        ASSERT_TRUE(slot && slot->imgIcon);
        const auto& sprite = slot->imgIcon->sprite();
        ASSERT_TRUE(sprite);
        SCOPED_TRACE(wc->initialWeapons[i]->icon);
        EXPECT_EQ(sprite->texture->name, wc->initialWeapons[i]->icon);
        // A loaded picture is 128 wide and a swatch is 1, so the width tells that the slot has not
        // fallen back.
        EXPECT_EQ(sprite->texture->width(), 128);
        EXPECT_TRUE(slot->imgIcon->preserveAspect);
    }
    auto swatch = wc->assets->Sprite("UI/Weapons/flamethrower");
    ASSERT_TRUE(swatch);
    EXPECT_EQ(swatch->texture->width(), 1);
    EXPECT_EQ(wc->assets->Sprite("UI/Crosshair/none"), nullptr) << "only slot icons fall back";
}

}  // namespace
}  // namespace app
