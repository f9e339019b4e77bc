#pragma once
// The first-person player: walking, sprinting, jumping and gravity on the character controller
// from the shared input state each frame, then looking after the frame updates (the body turns,
// the camera target pitches). PlayerManager holds shield and health, takes hits, announces the
// death and puts the player at a start point. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/GameState.h"
#include "game/player/StartPoints.h"

namespace engine {
class CharacterController;
class ParticleSystem;
}  // namespace engine

namespace game {

class IPlayerWeapon;

class PlayerController : public engine::Behaviour {
public:
    // The player's transform, for whatever aims at the player; null without a player.
    static engine::Transform* Tf() { return tf_.Get(); }

    float MoveSpeed = 4;
    float SprintSpeed = 6;
    float RotationSpeed = 1;
    float SpeedChangeRate = 10;
    float JumpHeight = 1.2f;
    float Gravity = -15;
    float JumpTimeout = 0.1f;
    float FallTimeout = 0.15f;
    bool Grounded = true;
    float GroundedOffset = -0.14f;
    float GroundedRadius = 0.5f;
    engine::LayerMask GroundLayers = ~0;
    engine::GameObject* CameraTarget = nullptr;
    float TopClamp = 90;
    float BottomClamp = -90;
    bool useSpeedLines = false;
    engine::ParticleSystem* speedLines = nullptr;
    float minSpeedToUseSpeedLines = 0;
    float speedLinesAmount = 1;
    bool isDead = false;

    static constexpr float kTerminalVelocity = 53;  // m/s, falling
    static constexpr float kLookThreshold = 0.01f;  // squared length of the look vector

    // Run-time state, readable for effects and checks.
    float pitch() const { return targetPitch_; }
    float speed() const { return speed_; }
    float verticalVelocity() const { return verticalVelocity_; }
    float rotationVelocity() const { return rotationVelocity_; }
    float jumpTimeoutDelta() const { return jumpTimeoutDelta_; }
    float fallTimeoutDelta() const { return fallTimeoutDelta_; }
    engine::CharacterController* controller() const { return controller_; }
    IPlayerWeapon* weapon() const;
    // Forgets the fall and the run (a revived player stands still where it is put).
    void ResetMotion();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    void JumpAndGravity(float dt);
    void GroundedCheck();
    void Move(float dt);
    void SpeedLines();
    void CameraRotation();

    engine::CharacterController* controller_ = nullptr;
    engine::Ref<engine::Component> weapon_;
    float targetPitch_ = 0;
    float speed_ = 0;
    float rotationVelocity_ = 0;
    float verticalVelocity_ = 0;
    float jumpTimeoutDelta_ = 0;
    float fallTimeoutDelta_ = 0;

    static inline engine::Ref<engine::Transform> tf_;
    static inline engine::ResetHook reset_{[] { tf_.Reset(); }};
};

class PlayerManager : public engine::Behaviour {
public:
    PlayerController* player = nullptr;
    engine::Component* weapon = nullptr;  // the player's weapon controller
    float shieldStart = 50;
    float heathStart = 100;
    float dmgStart = 10;
    float shieldCurrent = 100;
    float heathCurrent = 100;
    float dmgCurrent = 10;
    // The level's start points OnUIChangePlanet asks for by index (handed over when the battle
    // is built); without them the player stays where it is.
    std::shared_ptr<PlayerStartPoints> startPoints;

    void OnEnable() override;
    void OnDisable() override;

    // A revived player: shield, health and damage as at the start of the battle, alive again at
    // the battle's current start point (a fall into the kill zone leaves nowhere to stand), and
    // OnReborn posted with the player's object for the parts that took the death (the weapon,
    // the death camera). For kReviveGrace seconds of game time after, hits do nothing (but the
    // kill zone's and the kill command's): the figures that made the kill are still about, and a
    // revive is not a second death.
    static constexpr float kReviveGrace = 3.0f;
    void Revive();

    // Development commands.
    void FindPlayerAndWeapon();
    void KillPlayer();
    void RandomStartPoint();

private:
    void OnStateChanged(GameState current, GameState last, const engine::Any& data);
    void OnHit(const engine::Any& payload);
    void OnDeath(const engine::Any& payload);
    void OnChangePlanet(const engine::Any& payload);
    void OnWeaponUpdate(const engine::Any& payload);
    void PostStats();
    engine::GameObject* playerObject() const { return player ? player->gameObject() : nullptr; }
    float graceUntil_ = -1;  // game time
};

}  // namespace game
