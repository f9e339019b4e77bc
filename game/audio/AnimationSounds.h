#pragma once
// A figure's sounds from its animation events: each event name (as the animator controller
// declares it, "events" in assets/animators/) maps to sound names, one picked at random (never
// the same twice running) and played at the figure's place with distance fall-off. The
// defaults: "OnFootstep", "OnLand", "OnAttackHit" (the blow landing), "OnDeathFall" and
// "OnGroan". A figure whose clips have no groan in them can groan by itself, every groanMin to
// groanMax seconds of game time while it is enabled (0: never). An event's float parameter,
// when above 0, scales the volume. Put it on the animator's object. Main thread only.

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
struct AnimationEvent;
}

namespace game {

class AnimationSounds : public engine::Behaviour {
public:
    struct Entry {
        std::string eventName;
        std::vector<std::string> sounds;
        float volume = 1;
        float range = 0;  // metres it is heard; 0: the sound manager's range
        int last = -1;    // the variant played last
    };
    std::vector<Entry> entries = DefaultEntries();
    float groanMin = 0, groanMax = 0;

    static std::vector<Entry> DefaultEntries();
    // Plays a sound of the event's entry; false when there is none or it was not played.
    bool Play(std::string_view eventName, float volumeScale = 1);

    void OnAnimationEvent(const engine::AnimationEvent& animationEvent) override;
    void OnEnable() override;
    void Update() override;

private:
    float NextGroan();

    std::minstd_rand random_{4242};
    float untilGroan_ = 0;
};

}  // namespace game
