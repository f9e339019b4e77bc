// The driving kit: control calls, the physics of each kind, the model following the sphere.
#include "engine/vehicles/VehicleBehaviour.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicles/WaterVolume.h"

namespace engine {

// Turns control calls into velocity changes of a frictionless sphere, then poses the kit's object
// and its model from that sphere. Calls gather in pending_, LateUpdate latches them into held_,
// and each FixedUpdate step reads held_, probes the ground and drives the sphere through
// DrivePlanar and Hover by kind. The sphere's rotation is frozen, so heading_ alone says where the
// vehicle points. Follow draws from what the last step left (ground normal, water, altitude) and
// runs after the latch. Awake must have found the sphere first; without one the steps do nothing.
// Collisions return through VehicleSphere, judged by the velocity the step saved.
const char* ToString(VehicleKind kind) {
    switch (kind) {
        case VehicleKind::Car: return "Car";
        case VehicleKind::Motorbike: return "Motorbike";
        case VehicleKind::Helicopter: return "Helicopter";
        case VehicleKind::Boat: return "Boat";
        case VehicleKind::HoverCar: return "HoverCar";
    }
    return "?";
}

// Starts from the struct's defaults, which are the car's values, and each other kind overrides
// only what differs. A changed default therefore also reaches kinds that don't set that field: a
// motorbike still brakes at the default 18.
VehicleSettings VehicleSettings::For(VehicleKind kind) {
    VehicleSettings s;
    s.kind = kind;
    switch (kind) {
        case VehicleKind::Car: break;
        case VehicleKind::Motorbike:
            s.mass = 300;
            s.maxSpeed = 20;
            s.boostSpeed = 30;
            s.reverseSpeed = 4;
            s.acceleration = 10;
            s.boostAcceleration = 16;
            s.turnRate = 120;
            s.turnFullSpeed = 5;
            s.grip = 12;
            s.strafeSpeed = 2;
            s.leanAngle = 28;
            break;
        case VehicleKind::Helicopter:
            s.mass = 1500;
            s.maxSpeed = 18;
            s.boostSpeed = 30;
            s.reverseSpeed = 6;
            s.acceleration = 5;
            s.boostAcceleration = 9;
            s.brakeDeceleration = 8;
            s.coastDeceleration = 2.5f;
            s.turnRate = 70;
            s.turnFullSpeed = 0;
            s.grip = 1.5f;
            s.strafeSpeed = 6;
            s.strafeAcceleration = 5;
            // Follow negates this, so at 18 m/s the model pitches by +12 degrees. Boosting at 30
            // the speed share is capped at 1.5, giving 18 degrees.
            s.pitchWithSpeed = -12;
            s.leanAngle = 14;
            s.hoverHeight = 3;
            // Works with climbRate in Hover: 3 m below the wanted height asks for 3 * 1.5 = 4.5
            // m/s, which the climb rate caps at 4.
            s.hoverStiffness = 1.5f;
            s.verticalAcceleration = 8;
            s.maxAltitude = 18;
            s.climbRate = 4;
            s.idleLandDelay = 4;
            break;
        case VehicleKind::Boat:
            s.mass = 900;
            s.maxSpeed = 13;
            s.boostSpeed = 20;
            s.reverseSpeed = 4;
            s.acceleration = 5;
            s.boostAcceleration = 8;
            s.brakeDeceleration = 7;
            s.coastDeceleration = 1.5f;
            s.turnRate = 60;
            s.turnFullSpeed = 4;
            s.grip = 2;
            s.strafeSpeed = 2;
            s.pitchWithSpeed = 6;
            s.leanAngle = 6;
            break;
        case VehicleKind::HoverCar:
            s.mass = 700;
            s.maxSpeed = 20;
            s.boostSpeed = 32;
            s.reverseSpeed = 10;
            s.acceleration = 9;
            s.boostAcceleration = 16;
            s.brakeDeceleration = 14;
            s.coastDeceleration = 2;
            s.turnRate = 110;
            s.turnFullSpeed = 0;
            s.grip = 3;
            s.strafeSpeed = 9;
            s.strafeAcceleration = 14;
            s.leanAngle = 10;
            s.hoverHeight = 0.6f;
            // Standing on the ground, 0.6 m too low, this asks for 3.6 m/s upward. climbRate stays
            // 0 here, so Hover uses its own cap of 6.
            s.hoverStiffness = 6;
            s.verticalAcceleration = 30;
            break;
    }
    return s;
}

namespace {

// A level unit vector: 0 degrees gives +Z, 90 gives +X.
Vector3 HeadingVector(float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    return {std::sin(r), 0, std::cos(r)};
}

// Replaces NaN and infinity; an infinite mass would otherwise pass the lower bound in
// ConfigureSphere.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A rate applied over dt as a share of the way to the target: the same at any step length.
float Approach(float dt, float rate) { return 1.0f - std::exp(-rate * dt); }

}  // namespace

VehicleBehaviour::VehicleBehaviour() = default;
VehicleBehaviour::~VehicleBehaviour() = default;

// With no sphere yet the settings are only stored, and Awake applies them once it has found one.
void VehicleBehaviour::SetSettings(const VehicleSettings& s) {
    settings_ = s;
    ConfigureSphere();
}

void VehicleBehaviour::ControlAcceleration() {
    Record(VehicleCall::Accelerate);
    pending_.accelerate = true;
}
void VehicleBehaviour::ControlBrake() {
    Record(VehicleCall::Brake);
    pending_.brake = true;
}
// Only the sign counts, and zero is neither recorded nor applied. The sum is clamped after each
// call, so left, left, right ends at 0, not at -1.
void VehicleBehaviour::ControlTurning(int direction) {
    if (direction == 0) return;
    Record(direction < 0 ? VehicleCall::TurnLeft : VehicleCall::TurnRight);
    pending_.turn = std::clamp(pending_.turn + (direction < 0 ? -1 : 1), -1, 1);
}
void VehicleBehaviour::ControlStrafing(int direction) {
    if (direction == 0) return;
    Record(direction < 0 ? VehicleCall::StrafeLeft : VehicleCall::StrafeRight);
    pending_.strafe = std::clamp(pending_.strafe + (direction < 0 ? -1 : 1), -1, 1);
}

// Boosting is not latched like the pedals: it holds across frames until StopBoost. It adds no
// speed by itself, as DrivePlanar reads it only while accelerating.
void VehicleBehaviour::Boost() {
    Record(VehicleCall::Boost);
    boostHeld_ = true;
}

void VehicleBehaviour::StopBoost() {
    Record(VehicleCall::StopBoost);
    boostHeld_ = false;
    boostTimeLeft_ = 0;
}

// The call is recorded even when it is then ignored. The negated comparison also turns away NaN,
// and an infinite length is refused because the countdown would never end it.
void VehicleBehaviour::OneShotBoost(float boostLength) {
    Record(VehicleCall::OneShotBoost);
    if (isBoosting() || !(boostLength > 0) || !std::isfinite(boostLength)) return;
    boostTimeLeft_ = boostLength;
}

Vector3 VehicleBehaviour::velocity() const {
    const Rigidbody* rb = sphere.Get();
    return rb ? rb->velocity() : Vector3(0);
}

// Measured along the level heading, so a slope shortens it: 10 m/s straight up a 30 degree slope
// reads about 8.7.
float VehicleBehaviour::forwardSpeed() const { return glm::dot(velocity(), HeadingVector(heading_)); }

// The largest axis of the world scale counts, with its sign dropped: radius 0.5 under a scale of
// (1, 2, 1) gives 1. Without a sphere or collider the answer is 0.5.
float VehicleBehaviour::sphereRadius() const {
    const Rigidbody* rb = sphere.Get();
    const auto* col = rb ? rb->GetComponent<SphereCollider>() : nullptr;
    if (!col) return 0.5f;
    const Vector3 s = glm::abs(col->transform()->lossyScale());
    return col->radius() * std::max({s.x, s.y, s.z});
}

// Reads the transform, which shows the interpolated pose, so the model moves smoothly between
// steps. Step works out its own centre from the body instead.
Vector3 VehicleBehaviour::SphereCentre() const {
    const Rigidbody* rb = sphere.Get();
    if (!rb) return transform()->position();
    const auto* col = rb->GetComponent<SphereCollider>();
    return rb->transform()->TransformPoint(col ? col->center() : Vector3(0));
}

void VehicleBehaviour::FindSphere() {
    // A sphere assigned beforehand is kept; the search only fills an empty reference.
    if (sphere) return;
    Transform* parent = transform()->parent();
    if (!parent) return;
    for (Transform* child : parent->children()) {
        if (child == transform()) continue;
        auto* rb = child->GetComponent<Rigidbody>();
        if (rb && child->GetComponent<SphereCollider>()) {
            sphere = rb;
            return;
        }
    }
}

// Rotation frozen and no friction: the kit does the grip itself, so a spinning sphere never
// climbs a wall it is pushed against; no bounce either, and swept so speed never tunnels.
void VehicleBehaviour::ConfigureSphere() {
    Rigidbody* rb = sphere.Get();
    if (!rb) return;
    rb->SetMass(std::max(1.0f, Finite(settings_.mass, 1200)));
    // DrivePlanar does all the slowing down, so drag would take speed off on top of the coast and
    // brake rates.
    rb->SetDrag(0);
    rb->SetAngularDrag(0);
    // Must stay on: Hover and the floating boat add the opposite of gravity, which would push the
    // vehicle upward if there were none to cancel.
    rb->SetUseGravity(true);
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    if (auto* col = rb->GetComponent<SphereCollider>()) {
        PhysicMaterial m;
        m.friction = 0;
        m.bounciness = 0;
        // Minimum lets the zero win over the surface's own friction: min(0, 0.6) is 0, where an
        // average would leave 0.3.
        m.frictionCombine = PhysicMaterialCombine::Minimum;
        m.bounceCombine = PhysicMaterialCombine::Minimum;
        col->SetMaterial(m);
    }
    // SetSettings comes through here again, so the forwarder is added only once and its link to
    // this vehicle refreshed each time.
    if (!rb->GetComponent<VehicleSphere>()) rb->gameObject()->AddComponent<VehicleSphere>();
    if (auto* fwd = rb->GetComponent<VehicleSphere>()) fwd->vehicle = this;
}

void VehicleBehaviour::Awake() {
    FindSphere();
    if (!sphere) Debug::LogWarning("[Vehicle] " + gameObject()->name() + ": no sphere with a Rigidbody beside it");
    ConfigureSphere();
    // Saved before a step has moved anything; OnEnable puts a reused vehicle back to these places
    // under its root.
    localStart_ = transform()->localPosition();
    if (Rigidbody* rb = sphere.Get()) sphereLocalStart_ = rb->transform()->localPosition();
}

// A vehicle enabled again (taken from a pool, placed anew) starts where its root stands.
void VehicleBehaviour::OnEnable() {
    // awoken_ is set in Start, so the first enable skips the reset and Start sets the heading
    // instead.
    if (!awoken_) return;
    transform()->SetLocalPosition(localStart_);
    if (Rigidbody* rb = sphere.Get()) {
        rb->transform()->SetLocalPosition(sphereLocalStart_);
        // Otherwise a reused vehicle would set off with the speed it had when it was disabled.
        rb->SetVelocity({0, 0, 0});
    }
    Transform* parent = transform()->parent();
    // Taken from the root, because Follow has been writing this object's own rotation and it still
    // shows the old heading.
    heading_ = parent ? Quaternions::ToEuler(parent->rotation()).y : 0;
    pending_ = held_ = {};
    boostHeld_ = false;
    boostTimeLeft_ = 0;
    callCount_ = lastCallCount_ = 0;
    engineTimeLeft_ = holdAltitude_ = 0;
}

void VehicleBehaviour::Start() {
    awoken_ = true;
    Transform* parent = transform()->parent();
    heading_ = Quaternions::ToEuler(parent ? parent->rotation() : transform()->rotation()).y;
    // A zero dt makes Follow snap to the pose instead of easing toward it.
    Follow(0);
}

void VehicleBehaviour::Teleport(const Vector3& groundPosition, float headingDegrees) {
    Rigidbody* rb = sphere.Get();
    const float r = sphereRadius();
    heading_ = headingDegrees;
    if (rb) {
        // The position given is where the sphere's bottom goes, so the centre is lifted by the
        // radius: ground at y 2 and radius 0.5 puts it at 2.5.
        rb->transform()->SetPosition(groundPosition + Vector3(0, r, 0));
        rb->SetVelocity({0, 0, 0});
        // Hands the moved transform to the physics at once, so queries and the next step start
        // from the new place.
        Physics::SyncTransforms();
    }
    // Controls from before the move must not drive the next step. A running boost is left as it
    // is.
    pending_ = held_ = {};
    Follow(0);
}

void VehicleBehaviour::FixedUpdate() {
    // Tells LateUpdate whether a step has used held_ since the last latch.
    ++stepsSinceLatch_;
    Step(Time::fixedDeltaTime());
}

void VehicleBehaviour::LateUpdate() {
    // The calls of this frame drive the next frame's steps; calls no step has used yet (a
    // frame without a step) are kept with them.
    if (stepsSinceLatch_ > 0) {
        // Replaced outright, so a control not repeated this frame is released.
        held_ = pending_;
    } else {
        // Example: accelerate is called in one frame, then not in the next, and no step runs in
        // between. The flag survives the merge and the next step still sees it.
        held_.accelerate |= pending_.accelerate;
        held_.brake |= pending_.brake;
        held_.turn = std::clamp(held_.turn + pending_.turn, -1, 1);
        held_.strafe = std::clamp(held_.strafe + pending_.strafe, -1, 1);
    }
    pending_ = {};
    stepsSinceLatch_ = 0;
    std::copy(calls_, calls_ + callCount_, lastCalls_);
    lastCallCount_ = callCount_;
    callCount_ = 0;
    // Counts frame time, not step time, and stops at exactly zero so isBoosting turns false.
    if (boostTimeLeft_ > 0) boostTimeLeft_ = std::max(0.0f, boostTimeLeft_ - Time::deltaTime());
    Follow(Time::deltaTime());
}

void VehicleBehaviour::Step(float dt) {
    Rigidbody* rb = sphere.Get();
    // Returning here leaves the grounded state, altitude and heading as the last full step set
    // them.
    if (!rb || rb->isKinematic() || !rb->isActiveAndEnabled() || dt <= 0) return;
    const Controls c = held_;
    const VehicleSettings& s = settings_;
    // Kept for SphereCollided, which needs the speed from before the solver has dealt with the
    // contact.
    lastVelocity_ = rb->velocity();
    const float r = sphereRadius();
    // The pose of the last step, not the interpolated one the transform shows.
    const auto* col = rb->GetComponent<SphereCollider>();
    const Vector3 centre = rb->position() + rb->rotation() * (col ? col->center() : Vector3(0));
    const int mask = groundLayers.value;
    constexpr auto noTriggers = QueryTriggerInteraction::Ignore;

    RaycastHit ground;
    // The probe is half as wide as the sphere and starts at its centre, so it stays clear of walls
    // the sphere is pressed against.
    const float probeRadius = r * 0.5f;
    // Hover kinds look further down for the ground they ride above.
    const float reach = s.kind == VehicleKind::Helicopter ? 200.0f
                        : s.kind == VehicleKind::HoverCar ? s.hoverHeight + 3.0f
                                                          : s.groundProbe;
    const bool found = Physics::SphereCast(centre, probeRadius, Vectors::down, ground, r - probeRadius + reach, mask,
                                           noTriggers);
    // Takes off the distance the probe travels inside the sphere. With radius 0.5 a resting sphere
    // hits at 0.25, a gap of 0; a hit at 0.45 is a gap of 0.2, still touching under the default
    // groundProbe of 0.3. With no hit the gap reads as the full reach.
    const float bottomGap = found ? ground.distance - (r - probeRadius) : reach;
    altitude_ = std::max(0.0f, bottomGap);
    const bool touching = found && bottomGap <= s.groundProbe;
    Vector3 normal = found ? ground.normal : Vectors::up;
    // Steeper ground counts as level, both for the drive direction and for the model's tilt: with
    // maxTilt 40, a 45 degree face gives straight up.
    if (Vector::Angle(normal, Vectors::up) > s.maxTilt) normal = Vectors::up;
    groundNormal_ = normal;

    float surface = 0;
    // Tested at the sphere's bottom. surface is meaningful only when this is true.
    inWater_ = s.kind == VehicleKind::Boat && WaterVolume::Find(centre - Vector3(0, r, 0), surface) != nullptr;

    const Vector3 g = Physics::gravity();
    switch (s.kind) {
        case VehicleKind::Car:
        case VehicleKind::Motorbike:
            grounded_ = touching;
            // In the air DrivePlanar is not called, so the vehicle neither steers nor changes its
            // speed along the heading. airGravity comes on top of the body's own gravity: 1 makes
            // it fall at 2 g.
            if (grounded_) DrivePlanar(*rb, c, centre, normal, 1, dt);
            else if (s.airGravity > 0) rb->AddForce(g * s.airGravity, ForceMode::Acceleration);
            break;
        case VehicleKind::Boat:
            grounded_ = touching || inWater_;
            if (inWater_) {
                // Buoyancy: gravity cancelled, the hull eased to its floating depth.
                rb->AddForce(-g, ForceMode::Acceleration);
                const float wanted = surface - s.floatDepth;
                const float vy = rb->velocity().y;
                // Three m/s for each metre off, at most 4: half a metre too deep rises at 1.5, two
                // metres too deep at 4.
                const float target = std::clamp((wanted - centre.y) * 3.0f, -4.0f, 4.0f);
                // The vertical speed changes by at most 25 * dt, 0.5 m/s in a step of 0.02 s, so a
                // boat dropped into water sinks and slows before it rises.
                rb->AddForce({0, Mathf::MoveTowards(vy, target, 25 * dt) - vy, 0}, ForceMode::VelocityChange);
                DrivePlanar(*rb, c, centre, Vectors::up, 1, dt);
            } else if (touching) {
                // On land the speed targets shrink: 13 m/s at a factor of 0.15 becomes 1.95.
                DrivePlanar(*rb, c, centre, normal, Mathf::Clamp01(s.landSpeedFactor), dt);
            } else if (s.airGravity > 0) {
                rb->AddForce(g * s.airGravity, ForceMode::Acceleration);
            }
            break;
        case VehicleKind::HoverCar:
            // Grounded reaches 1 m above the ride height, but the probe sees 3 m above it. In
            // between the car is still held and driven, while Follow levels the model.
            grounded_ = found && bottomGap <= s.hoverHeight + 1.0f;
            if (found) {
                Hover(*rb, s.hoverHeight, dt);
                DrivePlanar(*rb, c, centre, normal, 1, dt);
            } else if (s.airGravity > 0) {
                rb->AddForce(g * s.airGravity, ForceMode::Acceleration);
            }
            break;
        case VehicleKind::Helicopter: {
            // At least one dt, so the engine runs in the step that has a control even if
            // idleLandDelay is 0.
            if (c.Any() || isBoosting()) engineTimeLeft_ = std::max(s.idleLandDelay, dt);
            // Read before the countdown, so the step that uses up the last of the time still
            // counts as running.
            const bool running = engineTimeLeft_ > 0;
            engineTimeLeft_ = std::max(0.0f, engineTimeLeft_ - dt);
            if (running) {
                // Taken over on the ground, it lifts to its hover height first.
                holdAltitude_ = std::max(holdAltitude_, std::min(s.hoverHeight, s.maxAltitude));
                if (c.accelerate) holdAltitude_ = std::min(s.maxAltitude, holdAltitude_ + s.climbRate * dt);
                // Faster than reverseBelow the brake only slows it. The raise to hoverHeight above
                // comes back each running step, so braking settles just under that height; the
                // landing comes from idling.
                if (c.brake && forwardSpeed() <= s.reverseBelow)
                    holdAltitude_ = std::max(0.0f, holdAltitude_ - s.climbRate * dt);
            } else {
                holdAltitude_ = 0;
            }
            grounded_ = touching;
            // Over nothing the probe reaches (past the edge of the world) it holds its height,
            // idle or not: there is nowhere to land.
            if (!found) altitude_ = holdAltitude_;
            // It steers only in the air; an idle one still flying comes down gently.
            const bool flying = !found || altitude_ > s.groundProbe;
            // Idle on the ground neither call is made, so gravity stays uncancelled and the
            // helicopter rests on its sphere.
            if (running || flying) {
                Hover(*rb, holdAltitude_, dt);
                // While still on the ground it gets empty controls, which also bring any sliding
                // to rest.
                DrivePlanar(*rb, flying ? c : Controls{}, centre, Vectors::up, 1, dt);
            }
            break;
        }
    }
}

// Speed along the heading toward what the pedals ask, sideways speed toward the strafe (or
// gripped away), and the heading turned; all as velocity changes of the sphere.
void VehicleBehaviour::DrivePlanar(Rigidbody& rb, const Controls& c, const Vector3& centre, const Vector3& normal,
                                   float speedScale, float dt) {
    const VehicleSettings& s = settings_;
    // Laid into the slope and made unit length again, so speeds are measured along the ground and
    // not along the level.
    Vector3 fwd = Vector::Normalized(Vector::ProjectOnPlane(HeadingVector(heading_), normal));
    if (fwd == Vectors::zero) fwd = HeadingVector(heading_);
    // Up crossed with +Z gives +X, so positive strafe is to the right. The speed along the normal
    // is in neither axis and stays with gravity and Hover.
    const Vector3 right = glm::normalize(glm::cross(normal, fwd));
    const Vector3 v = rb.velocity();
    const float fwdSpeed = glm::dot(v, fwd);
    const float sideSpeed = glm::dot(v, right);
    const bool boosting = isBoosting();

    float target = 0;
    float rate = s.coastDeceleration;
    if (c.brake) {
        // The brake wins when both pedals are held. Above reverseBelow the target stays 0, so it
        // stops first and reverses after.
        if (fwdSpeed > s.reverseBelow) {
            rate = s.brakeDeceleration;
        } else {
            target = -s.reverseSpeed * speedScale;
            rate = fwdSpeed > 0 ? s.brakeDeceleration : s.acceleration;
        }
    } else if (c.accelerate) {
        target = (boosting ? s.boostSpeed : s.maxSpeed) * speedScale;
        // Above the target the coast rate stays: after a boost, 27 falls to 17 at 3 m/s squared in
        // about 3.3 s. Rolling backwards, it brakes first and then accelerates.
        if (fwdSpeed < target) rate = fwdSpeed < 0 ? s.brakeDeceleration : boosting ? s.boostAcceleration : s.acceleration;
    }
    // Nearly still and left alone: stopped outright (nothing else would, without friction), then
    // left to rest.
    if (!c.Any() && std::fabs(fwdSpeed) < 0.05f && std::fabs(sideSpeed) < 0.05f) {
        if (std::fabs(fwdSpeed) > 1e-3f || std::fabs(sideSpeed) > 1e-3f)
            rb.AddForce(-(fwd * fwdSpeed + right * sideSpeed), ForceMode::VelocityChange);
        return;
    }
    // Does not overshoot: from 10 toward 17 at 8 m/s squared, a step of 0.02 s gives 10.16. A
    // negative rate counts as 0.
    float newFwd = Mathf::MoveTowards(fwdSpeed, target, std::max(0.0f, rate) * dt);

    // Room to the walls ahead and behind, so the body stops at them rather than in them.
    const float r = sphereRadius();
    // Raised by its own radius, the probe's lowest point is level with the sphere's centre, which
    // keeps it off the ground the vehicle drives on.
    const Vector3 probeFrom = centre + normal * (r * 0.5f);
    const float probeRadius = r * 0.5f;
    auto room = [&](float extent, const Vector3& dir, float speed) {
        // An extent no longer than the radius switches this off, as the sphere itself then meets
        // the wall first.
        if (extent <= r || speed <= 0) return speed;
        RaycastHit hit;
        const float keep = extent - probeRadius;
        // Things with a rigidbody do not slow it, so they are still hit and can be knocked.
        if (!Physics::SphereCast(probeFrom, probeRadius, dir, hit, keep + speed * dt, groundLayers.value,
                                 QueryTriggerInteraction::Ignore) ||
            hit.rigidbody)
            return speed;
        // Allows just the speed that closes the gap in this step. With extent 2 and radius 0.5,
        // keep is 1.75; a wall hit at 1.85 leaves 0.1 m, or 5 m/s at a dt of 0.02. A nose already
        // too close gives 0, not a push back.
        return std::min(speed, std::max(0.0f, hit.distance - keep) / dt);
    };
    if (newFwd > 0) newFwd = room(s.frontExtent, fwd, newFwd);
    else if (newFwd < 0) newFwd = -room(s.rearExtent, -fwd, -newFwd);

    // Strafing moves at a fixed rate, while grip removes a share of the slide each step: at dt
    // 0.02, grip 9 takes about 16 percent and grip 1.5 about 3, which is the drift.
    float newSide;
    if (c.strafe != 0)
        newSide = Mathf::MoveTowards(sideSpeed, static_cast<float>(c.strafe) * s.strafeSpeed * speedScale,
                                     s.strafeAcceleration * dt);
    else
        newSide = sideSpeed * (1.0f - Approach(dt, s.grip));

    const Vector3 dv = fwd * (newFwd - fwdSpeed) + right * (newSide - sideSpeed);
    if (dv != Vectors::zero) rb.AddForce(dv, ForceMode::VelocityChange);
    lastVelocity_ = rb.velocity();

    if (c.turn != 0) {
        // A car at 3 m/s with turnFullSpeed 6 turns at half its rate, 47.5 degrees a second. The
        // test for 0 also avoids dividing by it.
        const float moving = s.turnFullSpeed > 0 ? Mathf::Clamp01(std::fabs(fwdSpeed) / s.turnFullSpeed) : 1.0f;
        const float dir = fwdSpeed < -0.1f ? -1.0f : 1.0f;  // reversing steers the other way
        // fmod keeps the sign, so the heading lies between -360 and 360 and can be negative.
        heading_ = std::fmod(heading_ + static_cast<float>(c.turn) * s.turnRate * moving * dir * dt, 360.0f);
    }
}

// Gravity cancelled and the vertical speed eased toward the height wanted above the ground.
void VehicleBehaviour::Hover(Rigidbody& rb, float wantedAltitude, float dt) {
    const VehicleSettings& s = settings_;
    rb.AddForce(-Physics::gravity(), ForceMode::Acceleration);
    const float maxVy = s.climbRate > 0 ? s.climbRate : 6.0f;
    // The wanted speed shrinks with the distance left, so the vehicle settles at the height
    // instead of shooting past it.
    const float target = std::clamp((wantedAltitude - altitude_) * s.hoverStiffness, -maxVy, maxVy);
    const float vy = rb.velocity().y;
    // Limits how fast the vertical speed itself may change: 8 * 0.02 = 0.16 m/s a step for the
    // helicopter's settings.
    const float nv = Mathf::MoveTowards(vy, target, s.verticalAcceleration * dt);
    if (nv != vy) rb.AddForce({0, nv - vy, 0}, ForceMode::VelocityChange);
}

void VehicleBehaviour::SphereCollided(const Collision& collision) {
    Rigidbody* other = collision.rigidbody;
    Rigidbody* own = sphere.Get();
    // Walls and ground without a rigidbody end here, so they raise no knock.
    if (!other || !own || other == own) return;
    // As they met: the solver has already stopped a vehicle that hit something immovable.
    const Vector3 v = lastVelocity_;
    // Closing speed along the line between them, from the contact's normal (toward us).
    Vector3 n = collision.contactCount() > 0 ? collision.GetContact(0).normal : -Vector::Normalized(v);
    // Only the part along the contact line counts: meeting a still body at 10 m/s, 60 degrees off
    // that line, gives 5.
    const float speed = glm::dot(-collision.relativeVelocity, -n);
    // Written as a negated comparison so that a NaN speed is turned away too.
    if (!(speed >= settings_.knockSpeed)) return;
    // Flattened, so the upward part comes from knockLift alone. At a closing speed of 10 the
    // defaults push at 12 m/s and lift at 3.5, whatever the body's mass.
    const Vector3 push = Vector::Normalized(Vector::ProjectOnPlane(v, Vectors::up));
    if (!other->isKinematic())
        other->AddForce(push * (speed * settings_.knockFactor) + Vectors::up * (speed * settings_.knockLift),
                        ForceMode::VelocityChange);
    VehicleKnock k;
    k.other = other->gameObject();
    k.otherBody = other;
    k.point = collision.contactCount() > 0 ? collision.GetContact(0).point : collision.transform->position();
    k.velocity = v;
    k.speed = speed;
    // Raised after the push, and for kinematic bodies too, which are not pushed but can still be
    // answered by the game.
    onKnock.Invoke(k);
}

void VehicleBehaviour::Follow(float dt) {
    const VehicleSettings& s = settings_;
    if (sphere) transform()->SetPosition(SphereCentre());

    Vector3 up = Vectors::up;
    if (s.kind == VehicleKind::Car || s.kind == VehicleKind::Motorbike || s.kind == VehicleKind::HoverCar ||
        (s.kind == VehicleKind::Boat && !inWater_))
        up = grounded_ ? groundNormal_ : Vectors::up;
    // Eases by the same share at any frame rate: tiltRate 8 at 60 frames a second covers about an
    // eighth of the way each frame.
    visualUp_ = dt > 0 ? Vector::Normalized(visualUp_ + (up - visualUp_) * Approach(dt, s.tiltRate)) : up;
    if (visualUp_ == Vectors::zero) visualUp_ = Vectors::up;
    Vector3 fwd = Vector::ProjectOnPlane(HeadingVector(heading_), visualUp_);
    transform()->SetRotation(Quaternions::LookRotation(fwd, visualUp_));

    // Lean into turns, the nose with the speed, a boat's bob.
    const float topSpeed = std::max(1.0f, s.maxSpeed);
    const float speedShare = Mathf::Clamp(forwardSpeed() / topSpeed, -1.0f, 1.5f);
    const float turn = static_cast<float>(held_.turn);
    // Full lean comes at two thirds of top speed: a motorbike at 10 of 20 m/s leans 0.5 * 1.5 * 28
    // = 21 degrees. Kinds that turn standing still start at half, so a hover car at rest leans 5.
    const float leanTarget = -turn * s.leanAngle * Mathf::Clamp01(std::fabs(speedShare) * 1.5f +
                                                                 (s.turnFullSpeed <= 0 ? 0.5f : 0.0f));
    lean_ = dt > 0 ? lean_ + (leanTarget - lean_) * Approach(dt, 5) : leanTarget;
    float pitch = -s.pitchWithSpeed * speedShare;
    float roll = lean_;
    if (s.kind == VehicleKind::Boat && inWater_) {
        bobTime_ += dt;
        // Pitch and roll swing at different rates and phases, so the bobbing does not visibly
        // repeat as one motion.
        pitch += 1.5f * std::sin(bobTime_ * 1.7f);
        roll += 2.0f * std::sin(bobTime_ * 1.1f + 0.8f);
    }
    // The model takes only pitch and roll; heading and ground tilt are already in this object's
    // rotation above it.
    if (transform()->childCount() > 0)
        transform()->GetChild(0)->SetLocalRotation(Quaternions::Euler(pitch, 0, roll));

    if (Transform* t = rotor.Get()) {
        const bool running = s.kind != VehicleKind::Helicopter || engineTimeLeft_ > 0 || altitude_ > s.groundProbe;
        // Spins up to 1080 degrees a second in 1.8 s and runs down just as slowly once the
        // helicopter has landed and its engine time is over.
        rotorSpeed_ = Mathf::MoveTowards(rotorSpeed_, running ? 1080.0f : 0.0f, 600.0f * dt);
        if (rotorSpeed_ > 0) t->Rotate(Vectors::up, rotorSpeed_ * dt, Space::Self);
    }
}

// Collisions are reported on the sphere's object, not the kit's, so they are passed on here. With
// no vehicle linked they are dropped.
void VehicleSphere::OnCollisionEnter(const Collision& collision) {
    if (VehicleBehaviour* v = vehicle.Get()) v->SphereCollided(collision);
}

}  // namespace engine
