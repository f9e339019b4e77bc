#pragma once
// The home scene's gameplay on top of its level: the player (walking, first- and third-person
// cameras and a body to see), the vehicles at the level's vehicle spots under the home vehicle
// manager, the camera switching, getting in and out, and the HUD: the drag panel that turns
// the orbit, the on-foot controls, the on-screen vehicle buttons and the get in / get out
// prompt. Main thread only.

#include "app/Level.h"

namespace engine {
class GameObject;
}

namespace game {
class CameraInHome;
class VehicleEntry;
class VehicleManagerInHome;
}  // namespace game

namespace app {

struct HomeSceneParts {
    engine::GameObject* player = nullptr;  // the rig's root
    engine::GameObject* vehicles = nullptr;
    engine::GameObject* hud = nullptr;
    game::VehicleManagerInHome* manager = nullptr;
    game::CameraInHome* cameras = nullptr;
    game::VehicleEntry* entry = nullptr;
    int vehicleCount = 0;
};

// Call after the level is built (its "PlayerStart" marker and camera are read). `touch` shows
// the on-screen controls; desktops drive and walk with keys and a pad.
HomeSceneParts BuildHomeScene(const LevelDef& level, bool touch);

}  // namespace app
