// The home cameras and the vehicle roots: which camera shows for each OnSwitchControl and
// weapon type, the drag, the target assigner, Config's heights, the interaction zone and knocks.
#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/CharacterController.h"
#include "game/content/WeaponSO.h"
#include "game/core/MessageDamage.h"
#include "game/player/InputManager.h"
#include "tests/game/world/HomeWorld.h"

namespace game::test {
namespace {

// Drives the home cameras and vehicles through posted events and simulated steps, then checks
// which objects are active and where they point. The camera fixture builds one vehicle per control
// type and a rig with both player cameras; weapon events choose between first and third person,
// and driving replaces either with the vehicle's own camera. That choice outlives a drive, so
// tests set the weapon first, then drive, then step out. The vehicle tests build their own cars
// and check Config's placement, and a listener component records the zone and hit events they
// cause.
class CameraInHomeTest : public HomeWorld {
protected:
    CameraInHomeTest() {
        // Vehicles are spaced 12 units apart along x, at 0, 12, 24, 36 and 48, because the list's
        // size before each push gives the offset. The order also fixes the indices tests use:
        // byType[1] is the car.
        for (VehicleControlType t : {VehicleControlType::Moto, VehicleControlType::Car, VehicleControlType::Helicopter,
                                     VehicleControlType::boat, VehicleControlType::HoverCar})
            byType.push_back(Vehicle("V" + std::to_string(static_cast<int>(t)), t,
                                     {static_cast<float>(byType.size()) * 12, 0, 0}));
        Wake();
        GameObject* rig = GameObject::Create("Cameras");
        // The rig stays inactive while it is assembled, so CameraInHome is not enabled until
        // SetActive(true) below, when its camera references are in place.
        rig->SetActive(false);
        first = GameObject::Create("First", rig->transform())->AddComponent<engine::VirtualCamera>();
        third = GameObject::Create("Third", rig->transform())->AddComponent<engine::FreeLookCamera>();
        home = rig->AddComponent<CameraInHome>();
        home->camPlayer1st = first;
        home->camPlayer3rd = third;
        home->tfCamera = third->transform();
        rig->SetActive(true);
    }
    bool FirstOn() const { return first->gameObject()->activeSelf(); }
    bool ThirdOn() const { return third->gameObject()->activeSelf(); }
    // The payload has to be a HomeWeaponChange; a bare WeaponType posted on the same event is
    // ignored.
    static void Weapon(WeaponType t) { Post(EventID::OnWeaponChange, HomeWeaponChange(nullptr, t)); }

    std::vector<TestVehicle> byType;
    engine::VirtualCamera* first = nullptr;
    engine::FreeLookCamera* third = nullptr;
    CameraInHome* home = nullptr;
};

TEST_F(CameraInHomeTest, EnabledInThirdPersonOnFoot) {
    EXPECT_EQ(CameraInHome::instance.Get(), home);
    EXPECT_TRUE(CameraInHome::Is3rd());
    EXPECT_EQ(CameraInHome::TfCamera3rd(), third->transform());
    EXPECT_EQ(home->currentVCT, VehicleControlType::None);
    EXPECT_EQ(home->xAxisValueBegin, 0);
    EXPECT_EQ(home->yAxisValueBegin, 0.5f);
    EXPECT_TRUE(ThirdOn());
    EXPECT_FALSE(FirstOn());
}

TEST_F(CameraInHomeTest, EachVehicleTurnsThePlayerCamerasOffAndShowsOnlyItsOwn) {
    for (bool is3rd : {true, false}) {
        // Chosen while on foot, so that the drives below start from a known view and have one to
        // return to: Rifle for third person, Sword for first.
        Weapon(is3rd ? WeaponType::Rifle : WeaponType::Sword);
        for (const TestVehicle& v : byType) {
            SCOPED_TRACE(v.root->name() + (is3rd ? " third" : " first"));
            Drive(v);
            EXPECT_EQ(home->currentVCT, v.controller->VCT());
            EXPECT_FALSE(FirstOn());
            EXPECT_FALSE(ThirdOn());
            for (const TestVehicle& w : byType) {
                // Comparing roots checks all the vehicles after each switch, so a camera or driver
                // figure left on from the previous vehicle is caught too.
                EXPECT_EQ(w.cam->gameObject()->activeSelf(), w.root == v.root);
                EXPECT_EQ(w.driver->activeSelf(), w.root == v.root);
            }
            // Out again: the camera is_3rd says.
            OnFoot();
            EXPECT_EQ(home->currentVCT, VehicleControlType::None);
            EXPECT_EQ(ThirdOn(), is3rd);
            EXPECT_EQ(FirstOn(), !is3rd);
            for (const TestVehicle& w : byType) EXPECT_FALSE(w.cam->gameObject()->activeSelf());
        }
    }
}

TEST_F(CameraInHomeTest, GunsAndNoWeaponShowThirdPersonEverythingElseFirst) {
    struct Case {
        WeaponType type;
        bool third;
    };
    // Only Rifle, Pistol and None give third person; RPG and Grenade fall on the first-person side
    // along with the melee weapons.
    for (Case c : {Case{WeaponType::Sword, false}, Case{WeaponType::Rifle, true}, Case{WeaponType::Fist, false},
                   Case{WeaponType::Pistol, true}, Case{WeaponType::Bat, false}, Case{WeaponType::None, true},
                   Case{WeaponType::RPG, false}, Case{WeaponType::Grenade, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Weapon(c.type);
        EXPECT_EQ(home->is3rd, c.third);
        EXPECT_EQ(ThirdOn(), c.third);
        EXPECT_EQ(FirstOn(), !c.third);
    }
    // In a vehicle a change is kept for later, both player cameras stay off.
    Drive(byType[1]);
    Weapon(WeaponType::Sword);
    EXPECT_FALSE(FirstOn());
    EXPECT_FALSE(ThirdOn());
    OnFoot();
    EXPECT_TRUE(FirstOn());
    // The weapon controller's own payload, or anything else, is not a home weapon change.
    Weapon(WeaponType::Rifle);
    // Four payloads of the wrong type: a weapon definition, a bare weapon type, an empty value and
    // an integer. The bare Sword is the telling one, since reading it as a weapon change would
    // switch to first person.
    for (const engine::Any& other : {engine::Any{std::shared_ptr<const WeaponSO>(std::make_shared<WeaponSO>())},
                                     engine::Any{WeaponType::Sword}, engine::Any{}, engine::Any{3}}) {
        Post(EventID::OnWeaponChange, other);
        EXPECT_TRUE(home->is3rd);
        EXPECT_TRUE(ThirdOn());
    }
}

TEST_F(CameraInHomeTest, DraggingTurnsAndTiltsTheOrbitFromWhereItBegan) {
    third->m_XAxis.value = 30;
    third->m_YAxis.value = 0.4f;
    // Saves the current axis values as the start that later moves are measured from.
    home->OnDragBeginHandle();
    EXPECT_EQ(home->xAxisValueBegin, 30);
    EXPECT_FLOAT_EQ(home->yAxisValueBegin, 0.4f);
    // The arguments are the current pointer position and the position where the drag began. The
    // 100 px to the right add 10 to the saved 30, and the 100 px up take 0.1 from the saved 0.4.
    home->OnDragMoveHandle({700, 500}, {600, 400});
    EXPECT_FLOAT_EQ(third->m_XAxis.value, 40);    // 100 px right: 10 degrees
    EXPECT_FLOAT_EQ(third->m_YAxis.value, 0.3f);  // 100 px up lowers it
    // Moves are measured from the saved start, not from the last result: 30 - 10 = 20 and 0.4 +
    // 0.1 = 0.5. Adding to the previous move would give 30 and 0.4 instead.
    home->OnDragMoveHandle({500, 300}, {600, 400});
    EXPECT_FLOAT_EQ(third->m_XAxis.value, 20);
    EXPECT_FLOAT_EQ(third->m_YAxis.value, 0.5f);
}

TEST_F(CameraInHomeTest, TheOrbitTurnsWithThePlayerAndAWalkingPlayerTurnsToTheView) {
    GameObject* walker = GameObject::Create("Walker");
    GameObject* pivot = GameObject::Create("Pivot", walker->transform());
    auto* follow = third->gameObject()->AddComponent<OrbitFollow>();
    follow->player = walker->transform();
    follow->lookPivot = pivot->transform();
    // Lets the follower run once with the walker unturned, so the turn below is measured from a
    // settled state.
    Step(kDt);
    EXPECT_FLOAT_EQ(third->m_XAxis.value, 0);
    // Looking around turns the orbit along; looking down raises it.
    walker->transform()->Rotate(engine::Vectors::up, 30);
    pivot->transform()->SetLocalEulerAngles({30, 0, 0});
    // Read after the first step and before the tilt takes effect, so only the change caused by
    // looking down is compared.
    const float y0 = third->m_YAxis.value;
    Step(kDt);
    EXPECT_NEAR(third->m_XAxis.value, 30, 1e-3f);
    EXPECT_NEAR(third->m_YAxis.value, y0 + 30 * follow->heightPerDegree, 1e-4f);
    // A drag turned the view; walking turns the player to it, at its rate, and the orbit stays.
    third->m_XAxis.value = 120;
    InputManager::MoveInput({0, 1});
    Step(kDt);
    // The walker faces 30 and the view 120, so one step covers only part of the 90 degrees between
    // them: turnToViewRate * kDt. DeltaAngle turns the Euler angle into a signed difference from
    // zero.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(0, walker->transform()->eulerAngles().y), 30 + follow->turnToViewRate * kDt, 0.05f);
    // Enough further steps to finish the turn; the walker must then rest at 120 without running
    // past it.
    Run(30, kDt);
    InputManager::MoveInput({0, 0});
    EXPECT_NEAR(walker->transform()->eulerAngles().y, 120, 0.05f);
    Run(10, kDt);
    // The orbit normally turns along with the player, but the turn towards the view must not be
    // passed on to it. If it were, the 90 degrees would carry the orbit from 120 to 210.
    EXPECT_NEAR(third->m_XAxis.value, 120, 0.05f);
}

TEST_F(CameraInHomeTest, TheAssignerPointsTheCameraAtItsTarget) {
    const TestVehicle& v = byType[0];
    // Vehicle cameras are off while nobody drives, so this one is switched on by hand to let its
    // assigner run.
    v.cam->gameObject()->SetActive(true);
    Step(kDt);
    EXPECT_EQ(v.cam->Follow(), v.kit->transform());
    EXPECT_EQ(v.cam->LookAt(), v.kit->transform());
    // Without a target it leaves the camera alone.
    GameObject* go = GameObject::Create("Untargeted");
    auto* cam = go->AddComponent<engine::VirtualCamera>();
    go->AddComponent<VCamTargetAssigner>();
    Step(kDt);
    EXPECT_EQ(cam->Follow(), nullptr);
    // The assigner still finds the camera on its own object when it has no target; only Follow and
    // LookAt are left alone.
    EXPECT_EQ(go->GetComponent<VCamTargetAssigner>()->virtualCamera.Get(), cam);
}

class VehicleControllerTest : public HomeWorld {};

TEST_F(VehicleControllerTest, ConfigSetsTheHeightsFromTheSphereRadius) {
    // Several radii show that the heights follow the sphere and are not fixed numbers.
    for (float r : {0.45f, 0.7f, 1.2f}) {
        SCOPED_TRACE(r);
        TestVehicle v = Vehicle("V", VehicleControlType::Car, {0, 0, 0}, r);
        // Authored elsewhere; Config keeps x and z and sets the heights.
        v.kit->transform()->SetLocalPosition({0.1f, 3, 0.2f});
        v.kit->transform()->GetChild(0)->SetLocalPosition({0, 5, 0});
        v.sphere->transform()->SetLocalPosition({0.1f, -2, 0.2f});
        // Clears the reference so that Config has to find the kit again by itself.
        v.controller->vehicle.Reset();
        v.controller->Config();
        EXPECT_EQ(v.controller->Vehicle(), v.kit);
        EXPECT_EQ(v.controller->col.Get(), v.sphere);
        EXPECT_EQ(v.controller->cam.Get(), v.cam);
        EXPECT_EQ(v.kit->transform()->localPosition(), Vector3(0.1f, r, 0.2f));
        // The child is lowered by as much as the kit is raised, which brings it back to the root's
        // height: for a radius of 0.45, 0.45 - 0.45 = 0.
        EXPECT_EQ(v.kit->transform()->GetChild(0)->localPosition(), Vector3(0, -r, 0));
        EXPECT_EQ(v.sphere->transform()->localPosition(), Vector3(0.1f, r, 0.2f));
        // Each pass builds a vehicle at the same spot, so this one has to be gone before the next
        // is made.
        engine::Object::DestroyImmediate(v.root);
    }
}

// Records bus events in the order they arrive, so tests can compare whole sequences and not just
// counts. It registers in OnEnable and therefore hears only what is posted after the component is
// enabled.
struct BusLog : engine::Behaviour {
    std::vector<std::pair<EventID, VehicleController*>> zone;
    std::vector<std::shared_ptr<MessageDamage>> hits;
    void OnEnable() override {
        auto* bus = EventDispatcher::Instance();
        bus->RegisterListener(EventID::OnVehicleInteractEnter, EventCallback::Bind<&BusLog::Enter>(this));
        bus->RegisterListener(EventID::OnVehicleInteractExit, EventCallback::Bind<&BusLog::Exit>(this));
        bus->RegisterListener(EventID::OnHit, EventCallback::Bind<&BusLog::Hit>(this));
    }
    void Enter(const engine::Any& p) { zone.emplace_back(EventID::OnVehicleInteractEnter, VehicleController::FromPayload(p)); }
    void Exit(const engine::Any& p) { zone.emplace_back(EventID::OnVehicleInteractExit, VehicleController::FromPayload(p)); }
    void Hit(const engine::Any& p) {
        // The pointer form of any_cast yields null for another payload type instead of throwing,
        // so only MessageDamage hits are kept.
        if (auto* m = engine::any_cast<std::shared_ptr<MessageDamage>>(&p)) hits.push_back(*m);
    }
};

TEST_F(VehicleControllerTest, TheZoneReportsThePlayerOnlyAndKnocksAreHits) {
    TestVehicle car = Vehicle("Car", VehicleControlType::Car, {0, 0, 0});
    Wake();
    auto* log = GameObject::Create("Log")->AddComponent<BusLog>();
    // A walker tagged "Player" and a crate that is not, each passing through the zone.
    auto walker = [](const char* name, const char* tag, float x) {
        GameObject* go = GameObject::Create(name);
        go->SetTag(tag);
        go->transform()->SetPosition({x, 0.1f, 10});
        go->AddComponent<engine::CharacterController>()->SetCenter({0, 1, 0});
        return go->GetComponent<engine::CharacterController>();
    };
    auto* player = walker("Player", "Player", 0);
    auto* crate = walker("Crate", "Untagged", 1);
    // Sixty moves of 0.4 ask for 24 units in all, from z = 10 to z = -14 if nothing blocks the
    // way, which takes both walkers past the car at the origin.
    for (int i = 0; i < 60; ++i) {
        player->Move({0, 0, -0.4f});
        crate->Move({0, 0, -0.4f});
        Step(kDt);
    }
    using P = std::pair<EventID, VehicleController*>;
    // The exact list is compared: one enter, then one exit. An entry caused by the crate, or a
    // repeated one for the player, would fail it.
    EXPECT_EQ(log->zone, (std::vector<P>{{EventID::OnVehicleInteractEnter, car.controller},
                                        {EventID::OnVehicleInteractExit, car.controller}}));

    // Run into a figure: one hit for it, as strong as the closing speed; none for the player.
    GameObject* figure = GameObject::Create("Figure");
    // The box is 1.8 high, so a centre at 0.9 puts its base at height zero, in the car's path
    // along z.
    figure->transform()->SetPosition({0, 0.9f, 25});
    figure->AddComponent<engine::BoxCollider>()->SetSize({0.6f, 1.8f, 0.6f});
    figure->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    Drive(car);
    manager->SetEnabled(false);
    // Stops at the first hit; the limit of 180 steps keeps a car that never arrives from looping
    // forever.
    for (int i = 0; i < 180 && log->hits.empty(); ++i) {
        car.kit->ControlAcceleration();
        Step(kDt);
    }
    ASSERT_EQ(log->hits.size(), 1u);
    const MessageDamage& hit = *log->hits[0];
    EXPECT_EQ(hit.victim.Get(), figure);
    // Damage grows with the closing speed, so a car arriving faster than knockSpeed must deal more
    // than that speed times the rate per unit.
    EXPECT_GT(hit.damage, car.kit->settings().knockSpeed * car.controller->knockDamagePerSpeed);
    EXPECT_GT(hit.attackPosition.y, 0);
    // The car travels towards positive z, so a normal near -1 on z points from the figure back at
    // the car.
    EXPECT_LT(hit.attackNormal.z, -0.9f);
    // The same figure is reused with only its tag changed, and the car restarts from the origin,
    // so the tag alone accounts for a different result.
    figure->SetTag("Player");
    log->hits.clear();
    car.kit->Teleport({0, 0, 0}, 0);
    // Runs all 180 steps with no early exit, because the absence of a hit has to hold for the
    // whole run.
    for (int i = 0; i < 180; ++i) {
        car.kit->ControlAcceleration();
        Step(kDt);
    }
    EXPECT_TRUE(log->hits.empty());
}

}  // namespace
}  // namespace game::test
