#pragma once
// What the player controls: on foot, or the kind of vehicle driven.

#include <cstdint>

namespace game {

// `boat` is spelled so.
enum class VehicleControlType : int32_t { None = 0, Moto = 1, Car = 2, Helicopter = 3, boat = 4, HoverCar = 5 };

}  // namespace game
