#pragma once
// The payload of OnImpact: a shot struck a surface of this physics layer at this point.

#include "engine/core/Math.h"

namespace game {

struct MessageImpact {
    int layer = 0;
    engine::Vector3 point{0, 0, 0};
    engine::Vector3 normal{0, 0, 0};
};

}  // namespace game
