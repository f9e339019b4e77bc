#pragma once
// Where a vehicle's door opens and its driver sits, for whoever moves the player in and out.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/world/VehicleControlType.h"

namespace game {

struct MessageVehicleInteract {
    engine::Vector3 openPos{0, 0, 0};
    engine::Vector3 openRot{0, 0, 0};
    engine::Vector3 sitPos{0, 0, 0};
    engine::Vector3 sitRot{0, 0, 0};
    engine::Ref<engine::Transform> sitTf;
    VehicleControlType vct = VehicleControlType::None;
};

}  // namespace game
