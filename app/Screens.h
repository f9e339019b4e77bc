#pragma once
// The screens of the core scene, authored in code: the UI root (canvas, UI manager, quality
// and coin managers) and under it, in drawing order, the in-play screen, the home screen, the
// tutorial, the pause and result screens, settings and the controls page, the change-map
// popup, the consent dialog, the loading screen, the splash, the message popup and the toast.
// Every button and switch a player (or the headless player) presses carries a unique name
// from kButtonNames. Laid out on a 1920x1080 reference that scales with the screen (width and
// height matched half and half, as the battle HUD is), so 16:9 and 4:3 both fit. Main thread only.

#include <array>
#include <memory>
#include <string_view>

namespace engine {
class GameObject;
}

namespace game {
class ControlsSource;
class PopupMes;
class TutorialScreen;
class UIAnimation;
class UIControlsPage;
class UIGameOver;
class UIGDPRConsent;
class UIInGame;
class UILoadGame;
class UIMainScreen;
class UIPause;
class UISettings;
class UIToast;
class UIToggle;
class UIVibrate;
class PopupChangeMap;
}  // namespace game

namespace app {

// Drawn above the battle's HUD canvas (0) and below the simulated advertisement.
inline constexpr int kScreensSortingOrder = 100;

struct ScreensParts {
    engine::GameObject* root = nullptr;
    game::UIAnimation* splash = nullptr;
    game::UIMainScreen* main = nullptr;
    game::TutorialScreen* tutorial = nullptr;
    game::UIInGame* inGame = nullptr;
    game::UIPause* pause = nullptr;
    game::UIGameOver* gameOver = nullptr;
    game::UISettings* settings = nullptr;
    game::UIControlsPage* controls = nullptr;
    game::PopupChangeMap* changeMap = nullptr;
    game::UIGDPRConsent* consent = nullptr;
    game::UILoadGame* loading = nullptr;
    game::PopupMes* popup = nullptr;
    game::UIToast* toast = nullptr;
    // The settings switches the music and the sound effects follow.
    game::UIToggle* musicToggle = nullptr;
    game::UIToggle* soundToggle = nullptr;
    game::UIVibrate* vibrateToggle = nullptr;
};

// Builds the UI root and every screen under it, in the scene being built. `mobile`: the game
// runs on a phone or tablet, where there is no quit button and no key hints. `touch`: the
// on-screen controls are laid out (always on a phone), and the home screen keeps clear of them.
ScreensParts BuildScreens(bool mobile, bool touch);

// The splash of the last core scene built (null once it is gone): shown from the first frame
// until start-up hides it.
game::UIAnimation* BuiltSplash();

// The controls page's table: the shipped bindings as --help prints them.
std::shared_ptr<const game::ControlsSource> BindingsControlsSource();

// Every pressable object's name, unique in the UI.
inline constexpr std::array<std::string_view, 42> kButtonNames{
    // home
    "Btn_Play", "Btn_Settings", "Btn_Quit", "Btn_HowToPlay",
    // settings and controls
    "Btn_SettingsClose", "Toggle_Music", "Toggle_Sound", "Toggle_Vibrate", "Slider_Quality", "Slider_MouseSensitivity",
    "Btn_LanguagePrev", "Btn_LanguageNext", "Btn_Controls", "Btn_ControlsClose",
    // battle
    "Btn_Pause", "Btn_Resume", "Btn_Home", "Btn_PauseSettings",
    // result
    "Btn_Next", "Btn_X5", "Btn_Restart", "Btn_ResultHome", "Btn_Continue",
    // continue panel
    "Btn_Skip", "Btn_NoThanks", "Btn_Continue_Free", "Btn_Continue_Ads", "Btn_Continue_Coin", "Btn_Continue_Gem",
    // message popup (the update prompt's "Update" and "Later")
    "Btn_Confirm", "Btn_Cancel",
    // toast
    "Btn_ToastClose",
    // tutorial
    "Toggle_Tutorial1", "Toggle_Tutorial2", "Toggle_Tutorial3", "Toggle_Tutorial4", "Btn_TutorialPlay", "Btn_TutorialClose",
    // change map, consent
    "Btn_Go", "Btn_ChangeMapCancel", "Btn_Allow", "Btn_DontAllow"};

}  // namespace app
