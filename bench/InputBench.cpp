// Reading an input timeline written backwards, against the same timeline written forwards, in
// the same run. Counters:
//   ms_backwards   milliseconds to parse N entries in descending frame order
//   vs_forwards    that time / the time for the same entries in ascending order (about 1 when
//                  the entries are sorted once; inserting each at its place made it grow with N)

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/input/InputScript.h"

namespace {

std::string Timeline(int entries, bool backwards) {
    std::string json = "[";
    for (int i = 0; i < entries; ++i) {
        const int frame = backwards ? entries - 1 - i : i;
        json +=
            "{\"frame\": " + std::to_string(frame) + ", \"key\": \"W\", \"down\": " + (i % 2 ? "true" : "false") + "},";
    }
    json.back() = ']';
    return json;
}

void BM_TimelineBackwards(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string backwards = Timeline(n, true), forwards = Timeline(n, false);
    using Clock = std::chrono::steady_clock;
    Clock::duration back{}, forth{};
    std::string error;
    for (auto _ : state) {
        // Interleaved, so both see the same machine.
        auto t0 = Clock::now();
        auto a = engine::InputScript::Parse(backwards, error);
        auto t1 = Clock::now();
        auto b = engine::InputScript::Parse(forwards, error);
        auto t2 = Clock::now();
        back += t1 - t0;
        forth += t2 - t1;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        if (!a || !b || a->events().size() != static_cast<size_t>(n)) state.SkipWithError("the timeline did not parse");
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ms_backwards"] = std::chrono::duration<double, std::milli>(back).count() / iterations;
    state.counters["vs_forwards"] =
        std::chrono::duration<double>(back).count() / std::chrono::duration<double>(forth).count();
}
BENCHMARK(BM_TimelineBackwards)->Name("TimelineBackwards")->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
