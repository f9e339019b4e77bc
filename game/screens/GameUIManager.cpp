// The game UI manager: start-up, the screens of each state, music and crowd cues, the loading
// screen and the step from WaitGameOver to GameOver.
#include "game/screens/GameUIManager.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/services/RemoteConfig.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdsManager.h"
#include "game/analytics/FirebaseManager.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundManager.h"
#include "game/content/GameConfig.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/SceneHelper.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/UserData.h"
#include "game/player/PlayerController.h"
#include "game/screens/LoadGameContent.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIInGame.h"
#include "game/screens/UILoadGame.h"
#include "game/screens/UIMainScreen.h"
#include "game/ui/Toasts.h"
#include "game/ui/UIManager.h"

namespace game {

using engine::Debug;
using engine::Time;

namespace {

// Whole seconds (fraction cut off) since `since`.
int64_t WholeSecondsSince(engine::DateTime since) {
    return static_cast<int64_t>((engine::DateTime::Now() - since).TotalSeconds());
}

void LogLoadTime(engine::DateTime since) { Debug::Log("loadGameIn: " + std::to_string(WholeSecondsSince(since)) + "s"); }

// Something to fetch from: a --remote-config source, or the file in the data directory.
bool HasRemoteSource() {
    if (!engine::RemoteConfig::Source().empty()) return true;
    // The error_code form returns false for a missing or unreadable path instead of throwing, so
    // start-up goes on with the defaults.
    std::error_code ec;
    return std::filesystem::is_regular_file(
        engine::Paths::Join(engine::Paths::DataDirectory(), engine::RemoteConfig::kDataFileName), ec);
}

// The notice of a data file that could not be read and was kept aside, or empty.
std::string TakeDataNotice() {
    std::string notice = DataManager::TakeNotice();
    // The two notices are independent: with both, a space joins them into one toast; with only
    // this one, the text starts without a leading space.
    if (!engine::Preferences::SetAsideFile().empty())
        notice += (notice.empty() ? "" : " ") + std::string("Your settings could not be read and were reset.");
    return notice;
}

}  // namespace

// Null before the manager exists and when no such screen was authored, so callers test the result.
UIMainScreen* GameUIManager::MainScreen() { return instance ? instance->mainScreen : nullptr; }
UIGameOver* GameUIManager::GameOverScreen() { return instance ? instance->gameOverScreen : nullptr; }
GameConfig* GameUIManager::gameConfig() const { return DataManager::GameConfig(); }
UserData* GameUIManager::user() const { return DataManager::UserData(); }

void GameUIManager::Awake() {
    GameManagerBase::Awake();
    // Taken again here so the wait in StartUp and the logged load time count from creation, not
    // from construction.
    startLoadTime = engine::DateTime::Now();
    if (splashScreen) splashScreen->Show();
}

void GameUIManager::Start() {
    GameManagerBase::Start();
    StartCoroutine(StartUp());
}

// ---- start-up -------------------------------------------------------------------------------

void GameUIManager::OnFetched(FirebaseStatus s) {
    if (s == FirebaseStatus::Success) {
        GameConfig* config = DataManager::GameConfig();
        // Both the configuration and the profile must be loaded. If either is missing, the fetched
        // numbers are dropped and values_ keeps what StartUp put there.
        if (config && DataManager::UserData()) {
            config->suggestUpdateVersion = FirebaseManager::RemoteGetValueInt("suggestUpdateVersion");
            int32_t minLevel = FirebaseManager::RemoteGetValueInt("poseMinLevelToShowInter");
            config->SetMinLevelToShowInter(minLevel == 0 ? 1 : minLevel);
            // Read back from the configuration after the setter, so RemoteValues() reports what
            // the configuration really holds.
            values_ = {config->suggestUpdateVersion, config->minLevelToShowInter()};
        }
    }
    // Captures the status by value, because the queued report may run after this function has
    // returned.
    auto report = [s] {
        Debug::Log("DoFetchRemoteData_" + NameOf(s));
        if (FirebaseManager::instance && FirebaseManager::instance->profileLink)
            Debug::Log(FirebaseManager::instance->profileLink->GameConfigJson());
    };
    if (MainThreadDispatcher::Exists())
        MainThreadDispatcher::Instance()->Enqueue(report);
    else
        report();
}

void GameUIManager::RecordVersions() {
    UserData* u = user();
    if (!u) return;
    const int32_t build = UIManager::instance ? UIManager::BundleVersion() : DataManager::kDefaultBuildNumber;
    // An install version of 0 means none was recorded yet. A first run of build 12 stores 12 and
    // reports "New"; a later run of build 13 leaves the 12 in place and reports "Update", and does
    // so again on each start, since the install version is written once.
    if (u->VersionInstall() != 0) {
        if (u->VersionInstall() != build) FirebaseManager::SetUser("Type", std::string("Update"));
    } else {
        u->SetVersionInstall(build);
        FirebaseManager::SetUser("Type", std::string("New"));
    }
    // Must be written before StartUp compares it with the suggested version; otherwise a player
    // who has just updated would be judged by the previous build and asked to update again.
    u->SetVersionCurrent(build);
}

engine::Task<> GameUIManager::StartUp() {
    co_await DataManager::DoLoad();
    UIToast::ShowLoading(kLoadingToast, kLoadingToastTime);
    auto profileLoaded = [] { return DataManager::UserData() != nullptr; };
    if (!profileLoaded()) Debug::Log("Load game data...");
    // The load may finish without a profile. Start-up then stays at this line until one appears,
    // because the steps below read the profile and its configuration.
    co_await engine::WaitUntil(profileLoaded);

    SoundManager::LoadAllSounds("");
    co_await AdsManager::DOInit();

    // Filled before the fetch: these values become the registered defaults, and they remain the
    // ones in force when the fetch is skipped or fails.
    if (GameConfig* config = gameConfig()) values_ = {config->suggestUpdateVersion, config->minLevelToShowInter()};
    FirebaseManager::RemoteDefaults defaults{
        {"suggestUpdateVersion", values_.suggestUpdateVersion},
        {"minLevelToShowInter", values_.minLevelToShowInter},
    };
    co_await FirebaseManager::DoCheckStatus(defaults, kServiceTimeOut);
    // Without a source there is nothing to ask: the defaults stay, and no failed fetch is
    // reported for a game that simply has no remote configuration.
    if (HasRemoteSource())
        co_await FirebaseManager::DoFetchRemoteData(&GameUIManager::OnFetched, kCacheExpirationHours, kServiceTimeOut);
    else
        Debug::Log("[Startup] no remote configuration: defaults in force");
    RecordVersions();

    // Both sides are cut to whole seconds: with a wait of 1.9 the limit is 1, reached once 1.0 s
    // has passed since creation. Time already spent on loading, ads and the fetch counts, so a
    // slow start adds no wait here.
    auto waited = [this] { return WholeSecondsSince(startLoadTime) >= static_cast<int64_t>(waitTimeForLoadAd); };
    co_await engine::WaitUntil(waited);
    GameStateManager::LoadMain();

    UserData* u = user();
    GameConfig* config = gameConfig();
    // Strictly less: build 12 with a suggestion of 13 shows the popup, build 13 does not, and a
    // suggestion of 0 never does for a positive build number.
    if (u && config && u->VersionCurrent() < config->suggestUpdateVersion) {
        ShowUpdatePopup();
        LogLoadTime(startLoadTime);
        // The first Idle is not requested on this path. GoOnAfterUpdatePopup takes over hiding the
        // splash, setting startedUp_ and requesting Idle.
        co_return;
    }
    if (config && config->timeToWaitOpenAd() > 0) co_await engine::WaitForSeconds(config->timeToWaitOpenAd());
    // Set before the request, so whatever reacts to Idle already finds StartedUp() true.
    startedUp_ = true;
    GameStateManager::Idle();
    co_await engine::WaitForSeconds(kSplashHideDelay);
    HideSplash();
    LogLoadTime(startLoadTime);
}

std::string GameUIManager::StoreLink(const std::string& link) {
    // Only a store's own page, over https: the address comes from the build, but it is opened
    // by the system, so nothing else is let through.
    static constexpr const char* kStores[] = {"https://play.google.com/store/apps/", "https://apps.apple.com/",
                                              "https://itunes.apple.com/"};
    // rfind with position 0 matches only at the very start, so a store address further inside the
    // link does not count, nor does one over plain http. The character test then refuses blanks,
    // quotes, backslashes and angle brackets anywhere in the link.
    for (const char* store : kStores)
        if (link.rfind(store, 0) == 0 && link.find_first_of(" \t\r\n\"'`\\<>") == std::string::npos) return link;
    return {};
}

void GameUIManager::ShowUpdatePopup() {
    updateAnswered_ = false;
    // The popup's actions can run long after this call, so they hold a reference they can test
    // instead of a bare this.
    engine::Ref<GameUIManager> self(this);
    auto later = [self] {
        if (self) self->GoOnAfterUpdatePopup();
    };
    auto update = [self] {
        const std::string store = StoreLink(UIManager::shareUrl);
        if (!store.empty() && UIManager::instance) {
            UIManager::instance->OpenUrl(store);
        } else {
            Debug::LogWarning("[Startup] no store page to open for the update; the game goes on");
        }
        // Back from the store (or with none to open) the game goes on as after "Later".
        if (self) self->GoOnAfterUpdatePopup();
    };
    if (!PopupMes::instance) {
        Debug::LogWarning("[Startup] no message popup for the update; the game goes on");
        // StartUp has already ended by now, so without this call nothing here would request the
        // first Idle.
        GoOnAfterUpdatePopup();
        return;
    }
    PopupMes::Show(kUpdateTitle, kUpdateMessage, "Update", update, "Later", later, true);
    // The back button closes the popup without a button's action: it answers as "Later" does.
    PopupMes::actionOnHide = later;
}

void GameUIManager::GoOnAfterUpdatePopup() {
    // Several paths lead here: either button, and the popup's hide action. The first one wins, so
    // Idle is requested once per popup even when a button press is followed by the hide.
    if (updateAnswered_) return;
    updateAnswered_ = true;
    HideSplash();
    startedUp_ = true;
    if (!mainScreen) {
        GameStateManager::Idle();
        return;
    }
    // Idle waits for the main screen's callback here, while the branch without a main screen
    // requests it directly.
    mainScreen->Show(nullptr, [] { GameStateManager::Idle(); });
}

void GameUIManager::HideSplash() {
    if (splashScreen) splashScreen->Hide();
}

// ---- states ---------------------------------------------------------------------------------

void GameUIManager::HideBattleScreens(bool hud, bool result, bool pause) {
    if (!instance) return;
    if (hud && instance->inGameScreen) instance->inGameScreen->Hide();
    if (result && instance->gameOverScreen) instance->gameOverScreen->Hide();
    if (pause && instance->pauseScreen) instance->pauseScreen->Hide();
}

void GameUIManager::SaveProfile(const char* why) {
    // Without a data manager or loaded data there is nothing to write, and the call returns
    // silently.
    if (!DataManager::instance || !DataManager::gameData) return;
    Debug::Log(std::string("[GameUIManager] saving the profile: ") + why);
    DataManager::Save(false);
}

void GameUIManager::ShowHome() {
    engine::Ref<GameUIManager> self(this);
    auto shown = [self] {
        UILoadGame::Hide();
        MusicManager::PlayHomeTrack();
        // A data file kept aside is told once, on the home screen.
        if (!self || self->noticeShown_) return;
        // Set before the notice is taken, so an empty notice also counts as told and later visits
        // to the home screen do not ask again.
        self->noticeShown_ = true;
        const std::string notice = TakeDataNotice();
        if (!notice.empty()) UIToast::ShowError(notice);
    };
    if (mainScreen)
        mainScreen->Show(nullptr, shown);
    else
        shown();
    // Runs in both cases, without waiting for the main screen's callback, so HUD, result and pause
    // screens left from a battle go away on each return home.
    HideBattleScreens(true, true, true);
}

void GameUIManager::IdleGame(const engine::Any&) {
    const GameState last = GameStateManager::LastState();
    if (battleAtStart) {
        // Straight into a battle: no home area, and the battle asked for once Idle is through.
        battleAtStart = false;
        // Waits a frame because this handler is still part of the change to Idle; the flag is
        // already cleared, so the next Idle goes to the home screen as usual.
        StartCoroutine(LoadBattleNextFrame());
        return;
    }
    // Not awaited: the helper queues it, so a battle asked for meanwhile swaps after it. A home
    // scene already in place (and nothing else on its way) stays as it is.
    const engine::Scene* content =
        engine::SceneManager::sceneCount() > 1 ? engine::SceneManager::GetSceneAt(1) : nullptr;
    // The content scene sits at index 1. The pending count matters too: with a swap still queued,
    // the home scene seen now may be about to leave, so it is asked for again.
    const bool homeInPlace = content && content->name() == kHomeScene && SceneHelper::Pending() == 0;
    // Coming back from the shop leaves the scene as it is, whatever it is.
    if (last != GameState::InShop && !homeInPlace) SceneHelper::DoLoadScene(kHomeScene).Start();
    engine::Ref<GameUIManager> self(this);
    auto complete = [self] {
        if (self) self->ShowHome();
    };
    if (last == GameState::Complete || last == GameState::GameOver || last == GameState::Next) {
        // After a battle the loading screen covers the scene swap: 0.5 s of waiting, then 0.01 a
        // frame from 0, about 100 frames, before the home screen shows. From other states it shows
        // at once.
        UILoadGame::Init(true);
        StartCoroutine(WaitForLoading(complete, kIdleLoadingWait));
    } else {
        complete();
    }
}

engine::Task<> GameUIManager::LoadBattleNextFrame() {
    co_await engine::NextFrame();
    // Checked again after the frame: if another state was requested meanwhile, the battle is not
    // forced over it.
    if (GameStateManager::CurrentState() == GameState::Idle) GameStateManager::LoadGame();
}

void GameUIManager::LoadGame(const engine::Any&) {
    // The slow motion of a lost battle works through the time scale, so a load begins by putting
    // it back to normal speed.
    Time::SetTimeScale(1);
    LoadGameContent::PrepairDataToPlay();
}

void GameUIManager::InitGame(const engine::Any&) {
    for (const auto& popup : UIManager::listPopup)
        if (UIAnimation* p = popup.Get(); p && p->Status() != UIAnimStatus::IsHide) p->Hide();
    // Cancels the delayed GameOver, which carries this manager as its id. Without it, a load begun
    // within that delay would leave the old call pending.
    engine::Tweens::Kill(this);
}

void GameUIManager::PlayGame(const engine::Any&) {
    // The battle's own track: the load stopped the home track, a death stopped the battle's.
    MusicManager::PlayBattleTrack();
    if (inGameScreen) inGameScreen->Show();
}

void GameUIManager::PauseGame(const engine::Any&) {
    MusicManager::Pause();
    if (pauseScreen) pauseScreen->Show();
    SaveProfile("paused");
}

void GameUIManager::ResumeGame(const engine::Any&) {
    MusicManager::UnPause(kMusicResumeFade);
    if (inGameScreen) inGameScreen->Show();
    if (pauseScreen) pauseScreen->Hide();
}

// A restart goes through the full load, the same path as a battle begun from the home screen.
void GameUIManager::RestartGame(const engine::Any&) { GameStateManager::LoadGame(); }

void GameUIManager::NextGame(const engine::Any&) {
    // A won battle moves on to the next one rather than waiting in Next with nothing to press.
    if (inGameScreen) inGameScreen->Show();
    GameStateManager::LoadGame();
}

void GameUIManager::WaitingGameOver(const engine::Any& data) {
    MusicManager::Stop({}, true, kMusicStopFade);
    // Slow motion: 1 to 0.25 over 0.5 s of game time after 0.25 s, then back to 1.
    engine::Tweens::To<float>([] { return Time::timeScale(); }, [](float v) { Time::SetTimeScale(v); }, 0.25f, 0.5f)
        ->SetDelay(0.25f)
        ->OnComplete([] { Time::SetTimeScale(1); });
    // The integer range leaves out its upper end, so this picks sound 1, 2 or 3.
    SoundManager::Play("sfx_crowd_oohs_0" + std::to_string(engine::Random::Range(1, 4)));
    // The delayed call outlives this handler, so it keeps its own copy of the data for the result
    // screen.
    engine::Any carried = data;
    // The 1 s is game time, so slow motion stretches it on the clock. The 0.25 s delay and 0.5 s
    // of slowing use up 0.75 s, leaving 0.25 s at normal speed before GameOver.
    engine::Tweens::DelayedCall(kGameOverDelay, [carried] {
        // The state is tested when the call fires, so a battle that has left WaitGameOver by then
        // is not pulled into GameOver.
        if (GameStateManager::CurrentState() == GameState::WaitGameOver) GameStateManager::GameOver(carried);
    })->SetId(this)->SetLink(this);
    SaveProfile("the battle is lost");
}

void GameUIManager::WaitingGameComplete(const engine::Any&) {
    SoundManager::Play("sfx_crowd_applause_0" + std::to_string(engine::Random::Range(1, 4)));
    MusicManager::Stop({}, true, kMusicStopFade);
    SaveProfile("the battle is won");
}

void GameUIManager::GameOver(const engine::Any& data) {
    if (inGameScreen) inGameScreen->Hide();
    if (gameOverScreen) gameOverScreen->Show(GameState::GameOver, data);
}

void GameUIManager::CompleteGame(const engine::Any& data) {
    if (inGameScreen) inGameScreen->Hide();
    // The same screen serves a win and a loss; the state passed in tells it which one to present.
    if (gameOverScreen) gameOverScreen->Show(GameState::Complete, data);
}

void GameUIManager::ReadyGame(const engine::Any&) {
    engine::Ref<GameUIManager> self(this);
    // No extra wait: the HUD replaces the home screen as soon as the progress reaches 1.
    // LoadGameContent::Run steps the same shared progress after Ready, so the last stretch can
    // fill faster than 0.01 a frame.
    StartCoroutine(WaitForLoading([self] {
        if (!self) return;
        if (self->mainScreen) self->mainScreen->Hide();
        if (self->inGameScreen) self->inGameScreen->Show();
    }));
}

void GameUIManager::Revive() {
    // The player is restored before Play is requested, so play does not resume with a dead one.
    // Without a player manager in the scene, Play is still requested.
    if (auto* players = engine::Object::FindObjectOfType<PlayerManager>()) players->Revive();
    GameStateManager::Play();
}

void GameUIManager::RebornContinueGame(const engine::Any&) {
    if (gameOverScreen) gameOverScreen->Hide();
    if (inGameScreen) inGameScreen->Show();
    Revive();
}

void GameUIManager::RebornCheckPointGame(const engine::Any&) {
    if (gameOverScreen) gameOverScreen->Hide();
    if (inGameScreen) inGameScreen->Show();
    // Both rebirths end in the same Revive, so a change there affects the continue panel and the
    // checkpoint alike.
    Revive();
}

void GameUIManager::GoToShop(const engine::Any& data) {
    GameManagerBase::GoToShop(data);
    // Only the home screen is hidden; the scene stays, which is why IdleGame skips the home load
    // when the last state was InShop.
    if (mainScreen) mainScreen->Hide();
}

void GameUIManager::LuckyWheel(const engine::Any& data) {
    GameManagerBase::LuckyWheel(data);
    if (mainScreen) mainScreen->Hide();
}

// ---- waits ----------------------------------------------------------------------------------

engine::Task<> GameUIManager::WaitForLoading(UICallback onComplete, float time) {
    if (time > 0) co_await engine::WaitForSeconds(time);
    // The progress is shared, not owned by this wait: if it is already full, no frame is spent and
    // the callback runs straight away.
    while (UILoadGame::currentProcess < 1) {
        UILoadGame::Process();
        co_await engine::NextFrame();
    }
    UILoadGame::Hide();
    if (onComplete) onComplete();
}

engine::Task<> GameUIManager::WaitToAutoPlay() {
    while (GameStateManager::CurrentState() != GameState::Ready) co_await engine::WaitForSeconds(0.1f);
    // Counted from the check that saw Ready. As checks are 0.1 s apart, Play comes roughly 1.5 to
    // 1.6 s after Ready began.
    co_await engine::WaitForSeconds(kAutoPlayDelay);
    GameStateManager::Play();
}

}  // namespace game
