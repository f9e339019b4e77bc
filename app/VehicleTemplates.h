#pragma once
// The vehicles' templates, built from primitives: a root with VehicleController, the physics
// sphere, the driving kit with the model as its first child (door, seat and driver figure in
// it), the interaction zone and the vehicle's own camera (off until the vehicle is driven).
// Addresses: the catalog's "Vehicles/Vehicle_Jeep", "Vehicles/Vehicle_Truck" and
// "Vehicles/Vehicle_Buggy" (cars), and "Vehicles/Motorbike", "Vehicles/Helicopter",
// "Vehicles/Boat" and "Vehicles/HoverCar". Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Scene.h"

namespace app {

// Layer of the interaction zones: the platform's "Ignore Raycast", so shots and ground probes
// pass through them.
inline constexpr int kVehicleZoneLayer = 2;

// The template at `address`, or null for an address of no vehicle.
engine::TemplatePtr VehicleTemplate(std::string_view address);
const std::vector<std::string>& VehicleAddresses();

// Registers every vehicle template with the running engine's template store (Addressables),
// where the battle's spawns look them up by the catalog's addresses.
void RegisterVehicleTemplates();

}  // namespace app
