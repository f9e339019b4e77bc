#pragma once
// Runs that start straight in a scene until the screens exist (a scripted timeline, a person at
// the window), and the one-line JSON report of the battle printed every N frames.

#include <string>
#include <vector>

#include "app/Options.h"

#include "engine/async/Task.h"

namespace app {

// frame, state, player position, yaw, pitch, health, shield, grounded, slot, magazine, reserve
// (null without a weapon in hand), the ammo warning shown, live figures, the enemies' and the
// allies' lists, objects waiting in the pool and catalog instances out of it, and in the home
// area the vehicle driven, the one whose zone the player stands in and where the first of the
// two is (null for none).
std::string ReportLine(int frame);

// Stands in for the screens a player would pass: once start-up has loaded the profile, takes the
// game into a battle in Play (`battle`), or into the home state. Until the game UI manager exists
// it also stands in for its game-over delay: GameOver 1 s of game time after WaitGameOver, if
// still there; with `restartAfter` > 0, a new round (Ready, then Play) that many seconds of real
// time after GameOver, so a person at the window plays on.
class DirectStart : public engine::Behaviour {
public:
    static constexpr float kGameOverDelay = 1.0f;
    bool battle = true;
    float restartAfter = 0;

    void Start() override;
    void Update() override;

private:
    engine::Task<> Begin();
    engine::Task<> NewRound();
    bool waiting_ = false;
    float waitSince_ = 0;
    bool over_ = false;
    float overSince_ = 0;
};

// Chooses catalog items during a battle as the item menu would, for checks (--item): from its
// frame on, once the battle is in Play, the item becomes the current item and its spawner goes
// into slot 0 and is selected. An id the catalog lacks is logged once.
class ItemChoices : public engine::Behaviour {
public:
    std::vector<Options::ItemChoice> choices;
    void Update() override;

private:
    size_t next_ = 0;
};

}  // namespace app
