// Posting an event through the bus against calling the same callbacks from a plain vector,
// for 1, 8 and 64 listeners, measured side by side in the same run. Counters:
//   ratio            bus time / plain-loop time (the target is at most 1.5)
//   allocs_per_post  heap allocations per post (the target is 0)

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Any.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/StandardModules.h"
#include "game/core/EventDispatcher.h"

namespace {

using game::EventCallback;
using game::EventDispatcher;
using game::EventID;

// A listener as the game writes them: a component that reads its payload.
struct HitCounter : engine::Behaviour {
    long long sum = 0;
    void OnHit(const engine::Any& p) {
        // The null test skips a payload that holds something other than an int, so a wrong type
        // adds nothing to the sum.
        if (const int* v = engine::any_cast<int>(&p)) sum += *v;
    }
};

// Each pass times a block of posts through the bus, then the same number of passes over a plain
// vector of the same callbacks, and the totals are divided at the end. Alternating the two inside
// one pass lets a slowdown of the machine fall on both sides.
void BM_PostVersusPlainLoop(benchmark::State& state) {
    const int listeners = static_cast<int>(state.range(0));
    engine::Engine engine;
    engine::InstallStandardModules(engine);
    EventDispatcher* bus = EventDispatcher::Instance();
    std::vector<EventCallback> plain;
    std::vector<HitCounter*> counters;
    for (int i = 0; i < listeners; ++i) {
        auto* c = engine::GameObject::Create("listener")->AddComponent<HitCounter>();
        counters.push_back(c);
        // One callback value goes to both the bus and the vector, so both sides reach the same
        // method on the same object. It is bound to a raw component pointer, so the component has
        // to stay alive through the loop; nothing here destroys it, and the engine is declared
        // before the loop.
        auto cb = EventCallback::Bind<&HitCounter::OnHit>(c);
        bus->RegisterListener(EventID::OnHit, cb);
        plain.push_back(cb);
    }
    // Built once outside the timed part, so the cost of making the payload is not counted here,
    // unlike in BM_PostRecord.
    const engine::Any payload = 7;
    // A single post is short next to a clock reading, so 256 of them share one pair of readings.
    constexpr int kBlock = 256;
    using Clock = std::chrono::steady_clock;
    Clock::duration busTime{}, plainTime{};
    std::uint64_t busAllocs = 0, posts = 0;

    for (auto _ : state) {
        auto t0 = Clock::now();
        // The counter is read inside the timed span, which adds two reads per block to the bus
        // time, not two per post.
        std::uint64_t a0 = bench::AllocationCount();
        for (int i = 0; i < kBlock; ++i) bus->PostEvent(EventID::OnHit, payload);
        std::uint64_t a1 = bench::AllocationCount();
        auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i)
            for (const auto& cb : plain) cb(payload);
        auto t2 = Clock::now();
        // t1 ends the bus span and starts the plain one, so no work falls between them unmeasured.
        busTime += t1 - t0;
        plainTime += t2 - t1;
        busAllocs += a1 - a0;
        posts += kBlock;
    }
    long long total = 0;
    // Using the sums keeps the additions from being optimised away. The plain loop alone adds 256
    // * 7 = 1792 to each listener per block.
    for (auto* c : counters) total += c->sum;
    benchmark::DoNotOptimize(total);

    auto ns = [](Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); };
    state.counters["bus_ns_per_post"] = ns(busTime) / static_cast<double>(posts);
    state.counters["plain_ns_per_post"] = ns(plainTime) / static_cast<double>(posts);
    // A ratio of total times, not a mean of per-block ratios. The floor of 1 ns keeps the divisor
    // from being zero.
    state.counters["ratio"] = ns(busTime) / std::max(1.0, ns(plainTime));
    state.counters["allocs_per_post"] = static_cast<double>(busAllocs) / static_cast<double>(posts);
}
BENCHMARK(BM_PostVersusPlainLoop)->Arg(1)->Arg(8)->Arg(64);

// A 40-byte record posted to 8 listeners, built by the sender on each post (inline in the payload,
// no box), against the same listeners called through typed delegates. The component shorthand
// (`EventDispatcherExtension::PostEvent(sender, ...)`) is measured as well: it reaches the bus through its
// lock-free current-instance read.
struct HitRecord {
    double damage;
    float point[3];
    float normal[3];
    int attacker;
    int weapon;
};
// 8 + 12 + 12 + 4 + 4 = 40 with no padding. A new field stops the build here, since the size is
// part of what is measured.
static_assert(sizeof(HitRecord) == 40);

struct RecordListener : engine::Behaviour {
    double sum = 0;
    void OnHit(const engine::Any& p) {
        if (const auto* r = engine::any_cast<HitRecord>(&p)) sum += r->damage + r->point[1];
    }
    // Does the same sum as OnHit without the cast, so the payload's type check is a cost of the
    // bus side alone.
    void OnHitTyped(const HitRecord& r) { sum += r.damage + r.point[1]; }
};

void BM_PostRecord(benchmark::State& state) {
    const bool shorthand = state.range(0) != 0;
    constexpr int kListeners = 8;
    engine::Engine engine;
    engine::InstallStandardModules(engine);
    EventDispatcher* bus = EventDispatcher::Instance();
    std::vector<engine::Delegate<const HitRecord&>> typed;
    std::vector<RecordListener*> listeners;
    for (int i = 0; i < kListeners; ++i) {
        auto* c = engine::GameObject::Create("listener")->AddComponent<RecordListener>();
        listeners.push_back(c);
        bus->RegisterListener(EventID::OnHit, EventCallback::Bind<&RecordListener::OnHit>(c));
        typed.push_back(engine::Delegate<const HitRecord&>::Bind<&RecordListener::OnHitTyped>(c));
    }
    // The first listener doubles as the sender, which the shorthand branch needs.
    const engine::Component* sender = listeners[0];
    constexpr int kBlock = 256;
    using Clock = std::chrono::steady_clock;
    Clock::duration busTime{}, typedTime{};
    std::uint64_t busAllocs = 0, posts = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::uint64_t a0 = bench::AllocationCount();
        for (int i = 0; i < kBlock; ++i) {
            // The record is rebuilt for each post with a changing damage, and the typed loop
            // builds the same values, so that cost is on both sides and wrapping it in an Any is
            // on one. With i = 0 a listener adds 1 + 1 = 2, with i = 255 it adds 257.
            HitRecord r{1.0 + i, {0, 1, 2}, {0, 0, 1}, i, 3};
            if (shorthand)
                game::EventDispatcherExtension::PostEvent(sender, EventID::OnHit, engine::Any(r));
            else
                bus->PostEvent(EventID::OnHit, engine::Any(r));
        }
        std::uint64_t a1 = bench::AllocationCount();
        auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            HitRecord r{1.0 + i, {0, 1, 2}, {0, 0, 1}, i, 3};
            for (const auto& d : typed) d(r);
        }
        auto t2 = Clock::now();
        busTime += t1 - t0;
        typedTime += t2 - t1;
        busAllocs += a1 - a0;
        posts += kBlock;
    }
    double total = 0;
    for (auto* c : listeners) total += c->sum;
    benchmark::DoNotOptimize(total);
    auto ns = [](Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); };
    state.counters["bus_ns_per_post"] = ns(busTime) / static_cast<double>(posts);
    state.counters["typed_ns_per_post"] = ns(typedTime) / static_cast<double>(posts);
    state.counters["ratio"] = ns(busTime) / std::max(1.0, ns(typedTime));
    state.counters["allocs_per_post"] = static_cast<double>(busAllocs) / static_cast<double>(posts);
}
// Argument 0 posts on the bus directly, 1 goes through the component shorthand.
BENCHMARK(BM_PostRecord)->ArgName("shorthand")->Arg(0)->Arg(1);

}  // namespace

// Registering and removing a listener with `range(0)` listeners on the id, as figures do when
// they are enabled and disabled in any order: each block removes 256 listeners picked at random
// and registers them again, then a frame ends (where removed registrations are squeezed out, so
// that cost is counted too). The same run measures 10 listeners, for the ratio. Counters:
//   ns_per_pair     one removal and one registration
//   ratio           against the same with 10 listeners (the target is about 1)
//   allocs_per_pair heap allocations per pair (the target is 0 once warm)
namespace {

struct Enlisted : engine::Behaviour {
    void OnHit(const engine::Any&) {}
};

struct Churn {
    static constexpr int kPairs = 256;
    engine::Engine engine;
    std::vector<EventCallback> callbacks;
    std::vector<std::uint32_t> picks;  // which listener each pair takes, chosen up front
    size_t next = 0;
    explicit Churn(int count) {
        engine::InstallStandardModules(engine);
        EventDispatcher* bus = EventDispatcher::Instance();
        for (int i = 0; i < count; ++i) {
            auto* l = engine::GameObject::Create("figure")->AddComponent<Enlisted>();
            callbacks.push_back(EventCallback::Bind<&Enlisted::OnHit>(l));
            bus->RegisterListener(EventID::OnHit, callbacks.back());
        }
        std::uint32_t seed = 12345;
        for (int i = 0; i < 64 * kPairs; ++i) {
            seed = seed * 1664525u + 1013904223u;
            picks.push_back((seed >> 8) % static_cast<std::uint32_t>(count));
        }
        for (int i = 0; i < 8; ++i) Block();  // warm: the lists and the index have their room
    }
    // Returns nanoseconds for kPairs pairs and their frame end.
    double Block() {
        EventDispatcher* bus = EventDispatcher::Instance();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPairs; ++i) {
            const EventCallback& cb = callbacks[picks[next]];
            next = (next + 1) % picks.size();
            bus->RemoveListener(EventID::OnHit, cb);
            bus->RegisterListener(EventID::OnHit, cb);
        }
        engine.Step(1.0f / 60.0f);
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
};

void BM_AddRemoveListener(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double ours = 0, few = 0;
    std::uint64_t allocs = 0, pairs = 0;
    for (auto _ : state) {
        {
            Churn c(count);
            std::uint64_t a0 = bench::AllocationCount();
            double spent = 0;
            for (int i = 0; i < 16; ++i) spent += c.Block();
            allocs += bench::AllocationCount() - a0;
            ours += spent;
        }
        {
            Churn c(10);
            for (int i = 0; i < 16; ++i) few += c.Block();
        }
        pairs += 16 * Churn::kPairs;
    }
    state.counters["ns_per_pair"] = ours / static_cast<double>(pairs);
    state.counters["ten_ns_per_pair"] = few / static_cast<double>(pairs);
    state.counters["ratio"] = ours / few;
    state.counters["allocs_per_pair"] = static_cast<double>(allocs) / static_cast<double>(pairs);
}
BENCHMARK(BM_AddRemoveListener)->Arg(10)->Arg(600)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
