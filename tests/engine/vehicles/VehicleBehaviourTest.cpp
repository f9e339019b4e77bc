// The driving kit on small physics scenes: speeds, braking into reverse, steering, strafing,
// boosts, walls, knocks, and the kinds that hover, fly, float and lean.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/vehicles/VehicleBehaviour.h"
#include "engine/vehicles/WaterVolume.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

// Makes the control calls from its Update, as the game's input does.
struct Driver : Behaviour {
    std::function<void(VehicleBehaviour&)> controls;
    VehicleBehaviour* kit = nullptr;
    void Update() override {
        if (controls && kit) controls(*kit);
    }
};

struct Rig {
    GameObject* root = nullptr;
    VehicleBehaviour* kit = nullptr;
    Transform* model = nullptr;
    Rigidbody* body = nullptr;
    Driver* driver = nullptr;
    Vector3 centre() const { return body->transform()->position(); }
};

class VehicleKitTest : public PhysicsTest {
protected:
    // The layout the game's vehicles have: kit and sphere beside each other at the radius, the
    // model under the kit at minus the radius.
    Rig Vehicle(VehicleKind kind, const Vector3& ground, float heading = 0, float r = 0.5f,
                const std::function<void(VehicleSettings&)>& tune = {}) {
        Rig rig;
        rig.root = GameObject::Create(std::string("Vehicle ") + ToString(kind));
        rig.root->transform()->SetPositionAndRotation(ground, Quaternions::Euler(0, heading, 0));
        GameObject* ball = GameObject::Create("Sphere", rig.root->transform());
        ball->transform()->SetLocalPosition({0, r, 0});
        ball->AddComponent<SphereCollider>()->SetRadius(r);
        rig.body = ball->AddComponent<Rigidbody>();
        GameObject* kitGo = GameObject::Create("Kit", rig.root->transform());
        kitGo->transform()->SetLocalPosition({0, r, 0});
        GameObject* model = GameObject::Create("Model", kitGo->transform());
        model->transform()->SetLocalPosition({0, -r, 0});
        rig.model = model->transform();
        rig.kit = kitGo->AddComponent<VehicleBehaviour>();
        VehicleSettings s = VehicleSettings::For(kind);
        if (tune) tune(s);
        rig.kit->SetSettings(s);
        rig.driver = kitGo->AddComponent<Driver>();
        rig.driver->kit = rig.kit;
        return rig;
    }
    void Hold(Rig& rig, float seconds, std::function<void(VehicleBehaviour&)> controls) {
        rig.driver->controls = std::move(controls);
        Tick(static_cast<int>(seconds / kStep + 0.5f));
        rig.driver->controls = nullptr;
    }
    static void Accelerate(VehicleBehaviour& v) { v.ControlAcceleration(); }
};

TEST_F(VehicleKitTest, GroundKindsReachTheirTopSpeedAlongTheHeadingAndCoastToRest) {
    Floor(0, {0, 0, 0}, {400, 1, 400});
    for (VehicleKind kind : {VehicleKind::Car, VehicleKind::Motorbike, VehicleKind::HoverCar}) {
        SCOPED_TRACE(ToString(kind));
        Rig rig = Vehicle(kind, {0, 0, -150});
        Tick(10);
        const float top = rig.kit->settings().maxSpeed;
        Hold(rig, 6, Accelerate);
        EXPECT_NEAR(rig.kit->forwardSpeed(), top, 0.3f);
        EXPECT_GT(rig.centre().z, -150 + 40);
        EXPECT_NEAR(rig.centre().x, 0, 0.05f);
        // On the ground, not bouncing or flying off it.
        const float ride = kind == VehicleKind::HoverCar ? rig.kit->settings().hoverHeight : 0;
        EXPECT_NEAR(rig.centre().y, 0.5f + ride, 0.12f);
        EXPECT_TRUE(rig.kit->isGrounded());
        // The model's base is on the ground under the sphere, facing the heading.
        EXPECT_NEAR(rig.model->position().z, rig.centre().z, 0.6f);
        EXPECT_NEAR(rig.model->position().y, ride, 0.15f);
        EXPECT_GT(rig.model->forward().z, 0.99f);

        // No control: it slows, and comes to rest.
        Tick(25);
        EXPECT_LT(rig.kit->forwardSpeed(), top - 0.5f);
        Tick(600);
        // At rest, not creeping on (there is no friction to stop it).
        EXPECT_NEAR(glm::length(rig.kit->velocity()), 0, 2e-3f);
        const Vector3 at = rig.centre();
        Tick(100);
        EXPECT_NEAR(glm::length(rig.centre() - at), 0, 0.01f);
        Object::DestroyImmediate(rig.root);
    }
}

TEST_F(VehicleKitTest, BrakeStopsThenReversesOnceSlow) {
    Floor(0, {0, 0, 0}, {200, 1, 200});
    Rig rig = Vehicle(VehicleKind::Car, {0, 0, 0});
    Tick(10);
    Hold(rig, 2, Accelerate);
    const float moving = rig.kit->forwardSpeed();
    ASSERT_GT(moving, 10);
    // Brakes hard first: still going forward, much slower, after half a second.
    Hold(rig, 0.5f, [](VehicleBehaviour& v) { v.ControlBrake(); });
    EXPECT_LT(rig.kit->forwardSpeed(), moving - 7);
    const float z = rig.centre().z;
    Hold(rig, 3, [](VehicleBehaviour& v) { v.ControlBrake(); });
    EXPECT_NEAR(rig.kit->forwardSpeed(), -rig.kit->settings().reverseSpeed, 0.3f);
    EXPECT_LT(rig.centre().z, z);
    // Accelerating while reversing brakes the other way first, then drives on forward.
    Hold(rig, 3, Accelerate);
    EXPECT_GT(rig.kit->forwardSpeed(), 5);
}

TEST_F(VehicleKitTest, TurningSteersTheWayAskedAndOnlyWhileMovingForCars) {
    Floor(0, {0, 0, 0}, {200, 1, 200});
    struct Case {
        VehicleKind kind;
        int direction;
    };
    for (Case c : {Case{VehicleKind::Car, +1}, Case{VehicleKind::Car, -1}, Case{VehicleKind::Motorbike, +1}}) {
        SCOPED_TRACE(std::string(ToString(c.kind)) + " " + std::to_string(c.direction));
        Rig rig = Vehicle(c.kind, {0, 0, 0});
        Tick(10);
        // Standing still, a wheeled vehicle does not turn on the spot.
        Hold(rig, 1, [&](VehicleBehaviour& v) { v.ControlTurning(c.direction); });
        EXPECT_NEAR(rig.kit->heading(), 0, 1e-3f);
        Hold(rig, 1.5f, [&](VehicleBehaviour& v) {
            v.ControlAcceleration();
            v.ControlTurning(c.direction);
        });
        // Right is toward +X; the heading and the path both bend that way.
        const float h = Mathf::DeltaAngle(0, rig.kit->heading());
        EXPECT_GT(h * static_cast<float>(c.direction), 20);
        EXPECT_GT(rig.centre().x * static_cast<float>(c.direction), 1);
        EXPECT_NEAR(Mathf::DeltaAngle(rig.kit->transform()->eulerAngles().y, rig.kit->heading()), 0, 1);
        Object::DestroyImmediate(rig.root);
    }
    // A hover car turns standing still.
    Rig hover = Vehicle(VehicleKind::HoverCar, {0, 0, 0});
    Tick(10);
    Hold(hover, 1, [](VehicleBehaviour& v) { v.ControlTurning(-1); });
    EXPECT_LT(Mathf::DeltaAngle(0, hover.kit->heading()), -50);
}

TEST_F(VehicleKitTest, StrafingSlidesSidewaysAndGripStopsTheSlide) {
    Floor(0, {0, 0, 0}, {200, 1, 200});
    Rig rig = Vehicle(VehicleKind::HoverCar, {0, 0, 0}, 90);  // facing +X: its right is -Z
    Tick(10);
    Hold(rig, 2, [](VehicleBehaviour& v) { v.ControlStrafing(+1); });
    EXPECT_NEAR(rig.kit->velocity().z, -rig.kit->settings().strafeSpeed, 0.3f);
    EXPECT_NEAR(rig.kit->forwardSpeed(), 0, 0.1f);
    Tick(150);
    EXPECT_NEAR(rig.kit->velocity().z, 0, 0.05f);
}

TEST_F(VehicleKitTest, BoostRaisesTheTopSpeedUntilStoppedAndOneShotsRunTheirLength) {
    Floor(0, {0, 0, 0}, {600, 1, 600});
    Rig rig = Vehicle(VehicleKind::Car, {0, 0, -280});
    Tick(10);
    rig.kit->Boost();
    Hold(rig, 4, Accelerate);
    EXPECT_TRUE(rig.kit->isBoosting());
    EXPECT_NEAR(rig.kit->forwardSpeed(), rig.kit->settings().boostSpeed, 0.5f);
    // A one-shot boost while boosting is ignored: stopping ends the boost at once.
    rig.kit->OneShotBoost(5);
    rig.kit->StopBoost();
    EXPECT_FALSE(rig.kit->isBoosting());
    Hold(rig, 6, Accelerate);
    EXPECT_NEAR(rig.kit->forwardSpeed(), rig.kit->settings().maxSpeed, 0.5f);

    // One second of game time, then over; a bad length is no boost.
    rig.kit->OneShotBoost(1);
    int frames = 0;
    while (rig.kit->isBoosting() && frames < 200) {
        Tick();
        ++frames;
    }
    EXPECT_NEAR(frames * kStep, 1.0f, kStep * 1.5f);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        rig.kit->OneShotBoost(bad);
        EXPECT_FALSE(rig.kit->isBoosting());
    }
    // Boosting without the accelerator drives nowhere.
    Tick(600);
    rig.kit->Boost();
    Tick(50);
    EXPECT_NEAR(rig.kit->forwardSpeed(), 0, 0.1f);
}

TEST_F(VehicleKitTest, DrivingIntoAWallStopsAtItWithoutPassingOrLaunching) {
    Floor(0, {0, 0, 0}, {200, 1, 200});
    // A wall whose face is at z = 30.
    Box("Wall", {0, 2, 30.5f}, {20, 4, 1});
    struct Case {
        const char* name;
        float frontExtent;
        float sinks;  // how far into the wall's face it may press
    };
    // Pressed against it, the bare sphere sinks a few centimetres into the metre-thick wall;
    // with a nose the kit stops the body short of the face.
    for (Case c : {Case{"sphere only", 0, 0.15f}, Case{"with a nose", 2.0f, 0.02f}}) {
        SCOPED_TRACE(c.name);
        Rig rig = Vehicle(VehicleKind::Car, {0, 0, 0}, 0, 0.5f, [&](VehicleSettings& s) { s.frontExtent = c.frontExtent; });
        Tick(10);
        rig.kit->Boost();
        float highest = 0, furthest = 0;
        rig.driver->controls = Accelerate;
        for (int i = 0; i < 300; ++i) {
            Tick();
            highest = std::max(highest, rig.centre().y);
            furthest = std::max(furthest, rig.centre().z + std::max(c.frontExtent, 0.5f));
        }
        rig.driver->controls = nullptr;
        rig.kit->StopBoost();
        EXPECT_LE(furthest, 30 + c.sinks);
        EXPECT_GT(furthest, 29.5f);  // it got there
        EXPECT_LT(highest, 0.6f);
        EXPECT_NEAR(glm::length(rig.kit->velocity()), 0, 0.3f);
        Object::DestroyImmediate(rig.root);
    }
}

TEST_F(VehicleKitTest, RunningIntoABodyKnocksItAndSaysSo) {
    Floor(0, {0, 0, 0}, {200, 1, 200});
    struct Case {
        const char* name;
        bool kinematic;
        float seconds;  // of acceleration before the figure, 12 m ahead
        bool knocked;
    };
    for (Case c : {Case{"fast, dynamic", false, 3, true}, Case{"fast, kinematic", true, 3, true},
                   Case{"creeping", false, 0.2f, false}}) {
        SCOPED_TRACE(c.name);
        GameObject* figure = Box("Figure", {0, 0.9f, 12}, {0.6f, 1.8f, 0.6f});
        auto* body = figure->AddComponent<Rigidbody>();
        body->SetMass(70);
        body->SetIsKinematic(c.kinematic);
        Rig rig = Vehicle(VehicleKind::Car, {0, 0, 0});
        std::vector<VehicleKnock> knocks;
        struct Sink {
            std::vector<VehicleKnock>* out;
            void On(const VehicleKnock& k) { out->push_back(k); }
        } sink{&knocks};
        rig.kit->onKnock.Add(Event<const VehicleKnock&>::DelegateType::Bind<&Sink::On>(&sink));
        Tick(10);
        Hold(rig, c.seconds, Accelerate);
        Tick(150);  // rolls on into it (or creeps to it)
        if (!c.knocked) {
            EXPECT_TRUE(knocks.empty());
        } else {
            ASSERT_EQ(knocks.size(), 1u);
            EXPECT_EQ(knocks[0].other, figure);
            EXPECT_EQ(knocks[0].otherBody, body);
            EXPECT_GE(knocks[0].speed, rig.kit->settings().knockSpeed);
            EXPECT_GT(knocks[0].velocity.z, 5);
            if (!c.kinematic) {
                EXPECT_GT(figure->transform()->position().z, 16);  // thrown well clear
            } else {
                EXPECT_NEAR(figure->transform()->position().z, 12, 1e-3f);
            }
        }
        Object::DestroyImmediate(rig.root);
        Object::DestroyImmediate(figure);
        Tick();
    }
}

TEST_F(VehicleKitTest, HelicopterLiftsHoversAndLandsWhenLeftAlone) {
    Floor(0, {0, 0, 0}, {400, 1, 400});
    Rig heli = Vehicle(VehicleKind::Helicopter, {0, 0, 0}, 0, 0.8f);
    const VehicleSettings& s = heli.kit->settings();
    Tick(50);
    EXPECT_NEAR(heli.kit->altitude(), 0, 0.05f);
    // Standing on the ground it neither steers nor drives.
    EXPECT_NEAR(heli.kit->forwardSpeed(), 0, 0.05f);

    Hold(heli, 3, Accelerate);
    const float climbed = heli.kit->altitude();
    EXPECT_GT(climbed, s.hoverHeight);
    EXPECT_GT(heli.kit->forwardSpeed(), 5);
    // Turning in the air, standing still or not.
    Hold(heli, 1, [](VehicleBehaviour& v) { v.ControlTurning(+1); });
    EXPECT_GT(heli.kit->heading(), 30);
    Tick(50);
    const float held = heli.kit->altitude();
    EXPECT_GE(held, climbed - 0.5f);
    // Idle, it holds its height until the engine winds down, then lands.
    Tick(static_cast<int>((s.idleLandDelay - 2) / kStep));
    EXPECT_NEAR(heli.kit->altitude(), held, 1.0f);
    Tick(static_cast<int>(12 / kStep));
    EXPECT_NEAR(heli.kit->altitude(), 0, 0.1f);
    EXPECT_TRUE(heli.kit->isGrounded());
    // Braking when slow goes down.
    Hold(heli, 4, Accelerate);
    const float up = heli.kit->altitude();
    Hold(heli, 5, [](VehicleBehaviour& v) { v.ControlBrake(); });
    EXPECT_LT(heli.kit->altitude(), up - 3);
}

TEST_F(VehicleKitTest, HelicopterPastTheEdgeOfTheWorldHoldsItsHeight) {
    Floor(0, {0, 0, 0}, {20, 1, 20});
    Rig heli = Vehicle(VehicleKind::Helicopter, {0, 0, 0}, 0, 0.8f);
    Tick(20);
    Hold(heli, 5, Accelerate);
    ASSERT_GT(heli.centre().z, 30);  // nothing under it now
    const float y = heli.centre().y;
    ASSERT_GT(y, 5);
    Tick(static_cast<int>(15 / kStep));  // idle far past its landing delay
    EXPECT_NEAR(heli.centre().y, y, 1.0f);
}

TEST_F(VehicleKitTest, BoatFloatsAndDrivesOnWaterAndCrawlsOnLand) {
    // A pond: its bed 2 m down, water to 0.4 m below the bank.
    Floor(-2, {0, 0, 0}, {200, 1, 200});
    GameObject* water = GameObject::Create("Water");
    water->transform()->SetPosition({0, -1.2f, 0});
    water->AddComponent<WaterVolume>()->size = {60, 1.6f, 60};
    Box("Bank", {0, -1, 60}, {200, 2, 60});  // top at 0, from z = 30
    Rig boat = Vehicle(VehicleKind::Boat, {0, -0.4f, 0}, 0, 0.6f);
    const VehicleSettings& s = boat.kit->settings();
    Tick(100);
    EXPECT_TRUE(boat.kit->isInWater());
    EXPECT_NEAR(boat.centre().y, -0.4f - s.floatDepth, 0.1f);
    Hold(boat, 2.2f, Accelerate);
    EXPECT_GT(boat.kit->forwardSpeed(), 8);
    EXPECT_NEAR(boat.centre().y, -0.4f - s.floatDepth, 0.15f);

    // On the bank it is a boat out of water.
    boat.kit->Teleport({0, 0, 50}, 0);
    Tick(20);
    EXPECT_FALSE(boat.kit->isInWater());
    Hold(boat, 3, Accelerate);
    EXPECT_TRUE(boat.kit->isGrounded());
    EXPECT_NEAR(boat.kit->forwardSpeed(), s.maxSpeed * s.landSpeedFactor, 0.3f);
    // A car in the same water sinks to the bed.
    Rig car = Vehicle(VehicleKind::Car, {10, -0.4f, 0});
    Tick(200);
    EXPECT_NEAR(car.centre().y, -1.5f, 0.1f);
}

TEST_F(VehicleKitTest, ModelLeansIntoTurnsAndFollowsTheSlope) {
    Floor(0, {0, 0, 0}, {300, 1, 300});
    struct Case {
        VehicleKind kind;
        int direction;
        float rightSideHeight;  // sign of the model's right axis' height: down into a right turn
    };
    for (Case c : {Case{VehicleKind::Motorbike, +1, -1}, Case{VehicleKind::Motorbike, -1, +1},
                   Case{VehicleKind::Car, +1, 0}}) {
        SCOPED_TRACE(std::string(ToString(c.kind)) + " " + std::to_string(c.direction));
        Rig rig = Vehicle(c.kind, {0, 0, 0});
        Tick(10);
        Hold(rig, 2, [&](VehicleBehaviour& v) {
            v.ControlAcceleration();
            v.ControlTurning(c.direction);
        });
        const float h = rig.model->right().y;
        if (c.rightSideHeight == 0) {
            EXPECT_NEAR(h, 0, 1e-3f);
        } else {
            EXPECT_GT(h * c.rightSideHeight, std::sin(15 * Mathf::Deg2Rad));
        }
        Object::DestroyImmediate(rig.root);
    }

    // On a 15 degree ramp rising along +Z the kit's up tilts back with it.
    GameObject* ramp = Box("Ramp", {50, 0, 0}, {10, 1, 40});
    ramp->transform()->SetRotation(Quaternions::Euler(-15, 0, 0));
    Rig car = Vehicle(VehicleKind::Car, {50, 2.8f, 8});
    Tick(80);
    EXPECT_TRUE(car.kit->isGrounded());
    EXPECT_NEAR(Vector::Angle(car.kit->transform()->up(), Vectors::up), 15, 1.5f);
    EXPECT_LT(car.kit->transform()->up().z, 0);
}

TEST_F(VehicleKitTest, ControlsLastOneFrameAndReenablingStartsAtTheRoot) {
    Floor(0, {0, 0, 0}, {200, 1, 200});
    Rig rig = Vehicle(VehicleKind::Car, {0, 0, 0}, 0);
    Tick(10);
    // One frame of the accelerator is one step's worth of speed (the next frame's step), not a
    // held pedal.
    Hold(rig, kStep, Accelerate);
    Tick();
    const float once = rig.kit->forwardSpeed();
    EXPECT_NEAR(once, rig.kit->settings().acceleration * kStep, 0.005f);
    Tick();
    EXPECT_LT(rig.kit->forwardSpeed(), once);
    // Frames without a physics step keep their calls for the next step.
    rig.driver->controls = Accelerate;
    Run(3, kStep / 4);
    rig.driver->controls = nullptr;
    const float before = rig.kit->forwardSpeed();
    Tick();
    EXPECT_GT(rig.kit->forwardSpeed(), before);

    Hold(rig, 2, Accelerate);
    ASSERT_GT(rig.centre().z, 5);
    // Deactivated and placed anew (as a pool does), it starts where its root stands, facing
    // the root's way, standing still.
    rig.root->SetActive(false);
    rig.root->transform()->SetPositionAndRotation({20, 0, 20}, Quaternions::Euler(0, 90, 0));
    rig.root->SetActive(true);
    Tick(5);
    EXPECT_NEAR(rig.centre().x, 20, 0.05f);
    EXPECT_NEAR(rig.centre().z, 20, 0.05f);
    EXPECT_NEAR(rig.kit->heading(), 90, 0.01f);
    EXPECT_NEAR(glm::length(rig.kit->velocity()), 0, 0.1f);
}

}  // namespace
}  // namespace engine::test
