// Costs of the UI toolkit, each against a plain baseline in the same run. Counters:
//   ratio             ours / baseline
//   *_ns              nanoseconds per item
//   allocs_per_frame  heap allocations in one steady frame

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/StandardModules.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/RectTransform.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ns(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }
constexpr float kFrame = 1.0f / 60.0f;

// A HUD-like canvas: `n` images in 10 rows of panels, each row a layout group with a text.
struct HudWorld {
    engine::Engine engine;
    std::vector<engine::Rect> plainRects;
    explicit HudWorld(int n) {
        engine::InstallStandardModules(engine);
        engine::Screen::SetSize(1920, 1080);
        auto* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        canvas->AddComponent<engine::ui::CanvasScaler>();
        int perRow = n / 10;
        for (int row = 0; row < 10; ++row) {
            auto* panel = engine::GameObject::Create("Row", canvas->transform());
            engine::ui::RectTransform::Of(panel)->Set({0, 0}, {1, 0}, {0.5f, 0}, {0, row * 100.0f}, {0, 90});
            panel->AddComponent<engine::ui::HorizontalLayoutGroup>()->spacing = 4;
            auto* label = engine::GameObject::Create("Label", panel->transform())->AddComponent<engine::ui::Text>();
            label->SetText("Ammo 30/120");
            for (int i = 0; i < perRow; ++i) {
                auto* go = engine::GameObject::Create("Icon", panel->transform());
                go->AddComponent<engine::ui::Image>();
                engine::ui::RectTransform::Of(go)->SetSizeDelta({16, 80});
            }
        }
        engine::GameObject::Create("Stick", canvas->transform())->AddComponent<engine::ui::OnScreenJoystick>();
        engine.Step(kFrame);
        engine.Step(kFrame);
        for (auto* img : engine::Object::FindObjectsOfType<engine::ui::Image>())
            plainRects.push_back(img->rectTransform()->ScreenRect());
    }
};

// A steady frame of a HUD with 500 images in layout rows, against nothing: allocations matter.
void BM_UISteadyFrame(benchmark::State& state) {
    engine::Debug::SetConsoleEnabled(false);
    HudWorld w(500);
    Clock::duration busy{};
    std::uint64_t frames = 0, allocs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::uint64_t a0 = bench::AllocationCount();
        w.engine.Step(kFrame);
        allocs += bench::AllocationCount() - a0;
        busy += Clock::now() - t0;
        ++frames;
    }
    state.counters["frame_ns"] = Ns(busy) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_UISteadyFrame)->Unit(benchmark::kMicrosecond);

// One UI raycast over 500 targets, against testing the same 500 screen rectangles in a loop.
void BM_UIRaycast(benchmark::State& state) {
    HudWorld w(500);
    Clock::duration ours{}, base{};
    std::uint64_t calls = 0;
    int hits = 0, plainHits = 0;
    engine::Vector2 p(410, 250);  // an icon of the third row
    for (auto _ : state) {
        auto t0 = Clock::now();
        hits += engine::ui::EventSystem::RaycastTop(p) != nullptr;
        auto t1 = Clock::now();
        const engine::Rect* top = nullptr;
        for (const auto& r : w.plainRects)
            if (r.Contains(p)) top = &r;
        benchmark::DoNotOptimize(top);
        plainHits += top != nullptr;
        auto t2 = Clock::now();
        ours += t1 - t0;
        base += t2 - t1;
        ++calls;
    }
    state.counters["ours_ns"] = Ns(ours) / static_cast<double>(calls);
    state.counters["plain_ns"] = Ns(base) / static_cast<double>(calls);
    state.counters["ratio"] = Ns(ours) / Ns(base);
    state.counters["hit"] = hits > 0;
    state.counters["plain_hit"] = plainHits > 0;
    state.counters["targets"] = static_cast<double>(w.plainRects.size());
}
BENCHMARK(BM_UIRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace
