// The player's movement, look, health and start points.
#include "game/player/PlayerController.h"

#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/MessageDamage.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/core/ObjectPayload.h"
#include "game/player/InputManager.h"
#include "game/player/MotionEffects.h"
#include "game/player/WeaponLink.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

namespace {

// Three decimals, halves to even (the rounding mode's default).
float RoundSpeed(float v) { return std::nearbyint(v * 1000.0f) / 1000.0f; }

}  // namespace

// The reference is held as a component and cast across to the interface on each call; an empty
// reference gives null, so callers test the result.
IPlayerWeapon* PlayerController::weapon() const { return dynamic_cast<IPlayerWeapon*>(weapon_.Get()); }

// Update keeps gravity running while the player is dead, so a fall speed can build up that Move
// never applies. Clearing it here stops a revived player from dropping at that speed.
void PlayerController::ResetMotion() {
    verticalVelocity_ = 0;
    speed_ = 0;
    jumpTimeoutDelta_ = JumpTimeout;
    fallTimeoutDelta_ = FallTimeout;
}

void PlayerController::Awake() {
    tf_ = transform();
    controller_ = gameObject()->GetComponent<engine::CharacterController>();
    // Fetched through the interface but stored as the component behind it, because the reference
    // type holds engine components.
    weapon_ = dynamic_cast<engine::Component*>(gameObject()->GetComponent<IPlayerWeapon>());
}

void PlayerController::Start() {
    jumpTimeoutDelta_ = JumpTimeout;
    fallTimeoutDelta_ = FallTimeout;
}

void PlayerController::OnDestroy() {
    // Another player may have put its own transform here in Awake; only the one still registered
    // clears it.
    if (tf_.Get() == transform()) tf_.Reset();
}

// The order matters: the jump works from the ground state found last frame, Move applies the
// vertical speed set just before it, and the speed lines read the speed Move settled on.
void PlayerController::Update() {
    const float dt = engine::Time::deltaTime();
    JumpAndGravity(dt);
    GroundedCheck();
    Move(dt);
    SpeedLines();
}

void PlayerController::LateUpdate() { CameraRotation(); }

void PlayerController::JumpAndGravity(float dt) {
    if (Grounded) {
        fallTimeoutDelta_ = FallTimeout;
        // A small constant push down keeps the capsule on the ground over steps and slopes,
        // instead of gravity adding up while it stands. A rising speed is left alone, so a jump
        // just begun is not cancelled.
        if (verticalVelocity_ < 0) verticalVelocity_ = -2;
        // The launch speed that just reaches JumpHeight, from v² = 2gh: 1.2 high at gravity -15
        // gives sqrt(36) = 6. Gravity has to be negative for the root to exist.
        if (InputManager::jumping && jumpTimeoutDelta_ <= 0) verticalVelocity_ = std::sqrt(JumpHeight * -2 * Gravity);
        if (jumpTimeoutDelta_ >= 0) jumpTimeoutDelta_ -= dt;
    } else {
        // The wait is refilled in the air and runs down only on the ground, so it spaces a landing
        // from the next jump.
        jumpTimeoutDelta_ = JumpTimeout;
        if (fallTimeoutDelta_ >= 0) fallTimeoutDelta_ -= dt;
        // A press made in the air is dropped, not saved for the landing.
        InputManager::jumping = false;
    }
    // Falling speeds are negative: the cap is on the way down.
    if (verticalVelocity_ > -kTerminalVelocity) {
        verticalVelocity_ += Gravity * dt;
        // One step can overshoot the cap: -52.9 at 0.02 s becomes -53.2 and is set back to -53.
        if (verticalVelocity_ < -kTerminalVelocity) verticalVelocity_ = -kTerminalVelocity;
    }
}

void PlayerController::GroundedCheck() {
    const Vector3 p = transform()->position();
    // The offset is subtracted, so the default -0.14 raises the centre. With radius 0.5 the sphere
    // reaches 0.36 below the player's position.
    const Vector3 centre{p.x, p.y - GroundedOffset, p.z};
    Grounded = engine::Physics::CheckSphere(centre, GroundedRadius, GroundLayers,
                                            engine::QueryTriggerInteraction::Ignore);
}

void PlayerController::Move(float dt) {
    if (isDead) return;
    float target = InputManager::sprinting ? SprintSpeed : MoveSpeed;
    // While aiming, the weapon's own speed, if it gives one, replaces both the walking and the
    // sprinting speed.
    if (auto* w = weapon(); w && w->IsAimingWithDefinition())
        if (auto s = w->MovementSpeedWhileAiming()) target = *s;
    const Vector2 mv = InputManager::move;
    const bool moving = mv.x * mv.x + mv.y * mv.y >= 1e-10f;
    if (!moving) target = 0;

    float current = 0;
    if (controller_) {
        const Vector3 v = controller_->velocity();
        // The vertical part is left out, so a fall does not count as running.
        current = std::sqrt(v.x * v.x + v.z * v.z);
    }
    // Outside a band of 0.1 the speed closes part of the gap each frame: from 0 towards 4 at 0.02
    // s the factor is 0.2, giving 0.8. Inside the band it snaps to the target, which a blend alone
    // would only creep up to.
    if (current < target - 0.1f || current > target + 0.1f)
        speed_ = RoundSpeed(engine::Mathf::Lerp(current, target, SpeedChangeRate * dt));
    else
        speed_ = target;

    // Without move input this stays zero, so sideways movement stops at once whatever speed_
    // holds; the vertical part still applies.
    Vector3 dir{0, 0, 0};
    if (moving) dir = engine::Vector::Normalized(transform()->right() * InputManager::x + transform()->forward() * InputManager::y);
    if (controller_) controller_->Move(dir * (speed_ * dt) + Vector3(0, verticalVelocity_ * dt, 0));
}

void PlayerController::SpeedLines() {
    if (!useSpeedLines || !speedLines) return;
    if (speed_ > minSpeedToUseSpeedLines) {
        // Play and Stop are called only on a change, not every frame.
        if (!speedLines->isEmitting()) speedLines->Play();
    } else if (speedLines->isEmitting()) {
        speedLines->Stop();
    }
    speedLines->emission.rateOverTime = speedLinesAmount * (speed_ > SprintSpeed ? 200.0f : 70.0f);
}

void PlayerController::CameraRotation() {
    const Vector2 look = InputManager::look;
    // The threshold is a squared length, so looks shorter than 0.1 are ignored. The pitch and
    // rotationVelocity_ then keep their last values.
    if (look.x * look.x + look.y * look.y < kLookThreshold) return;
    const float m = InputManager::aiming ? InputManager::aimingSensitivityMultiplier : 1.0f;
    // The look is pixels moved this frame, not a rate: the frame time must not scale it, or the
    // view would turn further the slower the frames. The time scale does, so a paused or slowed
    // game turns not at all or slower.
    const float t = InputManager::kLookPixelTime * engine::Time::timeScale();
    targetPitch_ -= t * m * (InputManager::controllerY + InputManager::mouseY) * InputManager::SensitivityY() * RotationSpeed;
    // Despite the name, this is the turn in degrees for this frame; Rotate takes it as it is.
    rotationVelocity_ = t * m * (InputManager::controllerX + InputManager::mouseX) * InputManager::SensitivityX() * RotationSpeed;
    if (targetPitch_ < -360) targetPitch_ += 360;
    if (targetPitch_ > 360) targetPitch_ -= 360;
    // The wrap has to come before the limits: a pitch of 365 becomes 5, where clamping first would
    // give 90.
    targetPitch_ = engine::Mathf::Clamp(targetPitch_, BottomClamp, TopClamp);

    transform()->Rotate(engine::Vectors::up, rotationVelocity_);
    if (!CameraTarget) return;
    engine::Transform* target = CameraTarget->transform();
    // A child of the player turns with it already: its own rotation carries the pitch alone.
    if (target->IsChildOf(transform()))
        target->SetLocalEulerAngles({targetPitch_, 0, 0});
    else
        target->SetEulerAngles({targetPitch_, transform()->eulerAngles().y, 0});
}

// ---- PlayerManager ----

void PlayerManager::OnEnable() {
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::OnUIWeaponUpdate, EventCallback::Bind<&PlayerManager::OnWeaponUpdate>(this));
    bus->RegisterListener(EventID::OnHit, EventCallback::Bind<&PlayerManager::OnHit>(this));
    bus->RegisterListener(EventID::OnDeath, EventCallback::Bind<&PlayerManager::OnDeath>(this));
    bus->RegisterListener(EventID::OnUIChangePlanet, EventCallback::Bind<&PlayerManager::OnChangePlanet>(this));
    GameStateManager::OnStateChanged.Add(
        decltype(GameStateManager::OnStateChanged)::DelegateType::Bind<&PlayerManager::OnStateChanged>(this));
}

void PlayerManager::OnDisable() {
    // The dispatcher may already be gone at this point, so it is asked for with Current and
    // tested. Each removal binds the same method and object as its registration in OnEnable.
    if (auto* bus = EventDispatcher::Current()) {
        bus->RemoveListener(EventID::OnUIWeaponUpdate, EventCallback::Bind<&PlayerManager::OnWeaponUpdate>(this));
        bus->RemoveListener(EventID::OnHit, EventCallback::Bind<&PlayerManager::OnHit>(this));
        bus->RemoveListener(EventID::OnDeath, EventCallback::Bind<&PlayerManager::OnDeath>(this));
        bus->RemoveListener(EventID::OnUIChangePlanet, EventCallback::Bind<&PlayerManager::OnChangePlanet>(this));
    }
    GameStateManager::OnStateChanged.Remove(
        decltype(GameStateManager::OnStateChanged)::DelegateType::Bind<&PlayerManager::OnStateChanged>(this));
}

void PlayerManager::OnStateChanged(GameState current, GameState, const engine::Any&) {
    if (current != GameState::Ready) return;
    shieldCurrent = shieldStart;
    heathCurrent = heathStart;
    dmgCurrent = dmgStart;
    if (player) player->isDead = false;
    // This manager listens to the event too: OnChangePlanet answers it by moving the player to
    // start point 0.
    EventDispatcherExtension::PostEvent(this, EventID::OnUIChangePlanet, 0);
}

void PlayerManager::PostStats() {
    // Sent as fractions of the starting values, shield first: 25 of 50 is 0.5. A starting value of
    // zero gives 0 and avoids the division.
    const float shield = shieldStart != 0 ? shieldCurrent / shieldStart : 0.0f;
    const float health = heathStart != 0 ? heathCurrent / heathStart : 0.0f;
    EventDispatcherExtension::PostEvent(this, EventID::OnUIPlayerStatUpdate, std::pair<float, float>(shield, health));
}

void PlayerManager::OnHit(const engine::Any& payload) {
    const MessageDamage* msg = AsMessageDamage(payload);
    // Hits on a dead player are dropped, so one death is not announced twice.
    if (!msg || !player || player->isDead) return;
    if (msg->victim.Get() != playerObject()) return;
    // graceUntil_ starts at -1, so no grace applies before the first revive.
    if (engine::Time::time() < graceUntil_ && msg->damage < kLethalHitDamage) return;
    shieldCurrent -= msg->damage;
    if (shieldCurrent < 0) {
        // The shield is negative here by the damage it could not absorb, and health pays that:
        // shield 50 and health 100 hit for 70 leave 0 and 80.
        heathCurrent += shieldCurrent;
        shieldCurrent = 0;
    }
    if (heathCurrent <= 0) {
        // Set before the death is posted, so a further hit raised by a listener is already
        // refused.
        player->isDead = true;
        heathCurrent = 0;
        EventDispatcherExtension::PostEvent(this, EventID::OnDeath, playerObject());
    }
    PostStats();
}

void PlayerManager::OnDeath(const engine::Any& payload) {
    // Deaths of other objects arrive here as well. The null test comes first because without a
    // player both sides would be null and match.
    if (ObjectOfPayload(payload) && ObjectOfPayload(payload) == playerObject()) GameStateManager::WaitGameOver();
}

void PlayerManager::OnChangePlanet(const engine::Any& payload) {
    const int* index = engine::any_cast<int>(&payload);
    if (!index || !player) return;
    // The environment logs why it has no point to give.
    const std::optional<Vector3> point = startPoints ? startPoints->GetStartPoint(*index) : std::nullopt;
    if (!point) {
        if (!startPoints) engine::Debug::LogWarning("[PlayerManager] no start points; the player stays where it is");
        return;
    }
    // Placed one unit above the point, so the capsule does not start sunk into the ground; gravity
    // brings it down.
    player->transform()->SetPosition(*point + engine::Vectors::up);
}

void PlayerManager::OnWeaponUpdate(const engine::Any& payload) {
    // Each new weapon instance brings its own sway component, which has to be given the weapon and
    // the camera transform again.
    auto view = ReadWeaponUpdate(payload, dynamic_cast<const IPlayerWeapon*>(weapon));
    if (!view || !view->instance || !player) return;
    auto* sway = view->instance->GetComponentInChildren<WeaponSway>(true);
    if (!sway) return;
    sway->SetReference(dynamic_cast<IPlayerWeapon*>(weapon), player->CameraTarget ? player->CameraTarget->transform() : nullptr);
}

void PlayerManager::Revive() {
    shieldCurrent = shieldStart;
    heathCurrent = heathStart;
    dmgCurrent = dmgStart;
    if (!player) return;
    player->isDead = false;
    player->ResetMotion();
    // Set before the events go out, so the grace already covers a hit raised while they are
    // handled.
    graceUntil_ = engine::Time::time() + kReviveGrace;
    // The start point a battle begins at (Ready asks for the same).
    EventDispatcherExtension::PostEvent(this, EventID::OnUIChangePlanet, 0);
    PostStats();
    // Posted last, after the request for the start point and the fresh figures.
    EventDispatcherExtension::PostEvent(this, EventID::OnReborn, playerObject());
}

void PlayerManager::FindPlayerAndWeapon() {
    player = gameObject()->GetComponentInChildren<PlayerController>(true);
    weapon = player ? dynamic_cast<engine::Component*>(player->gameObject()->GetComponent<IPlayerWeapon>()) : nullptr;
}

void PlayerManager::KillPlayer() {
    auto msg = std::make_shared<MessageDamage>();
    msg->victim = playerObject();
    msg->damage = kLethalHitDamage;
    // Goes through the normal hit path, so shield, death and stats follow as in play. The damage
    // equals the lethal limit, and OnHit's grace test is a strict less-than, so this works just
    // after a revive too.
    EventDispatcherExtension::PostEvent(this, EventID::OnHit, msg);
}

// OnChangePlanet passes the -1 unchanged to GetStartPoint, which settles the point; if it returns
// none, the player stays put.
void PlayerManager::RandomStartPoint() { EventDispatcherExtension::PostEvent(this, EventID::OnUIChangePlanet, -1); }

}  // namespace game
