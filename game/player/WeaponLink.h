#pragma once
// What the player side needs of the weapon controller and of its weapon updates. The weapon
// controller implements IPlayerWeapon; the weapon module installs the reader that turns its
// OnUIWeaponUpdate payload into a WeaponUpdateView. Until then a WeaponUpdateView posted
// directly is read as it is. Main thread only.

#include <functional>
#include <optional>

#include "engine/core/Any.h"
#include "engine/render/Texture.h"

namespace engine {
class GameObject;
}

namespace game {

class IPlayerWeapon {
public:
    virtual ~IPlayerWeapon() = default;
    virtual bool IsAiming() const = 0;
    // Aiming with a current definition.
    virtual bool IsAimingWithDefinition() const = 0;
    // The current definition's walking speed while aiming, when it sets one.
    virtual std::optional<float> MovementSpeedWhileAiming() const = 0;
    virtual void SelectWeapon(int index) = 0;
    virtual int CurrentWeaponIndex() const = 0;
    virtual int WeaponCount() const = 0;
};

// The parts of a weapon update the controls panel and the player manager read.
struct WeaponUpdateView {
    int slot = 0;
    bool isInUse = false;
    bool infiniteBullets = false;
    int magazineSize = 0;
    int bulletsLeftInMagazine = 0;
    int totalBullets = 0;  // reserve
    engine::SpritePtr icon;
    engine::GameObject* instance = nullptr;  // the weapon's scene object, if any
};

using WeaponUpdateReader = std::function<std::optional<WeaponUpdateView>(const engine::Any&)>;

// Installed by the weapon module; empty: the payload must be a WeaponUpdateView.
inline WeaponUpdateReader weaponUpdateReader;

inline std::optional<WeaponUpdateView> ReadWeaponUpdate(const engine::Any& payload) {
    if (weaponUpdateReader) return weaponUpdateReader(payload);
    if (const auto* v = engine::any_cast<WeaponUpdateView>(&payload)) return *v;
    return std::nullopt;
}

}  // namespace game
