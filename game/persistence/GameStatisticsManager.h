#pragma once
// Per-battle and lifetime statistics, kept from the game states: battles played, wins,
// streaks, play time, the player's level, and the coins the result screen pays for the last
// battle. All fields are class-wide. Main thread only.

#include <cstdint>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "game/core/GameState.h"

namespace game {

class GameStatisticsManager : public engine::Behaviour {
public:
    static constexpr int32_t kInitialGoldEarn = 50;
    static constexpr int32_t kGoldEarnOnWin = 1000;

    static inline int32_t goldEarn = kInitialGoldEarn;
    static inline int32_t gemEarn = 0;
    static inline int32_t score = -1;
    static inline int32_t perfect = -1;
    static inline engine::Event<int32_t> OnScoreChanged;
    static inline engine::Event<int32_t> OnPerfectChanged;
    static inline engine::DateTime TimePlayInGameStart;

    // Calls the debug tools and the UI manager answer: refresh the win/lose display, and drop
    // the screenshot kept from the last battle. Nothing happens until they subscribe.
    static inline engine::Event<> OnRefreshWinLoseDisplay;
    static inline engine::Event<> OnDeleteLastScreenshot;

    static int32_t Score() { return score; }
    static void SetScore(int32_t value);
    static int32_t Perfect() { return perfect; }
    static void SetPerfect(int32_t value);
    // Whole seconds (fraction cut off) from TimePlayInGameStart to now.
    static int64_t TimePlayInGameEnd();

    // Subscribes to the state changes for good.
    void Awake() override;

private:
    void OnStateChanged(GameState current, GameState last, const engine::Any& data);
    static void AddPlayTime();
    static void StepLevel();
    static void ResetEvents();

    static inline engine::ResetHook reset_{[] {
        goldEarn = kInitialGoldEarn;
        gemEarn = 0;
        score = -1;
        perfect = -1;
        TimePlayInGameStart = engine::DateTime();
        OnRefreshWinLoseDisplay.Clear();
        OnDeleteLastScreenshot.Clear();
        ResetEvents();
    }};
};

}  // namespace game
