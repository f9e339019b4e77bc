// AnimationSounds: animation event names to sound names, played at the figure.
#include "game/audio/AnimationSounds.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include "game/audio/SoundManager.h"

namespace game {

// Answers animation events, and a groan timer of its own, with one of several sound variants
// played at the figure's position. Both routes end in Play, which takes the first entry that has
// the event's name and at least one sound. OnEnable sets the timer and Update counts it down.
std::vector<AnimationSounds::Entry> AnimationSounds::DefaultEntries() {
    const std::vector<std::string> steps = {"sfx_footstep_01", "sfx_footstep_02", "sfx_footstep_03", "sfx_footstep_04"};
    return {
        {"OnFootstep", steps, 0.6f, 25},
        {"OnLand", steps, 1, 30},
        {"OnGroan", {"sfx_zombie_groan_01", "sfx_zombie_groan_02", "sfx_zombie_groan_03", "sfx_zombie_groan_04"}, 1, 45},
        {"OnAttackHit", {"sfx_blow_01", "sfx_blow_02", "sfx_blow_03"}, 1, 30},
        {"OnDeathFall", {"sfx_zombie_death_01", "sfx_zombie_death_02", "sfx_zombie_death_03"}, 1, 50},
    };
}

bool AnimationSounds::Play(std::string_view eventName, float volumeScale) {
    for (Entry& e : entries) {
        if (e.eventName != eventName || e.sounds.empty()) continue;
        int pick = 0;
        if (e.sounds.size() > 1) {
            // Any but the last one played.
            std::uniform_int_distribution<int> any(0, static_cast<int>(e.sounds.size()) - (e.last >= 0 ? 2 : 1));
            // With four sounds and last = 1 the draw is 0 to 2: 0 stays, 1 and 2 become 2 and 3,
            // so the other three are equally likely. Before the first play last is -1 and all four
            // are drawn.
            pick = any(random_);
            if (e.last >= 0 && pick >= e.last) ++pick;
        }
        // Stored before the call, so a variant counts as used even when PlayAt returns false.
        e.last = pick;
        return SoundManager::PlayAt(e.sounds[static_cast<size_t>(pick)], transform()->position(), e.volume * volumeScale, 1,
                                    e.range);
    }
    return false;
}

void AnimationSounds::OnAnimationEvent(const engine::AnimationEvent& ev) {
    Play(ev.functionName, ev.floatParameter > 0 ? ev.floatParameter : 1);
}

float AnimationSounds::NextGroan() {
    // The distribution needs its lower bound first: groanMin 5 with groanMax 3 gives a fixed wait
    // of 5.
    std::uniform_real_distribution<float> wait(groanMin, std::max(groanMin, groanMax));
    return wait(random_);
}

void AnimationSounds::OnEnable() {
    // Each figure starts at its own point of the wait, so a horde does not groan in step.
    std::uniform_real_distribution<float> phase(0, 1);
    untilGroan_ = groanMax > 0 ? NextGroan() * phase(random_) : 0;
}

void AnimationSounds::Update() {
    if (groanMax <= 0) return;
    untilGroan_ -= engine::Time::deltaTime();
    if (untilGroan_ > 0) return;
    // Set afresh, not added to, so one long frame gives a single groan.
    untilGroan_ = NextGroan();
    Play("OnGroan");
}

}  // namespace game
