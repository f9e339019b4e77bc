#pragma once
// The battle's items on top of its level: the environment with the player's start points (one
// "StartPoint" at each "PlayerStart" marker), a group of weapon pickups at each "WeaponPickup"
// marker, and on the HUD the item menu with the button that opens it. Main thread only.

#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {
class EnvironmentManager;
class ItemController;
class PopupItemsSelection;
class UIItemMenuButton;
}  // namespace game

namespace app {

struct BattleItems {
    game::EnvironmentManager* environment = nullptr;
    std::vector<game::ItemController*> pickups;
    // The pickups' holder, switched off until the battle is wired (then switch it on).
    engine::GameObject* pickupsRoot = nullptr;
    game::PopupItemsSelection* itemMenu = nullptr;
    game::UIItemMenuButton* itemMenuButton = nullptr;
};

// Call after the level is built (its markers are read). `hud`: the HUD's full-screen rect; the
// menu is laid over everything already on it.
BattleItems BuildBattleItems(engine::Transform* hud);

// The level's environment: one "StartPoint" at each "PlayerStart" marker (the battle's and the
// home area's start points).
game::EnvironmentManager* BuildEnvironment();

// The weapons lying at the n-th pickup spot of the level (in marker order), by asset name.
const std::vector<const char*>& PickupWeapons(int spot);

}  // namespace app
