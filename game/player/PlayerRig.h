#pragma once
// Builds the battle scene's player: the root with PlayerManager, the player object (tag
// "Player", its own layer, character controller, PlayerController), the camera chain (camera
// target, pivot, rig with the death tumble, tilt, head bob and breathing), the weapon holder
// with bob and jump dip, the hard-locked virtual camera with shot shake and field-of-view
// return, and the InputManager. Weapons attach to the holder later. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {
class CharacterController;
class Rigidbody;
class VirtualCamera;
}  // namespace engine

namespace game {

class CameraDead;
class CameraFOV;
class CameraShake;
class InputManager;
class PlayerController;
class PlayerManager;

struct PlayerRigDef {
    int playerLayer = 8;               // the player's own layer; it does not collide with itself
    engine::LayerMask groundLayers = ~0;  // the player's layer is taken out
    engine::Vector3 position{0, 0, 0};    // feet
    float height = 1.8f;
    float radius = 0.4f;
    float eyeHeight = 1.6f;
    float fieldOfView = 60;
    int cameraPriority = 20;
};

struct PlayerRig {
    engine::GameObject* root = nullptr;
    PlayerManager* manager = nullptr;
    engine::GameObject* player = nullptr;
    engine::CharacterController* characterController = nullptr;
    PlayerController* controller = nullptr;
    engine::GameObject* cameraTarget = nullptr;
    engine::GameObject* pivot = nullptr;
    engine::GameObject* cameraRig = nullptr;
    CameraDead* cameraDead = nullptr;
    engine::GameObject* weaponHolder = nullptr;
    engine::VirtualCamera* virtualCamera = nullptr;
    CameraShake* shake = nullptr;
    CameraFOV* fov = nullptr;
    InputManager* input = nullptr;
};

PlayerRig BuildPlayerRig(const PlayerRigDef& def = {}, engine::Transform* parent = nullptr);

}  // namespace game
