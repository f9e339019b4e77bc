#pragma once
// The driving kit: a physics sphere rolls (slides, its rotation frozen) on the ground and the
// kit's own object, with the model as its first child, follows it, turned to the heading and
// tilted to the ground. Steering is per-frame control calls: each applies to the frame it is
// made in (the physics steps of the next frame use it), so callers repeat them while a control
// is held. Kinds: cars, motorbikes (lean into turns), helicopters (lift and hover), boats
// (float on water volumes) and hover cars (ride a cushion above the ground, drift, strafe).
//
// Layout the kit expects (VehicleController's Config makes it): a root holding the kit's object
// (at the sphere's radius above the root) and, beside it, the sphere's object (SphereCollider
// and Rigidbody, also at the radius). The model, the kit object's first child, sits at minus
// the radius, so its base is on the ground. Main thread only.

#include <cstdint>
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Rigidbody;
class SphereCollider;
class GameObject;
struct Collision;

enum class VehicleKind : int32_t { Car = 0, Motorbike = 1, Helicopter = 2, Boat = 3, HoverCar = 4 };

const char* ToString(VehicleKind kind);

// How a vehicle drives. Speeds in metres a second, rates in metres a second squared unless
// said otherwise. For() gives the tuned values of each kind; a field set afterwards wins.
struct VehicleSettings {
    VehicleKind kind = VehicleKind::Car;
    float mass = 1200;  // kg of the sphere: what it weighs against what it meets

    float maxSpeed = 17;     // ControlAcceleration
    float boostSpeed = 27;   // ControlAcceleration while boosting
    float reverseSpeed = 7;  // ControlBrake once slow
    float acceleration = 8;
    float boostAcceleration = 14;
    float brakeDeceleration = 18;
    float coastDeceleration = 3;  // no pedal held; also above the target after a boost ends
    float reverseBelow = 1;       // ControlBrake brakes above this forward speed, reverses below

    float turnRate = 95;       // degrees a second at full lock once moving at turnFullSpeed
    float turnFullSpeed = 6;   // slower, the turn rate falls off (0: turns standing still)
    float grip = 9;            // 1/s: how fast sliding sideways dies away (low: drifts)
    float strafeSpeed = 3;     // ControlStrafing
    float strafeAcceleration = 10;

    float groundProbe = 0.3f;   // metres below the sphere that still count as touching the ground
    float airGravity = 1.0f;    // extra gravity in the air, in g, so jumps land
    float tiltRate = 8;         // 1/s: the model settling onto the ground's slope
    float maxTilt = 40;         // degrees of slope the model follows
    float leanAngle = 0;        // degrees into a turn at full lock and speed (motorbikes)
    float pitchWithSpeed = 0;   // degrees the nose rises at top speed (boats), dips (helicopters)

    // Metres from the sphere's centre to the model's nose and tail: the kit keeps that much
    // room to static walls ahead or behind, so the body does not sink into them (0: off).
    float frontExtent = 0;
    float rearExtent = 0;

    // Hover cars: metres between the sphere's bottom and the ground; helicopters: the height
    // they lift to when taken over.
    float hoverHeight = 0;
    float hoverStiffness = 5;   // 1/s: vertical speed per metre off the height wanted
    float verticalAcceleration = 20;
    // Helicopters: ControlAcceleration climbs to maxAltitude (metres above the ground) at
    // climbRate, ControlBrake once slow goes down; without any control for idleLandDelay
    // seconds the helicopter lands.
    float maxAltitude = 0;
    float climbRate = 0;
    float idleLandDelay = 0;

    // Boats float with the sphere's centre this far below the surface; on land they crawl at
    // this share of their speeds.
    float floatDepth = 0.2f;
    float landSpeedFactor = 0.15f;

    // Bodies met faster than knockSpeed (the speed along the line between them) are knocked:
    // pushed along the vehicle's motion by knockFactor times that speed, and lifted by
    // knockLift times it; onKnock is raised for them.
    float knockSpeed = 3;
    float knockFactor = 1.2f;
    float knockLift = 0.35f;

    static VehicleSettings For(VehicleKind kind);
};

// One control call, for reading back what a frame asked of a vehicle.
enum class VehicleCall : uint8_t {
    Accelerate,
    Brake,
    TurnLeft,
    TurnRight,
    StrafeLeft,
    StrafeRight,
    Boost,
    StopBoost,
    OneShotBoost,
};

// A body the vehicle ran into, for the game to answer (damage, a ragdoll). Valid during the call.
struct VehicleKnock {
    GameObject* other = nullptr;       // the body's object
    Rigidbody* otherBody = nullptr;    // null for none (never for a knock)
    Vector3 point{0, 0, 0};
    Vector3 velocity{0, 0, 0};         // the vehicle's, as they met
    float speed = 0;                   // closing speed
};

class VehicleBehaviour final : public Behaviour {
public:
    VehicleBehaviour();
    ~VehicleBehaviour() override;

    // The physics sphere. Left null, the kit takes the first sibling object with a
    // SphereCollider and a Rigidbody when it wakes.
    Ref<Rigidbody> sphere;
    // What counts as ground (and as walls for the nose and tail room); triggers never do.
    LayerMask groundLayers = ~(1 << 2);
    // Spun while the engine runs (a helicopter's rotor); optional.
    Ref<Transform> rotor;

    const VehicleSettings& settings() const { return settings_; }
    // Applies to the sphere's body at once (mass, gravity).
    void SetSettings(const VehicleSettings& s);

    // Control calls for this frame.
    void ControlAcceleration();
    void ControlBrake();
    void ControlTurning(int direction);   // -1 left, +1 right
    void ControlStrafing(int direction);  // -1 left, +1 right
    // Boosts until StopBoost (which ends any boost).
    void Boost();
    void StopBoost();
    // Boosts for `boostLength` seconds of game time; ignored while a boost runs.
    void OneShotBoost(float boostLength);

    bool isBoosting() const { return boostHeld_ || boostTimeLeft_ > 0; }
    // The calls of the last frame that ended, in the order made (the first kMaxRecordedCalls).
    static constexpr int kMaxRecordedCalls = 16;
    std::span<const VehicleCall> lastFrameCalls() const {
        return {lastCalls_, static_cast<size_t>(lastCallCount_)};
    }
    // Degrees about world up; 0 drives along +Z.
    float heading() const { return heading_; }
    Vector3 velocity() const;
    // Speed along the heading, negative reversing.
    float forwardSpeed() const;
    // Touching the ground (a boat in water counts), as of the last physics step.
    bool isGrounded() const { return grounded_; }
    bool isInWater() const { return inWater_; }
    // Helicopters and hover cars: metres from the sphere's bottom to the ground (or what the
    // probe reached), as of the last physics step.
    float altitude() const { return altitude_; }
    float sphereRadius() const;

    // Moves the vehicle (sphere and kit) to a pose at once, standing still.
    void Teleport(const Vector3& groundPosition, float headingDegrees);

    // Raised for each body the vehicle knocks.
    Event<const VehicleKnock&> onKnock;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    friend class VehicleSphere;
    struct Controls {
        bool accelerate = false;
        bool brake = false;
        int turn = 0;
        int strafe = 0;
        bool Any() const { return accelerate || brake || turn != 0 || strafe != 0; }
    };
    void Record(VehicleCall call) {
        if (callCount_ < kMaxRecordedCalls) calls_[callCount_++] = call;
    }
    void FindSphere();
    void ConfigureSphere();
    Vector3 SphereCentre() const;
    void Step(float dt);
    void DrivePlanar(Rigidbody& rb, const Controls& c, const Vector3& centre, const Vector3& normal, float speedScale,
                     float dt);
    void Hover(Rigidbody& rb, float wantedAltitude, float dt);
    void SphereCollided(const Collision& collision);
    void Follow(float dt);

    VehicleSettings settings_;
    VehicleCall calls_[kMaxRecordedCalls]{};
    VehicleCall lastCalls_[kMaxRecordedCalls]{};
    int callCount_ = 0;
    int lastCallCount_ = 0;
    Controls pending_;  // calls made this frame
    Controls held_;     // what the physics steps use
    int stepsSinceLatch_ = 0;
    bool boostHeld_ = false;
    float boostTimeLeft_ = 0;
    float heading_ = 0;
    bool grounded_ = false;
    bool inWater_ = false;
    float altitude_ = 0;
    Vector3 groundNormal_{0, 1, 0};
    Vector3 visualUp_{0, 1, 0};
    Vector3 lastVelocity_{0, 0, 0};  // the sphere's, going into the last step
    float engineTimeLeft_ = 0;  // helicopters: seconds until an idle one lands
    float holdAltitude_ = 0;
    float rotorSpeed_ = 0;      // degrees a second
    float lean_ = 0;
    float bobTime_ = 0;
    Vector3 sphereLocalStart_{0, 0, 0};
    Vector3 localStart_{0, 0, 0};
    bool awoken_ = false;
};

// On the sphere's object: hands its collisions to the kit (added by the kit when missing).
class VehicleSphere final : public Behaviour {
public:
    Ref<VehicleBehaviour> vehicle;
    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace engine
