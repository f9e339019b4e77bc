#pragma once
// Plain timelines played in a battle or the home area, and the one-line JSON report of the battle printed every N
// frames.

#include <string>

#include "engine/input/InputScript.h"

namespace app {

// frame, state, player position, yaw, pitch, health, shield, grounded, slot, magazine, reserve
// (null without a weapon in hand), the ammo warning shown, live figures and pooled objects, and
// in the home area the vehicle driven, the one whose zone the player stands in and where the
// first of the two is (null for none).
std::string ReportLine(int frame);

// Plays a plain timeline (hand-written for a battle or the home area: its frame 0 is the first
// frame of play) once the battle is in Play, or (`home`) once the home area's player stands in
// it; until then nothing moves the player.
void PlayFromFirstPlay(const engine::InputScript& timeline, bool home);

}  // namespace app
