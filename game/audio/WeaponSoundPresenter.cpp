// WeaponSoundPresenter: a weapon's announced sound to its definition's field, played.
#include "game/audio/WeaponSoundPresenter.h"

#include "game/audio/SoundManager.h"
#include "game/core/EventDispatcher.h"

namespace game {

const std::string& WeaponSoundPresenter::SoundOf(const WeaponSO& weapon, WeaponSoundKind kind) {
    const AudioClips& s = weapon.audioSFX;
    switch (kind) {
        case WeaponSoundKind::Firing: return s.firing;
        case WeaponSoundKind::Holster: return s.holster;
        case WeaponSoundKind::Unholster: return s.unholster;
        case WeaponSoundKind::Reload: return s.reload;
        case WeaponSoundKind::EmptyMag: return s.emptyMag;
    }
    // The method returns a reference, so the empty result needs static storage. It serves a kind
    // that matches none of the cases.
    static const std::string none;
    return none;
}

// Cuts the folder first, so a dot in a folder name is not taken for an extension:
// "Sounds/rifle_fire.wav" becomes "rifle_fire". Only the last dot counts, and a leading dot is
// kept. The result points into the address, which must stay alive while it is used.
std::string_view WeaponSoundPresenter::ClipName(std::string_view address) {
    if (size_t slash = address.find_last_of('/'); slash != std::string_view::npos) address.remove_prefix(slash + 1);
    if (size_t dot = address.find_last_of('.'); dot != std::string_view::npos && dot > 0) address = address.substr(0, dot);
    return address;
}

bool WeaponSoundPresenter::Present(const MessageWeaponSound& m) {
    if (!m.weapon) return false;
    const std::string_view clip = ClipName(SoundOf(*m.weapon, m.kind));
    if (clip.empty()) return false;
    float pitch = 1;
    // The check for a positive variation also keeps the distribution's bounds in order. A
    // variation of 0.1 gives a pitch between 0.9 and 1.1.
    if (m.kind == WeaponSoundKind::Firing && m.weapon->pitchVariationFiringSFX > 0) {
        std::uniform_real_distribution<float> vary(-m.weapon->pitchVariationFiringSFX, m.weapon->pitchVariationFiringSFX);
        pitch += vary(random_);
    }
    // PlayAt checks the toggle and reports the outcome itself, and the presenter's range replaces
    // the manager's default.
    if (m.positioned) return SoundManager::PlayAt(clip, m.position, 1, pitch, range);
    // PlayTemp neither checks the toggle nor returns a result, so everything that could prevent
    // the sound is tested here before true is returned.
    if (!SoundManager::instance || !SoundManager::IsOn()) return false;
    auto found = SoundManager::Clip(clip);
    if (!found) return false;
    SoundManager::PlayTemp(found, false, {0, 0, 0}, 1, pitch);
    return true;
}

void WeaponSoundPresenter::OnWeaponSound(const engine::Any& payload) {
    if (const auto* m = engine::any_cast<MessageWeaponSound>(&payload)) Present(*m);
}

void WeaponSoundPresenter::OnEnable() {
    if (auto* bus = EventDispatcher::Current())
        bus->RegisterListener(EventID::OnWeaponSound, EventCallback::Bind<&WeaponSoundPresenter::OnWeaponSound>(this));
}

void WeaponSoundPresenter::OnDisable() {
    if (auto* bus = EventDispatcher::Current())
        bus->RemoveListener(EventID::OnWeaponSound, EventCallback::Bind<&WeaponSoundPresenter::OnWeaponSound>(this));
}

}  // namespace game
