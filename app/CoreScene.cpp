#include "app/CoreScene.h"

#include "app/BattleScene.h"
#include "app/FigureTemplates.h"
#include "app/LevelScene.h"
#include "app/Screens.h"
#include "app/SimulatedAdScreen.h"
#include "app/VehicleTemplates.h"
#include "app/Wiring.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Device.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsSetup.h"
#include "game/analytics/FirebaseManager.h"
#include "game/audio/ImpactSoundPresenter.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundManager.h"
#include "game/audio/WeaponSoundPresenter.h"
#include "game/core/AddressableHelper.h"
#include "game/core/GameCoreManager.h"
#include "game/core/GameLayers.h"
#include "game/core/GameStateManager.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/ObjectPool.h"
#include "game/core/SceneHelper.h"
#include "game/core/TouchPanelEventScript.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/GameStatisticsManager.h"
#include "game/screens/GameUIManager.h"
#include "game/screens/LoadGameContent.h"
#include "game/ui/Localization.h"

namespace app {

using engine::GameObject;
using engine::Scene;
using engine::SceneManager;

namespace {

void BuildCoreScene(Scene&) {
    game::GameLayers::Install();
    GameObject::Create("GameStateManager")->AddComponent<game::GameStateManager>();

    // The core manager first: it hears each state before the UI manager does.
    GameObject* managers = GameObject::Create("GameManagers");
    managers->AddComponent<game::GameCoreManager>();
    auto* ui = managers->AddComponent<game::GameUIManager>();
    managers->AddComponent<game::GamePlayManager>();
    GameObject::Create("SceneHelper")->AddComponent<game::SceneHelper>();
    GameObject::Create("LoadGameContent")->AddComponent<game::LoadGameContent>();

    auto* data = GameObject::Create("DataManager")->AddComponent<game::DataManager>();
    GameObject::Create("GameStatisticsManager")->AddComponent<game::GameStatisticsManager>();
    GameObject::Create("MainThreadDispatcher")->AddComponent<game::MainThreadDispatcher>();
    GameObject::Create("ObjectPool")->AddComponent<game::ObjectPool>();
    auto* preloader = GameObject::Create("AddressableHelper")->AddComponent<game::AddressableHelper>();
    GameObject::Create("TouchPanel")->AddComponent<game::TouchPanelEventScript>();
    // Loads the stored language at its first frame; every localised label follows it.
    GameObject::Create("LocalizedManager")->AddComponent<game::LocalizedManager>();
    // Music on a source of its own; effects on the sound manager's pools. The weapons and the
    // impacts are heard through the bus; the settings' toggles are wired with the screens.
    GameObject* music = GameObject::Create("MusicManager");
    music->AddComponent<engine::AudioSource>();
    auto* musicManager = music->AddComponent<game::MusicManager>();
    GameObject* sounds = GameObject::Create("SoundManager");
    auto* soundManager = sounds->AddComponent<game::SoundManager>();
    sounds->AddComponent<game::WeaponSoundPresenter>();
    sounds->AddComponent<game::ImpactSoundPresenter>();

    auto* analytics = GameObject::Create("FirebaseManager")->AddComponent<game::FirebaseManager>();
    // The simulator joins the ads here when the run asked for it (AdsSetup::simulator).
    auto* ads = game::AdsSetup::Build(*GameObject::Create("AdsManager"));
    if (game::AdsSetup::simulator) SimulatedAdScreen::Create();

    const auto platform = engine::Device::platform();
    const bool mobile = platform == engine::RuntimePlatform::Android || platform == engine::RuntimePlatform::IPhonePlayer;
    ScreensParts screens = BuildScreens(mobile, mobile || TouchLayout());

    WireProfile(*data);
    WireServices(analytics, ads);
    WireScreens(screens, *ui, musicManager, soundManager);
    WireTemplates(*preloader);
}

}  // namespace

void RegisterScenes() {
    RegisterFigureTemplates();
    SceneManager::RegisterScene(kCoreScene, BuildCoreScene);
    RegisterLevelScenes();
    // The catalog's vehicle items (and the home area's vehicles) by address.
    RegisterVehicleTemplates();
}

}  // namespace app
