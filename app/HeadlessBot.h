#pragma once
// The scripted player of headless runs (and of a window, with --bot). Until the screens exist
// it stands in for the buttons a player presses: once the start-up steps (StartupFlow) have
// loaded the profile and reached the services, it enters the home state, starts a battle,
// pauses and resumes it, finishes it through the scene binding that requests WaitComplete,
// waits for the result and goes home again, battle after battle.

#include "engine/async/Task.h"

namespace app {

class HeadlessBot : public engine::Behaviour {
public:
    // 0: keep playing battles until the run ends.
    int battles = 0;
    int battlesPlayed = 0;

    void Start() override;

private:
    engine::Task<> Play();
};

}  // namespace app
