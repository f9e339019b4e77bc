// grimfield-screens: starts the game off screen, brings one screen up as a player would see it
// and writes the frame as a PNG:
//   grimfield-screens --screen NAME [--size WxH] [--lang CODE] [--touch] [--frames N] PATH.png
// NAME: splash, loading, main, settings, controls, tutorial, changemap, consent, popup, toast,
// hud, pause, win, lose, continue. A profile in a temporary data folder stands in for a player
// at level 5 with some coins and gems.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "app/BattleScene.h"
#include "app/CoreScene.h"
#include "app/LevelScene.h"
#include "app/RenderFeed.h"
#include "app/Screens.h"
#include "game/screens/GameUIManager.h"
#include "app/UiDraw.h"
#include "engine/core/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Paths.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/runtime/StandardModules.h"
#include "game/content/GameContent.h"
#include "game/core/GameStateManager.h"
#include "game/core/MessageGSReady.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/GameStatisticsManager.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIInGame.h"
#include "game/screens/UILoadGame.h"
#include "game/screens/UIMainScreen.h"
#include "game/screens/UISettings.h"
#include "game/ui/Localization.h"
#include "game/ui/Toasts.h"

namespace {

using game::GameStateManager;

// Returns the exit code itself, so that main can leave with it in one statement. A wrong command
// line gives 2, a failed run 1.
int Usage() {
    std::cerr << "usage: grimfield-screens --screen NAME [--size WxH] [--lang CODE] [--touch] [--frames N] PATH.png\n"
                 "  NAME: splash loading main settings controls tutorial changemap consent popup toast hud pause win lose continue\n";
    return 2;
}

// Steps of a fixed 1/60 s, whatever time they really take, so 60 frames are one second of game
// time.
void Run(engine::Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.Step(1.0f / 60);
}

// Steps until `done` holds, at most `frames` frames; false when it never did.
bool RunUntil(engine::Engine& engine, const std::function<bool()>& done, int frames) {
    // The condition is tested before each step, so nothing is stepped when it already holds.
    for (int i = 0; i < frames && !done(); ++i) engine.Step(1.0f / 60);
    // Asked once more, so that a state reached in the very last step still counts.
    return done();
}

bool InState(game::GameState state) { return GameStateManager::CurrentState() == state; }

}  // namespace

// Reads the options, points the game at a temporary data folder, starts it, runs the chosen entry
// of `show`, lets some frames pass and saves the picture. A failure after the start is kept in
// `status`, so that the later steps are skipped while the shutdown and clean-up still run.
int main(int argc, char** argv) {
    std::string screen, lang = "en-UK", path;
    int width = 1280, height = 720, frames = 40;
    bool touch = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last matches none of its branches, and its
        // leading dash keeps it from being taken as the path, so it ends in Usage.
        const bool more = i + 1 < argc;
        if (a == "--screen" && more) screen = argv[++i];
        else if (a == "--lang" && more) lang = argv[++i];
        else if (a == "--touch") touch = true;
        else if (a == "--frames" && more) frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--size" && more) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 320 || height < 240) return Usage();
        } else if (!a.empty() && a[0] != '-' && path.empty()) path = a;
        else return Usage();
    }
    // The names accepted on the command line. Each one also needs an entry in `show` below, where
    // at() throws for a missing key.
    static const char* const kScenes[][2] = {
        {"splash", ""}, {"loading", ""}, {"main", "2_Idle"}, {"settings", "2_Idle"}, {"controls", "2_Idle"},
        {"tutorial", "2_Idle"}, {"changemap", "2_Idle"}, {"consent", "2_Idle"}, {"popup", "2_Idle"}, {"toast", "2_Idle"},
        {"hud", "3_Battle_Sandbox"}, {"pause", "3_Battle_Sandbox"}, {"win", "3_Battle_Sandbox"},
        {"lose", "3_Battle_Sandbox"}, {"continue", "3_Battle_Sandbox"}};
    std::string content;
    bool known = false;
    for (auto& s : kScenes)
        if (screen == s[0]) known = true, content = s[1];
    // Checked before the data folder is made, so a wrong command leaves nothing on disk.
    if (!known || path.empty()) return Usage();

    // The process id keeps runs at the same time out of each other's profiles.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("grimfield-screens-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    // Set before the engine exists, so that no module can look for the player's data elsewhere
    // first.
    engine::Paths::SetDataDirectory(data);
    engine::Debug::SetConsoleEnabled(false);
    int status = 0;
    {
        // The inner block ends the engine's life before the data folder is removed. Locals go in
        // reverse order, so the window is destroyed before the engine.
        engine::Engine engine;
        engine::InstallStandardModules(engine);
        engine.Module<app::UiDrawModule>();
        engine.Module<app::RenderFeedModule>();
        engine::WindowDef def;
        def.offscreen = true;
        def.width = width;
        def.height = height;
        std::string why;
        // Tested once and not used by name again, but it has to stay in scope: the window lives
        // until the block ends, after the screenshot.
        auto window = engine::Window::Open(def, &why);
        if (!window) {
            std::cerr << "grimfield-screens: cannot open an off-screen window: " << why << "\n";
            return 1;
        }
        app::SetTouchLayout(touch);
        app::RegisterScenes();
        // As a headless run starts: the clock follows the frames, no wait for an app-open ad.
        engine::Clock::FollowFrameTime(engine::Clock::UtcNow());
        game::GameContent::Config()->gameConfig.SetTimeToWaitOpenAd(0);
        engine::SceneManager::LoadSceneImmediate(app::kCoreScene);
        game::LocalizedManager::SetCurrent(std::nullopt);  // the settings show the language's own name
        game::LocalizedManager::SetLocalized(lang);
        if (screen == "splash") {
            // Half a second only, without waiting for a state, because the splash would be gone by
            // the time the home screen is reached.
            Run(engine, 30);
        } else {
            // The home screen over the home area, as start-up leaves it.
            if (!RunUntil(engine, [] { return InState(game::GameState::Idle); }, 1800)) {
                // The wait allowed 1800 frames, which is 30 seconds of game time.
                std::cerr << "grimfield-screens: the game never reached its home screen\n";
                status = 1;
            }
            if (game::UserData* user = game::DataManager::UserData()) {
                // The level counts from 0, so 4 is the player's level 5.
                user->level = 4;
                user->SetTotalCoin(2450);
                user->SetTotalDiamond(36);
            }
            // One more second, for the home screen to settle with the new numbers.
            Run(engine, 60);
        }
        // Into a battle as the play button goes: its load, then play (the loading screen fades).
        bool battleFailed = false;
        // Waits up to 30 seconds of game time for play, then gives the loading screen a second to
        // fade. A failure only sets the flag, and the entry that called this runs on to its end;
        // main looks at the flag afterwards. Screens without a battle leave it false.
        auto intoBattle = [&engine, &battleFailed] {
            GameStateManager::LoadGame();
            battleFailed = !RunUntil(engine, [] { return InState(game::GameState::Play); }, 1800);
            Run(engine, 60);
        };

        // What to do for each name. Building the map runs none of it; only the chosen entry is
        // called. Some entries hold references to the engine and to intoBattle, so the map must
        // not outlive this block.
        const std::map<std::string, std::function<void()>> show = {
            {"splash", [] {}},
            {"loading",
             [] {
                 game::UILoadGame::Init(true);
                 game::UILoadGame::Process(0, 1, 0.62f, "");
             }},
            {"main", [] { game::UIMainScreen::Instance()->Show(); }},
            {"settings",
             [] {
                 game::UIMainScreen::Instance()->Show();
                 game::UISettings::Open();
             }},
            {"controls",
             [&engine] {
                 game::UIMainScreen::Instance()->Show();
                 game::UISettings::Open();
                 Run(engine, 30);  // one popup shows at a time: the page opens over the shown settings
                 game::UIControlsPage::instance->Show();
             }},
            {"tutorial", [] { engine::Object::FindObjectOfType<game::TutorialScreen>(true)->Show(); }},
            {"changemap",
             [] {
                 game::UIMainScreen::Instance()->Show();
                 game::PopupChangeMap::Show(nullptr);
             }},
            {"consent",
             [] {
                 game::UIMainScreen::Instance()->Show();
                 engine::Object::FindObjectOfType<game::UIGDPRConsent>(true)->Show();
             }},
            {"popup",
             [] {
                 game::UIMainScreen::Instance()->Show();
                 // The texts are looked up by key after --lang has been applied, so the picture
                 // follows the chosen language.
                 game::PopupMes::Show(game::LocalizedManager::Key("popup_UpdateTitle"),
                                      game::LocalizedManager::Key("popup_UpdateMessage"),
                                      game::LocalizedManager::Key("base_Update"), nullptr,
                                      game::LocalizedManager::Key("base_Later"));
             }},
            {"toast",
             [] {
                 game::UIMainScreen::Instance()->Show();
                 game::UIToast::ShowNotice(game::LocalizedManager::Key("tip_0"));
             }},
            {"hud",
             [&] {
                 intoBattle();
                 // Set once play has begun, so that nothing done while the battle starts can
                 // overwrite it.
                 game::GameStatisticsManager::SetScore(120);
             }},
            {"pause",
             [&] {
                 intoBattle();
                 GameStateManager::Pause();
             }},
            {"win",
             [&] {
                 intoBattle();
                 GameStateManager::WaitComplete();
                 GameStateManager::Complete();
             }},
            {"lose",
             [&] {
                 intoBattle();
                 // Uses up every rebirth, so that the game over has no continue to offer. The
                 // "continue" entry makes the same calls without this line.
                 game::UIGameOver::instance->rebornCount = game::UIGameOver::rebornCountMax();
                 GameStateManager::WaitGameOver();
                 GameStateManager::GameOver(engine::Any(1));
             }},
            {"continue",
             [&] {
                 intoBattle();
                 game::GameStatisticsManager::SetScore(42);
                 GameStateManager::WaitGameOver();
                 // The same end as for "lose", but with the rebirth count left as the battle set
                 // it.
                 GameStateManager::GameOver(engine::Any(1));
             }},
        };
        // Skipped when the home screen never came, since the entries build on it.
        if (status == 0) show.at(screen)();
        // Turned into a status before the picture is taken, so a battle that failed to start
        // writes no file.
        if (battleFailed) {
            std::cerr << "grimfield-screens: the battle never came into play\n";
            status = 1;
        }
        if (status == 0) {
            // The lose screen gets at least 240 frames, four seconds, even though the default is
            // 40. A larger --frames still counts: 300 stays 300.
            Run(engine, screen == "lose" ? std::max(frames, 240) : frames);
            if (!engine::RendererModule::Get().SaveScreenshot(path.c_str())) status = 1;
        }
        // Sent on failure too, and while the engine and the data folder still exist.
        engine.SendApplicationQuit();
    }
    std::error_code ec;
    // With the error code this overload reports instead of throwing, so a folder that can't be
    // removed doesn't spoil a finished picture.
    std::filesystem::remove_all(data, ec);
    // Only success prints the path, so a script can take the output as the name of a written file.
    if (status == 0) std::cout << path << "\n";
    return status;
}
