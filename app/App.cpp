#include "app/App.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "app/CoreScene.h"
#include "app/HeadlessBot.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/StandardModules.h"

namespace app {

namespace {
std::atomic<bool> g_stop{false};
extern "C" void OnSignal(int) { g_stop = true; }
}  // namespace

int RunGame(const Options& options) {
    if (!options.dataDir.empty()) engine::Paths::SetDataDirectory(options.dataDir);
    g_stop = false;
    auto previousInt = std::signal(SIGINT, OnSignal);
    auto previousTerm = std::signal(SIGTERM, OnSignal);

    int frames = options.frames;
    {
        engine::Engine engine;
        engine::InstallStandardModules(engine);
        RegisterScenes();
        if (!engine::SceneManager::LoadSceneImmediate(kCoreScene)) return 1;
        engine::GameObject::Create("HeadlessBot")->AddComponent<HeadlessBot>();

        if (!options.headless)
            engine::Debug::Log("[App] This build has no window yet: running without one, in real time.");
        if (frames < 0) frames = Options::kDefaultHeadlessFrames;

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        for (int i = 0; i < frames && !g_stop && !engine::Application::quitRequested(); ++i) {
            if (options.headless) {
                engine.Step(options.step);
                continue;
            }
            // Real time, paced to the target frame rate (60 when none is set).
            int fps = engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate() : 60;
            auto frameEnd = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(frameEnd);
            auto now = Clock::now();
            engine.Step(std::chrono::duration<float>(now - last).count());
            last = now;
        }
        engine.SendApplicationQuit();
    }

    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    return 0;
}

}  // namespace app
