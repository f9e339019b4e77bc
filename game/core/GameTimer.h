#pragma once
// A wait on game time that allocates nothing, due by the same rule as a routine's
// WaitForSeconds: in a later frame than the one it started in, once the game time has reached
// its end (with the scheduler's slack of a microsecond). Poll it after the frame's Update (in
// LateUpdate) to act in the frame a routine would have resumed in. Main thread only.

#include "engine/core/Time.h"

namespace game {

struct GameTimer {
    double until = 0;
    int startFrame = 0;
    bool running = false;

    void Start(float seconds) {
        until = engine::Time::timeAsDouble() + seconds;
        startFrame = engine::Time::frameCount();
        running = true;
    }
    void Stop() { running = false; }
    bool Due() const {
        return running && engine::Time::frameCount() > startFrame && engine::Time::timeAsDouble() + 1e-6 >= until;
    }
};

}  // namespace game
