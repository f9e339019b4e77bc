#pragma once
// A seeded stand-in for an ad network, behind the adapters when the game runs with the
// simulator (--ads=sim). Per format it has a fill rate, a load latency, load failures and
// time-outs, show failures, an ad length and the time after which the ad may be closed. A
// rewarded ad grants its reward only when watched to the end. Everything runs in real time on
// the main thread, in Update: the game clock stands still while an ad covers the game.
// Tests queue scripted outcomes, which are used before the random ones.
//
// The full-screen placeholder ("simulated advertisement", countdown, close button) is drawn
// by the UI from CurrentAd() and calls Close() / Click(); without a UI the player's choice
// (watch, close, click) decides.

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/Singletons.h"

namespace game {

enum class SimAdFormat { Interstitial = 0, Rewarded = 1 };

// How the player treats an ad: watch it to the end, close it as soon as allowed, click it
// (then watch), or leave it to the UI's buttons.
enum class SimPlayerChoice { Watch = 0, Close = 1, Click = 2, Manual = 3 };

struct SimAdFormatSettings {
    float fillRate = 0.9f;          // share of loads that find an ad
    float loadLatency = 1.5f;       // seconds until a load answers
    float loadFailureRate = 0.05f;  // share of loads that fail with an error
    float loadTimeoutRate = 0.02f;  // share of loads that never answer in time
    float loadTimeout = 10;         // seconds after which such a load fails
    float showFailureRate = 0.02f;  // share of shows that fail to start
    float adLength = 15;            // seconds
    float skippableAfter = 5;       // seconds until the close button; < 0: only at the end
};

struct AdSimulatorSettings {
    uint32_t seed = 1;
    SimAdFormatSettings interstitial{};
    SimAdFormatSettings rewarded{0.9f, 1.5f, 0.05f, 0.02f, 10, 0.02f, 30, 5};
    SimPlayerChoice playerChoice = SimPlayerChoice::Watch;
    float clickAfter = 1;  // seconds into the ad when the player clicks (choice Click)
};

enum class SimLoadResult { Filled = 0, NoFill = 1, Error = 2, TimedOut = 3 };

struct SimScriptedLoad {
    SimLoadResult result = SimLoadResult::Filled;
    float latency = -1;  // < 0: the format's latency (or its time-out for TimedOut)
};

struct SimScriptedShow {
    bool fails = false;
    SimPlayerChoice choice = SimPlayerChoice::Watch;
    float closeAfter = -1;  // choice Close: seconds into the ad; < 0: as soon as allowed
};

// What the network reports; every call happens on the main thread.
struct SimNetworkCallbacks {
    std::function<void()> onLoaded;
    std::function<void(const std::string&)> onLoadFailed;
    std::function<void()> onDisplayed;
    std::function<void(const std::string&)> onShowFailed;
    std::function<void()> onClicked;
    std::function<void()> onRewarded;
    std::function<void()> onClosed;
};

class AdNetworkSimulator : public Singleton<AdNetworkSimulator, Duplicate::IsIgnored> {
public:
    static bool Active() { return static_cast<bool>(instance); }

    // Settings and seed; call before the first load.
    void Configure(const AdSimulatorSettings& settings);
    const AdSimulatorSettings& Settings() const { return settings_; }

    void ScriptLoad(SimAdFormat format, SimScriptedLoad load);
    void ScriptShow(SimAdFormat format, SimScriptedShow show);

    // False when a load already runs or an ad is loaded.
    bool Load(SimAdFormat format, SimNetworkCallbacks callbacks);
    bool IsReady(SimAdFormat format) const;
    bool IsLoading(SimAdFormat format) const;
    // False when no ad is loaded or one is showing.
    bool Show(SimAdFormat format, SimNetworkCallbacks callbacks);

    struct Showing {
        SimAdFormat format;
        float elapsed;
        float length;
        float skippableAfter;
        bool CanClose() const { return elapsed >= length || (skippableAfter >= 0 && elapsed >= skippableAfter); }
        float Remaining() const { return elapsed >= length ? 0 : length - elapsed; }
    };
    std::optional<Showing> CurrentAd() const;
    // The placeholder's buttons. Close is refused (false) until the ad may be closed.
    bool Close();
    void Click();
    void SetPlayerChoice(SimPlayerChoice choice) { settings_.playerChoice = choice; }

    void Awake() override;
    void Update() override;

private:
    struct Slot {
        std::deque<SimScriptedLoad> scriptedLoads;
        std::deque<SimScriptedShow> scriptedShows;
        bool loading = false;
        float loadRemaining = 0;
        SimLoadResult loadResult = SimLoadResult::Filled;
        SimNetworkCallbacks loadCallbacks;
        bool ready = false;
    };
    struct Play {
        SimAdFormat format;
        SimScriptedShow show;
        SimNetworkCallbacks callbacks;
        bool started = false;
        bool rewarded = false;
        bool clicked = false;
        float elapsed = 0;
        float length = 0;
        float skippableAfter = 0;
    };

    Slot& SlotOf(SimAdFormat f) { return slots_[static_cast<size_t>(f)]; }
    const Slot& SlotOf(SimAdFormat f) const { return slots_[static_cast<size_t>(f)]; }
    const SimAdFormatSettings& FormatSettings(SimAdFormat f) const {
        return f == SimAdFormat::Interstitial ? settings_.interstitial : settings_.rewarded;
    }
    float Roll() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }
    void AdvanceLoad(SimAdFormat format, float dt);
    void AdvancePlay(float dt);
    void Finish(bool closed);

    AdSimulatorSettings settings_;
    std::mt19937 rng_{1};
    std::array<Slot, 2> slots_;
    std::optional<Play> play_;
};

}  // namespace game
