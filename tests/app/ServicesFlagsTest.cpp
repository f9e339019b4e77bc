// The services' command-line flags, and the start-up steps of the core scene that reach them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/App.h"
#include "app/CoreScene.h"
#include "app/Options.h"
#include "app/SimulatedAdScreen.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/core/Scene.h"
#include "engine/services/RemoteConfig.h"
#include "game/ads/AdNetworkSimulator.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsSetup.h"
#include "game/analytics/FirebaseManager.h"
#include "game/content/GameConfig.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/UserData.h"
#include "game/screens/GameUIManager.h"
#include "tests/app/GameRun.h"
#include "tests/support/EngineTest.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed before Write returns, and a game started
// right afterwards reads the whole text. An existing file is replaced.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// rfind with start position 0 can match only at the very beginning, so this is a prefix test that
// never scans the rest of the message. It serves for lines whose tail varies from run to run.
bool AnyStartsWith(const engine::LogCapture& log, std::string_view prefix) {
    for (const auto& m : log.Messages())
        if (m.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(Options, ServicesFlags) {
    // Both spellings are mixed on purpose: a value as the next argument for --remote-config, and
    // one after '=' for --ads.
    auto ok = ParseOptions({"--no-analytics", "--offline", "--remote-config", "https://config.example/rc.json",
                            "--ads=sim:close"});
    // ASSERT rather than EXPECT, because the lines below dereference the options, which are absent
    // after a parse error.
    ASSERT_TRUE(ok.options) << ok.error;
    EXPECT_TRUE(ok.options->noAnalytics);
    EXPECT_TRUE(ok.options->offline);
    EXPECT_EQ(ok.options->remoteConfig, "https://config.example/rc.json");
    EXPECT_TRUE(ok.options->adsSim);
    EXPECT_EQ(ok.options->adsChoice, "close");

    struct Case {
        std::vector<std::string> args;
        bool sim;
        std::string choice;
    };
    // A bare "sim" leaves the choice empty. In the repeated-flag row the later --ads=sim must also
    // clear the "click" set before it, not just keep the simulator on. The row without arguments
    // pins the defaults.
    const std::vector<Case> good = {
        {{"--ads=sim"}, true, ""},          {{"--ads", "sim"}, true, ""},
        {{"--ads", "sim:click"}, true, "click"}, {{"--ads=sim:watch"}, true, "watch"},
        {{"--ads=sim:click", "--ads=sim"}, true, ""},  // the last one counts
        {{}, false, ""},
    };
    for (const auto& c : good) {
        auto r = ParseOptions(c.args);
        ASSERT_TRUE(r.options) << r.error;
        EXPECT_EQ(r.options->adsSim, c.sim);
        EXPECT_EQ(r.options->adsChoice, c.choice);
    }
    EXPECT_EQ(ParseOptions({"--remote-config", "rc.json"}).options->remoteConfig, "rc.json");

    // The rows cover a missing value, an empty one, an unknown network, an empty or unknown choice
    // after the colon, wrong letter case, trailing characters, address schemes that are refused,
    // and a value given to a plain switch.
    const std::vector<std::vector<std::string>> bad = {
        {"--ads"}, {"--ads="}, {"--ads=real"}, {"--ads", "none"}, {"--ads=sim:"}, {"--ads=sim:skip"},
        {"--ads=sim:Watch"}, {"--ads=simx"}, {"--remote-config"}, {"--remote-config", ""},
        {"--remote-config", "ftp://host/rc.json"}, {"--remote-config", "file:///etc/passwd"}, {"--offline=1"},
    };
    for (const auto& args : bad) {
        auto r = ParseOptions(args);
        EXPECT_FALSE(r.options) << args.back();
        // The error has to name the flag at fault. "--ads=sim:" is cut at '=' to "--ads"; for
        // "--offline=1" it is "--offline". Without '=' find returns npos, and substr then keeps
        // the whole argument.
        EXPECT_NE(r.error.find(args[0].substr(0, args[0].find('='))), std::string::npos) << r.error;
    }
}

// Each test gets its own data directory and log capture, but several RunGame calls inside one test
// share both. Files left by the first run are therefore seen by the second, and log lines pile up
// until Clear is called.
class ServicesRunTest : public ::testing::Test {
protected:
    // Returns a fresh copy each time, so a test can change flags between runs without touching
    // another test's options.
    Options Headless() {
        Options o;
        o.headless = true;
        o.frames = 120;
        o.dataDir = data.path().string();
        return o;
    }
    engine::test::TempDir data{"grimfield-app"};
    engine::LogCapture log;
};

TEST_F(ServicesRunTest, RemoteConfigFileIsFetchedAndNoAnalyticsWritesNothing) {
    const fs::path rc = data.path() / "rc.json";
    Write(rc, R"({"suggestUpdateVersion": 7, "poseMinLevelToShowInter": 3})");
    Options o = Headless();
    o.remoteConfig = rc.string();
    o.noAnalytics = true;
    EXPECT_EQ(RunGame(o), 0);
    EXPECT_TRUE(log.Contains("DoFetchRemoteData_Success"));
    // With the opt-out neither the event file nor the stored user id may appear, although the
    // fetch itself went through.
    EXPECT_FALSE(fs::exists(data.path() / "analytics.jsonl"));
    EXPECT_FALSE(fs::exists(data.path() / "analytics_user_id"));
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty());

    // The opt-out is this run's only: the next run without it writes the fetch's events.
    log.Clear();
    // The other options stay as they were, so the same rc.json is fetched again and only the
    // opt-out differs.
    o.noAnalytics = false;
    EXPECT_EQ(RunGame(o), 0);
    std::ifstream in(data.path() / "analytics.jsonl");
    std::string first;
    // Fails when the file is missing as well as when it is empty. Since the first run left no
    // file, this first line comes from the second run, and it must be the fetch's opening event,
    // with its name in lower case.
    ASSERT_TRUE(std::getline(in, first));
    EXPECT_NE(first.find("\"name\":\"dofetchremotedata_checking\""), std::string::npos) << first;
}

TEST_F(ServicesRunTest, OfflineSkipsTheFetchAndTheGameStillPlays) {
    const fs::path rc = data.path() / "rc.json";
    Write(rc, R"({"suggestUpdateVersion": 7})");
    Options o = Headless();
    // Replaces the helper's 120 frames, so that this count does not cut off the battle asked for
    // in the plan.
    o.frames = -1;
    o.plan = {"home"};
    o.remoteConfig = rc.string();
    // The source is present and readable, so the flag alone can be what stops the fetch; it holds
    // for a local file too.
    o.offline = true;
    EXPECT_EQ(RunGame(o), 0);
    EXPECT_TRUE(log.Contains("[Firebase] DoFetchRemoteData NoInternet"));
    EXPECT_FALSE(log.Contains("DoFetchRemoteData_Success"));
    EXPECT_TRUE(log.Contains("[HeadlessPlayer] battle 1 (home) played, now Idle"));
}

TEST_F(ServicesRunTest, AdsSimAttachesTheSimulatorOnlyWhenAsked) {
    // The ads' initialisation starts the default network only when a simulator stands behind
    // it; its first loads answer within the run.
    Options o = Headless();
    EXPECT_EQ(RunGame(o), 0);
    // This baseline gives the later check its meaning: the same prefix must be absent without the
    // flag and present with it.
    EXPECT_FALSE(AnyStartsWith(log, "[Firebase] LogEvent: ad_inter_load"));
    // The simulator settings are static and outlive a run, so they are checked after both runs.
    EXPECT_FALSE(game::AdsSetup::simulator);

    log.Clear();
    o.adsSim = true;
    o.adsChoice = "close";
    EXPECT_EQ(RunGame(o), 0);
    EXPECT_TRUE(AnyStartsWith(log, "[Firebase] LogEvent: ad_inter_load"));
    EXPECT_FALSE(game::AdsSetup::simulator) << "a run's simulator must not leak into the next";
}

TEST(CoreStartup, RemoteValuesFollowTheFetch) {
    struct Case {
        const char* body;  // nullptr: no source at all
        game::StartupRemoteValues expected;
        const char* logged;
    };
    // A level of 0 comes out as 1, and so does a missing one, while the update version falls back
    // to 0. Valid JSON that is not an object counts as unavailable and leaves both defaults, as
    // does having no source.
    const std::vector<Case> cases = {
        {R"({"suggestUpdateVersion": 7, "poseMinLevelToShowInter": 3})", {7, 3}, "DoFetchRemoteData_Success"},
        {R"({"suggestUpdateVersion": 2, "poseMinLevelToShowInter": 0})", {2, 1}, "DoFetchRemoteData_Success"},
        {R"({"suggestUpdateVersion": 2})", {2, 1}, "DoFetchRemoteData_Success"},
        {R"(["not", "an", "object"])", {0, 1}, "DoFetchRemoteData_UnAvailable"},
        {nullptr, {0, 1}, "[Startup] no remote configuration: defaults in force"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body ? c.body : "no source");
        engine::test::TempDir dir("grimfield-rc");
        // The capture has to exist before Start, because the expected lines are logged during
        // start-up. Locals are destroyed in reverse, so the run ends before the capture and the
        // directory go.
        engine::LogCapture log;
        test::GameRun run(dir.path());
        // The data directory's file is the source when no address is given.
        if (c.body) Write(dir.path() / engine::RemoteConfig::kDataFileName, c.body);
        // The fetch belongs to start-up, which is why the body is written to the data directory
        // before this call.
        ASSERT_TRUE(run.Start());
        run.Step();  // the queued log line
        using game::GameUIManager;
        // The same pair is read in two places, here and in the live configuration below, so a
        // value that reaches only one of them is caught.
        EXPECT_EQ(GameUIManager::RemoteValues().suggestUpdateVersion, c.expected.suggestUpdateVersion);
        EXPECT_EQ(GameUIManager::RemoteValues().minLevelToShowInter, c.expected.minLevelToShowInter);
        // The live configuration takes them.
        ASSERT_TRUE(game::DataManager::GameConfig());
        EXPECT_EQ(game::DataManager::GameConfig()->suggestUpdateVersion, c.expected.suggestUpdateVersion);
        EXPECT_EQ(game::DataManager::GameConfig()->minLevelToShowInter(), c.expected.minLevelToShowInter);
        EXPECT_TRUE(log.Contains(c.logged));
        // The defaults handed over before the fetch are the values in force at start.
        ASSERT_EQ(game::FirebaseManager::DefaultRemoteConfig.count("minLevelToShowInter"), 1u);
        // These stay "1" and "0" in every row, even where the fetch delivered 7 and 3: fetched
        // values do not overwrite the defaults.
        EXPECT_EQ(game::TextOf(game::FirebaseManager::DefaultRemoteConfig["minLevelToShowInter"]), "1");
        EXPECT_EQ(game::TextOf(game::FirebaseManager::DefaultRemoteConfig["suggestUpdateVersion"]), "0");
    }
}

TEST(CoreStartup, TheCoreSceneHoldsTheManagersAndTheSimulatorWhenAsked) {
    for (bool sim : {false, true}) {
        SCOPED_TRACE(sim ? "with the simulator" : "without");
        engine::test::TempDir dir("grimfield-core");
        // Must be set before the run starts, since start-up decides from it whether to create the
        // simulator and its screen.
        if (sim) game::AdsSetup::simulator = game::AdSimulatorSettings{};
        test::GameRun run(dir.path());
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(game::AdsManager::instance);
        EXPECT_TRUE(game::AdsManager::IsInit);
        EXPECT_TRUE(game::AdsManager::managerTemplate);
        EXPECT_TRUE(game::FirebaseManager::instance);
        // Compared with sim rather than just checked for presence, so the pass without the
        // simulator proves that none was created.
        EXPECT_EQ(static_cast<bool>(game::AdNetworkSimulator::instance), sim);
        EXPECT_EQ(engine::Object::FindObjectOfType<SimulatedAdScreen>() != nullptr, sim);
        if (sim) {
            // No frame has been stepped here, so the first interstitial load was issued by
            // start-up itself.
            EXPECT_TRUE(game::AdNetworkSimulator::instance->IsLoading(game::SimAdFormat::Interstitial));
        }
        // Clears the static settings so that they do not carry over into the next test.
        game::AdsSetup::simulator.reset();
    }
}

TEST(CoreStartup, ARewardedAdOnTheSimulatedScreenGrantsAtItsEndAndClosesOnTheButton) {
    engine::test::TempDir dir("grimfield-core");
    game::AdSimulatorSettings settings;
    // Full fill and zero failure rates take chance out of the load and the show, leaving only the
    // delay.
    settings.rewarded.fillRate = 1;
    settings.rewarded.loadFailureRate = settings.rewarded.loadTimeoutRate = settings.rewarded.showFailureRate = 0;
    settings.playerChoice = game::SimPlayerChoice::Manual;  // as with a window
    game::AdsSetup::simulator = settings;
    test::GameRun run(dir.path());
    ASSERT_TRUE(run.Start());
    // The running simulator already has its settings, so the static can be cleared at once.
    game::AdsSetup::simulator.reset();
    auto& sim = *game::AdNetworkSimulator::instance;
    // Waits up to 120 frames of 1/60 s, that is 2 s, and stops as soon as the ad is ready.
    for (int i = 0; i < 120 && !sim.IsReady(game::SimAdFormat::Rewarded); ++i) run.engine().Step(1.0f / 60);
    ASSERT_TRUE(sim.IsReady(game::SimAdFormat::Rewarded));

    std::vector<game::AdEvent> answers;
    game::AdsManager::ShowVideoReward([&](game::AdEvent e, game::AdType) { answers.push_back(e); }, "Test_Reward");
    run.engine().Step(1.0f / 60);
    run.engine().Step(1.0f / 60);
    auto* screen = engine::Object::FindObjectOfType<SimulatedAdScreen>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->panel->activeSelf());
    EXPECT_EQ(screen->format->text(), "Rewarded video");
    // The game clock is stopped while the ad covers the game.
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);

    // Real time runs on while the game clock stands still: the reward comes at the ad's end
    // (30 s), and the screen stays until the player closes it.
    for (int i = 0; i < 25 * 10; ++i) run.engine().Step(0.1f);
    EXPECT_TRUE(answers.empty()) << "no reward before the end";
    EXPECT_EQ(screen->countdown->text(), "Ends in 5 s");
    // Another 6 s brings the total to about 31 s, past the 30 s end.
    for (int i = 0; i < 6 * 10; ++i) run.engine().Step(0.1f);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.back(), game::AdEvent::ShowSuccess);
    EXPECT_EQ(screen->countdown->text(), "Ad finished");
    EXPECT_TRUE(screen->panel->activeSelf());
    screen->closeButton->Press();
    run.engine().Step(1.0f / 60);
    // Closing after the reward must not produce a second answer; it only hides the panel and sets
    // the clock going again.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_FALSE(screen->panel->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(CoreStartup, AFirstRunRecordsTheBuildAsInstalledAndReportsANewUser) {
    engine::test::TempDir dir("grimfield-core");
    {
        // The inner block ends the run before its analytics file is read below.
        test::GameRun run(dir.path());
        ASSERT_TRUE(run.Start());
        game::UserData* user = game::DataManager::UserData();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->VersionInstall(), game::DataManager::kDefaultBuildNumber);
        EXPECT_EQ(user->VersionCurrent(), game::DataManager::kDefaultBuildNumber);
        // Puts the profile on disk, so that the second run finds a known user instead of a new
        // one.
        game::DataManager::Save();
    }
    std::ifstream in(dir.path() / "analytics.jsonl");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(R"("kind":"user_property","name":"Type")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("value":"New")"), std::string::npos) << text;

    // The next run of the same build reports nothing.
    fs::remove(dir.path() / "analytics.jsonl");
    {
        test::GameRun run(dir.path());
        ASSERT_TRUE(run.Start());
    }
    // The file was removed between the runs. If the second run writes none, the stream does not
    // open, the text is empty and the check below still holds.
    std::ifstream again(dir.path() / "analytics.jsonl");
    std::string second((std::istreambuf_iterator<char>(again)), {});
    EXPECT_EQ(second.find(R"("name":"Type")"), std::string::npos) << second;
}

// The ads on the real profile and configuration, through the simulator with scripted outcomes.
TEST(CoreStartup, AnInterstitialFollowsTheProfilesWinsAndIsCountedAndSaved) {
    engine::test::TempDir dir("grimfield-core");
    game::AdSimulatorSettings settings;
    settings.interstitial.fillRate = 1;
    settings.interstitial.loadFailureRate = settings.interstitial.loadTimeoutRate = 0;
    settings.interstitial.showFailureRate = 0;
    game::AdsSetup::simulator = settings;  // the player watches
    // Held by pointer so that this run can be destroyed before the next one starts on the same
    // directory.
    auto run = std::make_unique<test::GameRun>(dir.path());
    ASSERT_TRUE(run->Start());
    game::AdsSetup::simulator.reset();
    auto step = [&](float seconds) {
        // Adding 0.5 rounds to the nearest count, so a product just under a whole number does not
        // lose a step: 2 s gives 20 steps, 16 s gives 160.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) run->engine().Step(0.1f);
    };
    auto& sim = *game::AdNetworkSimulator::instance;
    step(2);
    ASSERT_TRUE(sim.IsReady(game::SimAdFormat::Interstitial));

    game::DataManager::GameConfig()->SetAdShowFromLevel(2);
    game::UserData* user = game::DataManager::UserData();
    ASSERT_TRUE(user);
    ASSERT_EQ(game::AdsManager::DataLink()->UserData()->TotalWin(), user->TotalWin()) << "the ads see the live profile";
    user->SetTotalWin(1);
    std::vector<game::AdEvent> answers;
    auto record = [&](game::AdEvent e, game::AdType) { answers.push_back(e); };
    // Created only now, so saves made during start-up cannot satisfy or spoil the "SaveData in"
    // checks.
    engine::LogCapture log;
    game::AdsManager::ShowInterstitial(record, "Pause_Home");
    EXPECT_TRUE(log.Contains("[AdsManager] adShowFromLevel 1/2 --> return"));
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(AnyStartsWith(log, "SaveData in"));

    // The threshold is inclusive: one win of two was refused without an answer or a save, and
    // exactly two wins let the ad through.
    user->SetTotalWin(2);
    game::AdsManager::ShowInterstitial(record, "Pause_Home");
    step(16);  // the ad's 15 s, watched to the end
    ASSERT_FALSE(answers.empty());
    // Only the last answer is checked, which leaves room for other events before it.
    EXPECT_EQ(answers.back(), game::AdEvent::ShowSuccess);
    EXPECT_EQ(user->TotalAdInterstitial(), 1);
    EXPECT_TRUE(AnyStartsWith(log, "SaveData in")) << "the ad's bookkeeping saves the profile";

    // Counted on the profile and written to the save file, which the next run reads.
    run.reset();
    // The first run must be gone by now, because the managers are reached through statics that
    // both runs would share.
    test::GameRun next(dir.path());
    ASSERT_TRUE(next.Start());
    ASSERT_TRUE(game::DataManager::UserData());
    EXPECT_EQ(game::DataManager::UserData()->TotalAdInterstitial(), 1);
}

}  // namespace
}  // namespace app
