// The crosshair: arms from the weapon's parts, spread from movement and shots, the hit marker.

#include "game/hud/Crosshair.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/MessageDamage.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/weapons/WeaponController.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;
constexpr float kDt = 1.0f / 60;

class CrosshairTest : public engine::test::EngineTest {
protected:
    // Builds player and crosshair switched off and activates each once its parts are in place, so
    // that their components wake with the fields filled in.
    CrosshairTest() {
        // The result is dropped; the call makes sure the dispatcher is there before the components
        // wake.
        EventDispatcher::Instance();
        player = GameObject::Create("Player");
        player->SetActive(false);
        pc = player->AddComponent<PlayerController>();
        pc->SetEnabled(false);  // the test sets its movement
        wc = player->AddComponent<WeaponController>();
        player->SetActive(true);

        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        auto* go = GameObject::Create("Crosshair", canvas->transform());
        go->SetActive(false);
        engine::ui::RectTransform::Of(go);
        container = GameObject::Create("Container", go->transform());
        // Addresses of the member pointers, so that one loop can create the four arms and fill
        // top, bot, left and right.
        engine::ui::Image** arms[] = {&top, &bot, &left, &right};
        for (auto** arm : arms) *arm = GameObject::Create("Arm", container->transform())->AddComponent<engine::ui::Image>();
        ch = go->AddComponent<Crosshair>();
        ch->playerGO = player;
        ch->container = container;
        ch->rectTop = top;
        ch->rectBot = bot;
        ch->rectLeft = left;
        ch->rectRight = right;
        ch->jumpSpread = 50;
        ch->walkSpread = 20;
        // The template's builder counts through this pointer, so it may run only while the fixture
        // lives.
        int* count = &markers;
        ch->hitMakerGO = std::make_shared<engine::Template>("Hitmarker", [count](GameObject& g) {
            g.AddComponent<Hitmarker>();
            ++*count;
        });
        go->SetActive(true);
        // Gives the crosshair a first frame before the test body starts.
        Step(kDt);
    }
    // The fire input is set through a static call, not on an object of this fixture. Releasing it
    // here also covers a test that an ASSERT ends early.
    ~CrosshairTest() override { InputManager::ShotInput(false); }

    // Posts a hit on a new object. The tests vary the tag and the attack position, the two things
    // that decide whether a marker appears.
    void Hit(const char* tag, engine::Vector3 attackPosition) {
        auto* victim = GameObject::Create("Victim");
        victim->SetTag(tag);
        auto m = std::make_shared<MessageDamage>();
        m->victim = victim;
        m->attackPosition = attackPosition;
        EventDispatcher::Instance()->PostEvent(EventID::OnHit, m);
    }

    GameObject* player = nullptr;
    PlayerController* pc = nullptr;
    WeaponController* wc = nullptr;
    GameObject* container = nullptr;
    engine::ui::Image *top = nullptr, *bot = nullptr, *left = nullptr, *right = nullptr;
    Crosshair* ch = nullptr;
    int markers = 0;
};

TEST_F(CrosshairTest, TheWeaponChoosesTheArmsAndTheRestSize) {
    auto so = std::make_shared<WeaponSO>();
    // The flags stand in the order top, bottom, left, right.
    so->crosshairParts = {false, false, true, true};
    so->crosshairDefaultSize = 30;
    EventDispatcher::Instance()->PostEvent(EventID::OnWeaponChange, std::shared_ptr<const WeaponSO>(so));
    EXPECT_FALSE(top->gameObject()->activeSelf());
    EXPECT_FALSE(bot->gameObject()->activeSelf());
    EXPECT_TRUE(left->gameObject()->activeSelf());
    EXPECT_TRUE(right->gameObject()->activeSelf());
    EXPECT_EQ(ch->defaultSpread, 30);
    // Takes the spread straight to the rest size without easing. The Step then places the arms at
    // half the spread on either side: 30 gives -15 and 15.
    ch->ResetCrosshair();
    Step(kDt);
    EXPECT_FLOAT_EQ(ch->spread, 30);
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(left->gameObject())->anchoredPosition().x, -15);
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(right->gameObject())->anchoredPosition().x, 15);
}

TEST_F(CrosshairTest, MovementSpreadsTheArmsUnlessFiringAReadyWeapon) {
    pc->Grounded = false;  // airborne: towards the jump spread
    // Half a second is enough to pass 30 but not to reach the jump spread of 50, which shows that
    // the spread eases.
    Run(30, kDt);
    const float airborne = ch->spread;
    EXPECT_GT(airborne, 30);
    EXPECT_LT(airborne, 50);

    // While the fire button is held on a ready weapon only the settling acts: back towards 10.
    ASSERT_TRUE(wc->CanShoot());
    InputManager::ShotInput(true);
    Run(30, kDt);
    EXPECT_LT(ch->spread, airborne);
    EXPECT_GT(ch->spread, 10);

    // A shot kicks by one step towards the posted size.
    const float before = ch->spread;
    EventDispatcher::Instance()->PostEvent(EventID::OnCrosshairResize, 200.0f);
    // The step is a twentieth of the distance and is applied inside PostEvent, without a frame.
    // From 20, a posted 200 would give 20 + 180 * 0.05 = 29.
    EXPECT_NEAR(ch->spread, before + (200 - before) * 0.05f, 1e-3);

    // On the ground at walking pace (below MoveSpeed) the rest size is the target.
    InputManager::ShotInput(false);
    pc->Grounded = true;
    // Five seconds, long enough for the easing to come within 0.1 of the rest size.
    Run(300, kDt);
    EXPECT_NEAR(ch->spread, 10, 0.1f);
}

TEST_F(CrosshairTest, HitMarkerOnlyForEnemiesWithAWorldPoint) {
    Hit("Enemy", {1, 0.5f, 3});
    EXPECT_EQ(markers, 1);
    // The marker is parented to the crosshair itself, not to the container that holds the arms.
    EXPECT_EQ(ch->transform()->childCount(), 2);  // container and the marker
    // The next two hits fail one condition each: this one has a valid point but the wrong tag, the
    // other the right tag but no point. The count stays at 1.
    Hit("Player", {1, 0.5f, 3});
    Hit("Enemy", {0, -1, 0});  // no world point
    EXPECT_EQ(markers, 1);
}

TEST_F(CrosshairTest, AimingHidesTheArmsOnlyWhenTheWeaponAsks) {
    auto so = std::make_shared<WeaponSO>();
    so->removeCrosshairOnAiming = true;
    so->allowAim = true;
    so->weaponObject = "scope";
    // The controller works with this same object, so changing its flag further down takes effect
    // without posting a weapon change.
    wc->initialWeapons = {so};
    // State changes need this component in the scene; without it Ready and Play would do nothing.
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    GameStateManager::Ready();
    GameStateManager::Play();
    InputManager::AimInput(true);
    // Aiming is picked up during frames, so the container is checked after two of them and not
    // right after the input.
    Run(2, kDt);
    EXPECT_FALSE(container->activeSelf());
    InputManager::AimInput(false);
    Run(2, kDt);
    EXPECT_TRUE(container->activeSelf());
    so->removeCrosshairOnAiming = false;
    InputManager::AimInput(true);
    Run(2, kDt);
    EXPECT_TRUE(container->activeSelf());
    // Aim is released here by hand, since the fixture's destructor lets go of the fire input
    // alone.
    InputManager::AimInput(false);
}

}  // namespace
}  // namespace game
