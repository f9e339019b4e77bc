// The weapon controller on a small range: a camera at eye height looking along +Z, target
// boxes on chosen layers, weapon templates with a chosen number of fire points.

#include "game/weapons/WeaponController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/VirtualCamera.h"
#include "game/core/MessageDamage.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/core/MessageImpact.h"
#include "game/core/ObjectPool.h"
#include "game/player/InputManager.h"
#include "game/player/MotionEffects.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;
// Drives the weapon controller with simulated fire, reload and aim input and checks the events,
// ammunition counts and effects that result. The fixture records hits, slot updates and impact
// layers in vectors and serves weapon templates from a map. A typical test places targets, adjusts
// a weapon definition, calls StartGame and then pulses the input with Hold. Definitions are shared
// pointers, so a test can change a field between shots and the controller works with the new
// value. Time advances in frames of 1/60 s, so 12 frames make the 0.2 s cooldown.
constexpr float kDt = 1.0f / 60;

// The baseline definition, a fresh object per call, so one weapon's fields can be changed without
// touching another's. The name also serves as the template address. With 2 magazines of 5, a
// weapon starts with 5 rounds loaded and 10 in reserve.
std::shared_ptr<WeaponSO> Pistol(std::string name = "pistol") {
    auto so = std::make_shared<WeaponSO>();
    so->weaponObject = name;
    so->shootStyle = ShootStyle::Hitscan;
    so->shootMethod = ShootingMethod::Press;
    so->fireRate = 0.2f;
    so->bulletsPerFire = 1;
    so->ammoCostPerFire = 1;
    so->magazineSize = 5;
    so->limitedMagazines = true;
    so->totalMagazines = 2;
    so->bulletRange = 100;
    so->damagePerBullet = 10;
    so->reloadTime = 1;
    return so;
}

class WeaponControllerTest : public engine::test::EngineTest {
protected:
    WeaponControllerTest() {
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        auto* bus = EventDispatcher::Instance();
        bus->RegisterListener(EventID::OnHit, EventCallback::From([this](const engine::Any& a) {
            if (const MessageDamage* m = AsMessageDamage(a)) hits.push_back(*m);
        }));
        bus->RegisterListener(EventID::OnUIWeaponUpdate, EventCallback::From([this](const engine::Any& a) {
            if (const auto* m = engine::any_cast<MessageWeapon>(&a)) updates.push_back(*m);
        }));
        bus->RegisterListener(EventID::OnImpact, EventCallback::From([this](const engine::Any& a) {
            if (const auto* m = engine::any_cast<MessageImpact>(&a)) effects.push_back(m->layer);
        }));
        bus->RegisterListener(EventID::OnWeaponSound, EventCallback::From([this](const engine::Any& a) {
            if (const auto* m = engine::any_cast<MessageWeaponSound>(&a)) sounds.emplace_back(m->kind, m->weapon);
        }));

        player = GameObject::Create("Player");
        player->SetActive(false);
        player->SetTag("Player");
        player->SetLayer(8);
        holder = GameObject::Create("Holder", player->transform());
        auto* cmGo = GameObject::Create("CM");
        cmGo->transform()->SetPosition({0, 1.6f, 0});
        cm = cmGo->AddComponent<engine::VirtualCamera>();
        wc = player->AddComponent<WeaponController>();
        wc->assets = assets;
        wc->mainCM = cm;
        wc->weaponHolder = holder->transform();
        wc->hitLayer = ~(1 << 8);
        player->SetActive(true);
        Step(kDt);
    }

    // A weapon template with `points` fire points and a mark template per address.
    void AddWeaponTemplate(const std::shared_ptr<WeaponSO>& so, int points = 1) {
        templates[so->weaponObject] = std::make_shared<engine::Template>(so->weaponObject, [so, points](GameObject& root) {
            auto* id = root.AddComponent<WeaponIdentification>();
            id->weapon = so;
            for (int i = 0; i < points; ++i)
                id->FirePoint.emplace_back(GameObject::Create("FirePoint", root.transform())->transform());
        });
    }
    // The box is centred on the given point, so with the default depth of 1 a target at z = 10 is
    // hit at z = 9.5.
    GameObject* Target(const char* name, const Vector3& centre, int layer, const Vector3& size = {4, 4, 1}) {
        auto* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(centre);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        return go;
    }
    // Equips `weapons` at a game start and lets the unholstering finish.
    void StartGame(std::vector<std::shared_ptr<WeaponSO>> weapons, int points = 1) {
        for (auto& so : weapons) {
            AddWeaponTemplate(so, points);
            wc->initialWeapons.push_back(so);
        }
        GameStateManager::Ready();
        GameStateManager::Play();
        // 40 frames are 0.67 s, past the 0.5 s during which a weapon is being selected. Clearing
        // afterwards drops the updates posted by the start, so tests count their own events.
        Run(40, kDt);
        hits.clear();
        updates.clear();
    }
    // Sets the fire input and then runs frames with it. The input keeps its value after the
    // return, so a press is ended by a separate Hold(false), which also gives the controller a
    // frame to see the release.
    void Hold(bool on, int frames = 1) {
        InputManager::ShotInput(on);
        Run(frames, kDt);
    }
    WeaponIdentification* current() { return wc->WeaponID(); }

    GameObject* player = nullptr;
    GameObject* holder = nullptr;
    engine::VirtualCamera* cm = nullptr;
    WeaponController* wc = nullptr;
    // Templates by address, as the app's assets serve them.
    struct Assets final : WeaponAssets {
        std::map<std::string, engine::TemplatePtr, std::less<>> templates;
        engine::TemplatePtr Template(std::string_view address) const override {
            auto it = templates.find(address);
            return it == templates.end() ? nullptr : it->second;
        }
        engine::SpritePtr Sprite(std::string_view) const override { return nullptr; }
    };
    std::shared_ptr<Assets> assets = std::make_shared<Assets>();
    std::map<std::string, engine::TemplatePtr, std::less<>>& templates = assets->templates;
    std::vector<MessageDamage> hits;
    std::vector<MessageWeapon> updates;
    std::vector<int> effects;
    std::vector<std::pair<WeaponSoundKind, std::shared_ptr<const WeaponSO>>> sounds;
};

// Starts the game by hand, since StartGame would run past the selection and clear the updates
// examined here.
TEST_F(WeaponControllerTest, GameStartBuildsTheInventoryAndUnholstersSlotZero) {
    auto pistol = Pistol(), rifle = Pistol("rifle");
    AddWeaponTemplate(pistol);
    AddWeaponTemplate(rifle);
    wc->initialWeapons = {pistol, rifle};
    GameStateManager::Ready();
    GameStateManager::Play();
    ASSERT_EQ(wc->WeaponCount(), 2);
    EXPECT_EQ(wc->CurrentWeaponIndex(), 0);
    EXPECT_EQ(wc->WeaponSO(), pistol);
    EXPECT_TRUE(wc->selectingWeapon);
    // One update per slot, only slot 0 in use.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(updates[0].isInUse);
    EXPECT_FALSE(updates[1].isInUse);
    EXPECT_FALSE(wc->inventory[1]->gameObject()->activeSelf());
    // The selection ends 0.5 s of game time later, not while the game is paused by time scale.
    engine::Time::SetTimeScale(0);
    Run(60, kDt);
    EXPECT_TRUE(wc->selectingWeapon);
    engine::Time::SetTimeScale(1);
    // 25 frames are 0.42 s, short of 0.5 s; the next 10 bring the total to 35 frames, 0.58 s.
    Run(25, kDt);
    EXPECT_TRUE(wc->selectingWeapon);
    Run(10, kDt);
    EXPECT_FALSE(wc->selectingWeapon);
}

TEST_F(WeaponControllerTest, PressFiresOncePerPressAfterTheCooldown) {
    Target("Wall", {0, 1.6f, 10}, 0);
    StartGame({Pistol()});
    // A press is spent by its shot: 30 frames cover the 0.2 s cooldown twice, yet no second shot
    // follows until the input is released and pressed again.
    Hold(true, 30);  // held for half a second
    EXPECT_EQ(hits.size(), 1u);
    Hold(false);
    Hold(true);
    EXPECT_EQ(hits.size(), 2u);
    Hold(false);
    Hold(true);  // within the 0.2 s cooldown
    EXPECT_EQ(hits.size(), 2u);
}

TEST_F(WeaponControllerTest, HoldMethodsChargeInGameTime) {
    Target("Wall", {0, 1.6f, 10}, 0);
    auto so = Pistol();
    so->shootMethod = ShootingMethod::HoldAndRelease;
    so->holdProgressSpeed = 200;
    so->magazineSize = 30;
    StartGame({so});
    // The charge grows by 200 a second: 0.4 s gives 80, too little, and releasing discards it. The
    // 0.6 s hold below is worth 120, enough for a shot, which comes on release and not while
    // holding.
    Hold(true, 24);  // 0.4 s
    Hold(false);
    EXPECT_EQ(hits.size(), 0u);
    EXPECT_EQ(wc->holdProgress, 0);
    Hold(true, 36);  // 0.6 s
    EXPECT_EQ(hits.size(), 0u);
    Hold(false);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(wc->holdProgress, 0);

    // Fires each time the charge fills; the charge rests during the 0.2 s cooldown, so one
    // cycle is 12 + 31 frames.
    so->shootMethod = ShootingMethod::HoldUntilReady;
    // The list still holds the release shot from above, so a size of 3 means two new shots. With a
    // cycle of 43 frames they land around frames 43 and 86, and another would need about 129.
    Hold(true, 90);
    EXPECT_EQ(hits.size(), 3u);
    Hold(false);

    so->shootMethod = ShootingMethod::PressAndHold;  // paced by the 0.2 s cooldown
    hits.clear();
    // 60 frames hold five cooldowns of 12 frames; the range 4 to 6 leaves room for the frame on
    // which a cooldown ends.
    Hold(true, 60);
    EXPECT_GE(hits.size(), 4u);
    EXPECT_LE(hits.size(), 6u);
    Hold(false);
}

TEST_F(WeaponControllerTest, TwoFirePointsThreeShotsSpendTwoRoundsAndCastSixRays) {
    Target("Wall", {0, 1.6f, 10}, 0);
    auto so = Pistol();
    so->bulletsPerFire = 3;
    so->timeBetweenShots = 0.05f;
    so->magazineSize = 10;
    StartGame({so}, 2);
    Hold(true, 30);
    EXPECT_EQ(hits.size(), 6u);
    // The cost of 1 is charged per fire point, not per bullet: 2 points x 1 = 2 rounds, 10 - 2 =
    // 8, while 2 points x 3 bullets give the 6 hits.
    EXPECT_EQ(current()->bulletsLeftInMagazine, 8);
}

TEST_F(WeaponControllerTest, EmptyGunLogsOutOfAmmoAndInfiniteOrMultiPelletWeaponsStillFire) {
    Target("Wall", {0, 1.6f, 10}, 0);
    auto so = Pistol();
    so->limitedMagazines = false;  // reserve = one magazine
    StartGame({so});
    current()->bulletsLeftInMagazine = 0;
    current()->totalBullets = 0;
    Hold(true);
    Hold(false);
    EXPECT_TRUE(log.Contains("Out of ammo"));
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(wc->CanShoot());  // the cooldown still runs

    // Four pellets for one round: the last round still fires.
    Run(20, kDt);
    so->bulletsPerFire = 4;
    current()->bulletsLeftInMagazine = 1;
    Hold(true);
    Hold(false, 10);
    EXPECT_EQ(hits.size(), 4u);
    EXPECT_EQ(current()->bulletsLeftInMagazine, 0);

    // Infinite bullets with no magazine at all.
    Run(20, kDt);
    hits.clear();
    so->bulletsPerFire = 1;
    so->infiniteBullets = true;
    Hold(true);
    Hold(false);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(current()->bulletsLeftInMagazine, 0);
}

// What the audio room plays: the drawn weapon, each shot (each of a burst), the dry trigger,
// the reload, the weapon put away and the next one drawn, each with its definition.
TEST_F(WeaponControllerTest, AnnouncesItsSoundsWithTheirDefinitions) {
    using K = WeaponSoundKind;
    Target("Wall", {0, 1.6f, 10}, 0);
    auto pistol = Pistol(), rifle = Pistol("rifle");
    pistol->bulletsPerFire = 2;  // a burst of two
    pistol->timeBetweenShots = 0.05f;
    AddWeaponTemplate(pistol);
    AddWeaponTemplate(rifle);
    wc->initialWeapons = {pistol, rifle};
    GameStateManager::Ready();
    GameStateManager::Play();
    Run(40, kDt);
    Hold(true, 10);
    Hold(false, 20);
    current()->bulletsLeftInMagazine = 0;
    current()->totalBullets = 0;
    Hold(true);
    Hold(false, 20);
    current()->totalBullets = 5;
    InputManager::ReloadInput(true);
    Step(kDt);
    InputManager::ReloadInput(false);
    Run(70, kDt);
    wc->SelectWeapon(1);
    using Heard = std::pair<K, std::shared_ptr<const WeaponSO>>;
    const std::vector<Heard> expected = {{K::Unholster, pistol}, {K::Firing, pistol}, {K::Firing, pistol},
                                         {K::EmptyMag, pistol},  {K::Reload, pistol},  {K::Holster, pistol},
                                         {K::Unholster, rifle}};
    EXPECT_EQ(sounds, expected);
}

// Rounds come out of the magazine only: an empty one fires nothing while the reserve waits for a
// reload, one the weapon makes by itself unless it says otherwise (or the controller makes for
// every weapon). Two fire points never take more than the magazine holds.
TEST_F(WeaponControllerTest, AnEmptyMagazineFiresNothingWhateverTheReserve) {
    Target("Wall", {0, 1.6f, 10}, 0);
    struct Case {
        const char* name;
        bool weaponReloads, controllerReloads;
        int points;
        bool wantReload;
    } cases[] = {
        {"the weapon reloads by itself", true, false, 1, true},
        {"the weapon says otherwise", false, false, 1, false},
        {"the controller reloads every weapon", false, true, 1, true},
        {"two fire points, one round", false, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto so = Pistol(c.name);
        so->autoReload = c.weaponReloads;
        wc->autoReload = c.controllerReloads;
        wc->initialWeapons.clear();
        StartGame({so}, c.points);
        current()->bulletsLeftInMagazine = c.points == 2 ? 1 : 0;
        Hold(true);
        Hold(false);
        // Two points and one round: one ray, the other point has nothing left.
        EXPECT_EQ(hits.size(), c.points == 2 ? 1u : 0u);
        EXPECT_EQ(current()->bulletsLeftInMagazine, 0);
        EXPECT_EQ(current()->totalBullets, 10);
        EXPECT_EQ(wc->Reloading(), c.wantReload);
        EXPECT_FALSE(log.Contains("Out of ammo"));  // the reserve is not empty
        Run(20, kDt);
        Hold(true);  // pulled again: still nothing, the count stays at 0
        Hold(false);
        EXPECT_EQ(hits.size(), c.points == 2 ? 1u : 0u);
        EXPECT_EQ(current()->bulletsLeftInMagazine, 0);
        Run(70, kDt);  // a reload that ran is done: 5 rounds from the reserve of 10
        EXPECT_EQ(current()->bulletsLeftInMagazine, c.wantReload ? 5 : 0);
        EXPECT_EQ(current()->totalBullets, c.wantReload ? 5 : 10);
        hits.clear();
    }
}

// The shipped rifle's case: held down for 30 s, it empties its magazine, reloads four times and
// runs dry after exactly the 150 rounds it owns; the magazine never counts below 0.
TEST_F(WeaponControllerTest, AHeldRifleFiresTheRoundsItOwnsAndNoMore) {
    Target("Wall", {0, 1.6f, 10}, 0);
    auto rifle = Pistol("rifle");
    rifle->shootMethod = ShootingMethod::PressAndHold;
    rifle->fireRate = 0.09f;
    rifle->magazineSize = 30;
    rifle->totalMagazines = 4;
    rifle->reloadTime = 2;
    StartGame({rifle});
    ASSERT_EQ(current()->totalBullets, 120);
    InputManager::ShotInput(true);
    int lowest = current()->bulletsLeftInMagazine, reloads = 0;
    bool wasReloading = false;
    for (int frame = 0; frame < 30 * 60; ++frame) {
        Step(kDt);
        lowest = std::min(lowest, current()->bulletsLeftInMagazine);
        if (wc->Reloading() && !wasReloading) ++reloads;
        wasReloading = wc->Reloading();
    }
    InputManager::ShotInput(false);
    EXPECT_EQ(hits.size(), 150u);
    EXPECT_EQ(reloads, 4);
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(current()->bulletsLeftInMagazine, 0);
    EXPECT_EQ(current()->totalBullets, 0);
    EXPECT_TRUE(log.Contains("Out of ammo"));
}

// A held trigger fires at the fire rate, whatever the frame rate: a cooldown that ends between
// two frames lets the next shot come in the first frame after, and what it waited beyond its
// end shortens the next one.
TEST_F(WeaponControllerTest, HeldFireKeepsTheFireRateAtAnyFrameRate) {
    Target("Wall", {0, 1.6f, 10}, 0);
    struct Case {
        float fireRate, fps;
    } cases[] = {{0.09f, 60}, {0.09f, 30}, {0.09f, 144}, {0.25f, 60}, {0.1f, 60}, {0.05f, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fireRate << " s at " << c.fps << " fps");
        auto so = Pistol(std::to_string(c.fireRate) + "@" + std::to_string(c.fps));
        so->shootMethod = ShootingMethod::PressAndHold;
        so->fireRate = c.fireRate;
        so->magazineSize = 1000;
        wc->initialWeapons.clear();
        StartGame({so});
        const float dt = 1 / c.fps;
        const int frames = static_cast<int>(std::lround(3 * c.fps));
        InputManager::ShotInput(true);
        Run(frames, dt);
        InputManager::ShotInput(false);
        Run(30, dt);
        // A shot in the first frame, then one each time a multiple of the rate has passed by a
        // frame's time (none of these cases falls on a frame).
        const auto due = static_cast<size_t>(std::floor((frames - 1) * dt / c.fireRate)) + 1;
        EXPECT_EQ(hits.size(), due);
        hits.clear();
    }

    // The rifle's 0.09 s at 60 fps over two seconds: 22 rounds and the one at the start.
    auto rifle = Pistol("rifle");
    rifle->shootMethod = ShootingMethod::PressAndHold;
    rifle->fireRate = 0.09f;
    rifle->magazineSize = 1000;
    wc->initialWeapons.clear();
    StartGame({rifle});
    Hold(true, 120);
    Hold(false);
    EXPECT_EQ(hits.size(), 23u);

    // Released and pulled again later, the trigger banks nothing: one shot, then the full wait.
    hits.clear();
    Run(60, kDt);
    Hold(true);
    Hold(true, 5);  // 0.083 s: within the 0.09 s
    EXPECT_EQ(hits.size(), 1u);
    Hold(true);  // 0.1 s
    EXPECT_EQ(hits.size(), 2u);
    Hold(false);
}

TEST_F(WeaponControllerTest, ReloadArithmetic) {
    auto limited = Pistol();
    limited->magazineSize = 30;
    auto refill = Pistol();
    refill->limitedMagazines = false;
    refill->magazineSize = 30;
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        const WeaponSO& so;
        int magazine, reserve, wantMagazine, wantReserve;
    } cases[] = {
        {*limited, 5, 10, 15, 0},
        {*limited, 0, 100, 30, 70},
        {*limited, 30, 5, 30, 5},
        {*limited, -2, 30, 30, 0},  // a count below 0 (none is made now) is no debt: 0 + 30 rounds
        {*limited, kMax, kMax, 30, kMax},  // no sum wraps
        {*refill, 5, 10, 15, 10},   // one magazine of the reserve's size, never spent
        {*refill, 0, 30, 30, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.magazine << " + " << c.reserve);
        auto [mag, reserve] = WeaponController::Reloaded(c.so, 30, c.magazine, c.reserve);
        EXPECT_EQ(mag, c.wantMagazine);
        EXPECT_EQ(reserve, c.wantReserve);
    }
}

TEST_F(WeaponControllerTest, ReloadTakesGameTimeAndBlocksSelection) {
    auto a = Pistol(), b = Pistol("rifle");
    StartGame({a, b});
    current()->bulletsLeftInMagazine = 2;
    InputManager::ReloadInput(true);
    Step(kDt);
    InputManager::ReloadInput(false);
    EXPECT_TRUE(wc->Reloading());
    wc->SelectWeapon(1);  // refused during the reload
    EXPECT_EQ(wc->CurrentWeaponIndex(), 0);
    // With the first frame this makes 51 frames, 0.85 s of a 1 s reload; the 15 after it reach 66
    // frames, 1.1 s.
    Run(50, kDt);
    EXPECT_TRUE(wc->Reloading());
    Run(15, kDt);
    EXPECT_FALSE(wc->Reloading());
    EXPECT_EQ(current()->bulletsLeftInMagazine, 5);
    // Three rounds fill the magazine from 2 to 5 and leave 10 - 3 = 7 in reserve.
    EXPECT_EQ(current()->totalBullets, 7);
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back().slot, 0);
    wc->SelectWeapon(1);
    EXPECT_EQ(wc->CurrentWeaponIndex(), 1);
}

// Through the reload the weapon dips and tilts away and comes back to its pose; the HUD hears
// of the reload when it starts, and the count changes only when it completes.
TEST_F(WeaponControllerTest, AReloadShowsTheWeaponGoingDownAndTheCountChangesAtTheEnd) {
    Target("Wall", {0, 1.6f, 10}, 0);
    StartGame({Pistol()});
    engine::Transform* gun = current()->transform();
    gun->SetLocalPosition({0.1f, 0, 0.3f});
    const Vector3 rest = gun->localPosition();
    const engine::Quaternion restRotation = gun->localRotation();
    for (int i = 0; i < 5; ++i) {
        Hold(true);
        Hold(false, 14);
    }
    ASSERT_TRUE(wc->Reloading());  // emptied: the 1 s reload runs by itself
    ASSERT_FALSE(updates.empty());
    EXPECT_TRUE(updates.back().reloading);
    EXPECT_EQ(updates.back().id->bulletsLeftInMagazine, 0);
    updates.clear();

    Run(16, kDt);  // half way: at the bottom of the motion, the count unchanged
    EXPECT_NEAR(gun->localPosition().y - rest.y, WeaponPresentation::kReloadOffset.y, 1e-3f);
    EXPECT_GT(engine::Quaternions::Angle(gun->localRotation(), restRotation), 20.0f);
    EXPECT_EQ(current()->bulletsLeftInMagazine, 0);
    EXPECT_TRUE(updates.empty());
    Run(22, kDt);  // on its way back up
    const float rising = gun->localPosition().y - rest.y;
    EXPECT_LT(rising, 0);
    EXPECT_GT(rising, WeaponPresentation::kReloadOffset.y);

    Run(10, kDt);  // done
    EXPECT_FALSE(wc->Reloading());
    EXPECT_EQ(current()->bulletsLeftInMagazine, 5);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_FALSE(updates[0].reloading);
    EXPECT_EQ(gun->localPosition(), rest);
    EXPECT_EQ(gun->localRotation(), restRotation);

    // A reload cut short by a pickup puts the weapon back at once and says so.
    current()->bulletsLeftInMagazine = 1;
    InputManager::ReloadInput(true);
    Run(20, kDt);
    InputManager::ReloadInput(false);
    ASSERT_TRUE(wc->Reloading());
    EXPECT_NE(gun->localPosition(), rest);
    updates.clear();
    wc->PickUp(wc->WeaponSO(), 0);  // the same weapon again: its reserve grows
    EXPECT_FALSE(wc->Reloading());
    EXPECT_EQ(gun->localPosition(), rest);
    ASSERT_FALSE(updates.empty());
    EXPECT_FALSE(updates.front().reloading);
}

TEST_F(WeaponControllerTest, AutoReloadEmptiesAFiveRoundMagazineThenRefills) {
    Target("Wall", {0, 1.6f, 10}, 0);
    StartGame({Pistol()});  // the definition's default: it reloads by itself
    for (int i = 0; i < 5; ++i) {
        Hold(true);
        Hold(false, 15);
    }
    EXPECT_EQ(hits.size(), 5u);
    EXPECT_TRUE(wc->Reloading());
    Run(70, kDt);
    EXPECT_EQ(current()->bulletsLeftInMagazine, 5);
    EXPECT_EQ(current()->totalBullets, 5);
}

TEST_F(WeaponControllerTest, DistanceReduction) {
    auto so = Pistol();
    so->applyDamageReductionBasedOnDistance = true;
    so->minimumDistanceToApplyDamageReduction = 10;
    so->damageReductionMultiplier = 0.5f;
    // 20 m is past the 10 m threshold and gives 0.25 with a multiplier of 0.5; 8 m is under it and
    // leaves the damage whole.
    EXPECT_FLOAT_EQ(WeaponController::DistanceFactor(*so, 20), 0.25f);
    EXPECT_FLOAT_EQ(WeaponController::DistanceFactor(*so, 8), 1);
    so->applyDamageReductionBasedOnDistance = false;
    EXPECT_FLOAT_EQ(WeaponController::DistanceFactor(*so, 20), 1);

    // In a shot: the target's transform is 20 m from the player.
    so->applyDamageReductionBasedOnDistance = true;
    // The front face is at 19.5 m, but the distance is taken to the transform at 20 m, so the
    // damage is 10 x 0.25 = 2.5. The box, 8 high around y = 0, still covers the camera's line at
    // 1.6.
    Target("Far", {0, 0, 20}, 0, {4, 8, 1});
    StartGame({so});
    Hold(true);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].damage, 2.5f, 1e-3);
}

TEST_F(WeaponControllerTest, PenetrationHitsTheObjectBehind) {
    // Front spans z 4.5 to 5.5, Back 6 to 7 and Beyond 11.5 to 12.5. A penetration of 3 past the
    // first hit reaches Back and not Beyond.
    auto* front = Target("Front", {0, 1.6f, 5}, 0);
    auto* back = Target("Back", {0, 1.6f, 6.5f}, 0);
    Target("Beyond", {0, 1.6f, 12}, 0);
    auto so = Pistol();
    so->penetrationAmount = 3;
    so->penetrationDamageReduction = 0.5f;
    StartGame({so});
    Hold(true);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].victim.Get(), front);
    EXPECT_FLOAT_EQ(hits[0].damage, 10);
    EXPECT_NEAR(hits[0].attackPosition.z, 4.5f, 1e-3);
    EXPECT_EQ(hits[1].victim.Get(), back);
    EXPECT_FLOAT_EQ(hits[1].damage, 5);
}

TEST_F(WeaponControllerTest, ImpactMarksByLayer) {
    auto so = Pistol();
    so->bulletHoleImpact = {"default", "ground", "grass", "enemy", "metal", "mud", "wood"};
    // A null name stands for a layer without an impact mark. Layers 7 and 10 share the grass mark.
    const std::pair<int, const char*> table[] = {{7, "grass"}, {10, "grass"}, {11, "metal"},
                                                 {12, "mud"},  {13, "wood"},  {8, nullptr}, {0, nullptr}};
    for (auto [layer, want] : table) {
        const std::string* got = WeaponController::ImpactMarkFor(*so, layer);
        EXPECT_EQ(got ? *got : std::string("(none)"), want ? want : "(none)") << layer;
    }
    int marks = 0;
    templates["metal"] = std::make_shared<engine::Template>("metal", [&marks](GameObject&) { ++marks; });
    auto* metal = Target("Metal", {0, 1.6f, 10}, 11);
    StartGame({so});
    Hold(true);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(marks, 1);
    ASSERT_EQ(metal->transform()->childCount(), 1);  // parented to the hit transform
    EXPECT_EQ(effects, std::vector<int>{11});

    // Layer 9 (no mark) still posts the hit.
    metal->SetLayer(9);
    Hold(false, 20);
    Hold(true);
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_EQ(marks, 1);
}

// Shells, flashes and marks come from their pools, land at their world pose and size under a
// turned, stretched parent, and are used again once they have recycled themselves.
TEST_F(WeaponControllerTest, ShotEffectsAreReusedFromTheirPools) {
    int made = 0;
    auto effect = [&made](std::string address, bool body) {
        return std::make_shared<engine::Template>(address, [&made, body](GameObject& g) {
            ++made;
            if (body) g.AddComponent<engine::Rigidbody>();
            g.AddComponent<AutoDestroy>()->timeToDestroy = 0.1f;
        });
    };
    templates["shell"] = effect("shell", true);
    templates["flash"] = effect("flash", false);
    templates["metal"] = effect("metal", false);
    for (const char* t : {"shell", "flash", "metal"}) ObjectPool::CreatePool(templates[t], 1);
    ASSERT_EQ(made, 3);

    auto so = Pistol();
    so->showBulletShells = true;
    so->bulletGraphics = "shell";
    so->muzzleVFX = "flash";
    so->bulletHoleImpact.metalImpact = "metal";
    auto* follow = GameObject::Create("Follow");
    follow->transform()->SetPosition({0.3f, 1.5f, -0.2f});
    follow->transform()->SetRotation(engine::Quaternions::Euler(10, 30, 0));
    wc->mainCMFollow = follow->transform();
    auto* metal = Target("Metal", {0, 1.6f, 10}, 11);
    metal->transform()->SetRotation(engine::Quaternions::Euler(0, 0, 90));  // the face towards the shot stays put
    metal->transform()->SetLocalScale({2, 3, 1});

    StartGame({so});
    // Each pool holds what one 0.2 s trigger keeps alive (0.1 s), and one more for the frame an
    // old effect and a new one share.
    ASSERT_EQ(made, 6);
    for (int round = 0; round < 2; ++round) {
        Hold(true);
        Hold(false);
        ASSERT_EQ(hits.size(), static_cast<size_t>(round + 1));
        EXPECT_EQ(made, 6) << "round " << round;  // no new object: each came from its pool
        for (const char* t : {"shell", "flash", "metal"}) {
            EXPECT_EQ(ObjectPool::CountSpawned(templates[t]), 1) << t;
            EXPECT_EQ(ObjectPool::CountPooled(templates[t]), 1) << t;
        }
        std::vector<GameObject*> marks = ObjectPool::GetSpawned(templates["metal"]);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0]->transform()->parent(), metal->transform());
        EXPECT_NEAR(glm::distance(marks[0]->transform()->position(), hits.back().attackPosition), 0, 1e-4f);
        EXPECT_NEAR(glm::dot(marks[0]->transform()->forward(), Vector3(0, 0, -1)), 1, 1e-4f);  // along the normal
        // Its own size on the stretched target.
        for (Vector3 axis : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)})
            EXPECT_NEAR(glm::length(marks[0]->transform()->TransformVector(axis)), 1, 1e-4f);
        GameObject* flash = ObjectPool::GetSpawned(templates["flash"])[0];
        EXPECT_EQ(flash->transform()->parent(), follow->transform());
        EXPECT_NEAR(glm::distance(flash->transform()->position(), current()->FirePoint[0]->position()), 0, 1e-4f);
        EXPECT_NEAR(std::abs(glm::dot(flash->transform()->rotation(), follow->transform()->rotation())), 1, 1e-4f);
        // A reused shell starts from rest: only this shot's impulses move it.
        auto* shell = ObjectPool::GetSpawned(templates["shell"])[0]->GetComponent<engine::Rigidbody>();
        EXPECT_LT(glm::length(shell->velocity()), 8.0f) << "round " << round;

        Run(20, kDt);  // every effect recycles itself
        for (const char* t : {"shell", "flash", "metal"}) EXPECT_EQ(ObjectPool::CountPooled(templates[t]), 2) << t;
        Hold(false, 10);
    }
}

// Marks that stay 5 s under a gun firing ten times a second from two points with penetrating
// rays: the pools are filled at the game start with all that can be alive at once, so held fire
// makes nothing new, and the counts follow the weapon (fire rate, points, rays, lifetimes).
TEST_F(WeaponControllerTest, EffectPoolsHoldWhatTheFireRateKeepsAlive) {
    std::map<std::string, int> made;
    auto effect = [&made](std::string address, float life) {
        return std::make_shared<engine::Template>(address, [&made, address, life](GameObject& g) {
            ++made[address];
            g.AddComponent<AutoDestroy>()->timeToDestroy = life;
        });
    };
    templates["shell"] = effect("shell", 1);
    templates["flash"] = effect("flash", 0.05f);
    templates["metal"] = effect("metal", 5);
    Target("Metal", {0, 1.6f, 10}, 11, {40, 40, 0.2f});
    Target("Behind", {0, 1.6f, 10.6f}, 11, {40, 40, 0.2f});
    auto so = Pistol();
    so->shootMethod = ShootingMethod::PressAndHold;
    so->fireRate = 0.1f;
    so->magazineSize = 1000;
    so->penetrationAmount = 2;
    so->penetrationDamageReduction = 0.5f;
    so->showBulletShells = true;
    so->bulletGraphics = "shell";
    so->muzzleVFX = "flash";
    so->bulletHoleImpact.metalImpact = "metal";
    StartGame({so}, 2);
    // Per trigger: each point's shooting throws a shell at both points, each of the two shots
    // flashes at both, and each ray marks two surfaces.
    EXPECT_EQ(made["shell"], 10 * 4 + 4);
    EXPECT_EQ(made["flash"], 1 * 4 + 4);
    EXPECT_EQ(made["metal"], 50 * 4 + 4);
    const auto before = made;
    Hold(true, 8 * 60);
    Hold(false);
    EXPECT_GE(hits.size(), 79u * 4);  // both points, both surfaces, for 8 s
    EXPECT_EQ(made, before);
    EXPECT_GE(ObjectPool::CountSpawned(templates["metal"]), 190);
}

TEST_F(WeaponControllerTest, SpreadStaysInTheViewFrameAtAnyYaw) {
    auto so = Pistol();
    so->spreadAmount = 0.5f;
    so->magazineSize = 100;
    so->fireRate = 0;
    // Facing 45 degrees of yaw, a wide wall along that direction 10 m away.
    cm->transform()->SetEulerAngles({0, 45, 0});
    const Vector3 fwd = cm->transform()->forward();
    auto* wall = Target("Wall", Vector3(0, 1.6f, 0) + fwd * 10.0f, 0, {40, 40, 0.5f});
    wall->transform()->SetEulerAngles({0, 45, 0});
    StartGame({so});
    float maxLateral = 0;
    for (int i = 0; i < 20; ++i) {
        Hold(true);
        Hold(false);
    }
    ASSERT_FALSE(hits.empty());
    for (const auto& h : hits) {
        // In camera space x is the sideways offset whatever the yaw; world x would mix it with
        // depth.
        const Vector3 local = cm->transform()->InverseTransformPoint(h.attackPosition);
        maxLateral = std::max(maxLateral, std::abs(local.x));
    }
    // Spread of up to 0.5 across at 10 m: the lateral offsets reach well beyond a metre.
    EXPECT_GT(maxLateral, 1.0f);
}

TEST_F(WeaponControllerTest, PickUpCreditsTheSlotAppendsAndEndsAReload) {
    auto a = Pistol(), b = Pistol("rifle"), c = Pistol("shotgun");
    StartGame({a, b});
    auto* slot1 = wc->inventory[1].Get();
    const int before = slot1->totalBullets;
    const int currentBefore = current()->totalBullets;
    wc->PickUp(b, 1);  // same definition as slot 1 while slot 0 is in hand
    // 2 magazines x 5 rounds = 10 are credited to the slot that was named, not to the weapon in
    // hand, which stays as it was.
    EXPECT_EQ(slot1->totalBullets, before + 10);
    EXPECT_EQ(current()->totalBullets, currentBefore);
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back().slot, 1);
    EXPECT_FALSE(updates.back().isInUse);

    // A pickup during a reload ends the reload and the selection goes through.
    AddWeaponTemplate(c);
    current()->bulletsLeftInMagazine = 1;
    InputManager::ReloadInput(true);
    Step(kDt);
    InputManager::ReloadInput(false);
    ASSERT_TRUE(wc->Reloading());
    wc->PickUp(c, 7);  // no slot 7: appended and selected
    EXPECT_FALSE(wc->Reloading());
    ASSERT_EQ(wc->WeaponCount(), 3);
    // Selection is refused during a reload, so reaching index 2 shows that the pickup ended the
    // reload first.
    EXPECT_EQ(wc->CurrentWeaponIndex(), 2);
    EXPECT_EQ(wc->WeaponSO(), c);
    EXPECT_EQ(wc->inventory[2]->bulletsLeftInMagazine, 5);
    // 80 frames are 1.33 s, beyond the 1 s reload; had it continued, slot 0 would hold 5 and not
    // 1.
    Run(80, kDt);  // the cancelled reload never lands
    EXPECT_EQ(wc->inventory[0]->bulletsLeftInMagazine, 1);
}

TEST_F(WeaponControllerTest, RecoilWithoutMagazineStaysFinite) {
    Target("Wall", {0, 1.6f, 10}, 0);
    auto* pivot = GameObject::Create("Pivot");
    wc->cameraPivot = pivot->transform();
    auto so = Pistol();
    so->applyRecoil = true;
    // A recoil position computed as shots over magazine size would divide by 0 here, hence the
    // checks for finite values.
    so->magazineSize = 0;
    so->infiniteBullets = true;
    so->xRecoilAmount = so->yRecoilAmount = 2;
    so->recoilX.AddKey(0, 1);
    so->recoilY.AddKey(0, 1);
    StartGame({so});
    Hold(true, 5);
    EXPECT_TRUE(std::isfinite(wc->evaluationProgress));
    const auto q = pivot->transform()->localRotation();
    EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x));
    // An identity rotation has w = 1, so a value below it means the pivot was turned.
    EXPECT_LT(q.w, 1.0f);  // it did kick
    Hold(false);
}

TEST_F(WeaponControllerTest, SpecialStylesPostRequestsAndMeleeOnlySpends) {
    auto* wall = Target("Wall", {0, 1.6f, 10}, 0);
    std::vector<std::pair<Vector3, Vector3>> spawns;
    std::vector<MessageBuffByHit> buffs;
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::OnSpawnByHit, EventCallback::From([&](const engine::Any& a) {
        if (const auto* p = engine::any_cast<std::pair<Vector3, Vector3>>(&a)) spawns.push_back(*p);
    }));
    bus->RegisterListener(EventID::OnBuffByHit, EventCallback::From([&](const engine::Any& a) {
        if (const auto* p = engine::any_cast<MessageBuffByHit>(&a)) buffs.push_back(*p);
    }));
    auto so = Pistol();
    so->shootStyle = ShootStyle::Spawner;
    StartGame({so});
    auto fire = [&] {
        Hold(true);
        Hold(false, 15);
    };
    fire();
    ASSERT_EQ(spawns.size(), 1u);
    // The second vector is the point on the wall: 10 - 0.5 = 9.5.
    EXPECT_NEAR(spawns[0].second.z, 9.5f, 1e-3);
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(updates.empty());  // nothing spent, nothing posted
    EXPECT_EQ(current()->bulletsLeftInMagazine, 5);

    so->shootStyle = ShootStyle::Booster;
    fire();
    ASSERT_EQ(buffs.size(), 1u);
    EXPECT_EQ(buffs[0].target.Get(), wall);
    EXPECT_EQ(buffs[0].weapon, so);

    so->shootStyle = ShootStyle::Melee;  // spends and posts, tests no hit
    fire();
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(current()->bulletsLeftInMagazine, 4);
    // One update in total, so the booster shot posted none, and the ammunition went from 5 to 4
    // through the melee shot alone.
    EXPECT_EQ(updates.size(), 1u);

    so->shootStyle = ShootStyle::Custom;
    fire();
    EXPECT_EQ(current()->bulletsLeftInMagazine, 4);

    // A projectile shot aims at the wall; past the player's own body when it is in the way.
    so->shootStyle = ShootStyle::Projectile;
    fire();
    EXPECT_NEAR(wc->projectileAimPoint.z, 9.5f, 1e-3);
    // Now the wall counts as the player's own body: the aim ignores it and falls back to a point
    // at z = 50.
    wall->SetTag("Player");
    fire();
    EXPECT_NEAR(wc->projectileAimPoint.z, 50, 1e-3);
    EXPECT_TRUE(hits.empty());
}

TEST_F(WeaponControllerTest, AimingZoomsAndPosesTheHolderAndEachWeaponSetsItsHitLayers) {
    auto scope = Pistol(), other = Pistol("rifle");
    scope->allowAim = true;
    scope->aimingSpeed = 10;
    scope->aimingFOV = 30;
    scope->aimingPosition = {0, -0.2f, 0.1f};
    other->isOverrideHitLayer = true;
    other->overrideHitLayer = 1 << 11;
    StartGame({scope, other});
    EXPECT_EQ(wc->hitLayer.value, ~(1 << 8));
    InputManager::AimInput(true);
    Run(60, kDt);
    EXPECT_TRUE(wc->IsAimingWithDefinition());
    EXPECT_NEAR(cm->lens.fieldOfView, 30, 0.1f);
    EXPECT_NEAR(holder->transform()->localPosition().y, -0.2f, 1e-3);
    InputManager::AimInput(false);
    Run(60, kDt);
    EXPECT_FALSE(wc->isAiming());
    EXPECT_NEAR(holder->transform()->localPosition().y, 0, 1e-3);

    // Missing and current slots are ignored; the other weapon narrows the hit layers.
    updates.clear();
    wc->SelectWeapon(5);
    wc->SelectWeapon(0);
    EXPECT_TRUE(updates.empty());
    wc->SelectWeapon(1);
    EXPECT_EQ(wc->hitLayer.value, 1 << 11);
    // A weapon that does not aim ignores the aim input.
    InputManager::AimInput(true);
    Run(40, kDt);
    EXPECT_FALSE(wc->isAiming());
    InputManager::AimInput(false);
}

TEST_F(WeaponControllerTest, PlayerDeathPutsTheWeaponsAway) {
    StartGame({Pistol()});
    // The player object travels as the payload, and the holder is switched off inside the post,
    // with no frame in between.
    EventDispatcher::Instance()->PostEvent(EventID::OnDeath, player);
    EXPECT_FALSE(holder->activeSelf());
    GameStateManager::Ready();
    GameStateManager::Play();
    EXPECT_TRUE(holder->activeSelf());
}

}  // namespace
}  // namespace game
