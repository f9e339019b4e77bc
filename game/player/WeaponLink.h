#pragma once
// What the player side needs of the weapon controller and of its weapon updates. The weapon
// controller implements IPlayerWeapon, and reads its own OnUIWeaponUpdate payloads into a
// WeaponUpdateView; a WeaponUpdateView posted directly is read as it is. Main thread only.

#include <optional>

#include "engine/core/Any.h"
#include "engine/render/Texture.h"

namespace engine {
class GameObject;
}

namespace game {

struct WeaponUpdateView;

class IPlayerWeapon {
public:
    virtual ~IPlayerWeapon() = default;
    virtual bool isAiming() const = 0;
    // Aiming with a current definition.
    virtual bool IsAimingWithDefinition() const = 0;
    // The current definition's walking speed while aiming, when it sets one.
    virtual std::optional<float> MovementSpeedWhileAiming() const = 0;
    virtual void SelectWeapon(int index) = 0;
    virtual int CurrentWeaponIndex() const = 0;
    virtual int WeaponCount() const = 0;
    // The view of one of this weapon's OnUIWeaponUpdate payloads; nullopt for anything else.
    virtual std::optional<WeaponUpdateView> ReadUpdate(const engine::Any& payload) const = 0;
};

// The parts of a weapon update the controls panel and the player manager read.
struct WeaponUpdateView {
    int slot = 0;
    bool isInUse = false;
    bool infiniteBullets = false;
    int magazineSize = 0;
    int bulletsLeftInMagazine = 0;
    int totalBullets = 0;  // reserve
    bool reloading = false;  // the weapon in hand is reloading
    engine::SpritePtr icon;
    engine::GameObject* instance = nullptr;  // the weapon's scene object, if any
};

// A WeaponUpdateView posted as it is, else the payload as `weapon` reads it (nullopt without one).
inline std::optional<WeaponUpdateView> ReadWeaponUpdate(const engine::Any& payload, const IPlayerWeapon* weapon) {
    if (const auto* v = engine::any_cast<WeaponUpdateView>(&payload)) return *v;
    return weapon ? weapon->ReadUpdate(payload) : std::nullopt;
}

}  // namespace game
