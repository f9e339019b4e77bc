#pragma once
// A buff's progress record. Nothing in the game creates or posts it yet.

#include "game/core/EventID.h"

namespace game {

struct MessageBuff {
    EventID eventID = EventID::None;
    float process = 0;
    float totalTime = 0;
    float elapsed = 0;
};

}  // namespace game
