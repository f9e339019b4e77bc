#pragma once
// Every connection between the game's rooms is made here, once, when the app builds a scene.
// The rooms themselves only announce on the event bus or take the typed interfaces handed to
// them below; none of them fills another's slots.
//   core scene: the profile's notifications reach the toasts (error toast), analytics (user
//               properties) and the ads (VIP and removed-ads flags); the data manager reads the
//               build number from the UI manager; analytics and ads get the data manager as
//               their ProfileLink and AdsDataLink; the template preloader reads the run-time
//               catalog. The controls page gets the bindings' table; the game UI manager its
//               screens; the music and sound managers the settings' toggles.
//   battle:     the weapon controller and the crosshair get the battle's weapon templates and
//               pictures; the input manager's desktop keys turn the controls panel's toggles;
//               the in-play screen shows and hides the battle's HUD with it; the item menu
//               and the weapon pickups get the battle's pictures; the player manager gets the
//               environment's start points.
//   home:       getting in and out hides the controls panel's on-foot controls and shows the
//               on-screen vehicle buttons; the desktop sprint key turns the panel's toggle; the
//               player manager gets the environment's start points.
// Main thread only.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine::ui {
class CanvasGroup;
}

namespace game {
class AddressableHelper;
class AdsManager;
class MusicManager;
class SoundManager;
class Crosshair;
class DataManager;
class FirebaseManager;
class GameUIManager;
class MusicManager;
class SoundManager;
class InputManager;
class ItemController;
class PlayerManager;
class PopupItemsSelection;
class UIController;
class VehicleEntry;
class WeaponController;
}  // namespace game

namespace app {

struct ScreensParts;

// The profile's notifications and the data manager's build number. Once per data manager:
// a notification reaches each of its listeners once, however many managers are made.
void WireProfile(game::DataManager& data);
// The data manager as analytics' and the ads' link to the profile (either may be null).
void WireServices(game::FirebaseManager* analytics, game::AdsManager* ads);
// The run-time catalog as the template preloader's list of what to load.
void WireTemplates(game::AddressableHelper& preloader);

// The core scene's screens: the controls page reads the bindings; the game UI manager shows and
// hides them; the music and the sound effects follow the settings' toggles.
void WireScreens(const ScreensParts& screens, game::GameUIManager& ui, game::MusicManager* music,
                 game::SoundManager* sounds);

struct BattleWiring {
    game::WeaponController* weapon = nullptr;
    game::Crosshair* crosshair = nullptr;
    game::InputManager* input = nullptr;
    game::UIController* panel = nullptr;
    engine::ui::CanvasGroup* hud = nullptr;  // the battle HUD's root
    game::PlayerManager* player = nullptr;
    game::PopupItemsSelection* itemMenu = nullptr;
    const std::vector<game::ItemController*>* pickups = nullptr;
};
void WireBattle(const BattleWiring& battle);

struct HomeWiring {
    game::VehicleEntry* entry = nullptr;
    game::InputManager* input = nullptr;
    game::UIController* panel = nullptr;
    game::PlayerManager* player = nullptr;
    std::vector<engine::Ref<engine::GameObject>> onFootControls;
    std::vector<engine::Ref<engine::GameObject>> vehicleControls;
};
void WireHome(const HomeWiring& home);

}  // namespace app
