#pragma once
// The payload of OnWeaponSound: a weapon did something its definition has a sound for (its
// audioSFX field of that kind). The weapon announces it; the audio room plays it.

#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "game/content/WeaponSO.h"

namespace game {

enum class WeaponSoundKind : int32_t { Firing = 0, Holster = 1, Unholster = 2, Reload = 3, EmptyMag = 4 };

struct MessageWeaponSound {
    WeaponSoundKind kind = WeaponSoundKind::Firing;
    std::shared_ptr<const WeaponSO> weapon;
    // The player's own weapon is heard at the ears; another's (an ally's) at its place.
    bool positioned = false;
    engine::Vector3 position{0, 0, 0};
};

}  // namespace game
