#pragma once
// Plain timelines played in a battle, and the one-line JSON report of the battle printed every N
// frames.

#include <string>

#include "engine/input/InputScript.h"

namespace app {

// frame, state, player position, yaw, pitch, health, shield, grounded, slot, magazine, reserve
// (null without a weapon in hand), the ammo warning shown, live figures and pooled objects.
std::string ReportLine(int frame);

// Plays a plain timeline (hand-written for a battle: its frame 0 is the battle's first frame)
// once the battle is in Play; until then nothing moves the player.
void PlayInBattle(const engine::InputScript& timeline);

}  // namespace app
