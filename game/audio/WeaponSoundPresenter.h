#pragma once
// Plays the weapons' sounds: when a weapon announces one on the bus (OnWeaponSound), the field of
// its definition's audioSFX for that kind (firing, holster, unholster, reload, emptyMag) is
// played through the sound manager, at the ears for the player's own weapon or at the weapon's
// place for another's. The firing sound's pitch varies by pitchVariationFiringSFX. An empty
// field plays nothing. Main thread only.

#include <random>
#include <string>
#include <string_view>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "game/content/WeaponSound.h"

namespace game {

class WeaponSoundPresenter : public engine::Behaviour {
public:
    // How far another's weapon is heard, in metres.
    float range = 80;

    // The definition's field for `kind`: an asset address such as "Sounds/rifle_fire".
    static const std::string& SoundOf(const WeaponSO& weapon, WeaponSoundKind kind);
    // The clip name the sound manager plays for an address: "Sounds/rifle_fire" -> "rifle_fire".
    static std::string_view ClipName(std::string_view address);
    // Plays what `message` announces; false when nothing was played.
    bool Present(const MessageWeaponSound& message);

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnWeaponSound(const engine::Any& payload);
    // Its own numbers, so that sound does not change the game's random sequence.
    std::minstd_rand random_{20240};
};

}  // namespace game
