// Writing then reading a profile with 1,500 item records, in memory. Counters:
//   us_per_round_trip   microseconds for one SaveFile::Write followed by one SaveFile::Read
//   vs_platform         how many times faster than the platform's own serializer, which takes
//                       about 33 ms for the same round trip on the development machines (the
//                       target is at least 100)
//   vs_copy             round trip time / the time to deep-copy the same graph (the in-run
//                       baseline: the least any load can cost is building the records)
//   bytes               size of the written file

#include <benchmark/benchmark.h>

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
    Clock::duration roundTrip{}, copy{};
    size_t bytes = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::string file = game::SaveFile::Write(data);
        auto loaded = game::SaveFile::Read(file);
        auto t1 = Clock::now();
        auto copied = DeepCopy(data);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(loaded);
        benchmark::DoNotOptimize(copied);
        if (loaded->itemsIngame->size() != data.itemsIngame->size()) state.SkipWithError("the items did not come back");
        bytes = file.size();
        roundTrip += t1 - t0;
        copy += t2 - t1;
    }
    double us = std::chrono::duration<double, std::micro>(roundTrip).count() / static_cast<double>(state.iterations());
    state.counters["us_per_round_trip"] = us;
    state.counters["vs_platform"] = kPlatformRoundTripMicroseconds / us;
    state.counters["vs_copy"] = static_cast<double>(roundTrip.count()) / static_cast<double>(copy.count());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveLoadRoundTrip)->Name("SaveLoadRoundTrip")->Arg(1500)->Unit(benchmark::kMicrosecond);

}  // namespace
