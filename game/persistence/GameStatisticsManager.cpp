// The statistics' state handler.

#include "game/persistence/GameStatisticsManager.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "game/core/GameStateManager.h"
#include "game/persistence/DataManager.h"

namespace game {

namespace {

// Streaks and the level have no positivity rule; they wrap as the platform's integers do
// rather than overflow.
int32_t Wrapped(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

}  // namespace

// Drops the subscribers of both events and leaves a placeholder in each, so that after a reset
// neither list is empty and Awake does not clear subscribers added before it ran.
void GameStatisticsManager::ResetEvents() {
    OnScoreChanged.Clear();
    OnPerfectChanged.Clear();
    // Both lists start with one callback that does nothing.
    OnScoreChanged.Add(engine::Delegate<int32_t>::From([](int32_t) {}));
    OnPerfectChanged.Add(engine::Delegate<int32_t>::From([](int32_t) {}));
}

void GameStatisticsManager::SetScore(int32_t value) {
    // An unchanged value raises no event. The new value is stored before the event goes out, so a
    // callback that reads Score() sees it.
    if (value == score) return;
    score = value;
    OnScoreChanged.Invoke(value);
}

void GameStatisticsManager::SetPerfect(int32_t value) {
    if (value == perfect) return;
    perfect = value;
    OnPerfectChanged.Invoke(value);
}

int64_t GameStatisticsManager::TimePlayInGameEnd() {
    return static_cast<int64_t>((engine::DateTime::Now() - TimePlayInGameStart).TotalSeconds());
}

void GameStatisticsManager::Awake() {
    // Runs the reset only while both lists are empty; a subscriber in either one is enough to keep
    // both as they are.
    if (OnScoreChanged.Empty() && OnPerfectChanged.Empty()) ResetEvents();
    GameStateManager::OnStateChanged += StateDelegate::Bind<&GameStatisticsManager::OnStateChanged>(this);
}

void GameStatisticsManager::AddPlayTime() {
    UserData* user = DataManager::UserData();
    if (!user) return;
    int64_t sum = user->TotalTimePlay() + TimePlayInGameEnd();
    // A sum below 1, as when the battle lasted under a second on a fresh profile or the clock was
    // set back, leaves the stored total untouched.
    if (sum >= 1) user->SetTotalTimePlay(sum);
}

void GameStatisticsManager::StepLevel() {
    UserData* user = DataManager::UserData();
    // -1 means no level was picked, so the win raises the profile's own level. Otherwise the
    // picked level moves on and returns to -1 on reaching the profile's: with level 7 and 5
    // picked, one win gives 6, the next gives 7 and so -1.
    if (DataManager::selectedLevel == -1) {
        if (user) user->level = Wrapped(user->level);
        return;
    }
    DataManager::selectedLevel = Wrapped(DataManager::selectedLevel);
    if (user && DataManager::selectedLevel == user->level) DataManager::selectedLevel = -1;
}

void GameStatisticsManager::OnStateChanged(GameState current, GameState, const engine::Any&) {
    UserData* user = DataManager::UserData();
    switch (current) {
        case GameState::Idle: OnRefreshWinLoseDisplay.Invoke(); break;
        case GameState::Init: OnDeleteLastScreenshot.Invoke(); break;
        case GameState::Play:
            // The count stays at its maximum instead of overflowing.
            if (user && user->TotalPlay() < std::numeric_limits<int64_t>::max()) user->SetTotalPlay(user->TotalPlay() + 1);
            // AddPlayTime measures from this moment when the battle reaches GameOver or Complete.
            TimePlayInGameStart = engine::DateTime::Now();
            break;
        case GameState::WaitGameOver:
            if (user) {
                // A loss ends a running win streak: with 3 wins in a row, both streaks go to 0 and
                // the line below makes the lose streak 1.
                if (user->WinStreak() >= 1) {
                    user->SetLoseStreak(0);
                    user->SetWinStreak(0);
                }
                user->SetLoseStreak(Wrapped(user->LoseStreak()));
            }
            // Set before the refresh event, so that a display reading goldEarn in its callback
            // gets this battle's value.
            goldEarn = 0;
            OnRefreshWinLoseDisplay.Invoke();
            break;
        case GameState::GameOver: AddPlayTime(); break;
        case GameState::WaitComplete: {
            if (user) {
                if (user->LoseStreak() >= 1) {
                    user->SetLoseStreak(0);
                    user->SetWinStreak(1);
                }
                user->SetWinStreak(Wrapped(user->WinStreak()));
            }
            goldEarn = kGoldEarnOnWin;
            StepLevel();
            std::string line = "Increase Level";
            // The lambda takes unsigned char because toupper is undefined for negative values
            // other than EOF.
            std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::toupper(c); });
            engine::Debug::Log(line);
            OnRefreshWinLoseDisplay.Invoke();
            break;
        }
        case GameState::Complete:
            if (user && user->TotalWin() < std::numeric_limits<int32_t>::max()) user->SetTotalWin(user->TotalWin() + 1);
            AddPlayTime();
            break;
        default: break;
    }
}

}  // namespace game
