/*
 * Hands each object of a scene the interfaces, screens and listeners it uses, working on objects
 * the caller has already made and keeping no state here. Listeners on the profile's events go
 * through AddOnce, so repeated runs don't pile up; the slots are plain assignments, where the last
 * call wins. Parts passed as pointers may be null and are then skipped, one by one, so a scene
 * lacking one still gets the rest connected.
 */
#include "app/Wiring.h"

#include <string>

#include "app/BattleScene.h"
#include "app/ProfileLinks.h"
#include "app/Screens.h"
#include "engine/core/Delegate.h"
#include "game/ads/AdsManager.h"
#include "game/core/AddressableHelper.h"
#include "game/ads/AdsSetup.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundManager.h"
#include "game/ui/Settings.h"
#include "game/analytics/FirebaseManager.h"
#include "game/hud/Crosshair.h"
#include "game/hud/UIController.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/UserData.h"
#include "game/player/InputManager.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundManager.h"
#include "game/screens/GameUIManager.h"
#include "game/screens/UIInGame.h"
#include "game/screens/UISettings.h"
#include "game/ui/Toasts.h"
#include "game/player/PlayerController.h"
#include "game/weapons/WeaponController.h"
#include "game/world/EnvironmentManager.h"
#include "game/world/ItemController.h"
#include "game/world/ItemMenu.h"
#include "game/world/VehicleEntry.h"

namespace app {

namespace {

void ReportUserProperty(const std::string& title, const std::string& value) {
    game::FirebaseManager::SetUser(title, value);
}

// Adds `d` once, however many times the wiring runs.
template <class... Args>
void AddOnce(engine::Event<Args...>& event, const engine::Delegate<Args...>& d) {
    // Removing first keeps the count at one: a second run goes from one subscription to none and
    // back to one, not to two. This relies on delegates made from the same function comparing
    // equal.
    event -= d;
    event += d;
}

}  // namespace

void WireProfile(game::DataManager& data) {
    using game::UserData;
    // These events are static, shared by every data manager, and the listeners are bound without
    // an object, so no subscription depends on the lifetime of `data`.
    AddOnce(UserData::OnErrorToast, engine::Delegate<const std::string&>::FromFunction<&game::UIToast::ShowError>());
    AddOnce(UserData::OnUserProperty,
            engine::Delegate<const std::string&, const std::string&>::FromFunction<&ReportUserProperty>());
    AddOnce(UserData::OnVIPChanged, engine::Delegate<bool>::FromFunction<&game::AdsManager::UserData_OnVIPChanged>());
    AddOnce(UserData::OnRemovedAdsChanged,
            engine::Delegate<bool>::FromFunction<&game::AdsManager::UserData_OnRemovedAdsChanged>());
    // Set on the instance, unlike the events above, so each new data manager needs its own call.
    data.buildInfo = UIManagerBuildInfo();
}

// The manager template is replaced even when both pointers are null.
void WireServices(game::FirebaseManager* analytics, game::AdsManager* ads) {
    if (analytics) analytics->profileLink = DataManagerLink();
    if (ads) ads->dataLink = DataManagerLink();
    // A manager made later from the template (CheckInstance) gets the same link.
    game::AdsManager::managerTemplate = game::AdsSetup::MakeTemplate(DataManagerLink());
}

void WireScreens(const ScreensParts& screens, game::GameUIManager& ui, game::MusicManager* music,
                 game::SoundManager* sounds) {
    if (screens.controls) screens.controls->source = BindingsControlsSource();
    // The screen slots are assigned untested: an empty entry in `screens` overwrites what the slot
    // held.
    ui.splashScreen = screens.splash;
    ui.mainScreen = screens.main;
    ui.inGameScreen = screens.inGame;
    ui.pauseScreen = screens.pause;
    ui.gameOverScreen = screens.gameOver;
    ui.gdprConsentPopup = screens.consent;
    if (music && screens.musicToggle) music->SetMusicToggle(screens.musicToggle);
    if (sounds && screens.soundToggle) sounds->SetSoundToggle(screens.soundToggle);
}
void WireTemplates(game::AddressableHelper& preloader) { preloader.catalog = DataManagerCatalog(); }

void WireBattle(const BattleWiring& battle) {
    if (battle.weapon) battle.weapon->assets = BattleWeaponAssets();
    if (battle.crosshair) battle.crosshair->assets = BattleWeaponAssets();
    if (battle.input) battle.input->controlsPanel = battle.panel;
    // The HUD goes to the in-play screen that exists at this moment, so that screen must be made
    // before this call.
    if (battle.hud)
        if (game::UIInGame* screen = game::UIInGame::instance.Get()) screen->SetBattleHud(battle.hud);
    if (battle.player) battle.player->startPoints = std::make_shared<game::EnvironmentStartPoints>();
    if (battle.itemMenu) battle.itemMenu->pictures = BattleWeaponAssets();
    // Only the list may be null; its entries are dereferenced unchecked. The list itself isn't
    // kept.
    if (battle.pickups)
        for (game::ItemController* pickup : *battle.pickups) pickup->assets = BattleWeaponAssets();
}

void WireHome(const HomeWiring& home) {
    if (home.input) home.input->controlsPanel = home.panel;
    if (home.player) home.player->startPoints = std::make_shared<game::EnvironmentStartPoints>();
    if (home.entry) {
        // Both lists are copied, so `home` may be a temporary.
        home.entry->onFootControls = home.onFootControls;
        home.entry->vehicleControls = home.vehicleControls;
    }
}

}  // namespace app
