// The player rig of the battle scene.
#include "game/player/PlayerRig.h"

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/VirtualCamera.h"
#include "engine/tween/AnimationCurve.h"
#include "game/player/InputManager.h"
#include "game/player/MotionEffects.h"
#include "game/player/PlayerController.h"

namespace game {

using engine::GameObject;

PlayerRig BuildPlayerRig(const PlayerRigDef& def, engine::Transform* parent) {
    PlayerRig r;
    // Everything is authored while inactive, so each component wakes with its fields set.
    r.root = GameObject::Create("PlayerManager", parent);
    r.root->SetActive(false);
    r.manager = r.root->AddComponent<PlayerManager>();
    // First, so the frame's input is in place before the player reads it.
    GameObject* input = GameObject::Create("InputManager", r.root->transform());
    r.input = input->AddComponent<InputManager>();

    r.player = GameObject::Create("Player", r.root->transform());
    r.player->SetTag("Player");
    r.player->SetLayer(def.playerLayer);
    r.player->transform()->SetPosition(def.position);
    r.characterController = r.player->AddComponent<engine::CharacterController>();
    r.characterController->SetHeight(def.height);
    r.characterController->SetRadius(def.radius);
    r.characterController->SetCenter({0, def.height / 2, 0});
    r.controller = r.player->AddComponent<PlayerController>();
    r.controller->GroundLayers = def.groundLayers & ~(1 << def.playerLayer);
    r.manager->player = r.controller;
    r.input->playerGo = r.player;

    r.cameraTarget = GameObject::Create("CameraTarget", r.player->transform());
    r.cameraTarget->transform()->SetLocalPosition({0, def.eyeHeight, 0});
    r.controller->CameraTarget = r.cameraTarget;
    r.pivot = GameObject::Create("Pivot", r.cameraTarget->transform());

    // The rig's body stays frozen under the player until the death lets it fall. It shares the
    // player's layer, which does not collide with itself, so it never shoves the capsule.
    engine::Physics::IgnoreLayerCollision(def.playerLayer, def.playerLayer);
    r.cameraRig = GameObject::Create("CameraRig", r.pivot->transform());
    r.cameraRig->SetLayer(def.playerLayer);
    r.cameraRig->AddComponent<engine::BoxCollider>()->SetSize({0.25f, 0.25f, 0.25f});
    auto* body = r.cameraRig->AddComponent<engine::Rigidbody>();
    body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    r.cameraDead = r.cameraRig->AddComponent<CameraDead>();
    r.cameraDead->rigid = body;
    r.cameraRig->AddComponent<CameraTilt>()->player = r.controller;
    r.cameraRig->AddComponent<HeadBob>()->player = r.controller;
    r.cameraRig->AddComponent<Breathing>();

    r.weaponHolder = GameObject::Create("WeaponHolder", r.cameraRig->transform());
    r.weaponHolder->transform()->SetLocalPosition({0.2f, -0.2f, 0.4f});
    r.weaponHolder->AddComponent<WeaponBob>()->player = r.controller;
    auto* jump = r.weaponHolder->AddComponent<JumpMotion>();
    jump->player = r.controller;
    // A small dip in the air and a settle on landing.
    jump->jumpMotion = engine::AnimationCurve::EaseInOut(0, 0, 0.5f, -0.05f);
    jump->groundedMotion = engine::AnimationCurve::EaseInOut(0, -0.05f, 0.3f, 0);
    jump->rotationAmount = 20;
    jump->evaluationSpeed = 1;

    GameObject* cam = GameObject::Create("PlayerCamera", r.root->transform());
    r.virtualCamera = cam->AddComponent<engine::VirtualCamera>();
    r.virtualCamera->SetFollow(r.cameraRig->transform());
    r.virtualCamera->body = engine::CameraBody::HardLockToTarget;
    r.virtualCamera->aim = engine::CameraAim::SameAsFollowTarget;
    r.virtualCamera->lens.fieldOfView = def.fieldOfView;
    r.virtualCamera->noise.profile = engine::NoiseProfile::Handheld();
    r.virtualCamera->SetPriority(def.cameraPriority);
    r.shake = cam->AddComponent<CameraShake>();
    r.shake->cm = r.virtualCamera;
    r.fov = cam->AddComponent<CameraFOV>();
    r.fov->cam = r.virtualCamera;
    r.fov->player = r.player;

    r.root->SetActive(true);
    return r;
}

}  // namespace game
