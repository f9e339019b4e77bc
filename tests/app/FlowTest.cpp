// The game's flow on its real scenes: start-up to the home screen (its texts, waits and
// time-outs, the update popup), the battle's load in order, the content scene's queued swaps,
// and what each state shows and plays: screens, music cues, crowd sounds, slow motion, revives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/services/RemoteConfig.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/AddressableHelper.h"
#include "game/core/GameStateManager.h"
#include "game/core/ObjectPool.h"
#include "game/core/SceneHelper.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/UserData.h"
#include "game/player/PlayerController.h"
#include "game/screens/GameUIManager.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIInGame.h"
#include "game/screens/UILoadGame.h"
#include "game/screens/UIMainScreen.h"
#include "game/ui/Toasts.h"
#include "game/ui/UIManager.h"
#include "tests/app/GameRun.h"
#include "tests/support/LoopbackHttpServer.h"

namespace app {
namespace {

using game::GameState;
using game::GameStateManager;
using game::UIAnimStatus;

// Reads the state afresh at each call, so the loops and RunUntil predicates see a change made
// during the frame just stepped.
GameState Now() { return GameStateManager::CurrentState(); }

// True only for a screen at rest: one still animating in or out has another status and counts as
// not shown, which is why the tests step some frames before asking. A null screen counts as not
// shown too.
bool Shown(const game::UIAnimation* a) { return a && a->Status() == UIAnimStatus::IsShow; }
// These shortcuts look the screen up at each call rather than keep a pointer, because each GameRun
// builds its own engine and screens. They dereference the singletons unchecked, so the core scene
// must be loaded first.
game::UIAnimation* Splash() { return game::GameUIManager::instance->splashScreen; }
game::UIAnimation* Home() { return game::UIMainScreen::Instance()->anim; }
game::UIAnimation* Hud() { return game::UIInGame::instance->anim; }
game::UIAnimation* Result() { return game::UIGameOver::instance->anim; }
game::UIAnimation* PauseScreen() { return game::GameUIManager::instance->pauseScreen->anim; }

// Whether an effect whose name starts with `prefix` was given to one of the sound objects.
bool SoundGiven(const std::string& prefix) {
    // Two places are searched: the manager's own list by clip name, then loose objects by object
    // name. rfind with position 0 can match only at the very start, so comparing with 0 is a
    // starts-with test. Only what exists at the moment of the call is seen, so the tests ask
    // straight after the event, with no frame stepped between.
    for (const auto& o : game::SoundManager::soundObjList)
        if (o.aSource && o.aSource->clip() && o.aSource->clip()->name().rfind(prefix, 0) == 0) return true;
    for (auto* src : engine::Object::FindObjectsOfType<engine::AudioSource>())
        if (src->gameObject()->name().rfind("TempAudio - " + prefix, 0) == 0) return true;
    return false;
}

engine::AudioSource* Music() { return game::MusicManager::AudioSourceReal(); }
// An empty name when no clip is set, so a comparison with a track fails instead of dereferencing
// null.
std::string Track() { return game::MusicManager::AudioClip() ? game::MusicManager::AudioClip()->name() : ""; }

// The first line logged that starts with `prefix`, or -1.
int LineOf(const engine::LogCapture& log, const std::string& prefix) {
    const std::vector<std::string> lines = log.Messages();
    // The first match wins, so a message logged again later does not move the index.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

// The folder and the log outlive each engine: a GameRun local to a test, or held by a derived
// fixture, is destroyed before these members. Several runs in one test can therefore share a saved
// profile, and one log collects the lines of them all.
class FlowTest : public ::testing::Test {
protected:
    engine::test::TempDir dir{"grimfield-flow"};
    engine::LogCapture log;
};

// The shipped configuration's waits: one second at least before LoadMain, then the app-open ad's
// five, Idle, and the splash going half a second later.
TEST_F(FlowTest, StartUpShowsTheSplashTheLoadingToastAndThenTheHomeScreen) {
    test::GameRun run(dir.path());
    // The second false keeps the shipped wait for the app-open ad. The other tests take the quick
    // default, which sets that wait to 0.
    ASSERT_TRUE(run.Load(false, false));
    std::vector<std::pair<GameState, int>> changes;
    int splashHiding = -1, frame = 0;
    static const char key = 0;
    // The frame is read at the moment the change fires, and the loop below raises it only after
    // Step returns. A change during the step begun at frame 60 is therefore stored as 60.
    GameStateManager::OnStateChanged += game::StateDelegate::FromLambda(
        nullptr, &key, [&](GameState c, GameState, const engine::Any&) { changes.emplace_back(c, frame); });
    run.Step(3);
    frame = 3;
    // Three frames in, the splash may still be animating, so either status will do.
    EXPECT_TRUE(Shown(Splash()) || Splash()->Status() == UIAnimStatus::IsAnimationShow);
    EXPECT_EQ(game::UIToast::instance->message->text(), "Loading... please wait!!");
    EXPECT_EQ(game::UIToast::toastType, game::ToastType::Loading);
    // With 60 frames to the second the expected marks are LoadMain near 60, Idle near 360 and the
    // splash leaving near 390, so 600 frames leave room for the home screen to come in. Both
    // conditions must hold to stop early, as the two animations need not end together.
    for (; frame < 600 && !(Shown(Home()) && splashHiding >= 0); ++frame) {
        const UIAnimStatus splash = Splash()->Status();
        // Two recorded changes mean Idle has been reached, so an earlier hide would not be taken
        // for this one. The status is read before the step, so a hide is noticed one frame after
        // it began, within the tolerance of 2.
        if (splashHiding < 0 && changes.size() == 2 && (splash == UIAnimStatus::IsAnimationHide || splash == UIAnimStatus::IsHide))
            splashHiding = frame;
        run.Step();
    }
    ASSERT_TRUE(Shown(Home()));
    run.Step(60);  // the splash out, the home track decoded and playing
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, GameState::LoadMain);
    EXPECT_NEAR(changes[0].second, 60, 2) << "whole seconds since start-up began: 1";
    EXPECT_EQ(changes[1].first, GameState::Idle);
    EXPECT_NEAR(changes[1].second - changes[0].second, 300, 2) << "the app-open ad's 5 s";
    EXPECT_NEAR(splashHiding - changes[1].second, 30, 2) << "the splash goes 0.5 s after Idle";
    EXPECT_TRUE(log.Contains("loadGameIn: 6s"));
    EXPECT_TRUE(log.Contains("[Startup] no remote configuration: defaults in force"));
    EXPECT_TRUE(log.Contains("[Firebase] SetUser: Type property: New")) << "a first run";
    EXPECT_LT(LineOf(log, "[Firebase] CheckDependencies: Checking"), LineOf(log, "[Firebase] SetUser: Type"));
    EXPECT_EQ(Track(), game::MusicManager::kHomeTrack);
    // The text after << is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty()) << log.Messages(engine::LogType::Error).front();
    for (const auto& w : log.Messages(engine::LogType::Warning))
        EXPECT_EQ(w.find("There is no sound file"), std::string::npos) << w;
}

// Four runs in turn over one data folder. Each block ends its engine before the next begins, so a
// later run knows only what the earlier one saved to the profile.
TEST_F(FlowTest, ALaterBuildIsAnUpdateAndTheSameBuildNothing) {
    {
        test::GameRun run(dir.path());
        ASSERT_TRUE(run.Start());
        // Set after start-up and then saved by hand: this run has already done its own version
        // check, and the next one learns of the number only from disk.
        game::DataManager::UserData()->SetVersionInstall(99);  // installed as an older build
        game::DataManager::Save();
    }
    // The log belongs to the fixture and keeps the lines of the run just ended. Without clearing,
    // a report from an earlier run would answer for the next one.
    log.Clear();
    {
        test::GameRun run(dir.path());
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(log.Contains("[Firebase] SetUser: Type property: Update"));
        EXPECT_EQ(game::DataManager::UserData()->VersionInstall(), 99) << "the install stays what it was";
        EXPECT_EQ(game::DataManager::UserData()->VersionCurrent(), game::DataManager::kDefaultBuildNumber);
    }
    log.Clear();
    {
        test::GameRun run(dir.path());
        ASSERT_TRUE(run.Start());
        // Makes the install equal to the running build, the case the fourth run then starts from.
        game::DataManager::UserData()->SetVersionInstall(game::DataManager::kDefaultBuildNumber);
        game::DataManager::Save();
    }
    log.Clear();
    {
        test::GameRun run(dir.path());
        ASSERT_TRUE(run.Start());
        // The prefix stops before the type, so it rules out New and Update alike.
        EXPECT_FALSE(log.Contains("[Firebase] SetUser: Type property:")) << "the same build reports nothing";
    }
}

// A fetch that never answers gives up after 2.5 s of the wall clock, however fast the frames go,
// and start-up goes on with the defaults.
TEST_F(FlowTest, AFetchThatNeverAnswersTimesOutOnTheWallClock) {
    // The answer is held back 8 s, well past the 2.5 s limit, and carries a version other than the
    // default 0, so a value that slipped through would show in the last check. Declared before the
    // run, the server outlives the engine that calls it.
    engine::test::LoopbackHttpServer server({200, R"({"suggestUpdateVersion": 5})", std::chrono::milliseconds(8000), ""});
    test::GameRun run(dir.path());
    // Set once the engine exists and before Load, since the fetch belongs to start-up.
    engine::RemoteConfig::SetSource(server.Url());  // for this engine's run
    // A steady clock is needed here: GameRun ties the engine's own clock to the frames, which go
    // by far faster than real time. For the same reason the loop below is capped at 10 real
    // seconds and not at a number of frames.
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.Load());
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    while (Now() != GameState::Idle && seconds() < 10) run.Step();
    ASSERT_EQ(Now(), GameState::Idle);
    const double waited = seconds();
    EXPECT_TRUE(log.Contains("[Firebase] DoFetchRemoteData TimeOut 2.5"));
    // Measured from before the load, with a tenth of a second of slack under the 2.5 s limit.
    EXPECT_GE(waited, 2.4);
    EXPECT_EQ(game::GameUIManager::RemoteValues().suggestUpdateVersion, 0) << "the defaults stay";
}

// A newer build is offered with the splash still up; whatever the player answers (Later, the
// back key, or Update where no store page opens) the game goes on to the home screen.
TEST_F(FlowTest, TheUpdatePopupAnsweredAnyWayGoesOnToTheHomeScreen) {
    // Each answer gets its own folder and engine, so no answer starts from a profile that another
    // left behind.
    for (const char* answer : {"later", "back", "update"}) {
        SCOPED_TRACE(answer);
        engine::test::TempDir data("grimfield-update");
        // The file has to be in the folder before start-up reads it. The unnamed stream is closed
        // at the end of this statement, which flushes the text to disk.
        std::ofstream(data.path() / engine::RemoteConfig::kDataFileName) << R"({"suggestUpdateVersion": 999999})";
        test::GameRun run(data.path());
        ASSERT_TRUE(run.Load());
        ASSERT_TRUE(run.RunUntil([] { return game::PopupMes::Status() == UIAnimStatus::IsShow; }, 600));
        EXPECT_EQ(Now(), GameState::LoadMain);
        EXPECT_TRUE(Shown(Splash()));
        run.Step(30);
        EXPECT_EQ(Now(), GameState::LoadMain) << "nothing goes on by itself";
        if (std::string(answer) == "back") {
            engine::InputScript back;
            // Down in frame 0 and up in frame 1 makes a single press that does not stay held.
            back.Key(0, engine::KeyCode::Escape, true).Key(1, engine::KeyCode::Escape, false);
            engine::Input::PlayScript(back);
        } else {
            auto* popup = game::PopupMes::instance.Get();
            (std::string(answer) == "later" ? popup->cancelButton : popup->confirmButton)->onClick.Invoke();
        }
        ASSERT_TRUE(run.RunUntil([] { return Now() == GameState::Idle; }, 300));
        run.Step(30);
        EXPECT_TRUE(Shown(Home()));
        EXPECT_FALSE(Shown(Splash()));
        if (std::string(answer) == "update") {
            EXPECT_TRUE(log.Contains("[Startup] no store page to open for the update; the game goes on"));
        }
    }
}

// No engine is needed here: the link comes back unchanged when accepted and as an empty string
// when refused.
TEST(FlowStoreLink, OnlyAStoresOwnPageOverHttps) {
    using game::GameUIManager;
    EXPECT_EQ(GameUIManager::StoreLink("https://play.google.com/store/apps/details?id=com.grimfield.sandbox"),
              "https://play.google.com/store/apps/details?id=com.grimfield.sandbox");
    EXPECT_EQ(GameUIManager::StoreLink("https://apps.apple.com/app/id123456789"), "https://apps.apple.com/app/id123456789");
    // The refused links differ in kind: plain http, a foreign host, a host that merely begins with
    // the store's name, other schemes, a space with an extra argument, and nothing at all. The
    // third shows why comparing the start of the host's name is not enough; the host must end
    // there.
    for (const char* refused : {"http://play.google.com/store/apps/details?id=x", "https://grimfield.example/",
                                "https://play.google.com.evil.example/store/apps/", "file:///etc/passwd",
                                "https://apps.apple.com/app/id1 --arg", "", "javascript:alert(1)"})
        EXPECT_EQ(GameUIManager::StoreLink(refused), "") << refused;
    EXPECT_EQ(game::UIManager::urlAndroid().rfind("https://play.google.com/store/apps/", 0), 0u);
    EXPECT_EQ(game::UIManager::urlIOS().rfind("https://", 0), 0u);
}

// The home scene's load at Idle is not awaited: play pressed in the same frame waits for it.
TEST_F(FlowTest, PlayPressedBeforeTheHomeSceneHasLoadedSwapsAfterIt) {
    test::GameRun run(dir.path());
    ASSERT_TRUE(run.Load());
    ASSERT_TRUE(run.RunUntil([] { return Now() == GameState::Idle; }, 600));
    // RunUntil tests its condition before each frame, so it returns without stepping past the
    // frame that reached Idle, and the home scene's load is still queued.
    ASSERT_EQ(game::SceneHelper::Pending(), 1) << "the home scene is on its way";
    GameStateManager::LoadGame();
    ASSERT_TRUE(run.RunUntil([] { return Now() == GameState::Play; }, 600));
    const int homeIn = LineOf(log, "loaded: 2_Idle"), homeOut = LineOf(log, "unloaded: 2_Idle");
    const int battleIn = LineOf(log, "loaded: 3_Battle_Sandbox");
    // LineOf gives -1 for a line never logged, and -1 is below every real index. With the first
    // index known to be 0 or more, the two comparisons below also prove that the other lines were
    // logged.
    ASSERT_GE(homeIn, 0);
    EXPECT_LT(homeIn, homeOut);
    EXPECT_LT(homeOut, battleIn);
    EXPECT_TRUE(log.Contains("[SceneHelper] 3_Battle_Sandbox waits for the swap before it"));
    ASSERT_EQ(engine::SceneManager::sceneCount(), 2);
    EXPECT_EQ(engine::SceneManager::GetSceneAt(1)->name(), "3_Battle_Sandbox");
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "3_Battle_Sandbox");
}

TEST_F(FlowTest, TheBattleLoadsInItsOrder) {
    test::GameRun run(dir.path());
    ASSERT_TRUE(run.Start());
    // The volume must be well above zero, or the fall measured during the fade-out would have
    // nothing to start from.
    ASSERT_TRUE(run.RunUntil([] { return Shown(Home()) && game::MusicManager::IsPlaying() && Music()->volume() > 0.3f; }, 600)) << "the home track faded in";
    // Something out of a pool, as a battle leaves it.
    auto tmpl = std::make_shared<engine::Template>("Spark", [](engine::GameObject&) {});
    game::ObjectPool::CreatePool(tmpl, 1);
    game::ObjectPool::Spawn(tmpl);
    ASSERT_EQ(game::ObjectPool::CountSpawned(tmpl), 1);
    // Leaves the bar away from zero, so that the reset to 0 checked below can be told from a bar
    // that never moved.
    game::UILoadGame::Process(0, 1, 0.5f);  // the bar as a load before left it

    std::vector<std::string> order;
    static const char key = 0;
    GameStateManager::OnStateChanged += game::StateDelegate::FromLambda(
        nullptr, &key, [&](GameState c, GameState, const engine::Any&) { order.push_back(std::string(game::ToString(c))); });
    const float volume = Music()->volume();
    GameStateManager::LoadGame();
    // No frame has been stepped yet: the reset of the bar and the return of the pooled objects
    // checked next happen within the call itself, and the loading that follows is spread over
    // frames.
    EXPECT_EQ(Now(), GameState::Init) << "Init first, inside LoadGame";
    EXPECT_FLOAT_EQ(game::UILoadGame::currentProcess, 0) << "the loading screen starts from 0";
    EXPECT_EQ(game::UILoadGame::instance->percentLabel->text(), "0");
    EXPECT_EQ(game::ObjectPool::CountSpawned(tmpl), 0) << "the pools take everything back";

    std::vector<std::string> percents;
    // -1 stands for not seen yet; the bar is sampled once, on the first frame the battle scene can
    // be found, and later frames leave it alone.
    float atBattle = -1;
    for (int i = 0; i < 600 && !log.Contains("[LoadGameContent] PrepairDataToPlay Done"); ++i) {
        run.Step();
        percents.push_back(game::UILoadGame::instance->percentLabel->text());
        if (atBattle < 0 && engine::SceneManager::GetSceneByName("3_Battle_Sandbox")) atBattle = game::UILoadGame::currentProcess;
        // At i == 4 five frames have run, about 0.08 s, inside the 0.25 s fade. At i == 20 it is
        // 21 frames, 0.35 s, so the fade must be over.
        if (i == 4) {
            EXPECT_LT(Music()->volume(), volume) << "the music fades out";
            EXPECT_FLOAT_EQ(Music()->pitch(), 1) << "at its pitch";
        }
        if (i == 20) {
            EXPECT_FALSE(game::MusicManager::IsPlaying()) << "stopped within its 0.25 s";
        }
    }
    ASSERT_TRUE(log.Contains("[LoadGameContent] PrepairDataToPlay Done"));
    EXPECT_LT(atBattle, 0.95f) << "the scene is swapped before the bar fills";
    // A state set from inside another's notification reaches this late subscriber before the outer
    // one does. That is why Init is listed ahead of LoadGame, though LoadGame was called first,
    // and Play ahead of Ready.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.end()), (std::vector<std::string>{"Init", "LoadGame", "Play", "Ready"}))
        << "Init inside LoadGame, Play inside Ready";
    // The label is sampled after each frame, so a 100 shown even for one frame would be caught.
    EXPECT_EQ(std::count(percents.begin(), percents.end(), "100"), 0);
    EXPECT_EQ(percents.back(), "99");
    EXPECT_LT(LineOf(log, "unloaded: 2_Idle"), LineOf(log, "loaded: 3_Battle_Sandbox"));
    EXPECT_LT(LineOf(log, "loaded: 3_Battle_Sandbox"), LineOf(log, "Game Core goto ReadyGame"));
    run.Step(60);
    EXPECT_FALSE(Shown(Home()));
    EXPECT_TRUE(Shown(Hud()));
    EXPECT_EQ(Track(), game::MusicManager::kBattleTrack);
    EXPECT_TRUE(game::MusicManager::IsPlaying()) << "the battle's own track";
}

// Starts each test inside a running battle. The run is optional because it can only be built in
// SetUp, where ASSERT may end the test early.
class BattleFlow : public FlowTest {
protected:
    void SetUp() override {
        run.emplace(dir.path());
        ASSERT_TRUE(run->Start(true));
        run->Step(90);  // the HUD in, the battle track playing
        ASSERT_TRUE(game::MusicManager::IsPlaying());
        // Looked up once the battle is in. The tests below do not use the pointer after they leave
        // that battle.
        players = engine::Object::FindObjectOfType<game::PlayerManager>();
        ASSERT_NE(players, nullptr);
    }
    std::optional<test::GameRun> run;
    game::PlayerManager* players = nullptr;
};

TEST_F(BattleFlow, PauseShowsItsScreenPausesTheMusicAndSavesResumeBringsThemBack) {
    const auto saves = [&] {
        const std::vector<std::string> lines = log.Messages();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& m) { return m.rfind("SaveData in", 0) == 0; });
    };
    // Saves are counted rather than merely looked for, because the way into the battle may have
    // logged some; exactly one more must come from the pause.
    const auto before = saves();
    GameStateManager::Pause();
    run->Step(30);
    EXPECT_TRUE(Shown(PauseScreen()));
    EXPECT_FALSE(game::MusicManager::IsPlaying());
    EXPECT_EQ(saves(), before + 1) << "a pause saves the profile";
    // Game time stands still here, yet the pause screen came fully in during those 30 frames, so
    // its animation does not depend on the time scale.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);

    GameStateManager::Play();
    run->Step(90);
    EXPECT_FALSE(Shown(PauseScreen()));
    EXPECT_TRUE(Shown(Hud()));
    EXPECT_TRUE(game::MusicManager::IsPlaying()) << "resuming play resumes the music";
    EXPECT_NEAR(Music()->volume(), game::MusicManager::MaxVolume(), 0.01f);
}

TEST_F(BattleFlow, ALostBattleSlowsDownGroansAndShowsTheResultAfterASecondOfGameTime) {
    // The state changes within this call: the checks below run before any frame is stepped.
    players->KillPlayer();
    ASSERT_EQ(Now(), GameState::WaitGameOver);
    EXPECT_TRUE(SoundGiven("sfx_crowd_oohs_0"));
    GameStateManager::Pause();
    EXPECT_EQ(Now(), GameState::WaitGameOver) << "no pause while the battle ends";
    float lowest = 1, pitchWhileFading = 1;
    int frames = 0;
    for (; frames < 300 && Now() == GameState::WaitGameOver; ++frames) {
        run->Step();
        // The slow motion goes down and comes back within the loop, so each frame is sampled and
        // the minimum kept; a single reading could miss the bottom.
        lowest = std::min(lowest, engine::Time::timeScale());
        if (frames == 20) pitchWhileFading = Music()->pitch();
    }
    EXPECT_EQ(Now(), GameState::GameOver);
    EXPECT_NEAR(lowest, 0.25f, 0.02f) << "slow motion down to a quarter";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1) << "and back before the game over";
    // At normal speed one second is 60 frames. More than 80 shows that the wait counts scaled
    // time.
    EXPECT_GT(frames, 80) << "a second of game time, stretched by the slow motion";
    EXPECT_LT(pitchWhileFading, 0.9f) << "the music slows down as it fades";
    // Either the fade is still running or it has ended and stopped the music; which one holds at
    // this frame is left open.
    EXPECT_TRUE(engine::Tweens::IsTweening(game::MusicManager::kTweenId) || !game::MusicManager::IsPlaying());
    run->Step(60);
    EXPECT_TRUE(Shown(Result()));
    EXPECT_FALSE(Shown(Hud()));
    EXPECT_FALSE(game::MusicManager::IsPlaying());
    EXPECT_GT(game::DataManager::UserData()->LoseStreak(), 0);
}

TEST_F(BattleFlow, AWonBattleCheersSavesTheLevelAndShowsTheResult) {
    const int level = game::DataManager::UserData()->level;
    GameStateManager::WaitComplete();
    EXPECT_TRUE(SoundGiven("sfx_crowd_applause_0"));
    EXPECT_TRUE(log.Contains("[GameUIManager] saving the profile: the battle is won"));
    GameStateManager::Pause();
    EXPECT_EQ(Now(), GameState::WaitComplete) << "no pause while the battle ends";
    // 119 frames are 1.98 s and two more make 2.02 s, so this brackets a wait of 2 s to within a
    // frame on either side.
    run->Step(119);
    EXPECT_EQ(Now(), GameState::WaitComplete);
    run->Step(2);
    EXPECT_EQ(Now(), GameState::Complete);
    run->Step(60);
    EXPECT_TRUE(Shown(Result()));
    // This shows the level raised in memory; the order of the log lines shows that it had already
    // been raised when the profile was saved.
    EXPECT_EQ(game::DataManager::UserData()->level, level + 1);
    EXPECT_LT(LineOf(log, "INCREASE LEVEL"), LineOf(log, "[GameUIManager] saving the profile: the battle is won"))
        << "saved with the new level";
}

// A revive puts the player back at the start point, whole, and the battle goes on in Play.
TEST_F(BattleFlow, ARevivedBattleGoesOnWhereItWas) {
    auto* player = players->player;
    // Both ways to revive must give the same result. The second pass begins in the battle the
    // first one revived, so it also shows that a battle can be lost and revived twice.
    for (auto revive : {&GameStateManager::RebornContinue, &GameStateManager::RebornCheckPoint}) {
        player->transform()->SetPosition({3, -30, 3});  // fallen
        players->KillPlayer();
        ASSERT_TRUE(run->RunUntil([] { return Now() == GameState::GameOver; }, 300));
        run->Step(30);
        // The empty argument is spelled out because default arguments do not carry over to a call
        // through a function pointer.
        revive({});
        EXPECT_EQ(Now(), GameState::Play);
        EXPECT_FALSE(player->isDead);
        EXPECT_FLOAT_EQ(players->heathCurrent, players->heathStart);
        EXPECT_FLOAT_EQ(players->shieldCurrent, players->shieldStart);
        EXPECT_GT(player->transform()->position().y, -1) << "back at the start point";
        run->Step(60);
        EXPECT_FALSE(Shown(Result()));
        EXPECT_TRUE(Shown(Hud()));
        EXPECT_TRUE(game::MusicManager::IsPlaying()) << "the battle track again";
        EXPECT_TRUE(engine::SceneManager::GetSceneByName("3_Battle_Sandbox")) << "no reload";
    }
}

// A won battle moves on: Next loads the next battle rather than waiting with nothing to press.
TEST_F(BattleFlow, NextLoadsTheNextBattle) {
    // What the pools hold, waiting or out: the next battle's scene brings no pools of its own.
    auto pooled = [] { return game::ObjectPool::CountAllPooled() + game::AddressableHelper::CountSpawned(); };
    // Adding those waiting and those out gives a total that stays the same when a figure merely
    // moves between the two, so only a made or lost one changes it.
    const int before = pooled();
    GameStateManager::WaitComplete();
    ASSERT_TRUE(run->RunUntil([] { return Now() == GameState::Complete; }, 300));
    GameStateManager::Next();
    // Next is passed through within the call: the state has moved on before any frame is stepped.
    EXPECT_NE(Now(), GameState::Next);
    ASSERT_TRUE(run->RunUntil([] { return Now() == GameState::Play; }, 600));
    EXPECT_TRUE(log.Contains("[LoadGameContent] PrepairDataToPlay Done"));
    // The same 90 frames that SetUp ran before the first count, so the two totals are taken at
    // like moments.
    run->Step(90);
    EXPECT_EQ(pooled(), before);
}

// Home from a result shows the loading screen for at least half a second, then the home screen;
// home from the pause screen shows it at once.
TEST_F(BattleFlow, HomeFromAResultPassesTheLoadingScreen) {
    players->KillPlayer();
    ASSERT_TRUE(run->RunUntil([] { return Now() == GameState::GameOver; }, 300));
    GameStateManager::Idle();
    // 20 frames are a third of a second, inside the half-second minimum, so the loading screen has
    // to be up still.
    run->Step(20);
    EXPECT_TRUE(Shown(game::UILoadGame::instance->anim));
    EXPECT_FALSE(Shown(Home()));
    ASSERT_TRUE(run->RunUntil([] { return Shown(Home()); }, 300));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(game::UIMainScreen::Instance()->levelText->text(), "Level 1");
}

// Home from a battle in play: the wave's figures go back to their pools with the battle scene,
// so the pools hold as many as before and the next battle makes none.
TEST_F(BattleFlow, HomeFromPlayKeepsTheWavesFiguresInTheirPools) {
    // Without figures out, the equal counts below would hold without proving anything.
    ASSERT_GT(game::AddressableHelper::CountSpawned(), 0) << "the wave is out";
    auto held = [] {
        // One total for each template, so a loss in one pool cannot be hidden by a gain in
        // another.
        std::vector<int> counts;
        for (const auto& [address, tmpl] : game::AddressableHelper::instance->dicOfTemplates)
            counts.push_back(game::ObjectPool::CountPooled(tmpl) + game::ObjectPool::CountSpawned(tmpl));
        return counts;
    };
    const std::vector<int> before = held();
    GameStateManager::Pause();
    GameStateManager::Idle();
    ASSERT_TRUE(run->RunUntil([] { return Shown(Home()); }, 600));
    run->Step(30);
    EXPECT_EQ(held(), before);
    GameStateManager::LoadGame();
    ASSERT_TRUE(run->RunUntil([] { return Now() == GameState::Play; }, 600));
    run->Step(30);
    EXPECT_GT(game::AddressableHelper::CountSpawned(), 0) << "the next wave is out";
    // The new wave is out and the totals have not grown, so its figures were reused, not made.
    EXPECT_EQ(held(), before) << "out of the same pools";
}

}  // namespace
}  // namespace app
