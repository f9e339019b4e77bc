// The game executable's run: options into an engine, a window or a headless loop, and the frame loop.
#include "app/App.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "app/BattleScene.h"
#include "app/CoreScene.h"
#include "app/Desktop.h"
#include "app/HeadlessPlayer.h"
#include "app/LevelScene.h"
#include "app/RenderFeed.h"
#include "app/ScriptedRun.h"
#include "app/UiDraw.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/DataDirectoryLock.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/QuitSignal.h"
#include "engine/platform/Screen.h"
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
#include "game/ai/BattleWave.h"
#include "game/content/GameContent.h"
#include "game/player/InputManager.h"
#include "game/screens/GameUIManager.h"

namespace app {

namespace {

// The largest configuration file --config reads.
constexpr size_t kMaxConfigBytes = 64 * 1024;
// Frames a replayed recording runs past its last entry when neither it (its session's frames)
// nor --frames ends it.
constexpr int kReplayTail = 120;

// What a recording keeps of the run beside its input: each frame's real step (when it is not
// the fixed one), the screen's size and whether the window held the mouse, as they change (the
// input module adds the window's focus and minimising, in order with the input).
class SessionRecorder {
public:
    void Frame(int frame, float step, bool fixedStep) {
        if (!fixedStep && step != lastStep_) {
            script_.FrameStep(frame, step);
            lastStep_ = step;
        }
        const int w = engine::Screen::width(), h = engine::Screen::height();
        if (w != width_ || h != height_) {
            if (frame > 0) script_.ScreenSize(frame, w, h);
            width_ = w;
            height_ = h;
        }
        const bool captured = game::InputManager::mouseCaptured;
        if (captured != captured_) {
            script_.MouseCaptured(frame, captured);
            captured_ = captured;
        }
    }
    // The recorded input with these entries and the session's head.
    engine::InputScript Finish(engine::InputScript input, uint32_t seed, float step, const std::string& start,
                               engine::DateTime clock, int frames) {
        for (const engine::InputEvent& e : script_.events()) input.Add(e);
        input.frames = frames;
        input.seed = seed;
        input.step = step;
        input.start = start;
        input.clock = clock;
        input.screen = engine::Vector2(static_cast<float>(firstWidth_), static_cast<float>(firstHeight_));
        return input;
    }
    void Begin() {
        firstWidth_ = width_ = engine::Screen::width();
        firstHeight_ = height_ = engine::Screen::height();
    }

private:
    engine::InputScript script_;
    float lastStep_ = -1;
    int width_ = 0, height_ = 0, firstWidth_ = 0, firstHeight_ = 0;
    bool captured_ = false;
};

// Plays back what a recording kept beside its input, frame by frame: before the frame, as the
// window did.
class SessionReplay {
public:
    explicit SessionReplay(const engine::InputScript& script) {
        for (const engine::InputEvent& e : script.events())
            if (!e.IsInput()) entries_.push_back(e);
    }
    // The step of `frame` (`step` until an entry says otherwise); applies its size and capture.
    float Frame(int frame, float step) {
        while (next_ < entries_.size() && entries_[next_].frame <= frame) {
            const engine::InputEvent& e = entries_[next_++];
            switch (e.kind) {
                case engine::InputEvent::Kind::Step: step_ = e.value.x; break;
                case engine::InputEvent::Kind::Screen:
                    engine::Screen::SetSize(static_cast<int>(e.value.x), static_cast<int>(e.value.y));
                    break;
                case engine::InputEvent::Kind::Capture: SetMouseCaptured(e.down); break;
                case engine::InputEvent::Kind::Focus: engine::Engine::Current().SendApplicationFocus(e.down); break;
                case engine::InputEvent::Kind::Background: engine::Engine::Current().SendApplicationPause(e.down); break;
                default: break;
            }
        }
        return step_ > 0 ? step_ : step;
    }

private:
    std::vector<engine::InputEvent> entries_;
    size_t next_ = 0;
    float step_ = 0;
};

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
    if (!options.configFile.empty()) {
        // A configuration for this run (tests, tuning): laid over the shipped one.
        std::string text, why;
        if (!engine::Files::ReadAll(options.configFile, text, why, kMaxConfigBytes) ||
            !game::GameContent::OverlayConfig(options.configFile, text, why)) {
            std::cerr << "grimfield: --config: " << why << "\n";
            return 2;
        }
    }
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
    // A recording replays the session it was made of: its seed, step, start, screen and clock.
    const bool replay = timeline && timeline->HasHeader();
    uint32_t seed = options.seed;
    float step = options.step;
    std::string start = options.scene == kBattleScene ? "battle" : "home";
    if (replay) {
        if (timeline->seed) seed = *timeline->seed;
        if (timeline->step) step = *timeline->step;
        if (!timeline->start.empty()) start = timeline->start;
        if (timeline->screen)
            engine::Screen::SetSize(static_cast<int>(timeline->screen->x), static_cast<int>(timeline->screen->y));
    } else if (timeline) {
        // A plain timeline plays the battle, or the home area when asked for.
        start = options.scene == kIdleScene ? "home" : "battle";
    }
    if (start != "home" && start != "battle") {
        std::cerr << "grimfield: " << options.inputFile << ": a recording starts \"home\" or \"battle\", not \"" << start
                  << "\"\n";
        return 2;
    }
    engine::Random::InitState(seed);
    const engine::DateTime clockStart =
        replay && timeline->clock ? *timeline->clock : engine::Clock::UtcNow().ToUniversalTime();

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
        // The run's seed, so that another seed gives other fills and failures (and a recording
        // meets the same ads again).
        sim.seed = seed;
        // With a window the player answers on the ad's own screen; headless runs follow the
        // scripted choice.
        sim.playerChoice = !options.adsChoice.empty() ? *game::AdsSetup::ParsePlayerChoice(options.adsChoice)
                           : window                   ? game::SimPlayerChoice::Manual
                                                      : game::SimPlayerChoice::Watch;
        game::AdsSetup::simulator = sim;
    }
    if (options.wave >= 0) game::BattleWave::sizeForRun = options.wave;

    // The headless player is for headless runs (or when asked for); a window is a person's. A
    // timeline is the player's own input, so no one presses buttons beside it.
    const bool bot = !timeline && (headless || options.bot);
    // Screenshots step like headless runs, so the same command gives the same picture. The game's
    // clock follows the frames' real steps, in a window too: a run on a fixed step repeats frame
    // for frame, dates included, and so does a window's session played back from its recording.
    const bool fixedStep = headless || screenshot;
    engine::Clock::FollowFrameTime(clockStart);

    // The core scene alone: start-up shows the splash, then the home screen over the home area
    // (or, for a battle start, goes straight into a battle).
    if (!engine::SceneManager::LoadSceneImmediate(kCoreScene)) return 1;
    if (game::GameUIManager* ui = game::GameUIManager::instance.Get()) ui->battleAtStart = start == "battle";
    HeadlessPlayer* player = nullptr;
    if (bot) {
        player = engine::GameObject::Create("HeadlessPlayer")->AddComponent<HeadlessPlayer>();
        player->seed = seed;
        player->battles = options.battles;
        for (const std::string& item : options.plan) {
            if (item == "later" || item == "back") {
                player->updateAnswer = item == "back" ? HeadlessPlayer::UpdateAnswer::Back : HeadlessPlayer::UpdateAnswer::Later;
            } else if (auto p = HeadlessPlayer::PlanFromName(item)) {
                player->plan.push_back(*p);
            }
        }
    }
    std::optional<SessionReplay> sessionReplay;
    if (replay) {
        engine::Input::PlayScript(*timeline);  // from the first frame, as it was recorded
        sessionReplay.emplace(*timeline);
    } else if (timeline) {
        PlayFromFirstPlay(*timeline, start == "home");  // from the first frame of play
    }
    std::optional<SessionRecorder> recorder;
    if (!options.recordFile.empty()) {
        recorder.emplace();
        recorder->Begin();
        engine::Input::StartRecording();
    }
    if (!options.items.empty())
        engine::GameObject::Create("ItemChoices")->AddComponent<ItemChoices>()->choices = options.items;

    int frames = options.frames;
    // A plan of update answers alone ("later") plays the seed's battles, which never end by
    // themselves.
    const bool playerEnds = bot && (options.battles > 0 || !player->plan.empty());
    if (frames < 0 && replay) frames = timeline->frames ? *timeline->frames : timeline->lastFrame() + 1 + kReplayTail;
    if (frames < 0 && headless && !playerEnds) frames = Options::kDefaultHeadlessFrames;
    if (frames < 0 && screenshot) frames = Options::kDefaultScreenshotFrames;

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int framesRun = 0;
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
        float dt = step;
        if (!fixedStep) {
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        if (sessionReplay) dt = sessionReplay->Frame(i, dt);
        if (recorder) recorder->Frame(i, dt, fixedStep);
        engine.Step(dt);
        ++framesRun;
        if (options.reportEvery > 0 && (i + 1) % options.reportEvery == 0) std::cout << ReportLine(i + 1) << std::endl;
        const bool lastFrame = frames >= 0 && i + 1 == frames;
        if (screenshot && lastFrame) break;  // read back before the buffers swap
        if (window) window->Present();
    }
    int status = 0;
    if (screenshot && !engine::RendererModule::Get().SaveScreenshot(options.screenshot)) status = 1;
    if (HeadlessPlayer::Failed()) status = 3;
    if (window) window->SaveGeometry();  // stored by the quit notification's save
    if (recorder) {
        const engine::InputScript recorded = recorder->Finish(engine::Input::StopRecording(), seed, step, start, clockStart, framesRun);
        std::string why;
        if (!engine::Files::WriteAtomically(options.recordFile, recorded.ToJson(), why)) {
            std::cerr << "grimfield: --record: " << why << "\n";
            status = status ? status : 1;
        }
    }
    engine.SendApplicationQuit();
    return status;
}

}  // namespace app
