#pragma once
// Plain timelines played in a battle or the home area, and the one-line JSON report of the battle printed every N
// frames.

#include <string>
#include <vector>

#include "app/Options.h"

#include "engine/core/Component.h"
#include "engine/input/InputScript.h"

namespace app {

// frame, state, player position, yaw, pitch, health, shield, grounded, slot, magazine, reserve
// (null without a weapon in hand), the ammo warning shown, live figures, the enemies' and the
// allies' lists, objects waiting in the pool and catalog instances out of it, and in the home
// area the vehicle driven, the one whose zone the player stands in and where the first of the
// two is (null for none).
std::string ReportLine(int frame);

// Plays a plain timeline (hand-written for a battle or the home area: its frame 0 is the first
// frame of play) once the battle is in Play, or (`home`) once the home area's player stands in
// it; until then nothing moves the player.
void PlayFromFirstPlay(const engine::InputScript& timeline, bool home);

// Chooses catalog items during a battle as the item menu would, for checks (--item): from its
// frame on (counted from the battle's first frame of play), the item becomes the current item
// and its spawner goes into slot 0 and is selected. An id the catalog lacks is logged once.
class ItemChoices : public engine::Behaviour {
public:
    std::vector<Options::ItemChoice> choices;
    void Update() override;

private:
    size_t next_ = 0;
    int firstPlayFrame_ = -1;
};

}  // namespace app
