#pragma once
// The event bus's ids. A subsystem adding an event adds its id here; the bus takes any int.

#include <cstdint>

namespace game {

enum class EventID : int32_t {
    None = 0,
    OnFSMStateEnter = 1,
    OnFSMStateUpdate = 2,
    OnFSMStateExit = 3,
    OnAnimatorTrigger = 4,
    OnAttack = 5,
    OnDeath = 6,
    OnInit = 7,
    OnHit = 8,
    OnSwitchControl = 9,
    OnVehicleInteractEnter = 10,
    OnVehicleInteractExit = 11,
    OnWeaponChange = 12,
    OnAttackTrigger = 13,
    OnWeaponFire = 14,
    OnReborn = 15,
    OnCrosshairResize = 16,
    OnSpawnByHit = 17,
    OnWeaponPickup = 18,
    OnBuffByHit = 19,
    OnCarInteract = 100,
    OnCarChangeDoorState = 101,
    OnCarGetIn = 102,
    OnBtnJump = 1000,
    OnBtnEnterVehicle = 1001,
    OnBtnExitVehicle = 1002,
    OnBtnVehicleAccelerator = 1003,
    OnBtnVehicleBrake = 1004,
    OnBtnVehicleLeft = 1005,
    OnBtnVehicleRight = 1006,
    OnBtnAttack = 1007,
    OnBtnWeapon = 1008,
    OnUIWeaponUpdate = 1009,
    OnUIPlayerStatUpdate = 1010,
    OnUIKillAll = 1011,
    OnUIChangePlanet = 1012,
    // Between rooms of the game: a room announces, whoever owns the effect listens.
    OnImpact = 2000,   // MessageImpact: a shot struck a surface (the effects spawn its impact)
    OnUISound = 2001,  // std::string: a UI element asks for a sound effect by name
    OnWeaponSound = 2002,  // MessageWeaponSound (content): a weapon fired, ran dry, reloaded, was put away or drawn
};

}  // namespace game
