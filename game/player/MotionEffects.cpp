// Camera and weapon motion effects of the first-person rig.
#include "game/player/MotionEffects.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/VirtualCamera.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/core/ObjectPool.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/player/WeaponLink.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;
namespace Mathf = engine::Mathf;
namespace Quaternions = engine::Quaternions;

namespace {

// Moves the camera and the weapon a little each frame, from the input state in InputManager and
// the player's speed and ground contact. Most effects compute a target pose and ease the local
// transform towards it, so they return to rest by themselves once the input stops. Poses stored in
// Start or Awake are the rest that Update eases back to; the other easing effects rest at the
// local origin. The camera shake is a countdown topped up by static calls, while the death throw
// and LookAt's target follow events subscribed to only while enabled.
constexpr float kTwoPi = 2 * Mathf::PI;

// The normalised linear blend, along the shorter way.
Quaternion Nlerp(const Quaternion& a, Quaternion b, float t) {
    // Callers pass frame time times a speed, which can exceed 1 in a long frame, and JumpMotion
    // passes a timer that keeps growing.
    t = Mathf::Clamp01(t);
    // q and -q are the same rotation; a negative dot product means the blend would go the long way
    // round.
    if (glm::dot(a, b) < 0) b = -b;
    // With unit inputs and a dot product of at least 0 the sum cannot vanish: the worst case, dot
    // 0 at t = 0.5, still has length 0.71.
    return glm::normalize(a * (1 - t) + b * t);
}

bool Aiming(const IPlayerWeapon* w) { return w && w->isAiming(); }

}  // namespace

// ---- WeaponBob ----

void WeaponBob::Start() {
    // Only the original method measures from a stored pose; the other one bobs around the local
    // origin.
    if (bobMethod != BobMethod::Original) return;
    midPoint = transform()->localPosition();
    startRot = transform()->localRotation();
}

void WeaponBob::Update() {
    // In the air the bob leaves the pose where it was.
    if (!player || !player->Grounded) return;
    const float dt = engine::Time::deltaTime();
    const float ix = InputManager::x, iy = InputManager::y;
    engine::Transform* t = transform();
    if (bobMethod == BobMethod::Original) {
        // A phase step in radians: speed 3 gives 2 radians a second, a full cycle in about 3.1
        // seconds.
        speed = player->speed() / 1.5f * dt;
        if (ix != 0 || iy != 0) {
            movement = std::sin(timer);
            timer += speed;
            if (timer > kTwoPi) timer -= kTwoPi;
        } else {
            // The phase runs back at one radian a second, so the next walk starts near the
            // beginning of the cycle.
            timer = Mathf::MoveTowards(timer, 0, dt);
        }
        const Vector3 local = t->localPosition();
        Vector3 target{midPoint.x, midPoint.y, local.z};
        if (movement != 0) {
            // Capped so that a diagonal of 0.7 and 0.7 bobs no more than a straight 1. With no
            // input the factor is 0, which sends the weapon to midPoint even though movement keeps
            // its last value.
            const float b = movement * distance / 100 * std::min(std::abs(ix) + std::abs(iy), 1.0f);
            target = {midPoint.x + 2 * b, midPoint.y + 3 * b, midPoint.z + 2 * b};
        }
        t->SetLocalPosition(engine::Vector::Lerp(local, target, dt * 10));
        return;
    }
    // This is the accumulated phase, not a speed. The constant keeps the weapon moving slightly
    // while the player stands still.
    bobSpeed += dt * player->speed() * 0.5f + 0.01f;
    const float f = Aiming(weapon) ? aimingMultiplier : 1.0f;
    // Cosine across and sine up trace an ellipse; the input terms are subtracted so that the
    // weapon trails behind the movement.
    bobPos = {std::cos(bobSpeed) * bobLimit.x - ix * movementLimit.x,
              std::sin(bobSpeed) * bobLimit.y - player->verticalVelocity() * movementLimit.y, -iy * movementLimit.z};
    // Twice the phase gives two nods for each sideways swing, at half strength without sideways
    // input.
    bobRot.x = rotationMultiplier.x * std::sin(2 * bobSpeed) * (ix == 0 ? 0.5f : 1.0f);
    bobRot.y = ix != 0 ? rotationMultiplier.y * std::cos(bobSpeed) : 0;
    bobRot.z = ix != 0 ? rotationMultiplier.z * std::cos(bobSpeed) * ix : 0;
    t->SetLocalPosition(engine::Vector::Lerp(t->localPosition(), bobPos * f, dt * translationSpeed));
    t->SetLocalRotation(Quaternions::Slerp(t->localRotation(), Quaternions::Euler(bobRot * f), Mathf::Clamp01(dt * rotationSpeed)));
}

// ---- WeaponSway ----

void WeaponSway::Start() {
    if (swayMethod != SwayMethod::Simple) return;
    initialPosition = transform()->localPosition();
    initialRotation = transform()->localRotation();
}

void WeaponSway::Update() {
    const float dt = engine::Time::deltaTime();
    engine::Transform* t = transform();
    // The look input is pixels moved this frame, a distance. The sway follows how fast the view
    // turns, so the pixels become a rate, counted as pixels per 60 Hz frame (what the amounts
    // were tuned on), measured in real time like the finger or the mouse that moved them.
    const float unscaled = engine::Time::unscaledDeltaTime();
    // A finger at 600 pixels a second moves 5 pixels in a 120 Hz frame and 20 in a 30 Hz one; both
    // become 10 here. A zero frame time gives no sway instead of a division by zero.
    const float perFrame = unscaled > 0 ? InputManager::kLookPixelTime / unscaled : 0.0f;
    const float lookX = InputManager::mouseX * perFrame, lookY = InputManager::mouseY * perFrame;
    if (swayMethod == SwayMethod::Simple) {
        if (!weapon) return;
        inputX = lookX / -10 + InputManager::controllerX * -5;
        inputY = lookY / -10 + InputManager::controllerY * -2;
        // Aiming cuts the offset and the roll to a fifth and approaches them five times as fast.
        const float m = Aiming(weapon) ? 5.0f : 1.0f;
        const Vector3 target{Mathf::Clamp(inputX * amount, -maxAmount, maxAmount) / m + initialPosition.x,
                             Mathf::Clamp(amount * inputY, -1.0f, 1.0f) / m + initialPosition.y, initialPosition.z};
        t->SetLocalPosition(engine::Vector::Lerp(t->localPosition(), target, dt * smoothAmount * m));
        const float roll = Mathf::Clamp(inputX * tiltAmount, -maxTiltAmount, maxTiltAmount) / m;
        // The roll is applied after the rest rotation, so it turns about the parent's axis.
        const Quaternion goal = Quaternions::Euler(0, 0, roll) * initialRotation;
        t->SetLocalRotation(Nlerp(t->localRotation(), goal, dt * smoothTiltAmount * m));
        return;
    }
    if (!mainCam) return;
    inputX = lookX + InputManager::controllerX * 10;
    inputY = lookY + InputManager::controllerY * 4;
    // A rate of turn times the frame time, once: as far in a second at any frame rate.
    const Vector3 centre = pivot ? pivot->position() : t->position();
    t->RotateAround(centre, engine::Vectors::up, -(inputX * dt * swayRotationAmount.x));
    Vector3 right = mainCam->right();
    // Flattened so that looking up or down turns the weapon about a level axis even when the
    // camera is rolled.
    right.y = 0;
    right = engine::Vector::Normalized(right);
    // A right vector pointing straight up or down leaves no level axis to turn about.
    if (right != Vector3(0, 0, 0)) t->RotateAround(centre, right, inputY * dt * swayRotationAmount.y);
    // The pull back, frame time x swaySpeed, in its implicit form k dt / (1 + k dt): the same
    // for short frames, and the turn where pull and input balance is input / swaySpeed at any
    // frame rate (the plain form settles 23 % further out at 120 fps than at 30).
    const float k = dt * swaySpeed;
    // Stays below 1 however long the frame. The pull must come after the input is added: with
    // swaySpeed 5, a 0.02 s frame and 30° a second of input, a turn of 6° grows to 6.6° and is
    // divided by 1.1, back to 6°.
    const float f = k / (1 + k);
    t->SetLocalRotation(Nlerp(t->localRotation(), Quaternions::identity, f));
    // Measured from the local origin, so this method expects the weapon to rest there.
    const Vector3 goal{inputX * swayMovementAmount.x / 100, inputY * swayMovementAmount.y / 100, 0};
    t->SetLocalPosition(engine::Vector::Lerp(t->localPosition(), goal, f));
}

// ---- JumpMotion ----

void JumpMotion::Update() {
    if (!player) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform* t = transform();
    if (player->Grounded) {
        // Each branch clears the other's timer, so both curves start from 0 at every landing and
        // every take-off.
        motion = 0;
        // The timer is both the curve position and the blend weight: at evaluationSpeed 2, a
        // quarter of a second after landing it samples the curve at 0.5 and moves with weight 0.5.
        motion2 += dt * evaluationSpeed;
        const float c = groundedMotion.Evaluate(motion2);
        t->SetLocalPosition(engine::Vector::Lerp(t->localPosition(), {0, c * distance, 0}, motion2));
        t->SetLocalRotation(Nlerp(t->localRotation(), Quaternions::identity, motion2));
    } else {
        motion2 = 0;
        motion += dt * evaluationSpeed;
        const float c = jumpMotion.Evaluate(motion);
        t->SetLocalPosition(engine::Vector::Lerp(t->localPosition(), {0, c * distance, 0}, motion));
        t->SetLocalRotation(Nlerp(t->localRotation(), Quaternions::Euler(c * rotationAmount, 0, 0), motion));
    }
}

// ---- CameraTilt ----

void CameraTilt::Update() {
    if (!player) return;
    Quaternion target = Quaternions::identity;
    if (player->speed() != 0) {
        // The joystick may already be released while the speed runs down: no input, no tilt.
        engine::Vector2 in{InputManager::x, InputManager::y};
        // Only the direction counts: a stick at (0.3, 0.4) has length 0.5 and becomes (0.6, 0.8),
        // the same tilt as a full push.
        const float len = std::sqrt(in.x * in.x + in.y * in.y);
        in = len > 1e-5f ? in / len : engine::Vector2(0, 0);
        target = Quaternions::Euler(in.y * tiltAmount, 0, -in.x * tiltAmount);
    }
    transform()->SetLocalRotation(Nlerp(transform()->localRotation(), target, engine::Time::deltaTime() * tiltSpeed));
}

// ---- HeadBob and Breathing ----

void HeadBob::Awake() {
    restPosition_ = transform()->localPosition();
    restRotation_ = transform()->localRotation();
}

void HeadBob::Update() {
    if (!player) return;
    engine::Transform* t = transform();
    if (player->speed() >= player->MoveSpeed && player->Grounded) {
        const float time = engine::Time::timeSinceLevelLoad();
        Vector3 p = t->position();
        // A step added to the current height, not a height above rest: amplitude 4 moves at most
        // 0.01 a frame. The easing below takes the camera back to its stored pose.
        p.y += headBobAmplitude * std::sin(time * headBobFrequency) / 400;
        t->SetPosition(p);
        t->Rotate(engine::Vectors::right, headBobAmplitude * std::cos(time * headBobFrequency) / 100);
        return;
    }
    const float f = engine::Time::deltaTime() * 2;
    t->SetLocalPosition(engine::Vector::Lerp(t->localPosition(), restPosition_, f));
    t->SetLocalRotation(Nlerp(t->localRotation(), restRotation_, f));
}

// Takes the same kind of steps as HeadBob, but needs no player and has no rest pose to return to.
void Breathing::Update() {
    engine::Transform* t = transform();
    const float time = engine::Time::timeSinceLevelLoad();
    Vector3 p = t->position();
    p.y += amplitude * std::sin(time * frequency) / 400;
    t->SetPosition(p);
    if (applyRotation) t->Rotate(engine::Vectors::right, std::cos(time * frequency) * amplitude / 100);
}

// ---- CameraShake ----

void CameraShake::Awake() {
    RegisterInstance();
    SetAmplitude(0);
}

void CameraShake::SetAmplitude(float a) {
    if (cm) cm->noise.amplitudeGain = a;
}

// The amplitude is replaced while the time adds up, so the latest call sets the strength for all
// the time remaining.
void CameraShake::ShootShake(float amount) {
    if (!instance) return;
    instance->SetAmplitude(3);
    instance->shakeTimer += amount;
}

void CameraShake::ExplosionShake(float d) {
    // A zero distance would make the timer infinite. Distance 5 shakes for 2 seconds, distance 20
    // for half a second.
    if (!instance || d == 0) return;
    instance->SetAmplitude(8);
    instance->shakeTimer += 10 / d;
}

// Starts no countdown: the amplitude holds until another call changes it or a running countdown
// ends.
void CameraShake::Shake(float a) {
    if (instance) instance->SetAmplitude(a);
}

void CameraShake::Update() {
    if (shakeTimer <= 0) return;
    shakeTimer -= engine::Time::deltaTime();
    if (shakeTimer <= 0) {
        // Drops the overshoot, which would otherwise shorten the next shake.
        shakeTimer = 0;
        SetAmplitude(0);
    }
}

// ---- CameraFOV ----

void CameraFOV::Start() {
    if (cam) baseFOV = cam->lens.fieldOfView;
    controller_ = player ? player->GetComponent<PlayerController>() : nullptr;
    weapon_ = player ? dynamic_cast<engine::Component*>(player->GetComponent<IPlayerWeapon>()) : nullptr;
}

void CameraFOV::Update() {
    if (!cam) return;
    // While the weapon aims with its definition, the field of view is left alone, so the two do
    // not pull against each other.
    if (auto* w = dynamic_cast<IPlayerWeapon*>(weapon_.Get()); w && w->IsAimingWithDefinition()) return;
    if (!controller_) return;
    // From 40 with a base of 60, a 60 Hz frame moves a sixth of the way, to about 43.3.
    cam->lens.fieldOfView = Mathf::Lerp(cam->lens.fieldOfView, baseFOV, engine::Time::deltaTime() * 10);
}

// ---- CameraDead ----

void CameraDead::Settle() {
    // Motion left from the death throw is stopped and the body frozen before the pose is reset, so
    // the camera stays at its parent.
    if (rigid) {
        rigid->SetVelocity({0, 0, 0});
        rigid->SetAngularVelocity({0, 0, 0});
        rigid->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    }
    transform()->SetLocalPositionAndRotation({0, 0, 0}, Quaternions::identity);
}

void CameraDead::OnEnable() {
    Settle();
    EventDispatcher::Instance()->RegisterListener(EventID::OnDeath, EventCallback::Bind<&CameraDead::OnDeath>(this));
    EventDispatcher::Instance()->RegisterListener(EventID::OnReborn, EventCallback::Bind<&CameraDead::OnReborn>(this));
}

void CameraDead::OnDisable() {
    // Without a current dispatcher there is nothing to unsubscribe from.
    if (auto* bus = EventDispatcher::Current()) {
        bus->RemoveListener(EventID::OnDeath, EventCallback::Bind<&CameraDead::OnDeath>(this));
        bus->RemoveListener(EventID::OnReborn, EventCallback::Bind<&CameraDead::OnReborn>(this));
    }
}

void CameraDead::OnReborn(const engine::Any&) { Settle(); }

void CameraDead::OnDeath(const engine::Any& payload) {
    engine::GameObject* dead = nullptr;
    // The payload may hold a plain pointer or a Ref; with any other type dead stays null and the
    // event is ignored.
    if (const auto* p = engine::any_cast<engine::GameObject*>(&payload)) dead = *p;
    if (const auto* p = engine::any_cast<engine::Ref<engine::GameObject>>(&payload)) dead = p->Get();
    if (!dead || !dead->CompareTag("Player") || !rigid) return;
    // Must precede the force, since a fully frozen body would not move.
    rigid->SetConstraints(engine::RigidbodyConstraints::None);
    engine::Transform* t = transform();
    const float r1 = engine::Random::Range(-1.0f, 1.0f);
    const float r2 = engine::Random::Range(-1.0f, 1.0f);
    // The blast centre lies one unit ahead, shifted by up to one unit sideways and vertically, so
    // the camera is thrown backwards a little differently each time.
    rigid->AddExplosionForce(kForce, t->position() + t->up() * r1 + t->forward() + t->right() * r2, kRadius);
}

// ---- LookAt ----

void LookAt::OnEnable() {
    GameStateManager::OnStateChanged.Add(
        decltype(GameStateManager::OnStateChanged)::DelegateType::Bind<&LookAt::OnStateChanged>(this));
}

void LookAt::OnDisable() {
    GameStateManager::OnStateChanged.Remove(
        decltype(GameStateManager::OnStateChanged)::DelegateType::Bind<&LookAt::OnStateChanged>(this));
}

void LookAt::OnStateChanged(GameState current, GameState last, const engine::Any&) {
    // The target is taken only on the step from Ready to Play; returning to Play from another
    // state keeps the one already held.
    if (current == GameState::Play && last == GameState::Ready) target_ = PlayerController::Tf();
    if (current == GameState::Idle) target_.Reset();
}

void LookAt::LateUpdate() {
    engine::Transform* target = target_.Get();
    if (!target || GameStateManager::CurrentState() != GameState::Play) return;
    Vector3 p = target->position();
    // Levelled to this object's own height, so it turns about the vertical without tipping.
    p.y = transform()->position().y;
    // Closer than 0.0001 units there is no usable direction to face.
    if (engine::Vector::SqrMagnitude(p - transform()->position()) > 1e-8f) transform()->LookAt(p);
}

// ---- AutoDestroy ----

void AutoDestroy::Update() {
    if (done_) return;
    elapsed_ += engine::Time::deltaTime();
    if (elapsed_ < timeToDestroy) return;
    // Set before recycling, so the object is handed back once. A timeToDestroy of zero or less
    // gets here on the first update.
    done_ = true;
    ObjectPool::Recycle(gameObject());
}

}  // namespace game
