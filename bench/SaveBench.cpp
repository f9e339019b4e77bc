// Writing then reading a profile with 1,500 item records, in memory. Counters:
//   us_per_round_trip   microseconds for one SaveFile::Write followed by one SaveFile::Read
//   vs_platform         how many times faster than the platform's own serializer, which takes
//                       about 33 ms for the same round trip on the development machines (the
//                       target is at least 100)
//   vs_copy             round trip time / the time to deep-copy the same graph (the in-run
//                       baseline: the least any load can cost is building the records)
//   bytes               size of the written file

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "game/persistence/SaveFile.h"

namespace {

constexpr double kPlatformRoundTripMicroseconds = 33'000;

game::GameData Profile(int items) {
    game::GameData data;
    data.user->level = 42;
    data.user->SetTotalCoin(12'345);
    data.user->SetSession(17);
    // As the data manager saves them: the catalog's save records carry id and the item
    // states, every other field at its default.
    for (int i = 0; i < items; ++i) {
        auto item = std::make_shared<game::SaveData>();
        item->id = "item_" + std::to_string(i);
        item->isUnlocked = true;
        item->isSelected = i == 0;
        item->count = i % 5;
        item->unlockPay = i % 3;
        data.itemsIngame->push_back(std::move(item));
    }
    return data;
}

std::shared_ptr<game::GameData> DeepCopy(const game::GameData& data) {
    auto copy = std::make_shared<game::GameData>();
    copy->user = std::make_shared<game::UserData>(*data.user);
    for (const auto& item : *data.itemsIngame) copy->itemsIngame->push_back(std::make_shared<game::SaveData>(*item));
    return copy;
}

void BM_SaveLoadRoundTrip(benchmark::State& state) {
    const game::GameData data = Profile(static_cast<int>(state.range(0)));
    using Clock = std::chrono::steady_clock;
    Clock::duration roundTrip{};
    size_t bytes = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::string file = game::SaveFile::Write(data);
        auto loaded = game::SaveFile::Read(file);
        roundTrip += Clock::now() - t0;
        benchmark::DoNotOptimize(loaded);
        if (loaded->itemsIngame->size() != data.itemsIngame->size()) state.SkipWithError("the items did not come back");
        bytes = file.size();
    }
    // The baseline in its own pass, so that neither loop warms the caches for the other.
    const int64_t copies = std::max<int64_t>(state.iterations(), 1);
    auto c0 = Clock::now();
    for (int64_t i = 0; i < copies; ++i) {
        auto copied = DeepCopy(data);
        benchmark::DoNotOptimize(copied);
    }
    Clock::duration copy = Clock::now() - c0;
    double us = std::chrono::duration<double, std::micro>(roundTrip).count() / static_cast<double>(state.iterations());
    double copyUs = std::chrono::duration<double, std::micro>(copy).count() / static_cast<double>(copies);
    state.counters["us_per_round_trip"] = us;
    state.counters["vs_platform"] = kPlatformRoundTripMicroseconds / us;
    state.counters["vs_copy"] = us / copyUs;
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveLoadRoundTrip)->Name("SaveLoadRoundTrip")->Arg(1500)->Unit(benchmark::kMicrosecond);

}  // namespace
