/*
 * Decides the outcome of an ad request when it is made and delivers it later from Update, through
 * the callbacks passed in. Each format has a slot that goes from loading to ready and is emptied
 * by Show, while both formats share a single play, so one ad runs at a time. Outcomes come from
 * the slot's script queues first, then from the seeded generator. State changes before a callback
 * runs, because callbacks may call back into the simulator.
 */
#include "game/ads/AdNetworkSimulator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace game {

void AdNetworkSimulator::Awake() {
    if (!RegisterInstance()) engine::Debug::LogWarning("[AdSimulator] a second simulator is ignored");
}

void AdNetworkSimulator::Configure(const AdSimulatorSettings& settings) {
    settings_ = settings;
    // Restarts the random sequence: the same seed and the same order of requests give the same
    // outcomes.
    rng_.seed(settings.seed);
}

void AdNetworkSimulator::ScriptLoad(SimAdFormat format, SimScriptedLoad load) { SlotOf(format).scriptedLoads.push_back(load); }
void AdNetworkSimulator::ScriptShow(SimAdFormat format, SimScriptedShow show) { SlotOf(format).scriptedShows.push_back(show); }

bool AdNetworkSimulator::Load(SimAdFormat format, SimNetworkCallbacks callbacks) {
    Slot& slot = SlotOf(format);
    if (slot.loading || slot.ready) return false;
    const SimAdFormatSettings& fs = FormatSettings(format);
    SimScriptedLoad load;
    if (!slot.scriptedLoads.empty()) {
        load = slot.scriptedLoads.front();
        slot.scriptedLoads.pop_front();
    } else {
        // One roll covers both kinds of failure and a second decides the fill. With the defaults,
        // r below 0.02 times out and below 0.07 is an error; the other 93% find an ad nine times
        // in ten, about 84% of unscripted loads.
        const float r = Roll();
        if (r < fs.loadTimeoutRate)
            load.result = SimLoadResult::TimedOut;
        else if (r < fs.loadTimeoutRate + fs.loadFailureRate)
            load.result = SimLoadResult::Error;
        else if (Roll() >= fs.fillRate)
            load.result = SimLoadResult::NoFill;
    }
    slot.loading = true;
    slot.loadResult = load.result;
    slot.loadRemaining = load.latency >= 0 ? load.latency
                         : load.result == SimLoadResult::TimedOut ? fs.loadTimeout
                                                                  : fs.loadLatency;
    slot.loadCallbacks = std::move(callbacks);
    return true;
}

bool AdNetworkSimulator::IsReady(SimAdFormat format) const { return SlotOf(format).ready; }
bool AdNetworkSimulator::IsLoading(SimAdFormat format) const { return SlotOf(format).loading; }

bool AdNetworkSimulator::Show(SimAdFormat format, SimNetworkCallbacks callbacks) {
    Slot& slot = SlotOf(format);
    if (!slot.ready || play_) return false;
    // The request itself uses up the ad, so a show that fails to open also needs a new load.
    slot.ready = false;
    Play p;
    p.format = format;
    p.callbacks = std::move(callbacks);
    if (!slot.scriptedShows.empty()) {
        p.show = slot.scriptedShows.front();
        slot.scriptedShows.pop_front();
    } else {
        // The choice is copied into the play, so a later SetPlayerChoice affects the next ad, not
        // this one.
        p.show.fails = Roll() < FormatSettings(format).showFailureRate;
        p.show.choice = settings_.playerChoice;
    }
    p.length = FormatSettings(format).adLength;
    p.skippableAfter = FormatSettings(format).skippableAfter;
    play_ = std::move(p);
    return true;
}

std::optional<AdNetworkSimulator::Showing> AdNetworkSimulator::CurrentAd() const {
    if (!play_ || !play_->started) return std::nullopt;
    return Showing{play_->format, play_->elapsed, play_->length, play_->skippableAfter};
}

bool AdNetworkSimulator::Close() {
    auto ad = CurrentAd();
    if (!ad || !ad->CanClose()) return false;
    Finish(true);
    return true;
}

void AdNetworkSimulator::Click() {
    if (!play_ || !play_->started) return;
    play_->clicked = true;
    // Called through a copy, because the callback may call Close, which destroys the play holding
    // the original.
    if (auto cb = play_->callbacks.onClicked) cb();
}

void AdNetworkSimulator::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    // Loads advance before the play, so a load requested from a close callback starts counting
    // down in the next frame.
    AdvanceLoad(SimAdFormat::Interstitial, dt);
    AdvanceLoad(SimAdFormat::Rewarded, dt);
    AdvancePlay(dt);
}

void AdNetworkSimulator::AdvanceLoad(SimAdFormat format, float dt) {
    Slot& slot = SlotOf(format);
    if (!slot.loading) return;
    slot.loadRemaining -= dt;
    if (slot.loadRemaining > 0) return;
    slot.loading = false;
    // Taken out of the slot after loading is cleared, so a failure callback can start a new load
    // straight away.
    SimNetworkCallbacks cb = std::move(slot.loadCallbacks);
    switch (slot.loadResult) {
        case SimLoadResult::Filled:
            slot.ready = true;
            if (cb.onLoaded) cb.onLoaded();
            break;
        case SimLoadResult::NoFill:
            if (cb.onLoadFailed) cb.onLoadFailed("no fill");
            break;
        case SimLoadResult::Error:
            if (cb.onLoadFailed) cb.onLoadFailed("network error");
            break;
        case SimLoadResult::TimedOut:
            if (cb.onLoadFailed) cb.onLoadFailed("load timed out");
            break;
    }
}

void AdNetworkSimulator::AdvancePlay(float dt) {
    if (!play_) return;
    if (!play_->started) {
        // The frame after the request: the ad fails to open or covers the screen.
        if (play_->show.fails) {
            auto cb = std::move(play_->callbacks.onShowFailed);
            play_.reset();
            if (cb) cb("show failed");
            return;
        }
        play_->started = true;
        if (auto cb = play_->callbacks.onDisplayed) cb();
        return;
    }
    play_->elapsed += dt;
    Play& p = *play_;
    // Marks the end of the ad for both formats, once; only the rewarded format reports it.
    if (!p.rewarded && p.elapsed >= p.length) {
        p.rewarded = true;
        if (p.format == SimAdFormat::Rewarded && p.callbacks.onRewarded) {
            auto cb = p.callbacks.onRewarded;
            cb();
            if (!play_) return;
        }
    }
    Play& q = *play_;
    switch (q.show.choice) {
        case SimPlayerChoice::Manual:
            return;
        case SimPlayerChoice::Click:
            if (!q.clicked && q.elapsed >= settings_.clickAfter) Click();
            [[fallthrough]];
        case SimPlayerChoice::Watch:
            // The click callback may already have closed the ad, so the play is checked again.
            if (play_ && play_->rewarded) Finish(true);
            return;
        case SimPlayerChoice::Close: {
            const Showing s{q.format, q.elapsed, q.length, q.skippableAfter};
            // The later of the two times wins: with skippableAfter 5, closeAfter 3 closes at 5
            // seconds and closeAfter 8 at 8. A negative value becomes 0 and adds no wait.
            const float wanted = std::max(q.show.closeAfter, 0.0f);
            if (s.CanClose() && q.elapsed >= wanted) Finish(true);
            return;
        }
    }
}

void AdNetworkSimulator::Finish(bool) {
    if (!play_) return;
    auto cb = std::move(play_->callbacks.onClosed);
    play_.reset();
    if (cb) cb();
}

}  // namespace game
