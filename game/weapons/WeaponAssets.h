#pragma once
// Where the weapon side finds its templates (weapon models, shells, muzzle flashes, impact
// marks) and pictures (slot icons, pickup pictures, crosshair arms) by asset address. The app
// hands one to the weapon controller and the crosshair when it builds the battle; the controller
// passes it on to the weapon instances it makes. Without one nothing answers: a weapon gets a
// bare instance that carries its definition and ammunition, and pictures stay as authored.
// Main thread only.

#include <string_view>

#include "engine/core/Scene.h"
#include "engine/render/Texture.h"

namespace game {

class WeaponAssets {
public:
    virtual ~WeaponAssets() = default;
    // Null when there is no such template.
    virtual engine::TemplatePtr Template(std::string_view address) const = 0;
    // Null when there is no such picture.
    virtual engine::SpritePtr Sprite(std::string_view address) const = 0;
};

}  // namespace game
