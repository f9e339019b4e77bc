// Layer names and the collision matrix.
#include "game/core/GameLayers.h"

#include <string>

#include "engine/core/LayerMask.h"
#include "engine/physics/Physics.h"

namespace game {

void GameLayers::Install() {
    using engine::LayerMask;
    LayerMask::SetLayerName(kIgnoreRaycast, "Ignore Raycast");
    LayerMask::SetLayerName(kPlayer, std::string(kPlayerTag));
    LayerMask::SetLayerName(kFigure, std::string(kFigureName));
    LayerMask::SetLayerName(kGrass, "Grass");
    LayerMask::SetLayerName(kMetal, "Metal");
    LayerMask::SetLayerName(kMud, "Mud");
    LayerMask::SetLayerName(kWood, "Wood");
    LayerMask::SetLayerName(kDeadBody, std::string(kDeadBodyName));
    // Hundreds of kinematic figure bodies touching each other, the player or the debris would
    // only make contact pairs nobody reads.
    for (int layer = 0; layer < LayerMask::kLayerCount; ++layer) {
        engine::Physics::IgnoreLayerCollision(kFigure, layer);
        engine::Physics::IgnoreLayerCollision(kDeadBody, layer);
    }
}

}  // namespace game
