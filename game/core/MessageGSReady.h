#pragma once

#include <cstdint>

namespace game {

// The data that travels with Ready and with the Play that follows it.
struct MessageGSReady {
    int32_t stageIndex = 0;
    int32_t enemyTotal = 0;
};

}  // namespace game
