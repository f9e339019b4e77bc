#pragma once
// Attack kind of characters and damage messages: 1..99 melee, 100..199 guns; Grenade is neither.

#include <cstdint>

namespace game {

enum class WeaponType : int32_t {
    None = 0,
    Fist = 1,
    Bat = 2,
    Sword = 3,
    Pistol = 100,
    Rifle = 101,
    RPG = 102,
    Grenade = 200,
};

}  // namespace game
