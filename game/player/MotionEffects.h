#pragma once
// The first-person view's feel: weapon bob, sway and jump dip on the weapon holder; camera tilt,
// head bob, breathing, shot shake, field-of-view return and the death tumble on the camera rig;
// plus a face-the-player component and a return-to-pool timer. They read the shared input state
// and the player every frame and feed nothing back into play. Angles in degrees. Main thread only.

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/AnimationCurve.h"
#include "game/core/GameState.h"
#include "game/core/Singletons.h"

namespace engine {
class Rigidbody;
class VirtualCamera;
}  // namespace engine

namespace game {

class PlayerController;
class IPlayerWeapon;

enum class BobMethod : int32_t { Original = 0, Detailed = 1 };
enum class SwayMethod : int32_t { Simple = 0, PivotBased = 1 };

class WeaponBob : public engine::Behaviour {
public:
    BobMethod bobMethod = BobMethod::Original;
    PlayerController* player = nullptr;
    // May be null: the bob then runs at its full, not-aiming size.
    IPlayerWeapon* weapon = nullptr;
    float distance = 1;
    float speed = 1;  // the step of the last frame (Original)
    // Used by Detailed only, like the two limits below. With all three left at zero, that method
    // just eases the weapon to a zero local pose.
    engine::Vector3 rotationMultiplier{0, 0, 0};
    float translationSpeed = 10;
    float rotationSpeed = 10;
    engine::Vector3 movementLimit{0, 0, 0};
    engine::Vector3 bobLimit{0, 0, 0};
    float aimingMultiplier = 0.2f;

    // Phase of the Original bob in radians, wrapped at a full turn and run back to 0 while there
    // is no input.
    float timer = 0;
    float movement = 0;
    engine::Vector3 midPoint{0, 0, 0};
    engine::Quaternion startRot{1, 0, 0, 0};
    float bobSpeed = 0;
    engine::Vector3 bobPos{0, 0, 0};
    engine::Vector3 bobRot{0, 0, 0};

    void Start() override;
    void Update() override;
};

// Sways the weapon against the look: the look input (pixels moved this frame) is read as the
// speed of the turn, so the sway is as strong at any frame rate.
class WeaponSway : public engine::Behaviour {
public:
    SwayMethod swayMethod = SwayMethod::Simple;
    IPlayerWeapon* weapon = nullptr;
    float amount = 0.02f;
    // Limits the sideways shift only; the vertical one has a fixed limit of 1 in Update.
    float maxAmount = 0.06f;
    float smoothAmount = 6;
    float tiltAmount = 4;
    float maxTiltAmount = 5;
    float smoothTiltAmount = 12;
    // Needed by PivotBased, which does nothing without it; Simple never reads it.
    engine::Transform* mainCam = nullptr;
    engine::Transform* pivot = nullptr;
    float swaySpeed = 7;
    engine::Vector2 swayMovementAmount{0.15f, -0.15f};
    engine::Vector2 swayRotationAmount{2, 3};
    float swayTiltAmount = 1;

    engine::Vector3 initialPosition{0, 0, 0};
    engine::Quaternion initialRotation{1, 0, 0, 0};
    float inputX = 0, inputY = 0;
    float playerMultiplier = 1;

    void SetReference(IPlayerWeapon* weaponController, engine::Transform* cam) {
        weapon = weaponController;
        mainCam = cam;
    }
    void Start() override;
    void Update() override;
};

class JumpMotion : public engine::Behaviour {
public:
    PlayerController* player = nullptr;
    engine::AnimationCurve jumpMotion;
    engine::AnimationCurve groundedMotion;
    float distance = 1;
    float rotationAmount = 1;
    float evaluationSpeed = 1;
    // Both timers serve as curve position and as blend weight, so `evaluationSpeed` changes how
    // fast the pose catches up as well as how fast the curve plays.
    float motion = 0;   // time in the air, scaled
    float motion2 = 0;  // time on the ground, scaled

    void Update() override;
};

class CameraTilt : public engine::Behaviour {
public:
    PlayerController* player = nullptr;
    float tiltSpeed = 5;
    float tiltAmount = 2;
    void Update() override;
};

class HeadBob : public engine::Behaviour {
public:
    PlayerController* player = nullptr;
    float headBobAmplitude = 0.2f;
    float headBobFrequency = 2;
    void Awake() override;
    void Update() override;

private:
    engine::Vector3 restPosition_{0, 0, 0};
    engine::Quaternion restRotation_{1, 0, 0, 0};
};

class Breathing : public engine::Behaviour {
public:
    float amplitude = 0.2f;
    float frequency = 2;
    bool applyRotation = false;
    void Update() override;
};

class CameraShake : public Singleton<CameraShake> {
public:
    engine::VirtualCamera* cm = nullptr;
    // Seconds left of the timed shake; at 0 Update leaves the amplitude untouched.
    float shakeTimer = 0;

    // Once per shot: a strong shake for `amount` more seconds.
    static void ShootShake(float amount);
    // A larger `d` gives a shorter shake, and 0 is ignored.
    static void ExplosionShake(float d);
    static void Shake(float a);

    void Awake() override;
    void Update() override;

private:
    void SetAmplitude(float a);
};

class CameraFOV : public engine::Behaviour {
public:
    engine::VirtualCamera* cam = nullptr;
    engine::GameObject* player = nullptr;
    // Start replaces this with the lens's own value when `cam` is set, so the lens must hold its
    // normal angle by then.
    float baseFOV = 60;
    void Start() override;
    void Update() override;

private:
    PlayerController* controller_ = nullptr;
    engine::Ref<engine::Component> weapon_;
};

class CameraDead : public engine::Behaviour {
public:
    engine::Rigidbody* rigid = nullptr;
    static constexpr float kForce = 15;
    static constexpr float kRadius = 2;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnDeath(const engine::Any& payload);
    // A revived player's camera goes back on its shoulders.
    void OnReborn(const engine::Any& payload);
    void Settle();
};

class LookAt : public engine::Behaviour {
public:
    // Null until a round starts from Ready, and again after Idle.
    engine::Transform* lookAt() const { return target_.Get(); }
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void OnStateChanged(GameState current, GameState last, const engine::Any& data);
    engine::Ref<engine::Transform> target_;
};

class AutoDestroy : public engine::Behaviour {
public:
    float timeToDestroy = 3;
    // A pooled object is enabled again on reuse; without this reset it would still count as done
    // and never go back to the pool.
    void OnEnable() override { elapsed_ = 0, done_ = false; }
    void Update() override;

private:
    float elapsed_ = 0;
    bool done_ = false;
};

}  // namespace game
