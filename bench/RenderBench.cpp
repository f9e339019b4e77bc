// The battle level drawn off screen at 1280 x 720 (Mesa's software GL) with a horde of posed
// figures in front of the player's eye (bench/HordeScene.h), at the High quality setting
// (levels of detail, sun shadows). Each iteration draws the horde of N figures and, as its
// baseline in the same run, the same scene with only the nearest 50 enabled. Counters:
//   frame_ms     wall time of a whole frame with N figures until the rasteriser is done
//                (engine step included)
//   base_ms      the same with 50 figures
//   ratio        frame_ms / base_ms (target: at most 2.5 at 500 figures)
//   draw_calls   GL draw calls per frame, shadow pass included (target: the same at every N)
//   base_calls   the same with 50 figures
//   full, reduced, impostor   figures in view drawn at each level of detail
//   build_ms     CPU time walking the world into instance lists
//   submit_ms    CPU time issuing the frame's GL calls
//   bare_ratio   (build + submit) / the same GL calls issued again from the built lists
//   allocs       heap allocations per frame of N figures (the engine and the renderer's side;
//                Mesa's own are counted too)
// BM_RenderHordeShadows interleaves frames with the sun's shadows on and off:
//   shadow_share (frame with shadows - frame without) / frame with shadows (target: at most
//                0.3 at 200 figures)

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/HordeScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/runtime/StandardModules.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr int kBaseFigures = 50;

struct Scene {
    engine::Engine engine;
    std::unique_ptr<engine::Window> window;
    bench::Horde horde;
    float t = 0;

    bool Open(benchmark::State& state, int count) {
        engine::InstallStandardModules(engine);
        engine::WindowDef def;
        def.offscreen = true;
        std::string why;
        window = engine::Window::Open(def, &why);
        if (!window) {
            state.SkipWithError(("no off-screen GL: " + why).c_str());
            return false;
        }
        engine::RendererModule::Get().SetQualityLevel(2);
        horde = bench::BuildHorde(count);
        for (int i = 0; i < 10; ++i) Frame();  // warm caches, textures, shaders, impostors
        return true;
    }
    // The figures after the first `count` stop drawing (the block fills from the front row).
    void Enable(int count) {
        for (size_t i = 0; i < horde.figures.size(); ++i)
            horde.figures[i].hips->GetComponent<engine::FigureRenderer>()->SetEnabled(static_cast<int>(i) < count);
    }
    // One whole frame, in ms.
    double Frame() {
        auto f0 = Clock::now();
        horde.Pose(t += 1.0f / 60);
        engine.Step(1.0f / 60);
        engine::RendererModule::Get().Finish();
        return Ms(Clock::now() - f0);
    }
};

void BM_RenderHorde(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene;
    if (!scene.Open(state, count)) return;
    engine::RendererModule& renderer = engine::RendererModule::Get();
    double frame = 0, base = 0, build = 0, submit = 0, bare = 0;
    std::uint64_t allocs = 0;
    engine::RenderStats stats, baseStats;
    for (auto _ : state) {
        scene.Enable(kBaseFigures);
        base += scene.Frame();
        baseStats = renderer.stats();
        scene.Enable(count);
        scene.Frame();  // the figures come back into the render lists
        const std::uint64_t a0 = bench::AllocationCount();
        frame += scene.Frame();
        allocs += bench::AllocationCount() - a0;
        stats = renderer.stats();
        build += renderer.lastBuildMilliseconds();
        submit += renderer.lastSubmitMilliseconds();
        bare += renderer.ReplayLastFrame();
        renderer.Finish();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame / n;
    state.counters["base_ms"] = base / n;
    state.counters["ratio"] = frame / std::max(base, 1e-9);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["base_calls"] = baseStats.drawCalls;
    state.counters["full"] = stats.figuresFull;
    state.counters["reduced"] = stats.figuresReduced;
    state.counters["impostor"] = stats.figuresImpostor;
    state.counters["build_ms"] = build / n;
    state.counters["submit_ms"] = submit / n;
    state.counters["bare_ratio"] = (build + submit) / std::max(bare, 1e-9);
    state.counters["allocs"] = static_cast<double>(allocs) / n;
}
BENCHMARK(BM_RenderHorde)->Arg(200)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RenderHordeShadows(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene;
    if (!scene.Open(state, count)) return;
    engine::RendererModule& renderer = engine::RendererModule::Get();
    const engine::RenderQuality high = engine::RenderQuality::ForLevel(2);
    engine::RenderQuality unshadowed = high;
    unshadowed.shadows = false;
    double with = 0, without = 0;
    int shadowCalls = 0, casters = 0;
    for (auto _ : state) {
        renderer.SetQuality(unshadowed);
        without += scene.Frame();
        renderer.SetQuality(high);
        with += scene.Frame();
        shadowCalls = renderer.stats().shadowDrawCalls;
        casters = renderer.stats().shadowCasters;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = with / n;
    state.counters["unshadowed_ms"] = without / n;
    state.counters["shadow_share"] = (with - without) / std::max(with, 1e-9);
    state.counters["shadow_calls"] = shadowCalls;
    state.counters["casters"] = casters;
}
BENCHMARK(BM_RenderHordeShadows)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
