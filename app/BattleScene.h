#pragma once
// The battle scene's gameplay on top of its level: the player rig, the HUD controls panel, the
// effect manager with its effect templates, the spawn managers, and the kill zones. Main thread
// only.

#include <cstddef>
#include <memory>
#include <string>

namespace engine {
class Engine;
class GameObject;
class Window;
}  // namespace engine

namespace game {
class PopupItemsSelection;
class WeaponAssets;
}  // namespace game

namespace app {

struct BattleSceneParts {
    engine::GameObject* player = nullptr;
    engine::GameObject* hud = nullptr;
    engine::GameObject* effects = nullptr;
    game::PopupItemsSelection* itemMenu = nullptr;
    int killZones = 0;
    int pickups = 0;
};

// Call after the level is built (its "PlayerStart", "WeaponPickup" and "KillZone" markers are
// read; the item menu and its button join the HUD). `touch`
// shows the on-screen stick, buttons and toggles; desktops, which have keys and a mouse for them,
// keep only the kill-all button (K does the same).
BattleSceneParts BuildBattleScene(bool touch);

// The battle HUD of a touch screen on any platform (phones always have it).
void SetTouchLayout(bool touch);
bool TouchLayout();

// The battle's weapon templates by address and its pictures, one for the run.
std::shared_ptr<const game::WeaponAssets> BattleWeaponAssets();

// A weapon definition file the player gets in slot 1 ahead of the catalog's; empty: none. It is
// read (a regular file of at most kMaxWeaponFileBytes) when the battle is built.
inline constexpr size_t kMaxWeaponFileBytes = 256 * 1024;
void SetTestWeapon(std::string path);

// Mouse look and firing read the mouse only while the window holds it in relative mode.
void SetMouseCaptured(bool captured);
// The UI hears the mouse only while the window does not hold it: a captured mouse's hidden
// pointer drifts to the window's edges, where the HUD's buttons are, and firing would press them.
void InstallUiPointers(engine::Engine& engine);
// Once a frame before the step: in Play (or the home area) a click in the window takes the mouse
// (never a click on a button); Escape, and the other states, give it back; the input manager
// follows the window's relative-mouse state.
void UpdateMouseCapture(engine::Window& window);

}  // namespace app
