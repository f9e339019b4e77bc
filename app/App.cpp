// The game executable's run: options into an engine, a window or a headless loop, and the frame loop.
#include "app/App.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "app/BattleScene.h"
#include "app/CoreScene.h"
#include "app/Desktop.h"
#include "app/HeadlessBot.h"
#include "app/LevelScene.h"
#include "app/RenderFeed.h"
#include "app/ScriptedRun.h"
#include "app/UiDraw.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/DataDirectoryLock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/QuitSignal.h"
#include "engine/platform/ShippedData.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavModule.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/runtime/StandardModules.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/Network.h"
#include "engine/services/RemoteConfig.h"
#include "game/ads/AdsSetup.h"

namespace app {

namespace {
// Seconds a person at the window looks at a lost battle before the next round starts.
constexpr float kRestartAfterGameOver = 3.0f;
}  // namespace

int RunGame(const Options& options) {
    if (!options.dataDir.empty()) engine::Paths::SetDataDirectory(options.dataDir);
    // Playing on without the shipped data would only log every asset missing.
    if (const engine::ShippedDataCheck data = engine::CheckShippedData(); !data.ok()) {
        std::cerr << "grimfield: " << data.Describe() << "\n";
        return 1;
    }
    // SIGTERM or SIGINT: the frame ends, the game saves and quits; a second one ends it at once.
    engine::QuitSignal::Install();
    struct RestoreSignals {
        ~RestoreSignals() { engine::QuitSignal::Uninstall(); }
    } restore;
    // One game per data directory, held until everything that writes there is gone.
    engine::DataDirectoryLock::Outcome locked;
    std::string lockError;
    auto dataLock = engine::DataDirectoryLock::Acquire(engine::Paths::DataDirectory(), locked, lockError);
    if (locked == engine::DataDirectoryLock::Outcome::InUse) {
        std::cerr << "grimfield: " << lockError << "; quit it first or pass --data-dir DIR\n";
        return 1;
    }
    if (!dataLock) std::cerr << "grimfield: " << lockError << "; playing on without the data directory's lock\n";

    struct RestoreSwitches {
        ~RestoreSwitches() {
            engine::AnalyticsSink::SetOptedOut(false);
            engine::Network::SetForced(std::nullopt);
            engine::AudioModule::SetNullOutput(false);
            game::AdsSetup::simulator.reset();
        }
    } restoreSwitches;
    engine::Engine engine;
    engine::InstallStandardModules(engine);
    InstallUiPointers(engine);
    engine.Module<UiDrawModule>();
    engine.Module<RenderFeedModule>();
    RegisterScenes();
    if (!options.scene.empty() && (options.scene == kCoreScene || !engine::SceneManager::HasScene(options.scene))) {
        std::cerr << "grimfield: unknown scene \"" << options.scene << "\" (" << kIdleScene << " or " << kBattleScene
                  << ")\n";
        return 2;
    }

    SetTestWeapon(options.weaponFile);
    SetTouchLayout(options.touch);

    std::optional<engine::InputScript> timeline;
    if (!options.inputFile.empty()) {
        std::string why;
        timeline = engine::InputScript::LoadFile(options.inputFile, why);
        if (!timeline) {
            std::cerr << "grimfield: " << why << "\n";
            return 2;
        }
    }

    // A window when asked for or when a display exists; screenshots draw off screen.
    const bool screenshot = !options.screenshot.empty();
    bool headless = options.headless;
    std::unique_ptr<engine::Window> window;
    if (!headless) {
        engine::WindowDef def;
        def.offscreen = screenshot && !options.window;
        def.iconFile = engine::Paths::Join(engine::Paths::AssetsDirectory(), kWindowIcon).string();
        def.appId = kAppId;
        // Screenshots keep the default size, so the same command gives the same picture.
        def.rememberGeometry = !def.offscreen;
        std::string why;
        window = engine::Window::Open(def, &why);
        if (!window) {
            if (options.window || screenshot) {
                std::cerr << "grimfield: cannot open a window: " << why << "\n";
                return 1;
            }
            std::cerr << "grimfield: " << why << "; playing on headless (pass --headless to skip the window)\n";
            headless = true;
        }
    }

    // The overlay's navigation view draws the built mesh (the renderer does not know the
    // navigation module); its counts come from RenderFeedModule.
    if (window) engine::DebugOverlay::SetNavMeshSource([](std::vector<engine::Vector3>& t) { engine::NavMesh::GetTriangles(t); });

    // Switches of this run (set below); the ones the engine's reset leaves alone are put back
    // once the engine is gone.
    engine::AnalyticsSink::SetOptedOut(options.noAnalytics);
    // A run without a window (or drawing a screenshot) is silent: the null output plays
    // everything the same, unheard, and no sound card is asked for on a server.
    engine::AudioModule::SetNullOutput(!window || screenshot);
    engine::RemoteConfig::SetSource(options.remoteConfig);
    engine::Network::SetForced(options.offline ? std::optional(engine::NetworkReachability::NotReachable)
                                               : std::nullopt);
    game::AdsSetup::simulator.reset();
    if (options.adsSim) {
        game::AdSimulatorSettings sim;
        // With a window the player answers on the ad's own screen; headless runs follow the
        // scripted choice.
        sim.playerChoice = !options.adsChoice.empty() ? *game::AdsSetup::ParsePlayerChoice(options.adsChoice)
                           : window                   ? game::SimPlayerChoice::Manual
                                                      : game::SimPlayerChoice::Watch;
        game::AdsSetup::simulator = sim;
    }

    // The scripted player is for headless runs (or when asked for); a window is a person's, who
    // plays the battle until the screens exist to choose. A timeline is the player's own input,
    // so no bot presses buttons beside it either.
    const bool bot = !timeline && (headless || options.bot);
    std::string scene = options.scene;
    if (scene.empty() && (window || timeline)) scene = kBattleScene;

    if (!engine::SceneManager::LoadSceneImmediate(kCoreScene)) return 1;
    if (!scene.empty()) {
        engine::Scene* content = engine::SceneManager::LoadSceneImmediate(scene, engine::LoadSceneMode::Additive);
        if (!content) return 1;
        engine::SceneManager::SetActiveScene(content);
    }
    if (bot) {
        engine::GameObject::Create("HeadlessBot")->AddComponent<HeadlessBot>();
    } else {
        auto* start = engine::GameObject::Create("DirectStart")->AddComponent<DirectStart>();
        start->battle = scene == kBattleScene;
        // A person plays on after a lost battle; a timeline's run ends where it ended.
        if (!timeline) start->restartAfter = kRestartAfterGameOver;
        if (!options.items.empty())
            engine::GameObject::Create("ItemChoices")->AddComponent<ItemChoices>()->choices = options.items;
    }
    if (timeline) engine::Input::PlayScript(*timeline);

    int frames = options.frames;
    if (frames < 0 && headless) frames = Options::kDefaultHeadlessFrames;
    if (frames < 0 && screenshot) frames = Options::kDefaultScreenshotFrames;
    // Screenshots step like headless runs, so the same command gives the same picture.
    const bool fixedStep = headless || screenshot;

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int i = 0; frames < 0 || i < frames; ++i) {
        if (engine::QuitSignal::Requested() || engine::Application::quitRequested()) break;
        // Real time is paced to the target frame rate (60 when none is set) before the events
        // are read, so the frame sees the freshest ones.
        if (!fixedStep) {
            int fps = engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate() : 60;
            auto frameEnd = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(frameEnd);
        }
        if (window && !window->PollEvents()) break;
        if (window) UpdateMouseCapture(*window);
        if (fixedStep) {
            engine.Step(options.step);
        } else {
            auto now = Clock::now();
            engine.Step(std::chrono::duration<float>(now - last).count());
            last = now;
        }
        if (options.reportEvery > 0 && (i + 1) % options.reportEvery == 0) std::cout << ReportLine(i + 1) << std::endl;
        const bool lastFrame = frames >= 0 && i + 1 == frames;
        if (screenshot && lastFrame) break;  // read back before the buffers swap
        if (window) window->Present();
    }
    int status = 0;
    if (screenshot && !engine::RendererModule::Get().SaveScreenshot(options.screenshot)) status = 1;
    if (window) window->SaveGeometry();  // stored by the quit notification's save
    engine.SendApplicationQuit();
    return status;
}

}  // namespace app
