#pragma once
// The ears of the scene, on the active camera: 3D sources are heard from its position and
// orientation. The class-wide volume and pause act on everything. With several enabled, the
// one enabled last is heard; with none, the ears stay where the last one was. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

class AudioListener : public Behaviour {
public:
    // Master volume, >= 0 (negative counts as 0), default 1.
    static float volume();
    static void SetVolume(float volume);
    // Pauses every source where it is (isPlaying stays true, time stops) until unpaused;
    // sources started meanwhile wait too.
    static bool pause();
    static void SetPause(bool paused);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioModule;
    struct State;
    static State& state();
};

}  // namespace engine
