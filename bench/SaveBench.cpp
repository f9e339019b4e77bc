// Writing then reading a profile with 1,500 item records, in memory, against the platform's own
// serializer (BinaryFormatter under mono, bench/SavePeer.cs) on the same profile, measured in
// the same run. The peer is built with mcs on first use when mono is installed (Debian's
// mono-runtime and mono-mcs); without them the label says so and there is no ratio. Counters:
//   us_per_round_trip   microseconds for one SaveFile::Write followed by one SaveFile::Read
//   platform_us         the same round trip through the platform's serializer (the target is at
//                       least 200 times ours)
//   vs_platform         platform_us / us_per_round_trip
//   vs_copy             round trip time / the time to deep-copy the same graph (the least any
//                       load can cost is building the records)
//   bytes               size of the written file

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "game/persistence/SaveFile.h"

namespace {

namespace fs = std::filesystem;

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

// --- the platform's serializer ---------------------------------------------------------------

std::optional<fs::path> OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs `command`; its standard output, or nullopt when it fails.
std::optional<std::string> Output(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

std::string Field(const std::string& output, const std::string& key) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + " ")) return line.substr(key.size() + 1);
    return {};
}

struct Platform {
    double us = 0;        // 0: not measured
    std::string label;
};

// The peer's round trip on `file` (the profile as the game writes it): built, run once per
// process, and its answer kept for every repetition.
const Platform& PlatformRoundTrip(const std::string& file) {
    static const Platform platform = [&] {
        Platform p;
        const auto mono = OnPath("mono");
        const auto mcs = OnPath("mcs");
        if (!mono || !mcs) {
            p.label = "platform serializer not measured: mono and mcs are not installed "
                      "(Debian packages mono-runtime and mono-mcs)";
            return p;
        }
        const fs::path dir = fs::path(GRIMFIELD_BENCH_BINARY_DIR) / "save-peer";
        const fs::path source = fs::path(GRIMFIELD_BENCH_SOURCE_DIR) / "SavePeer.cs";
        // The assembly's name is the library name the game's files record.
        const fs::path exe = dir / "Assembly-CSharp.exe";
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (!fs::exists(exe) || fs::last_write_time(exe, ec) < fs::last_write_time(source, ec)) {
            if (!Output(Quoted(*mcs) + " -optimize+ -nowarn:169,414,649 -out:" + Quoted(exe) + " " + Quoted(source) +
                        " >&2")) {
                p.label = "platform serializer not measured: mcs could not build " + source.string();
                return p;
            }
        }
        const fs::path profile = dir / "profile.gd";
        std::ofstream(profile, std::ios::binary) << file;
        const auto out = Output(Quoted(*mono) + " " + Quoted(exe) + " " + Quoted(profile) + " 3");
        if (!out || Field(*out, "us_per_round_trip").empty()) {
            p.label = "platform serializer not measured: the peer failed";
            return p;
        }
        p.us = std::strtod(Field(*out, "us_per_round_trip").c_str(), nullptr);
        p.label = "platform: mono BinaryFormatter, " + Field(*out, "items") + " items, " +
                  (Field(*out, "same_bytes") == "true" ? "the same bytes" : "other bytes");
        return p;
    }();
    return platform;
}

void BM_SaveLoadRoundTrip(benchmark::State& state) {
    const game::GameData data = Profile(static_cast<int>(state.range(0)));
    const Platform& platform = PlatformRoundTrip(game::SaveFile::Write(data));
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
    if (platform.us > 0) {
        state.counters["platform_us"] = platform.us;
        state.counters["vs_platform"] = platform.us / us;
    }
    state.counters["vs_copy"] = us / copyUs;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(platform.label);
}
BENCHMARK(BM_SaveLoadRoundTrip)->Name("SaveLoadRoundTrip")->Arg(1500)->Unit(benchmark::kMicrosecond);

}  // namespace
