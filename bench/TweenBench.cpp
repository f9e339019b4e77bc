// Cost of advancing tweens, against the bare lerp they do, to keep the manager's overhead
// per tween per frame in view. BENCHMARK_MAIN lives elsewhere.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/tween/Tween.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no tween finishes however many iterations the library picks.
constexpr float kDuration = 1.0e7f;

void BM_TweenFloatUpdate(benchmark::State& state) {
    engine::TweenManager manager;
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        manager.To<float>([v] { return *v; }, [v](float x) { *v = x; }, static_cast<float>(i), kDuration)
            ->SetEase(engine::Ease::Linear);
    }
    manager.Update(0.0f, 0.0f);  // read start values outside the timed loop
    for (auto _ : state) {
        manager.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenFloatUpdate);

// The same arithmetic on plain structs: elapsed += dt, t = elapsed / duration, lerp, store.
struct PlainTween {
    float* value;
    float start;
    float end;
    float elapsed;
    float duration;
};

void BM_PlainLerpBaseline(benchmark::State& state) {
    std::vector<float> values(kTweens, 0.0f);
    std::vector<PlainTween> tweens;
    tweens.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i)
        tweens.push_back({&values[static_cast<std::size_t>(i)], 0.0f, static_cast<float>(i), 0.0f, kDuration});
    for (auto _ : state) {
        for (auto& t : tweens) {
            t.elapsed += kFrame;
            const float p = t.elapsed / t.duration;
            *t.value = t.start + (t.end - t.start) * p;
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_PlainLerpBaseline);

}  // namespace
