#pragma once
// The second game manager: turns the game states into what the player sees and hears. It runs
// the start-up (profile, sounds, ads, remote configuration, build bookkeeping, the update popup,
// the splash) up to the first Idle; shows and hides the screens; starts the music (the home
// track when the home screen shows, the battle track when a battle plays) and the crowd sounds;
// runs the loading screen; and moves a lost battle from WaitGameOver to GameOver after slow
// motion and 1 s of game time. It saves the profile when a battle's result is known and when
// the game is paused. Main thread only.
//
// Decisions of this game (the README's "The battle flow"): a revive (RebornContinue from the
// result screen's continue panel, or RebornCheckPoint) restores the player at the battle's start
// point and requests Play, the battle going on where it was; Next, the won battle's move on,
// loads the next battle.

#include <cstdint>
#include <string>

#include "engine/async/Task.h"
#include "engine/core/DateTime.h"
#include "game/analytics/FirebaseManager.h"
#include "game/core/GameManagerBase.h"
#include "game/ui/UIAnimation.h"

namespace game {

class GameConfig;
class UIGameOver;
class UIInGame;
class UIMainScreen;
class UIPause;
class UIGDPRConsent;
class UserData;

// The configuration values remote configuration registers as defaults and may replace.
struct StartupRemoteValues {
    int32_t suggestUpdateVersion = 0;
    int32_t minLevelToShowInter = 1;
};

class GameUIManager : public GameManagerBase<GameUIManager> {
public:
    static constexpr float kServiceTimeOut = 2.5f;
    static constexpr int kCacheExpirationHours = 12;
    static constexpr float kLoadingToastTime = 3;
    static constexpr float kSplashHideDelay = 0.5f;
    static constexpr float kGameOverDelay = 1;
    static constexpr float kIdleLoadingWait = 0.5f;
    static constexpr float kAutoPlayDelay = 1.5f;
    static constexpr float kMusicResumeFade = 1;
    static constexpr float kMusicStopFade = 1.5f;
    static constexpr const char* kLoadingToast = "Loading... please wait!!";
    static constexpr const char* kHomeScene = "2_Idle";
    static constexpr const char* kUpdateTitle = "New version avaiable!";
    static constexpr const char* kUpdateMessage =
        "We are trying to improve the game quality by updating it regularly.\nPlease update new version for the "
        "best experience!";

    // Authored.
    float waitTimeForLoadAd = 1;
    UIAnimation* splashScreen = nullptr;
    UIMainScreen* mainScreen = nullptr;
    UIInGame* inGameScreen = nullptr;
    UIPause* pauseScreen = nullptr;
    UIGameOver* gameOverScreen = nullptr;
    UIGDPRConsent* gdprConsentPopup = nullptr;
    // Taken at construction and again at creation.
    engine::DateTime startLoadTime = engine::DateTime::Now();
    // A battle straight after start-up, without the home screen's play button (a timeline or
    // --scene that plays the battle).
    bool battleAtStart = false;

    static UIMainScreen* MainScreen();
    static UIGameOver* GameOverScreen();
    GameConfig* gameConfig() const;
    UserData* user() const;

    // Start-up has requested its first Idle (or shown the update popup and then gone on).
    static bool StartedUp() { return startedUp_; }
    // The values in force after start-up (the configuration's, or what a successful fetch set).
    static const StartupRemoteValues& RemoteValues() { return values_; }
    // The fetch's result: on success the remote integers replace the configuration's (a
    // "poseMinLevelToShowInter" of 0, or none, becomes 1); whatever the status, the log line
    // and the configuration's text are queued on the main thread.
    static void OnFetched(FirebaseStatus status);
    // The store page the update popup may open: an https address of a known store, else empty.
    static std::string StoreLink(const std::string& link);

    void Awake() override;
    void Start() override;

    void IdleGame(const engine::Any& data) override;
    void LoadGame(const engine::Any& data) override;
    void InitGame(const engine::Any& data) override;
    void PlayGame(const engine::Any& data) override;
    void PauseGame(const engine::Any& data) override;
    void ResumeGame(const engine::Any& data) override;
    void RestartGame(const engine::Any& data) override;
    void NextGame(const engine::Any& data) override;
    void WaitingGameOver(const engine::Any& data) override;
    void WaitingGameComplete(const engine::Any& data) override;
    void GameOver(const engine::Any& data) override;
    void CompleteGame(const engine::Any& data) override;
    void ReadyGame(const engine::Any& data) override;
    void RebornContinueGame(const engine::Any& data) override;
    void RebornCheckPointGame(const engine::Any& data) override;
    void GoToShop(const engine::Any& data) override;
    void LuckyWheel(const engine::Any& data) override;

    // Once `time` (> 0) seconds have passed, steps the loading screen's progress by 0.01 a
    // frame until it is full, then hides the loading screen and runs onComplete.
    engine::Task<> WaitForLoading(UICallback onComplete, float time = 0);
    // Sees Ready (checked at once, then every 0.1 s), waits 1.5 s and requests Play.
    engine::Task<> WaitToAutoPlay();

private:
    engine::Task<> StartUp();
    engine::Task<> LoadBattleNextFrame();
    void RecordVersions();
    void ShowUpdatePopup();
    void GoOnAfterUpdatePopup();
    void HideSplash();
    void ShowHome();
    void Revive();
    static void SaveProfile(const char* why);
    static void HideBattleScreens(bool hud, bool result, bool pause);

    static inline bool startedUp_ = false;
    static inline StartupRemoteValues values_;
    bool updateAnswered_ = false;
    bool noticeShown_ = false;
    static inline engine::ResetHook reset_{[] {
        startedUp_ = false;
        values_ = {};
    }};
};

}  // namespace game
