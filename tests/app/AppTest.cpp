/*
 * Tests the command line parser by itself, then whole game runs made in this process through
 * RunGame. The parser gives either options or an error text, and the tests check whichever side
 * should be set. The run tests fill an Options by hand, point dataDir at a temporary directory and
 * judge a run by its exit status together with what it logged or printed. Log and stream captures
 * are set up before RunGame so that start-up output is in them, and a stream capture is collected
 * before the next one of the same stream begins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/App.h"
#include "app/Options.h"
#include "engine/core/Log.h"
#include "tests/engine/platform/TempDir.h"

namespace app {
namespace {

TEST(Options, ParsesTheFlagsAndRefusesBadOnes) {
    auto ok = ParseOptions({"--headless", "--frames", "12", "--step", "0.02", "--data-dir", "/tmp/x"});
    ASSERT_TRUE(ok.options);
    EXPECT_TRUE(ok.options->headless);
    EXPECT_EQ(ok.options->frames, 12);
    // 0.02 has no exact binary form, so the parsed step is compared within a few units in the last
    // place instead of bit for bit.
    EXPECT_FLOAT_EQ(ok.options->step, 0.02f);
    EXPECT_EQ(ok.options->dataDir, "/tmp/x");

    // Each row is a whole argument list. "5x" is refused though a conversion that stops at the
    // first bad character would read it as 5, and "nan" though it compares false with every bound,
    // so a plain "step <= 0" test would let it through.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "ten"}, {"--frames", "5x"}, {"--step", "0"},
        {"--step", "nan"}, {"--data-dir"}, {"--data-dir", ""}, {"--fullscreen"}, {"headless"},
    };
    for (const auto& args : bad) {
        auto r = ParseOptions(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(Options, WindowSceneAndScreenshotFlags) {
    auto ok = ParseOptions({"--window", "--scene", "3_Battle_Sandbox", "--frames", "60", "--screenshot", "out.png"});
    ASSERT_TRUE(ok.options);
    EXPECT_TRUE(ok.options->window);
    EXPECT_EQ(ok.options->scene, "3_Battle_Sandbox");
    EXPECT_EQ(ok.options->screenshot, "out.png");
    // The last two rows are valid flags that exclude each other: --headless goes with neither a
    // window nor a screenshot, while --window and --screenshot were accepted together above.
    const std::vector<std::vector<std::string>> bad = {
        {"--scene"}, {"--screenshot"}, {"--headless", "--window"}, {"--headless", "--screenshot", "a.png"},
    };
    for (const auto& args : bad) EXPECT_FALSE(ParseOptions(args).options) << args.back();
    auto bot = ParseOptions({"--bot"});
    ASSERT_TRUE(bot.options);
    EXPECT_TRUE(bot.options->bot);
    EXPECT_FALSE(ParseOptions({"--bot", "--input", "walk.json"}).options) << "the timeline is the player";
}

TEST(Options, PlanTakesBattlesAndTheUpdateAnswers) {
    auto ok = ParseOptions({"--headless", "--plan", "back,win,revive"});
    ASSERT_TRUE(ok.options) << ok.error;
    EXPECT_EQ(ok.options->plan, (std::vector<std::string>{"back", "win", "revive"}));
    EXPECT_TRUE(ParseOptions({"--plan", "later,home"}).options);
    // One bad entry refuses the whole list: "winn" is not a known answer, and the other three each
    // hold an empty entry, after the last comma, alone, or between two commas.
    for (const char* bad : {"winn", "later,", "", "home,,win"}) {
        auto r = ParseOptions({"--plan", bad});
        EXPECT_FALSE(r.options) << bad;
    }
}

TEST(App, AHeadlessRunPlaysABattleThroughTheScreens) {
    engine::test::TempDir data("grimfield-app");
    engine::LogCapture log;
    Options o;
    o.headless = true;
    o.plan = {"home"};
    o.dataDir = data.path().string();
    EXPECT_EQ(RunGame(o), 0);
    std::vector<std::string> core;
    // Finding the prefix at position 0 means that the message starts with it. The prefix is 15
    // characters long, so substr(15) leaves just the state, such as "PlayGame".
    for (auto& m : log.Messages())
        if (m.rfind("Game Core goto ", 0) == 0) core.push_back(m.substr(15));
    // The whole list is compared in order, so a state that is skipped, repeated or out of turn
    // fails the test, which separate Contains checks would not notice. IdleGame stands at both
    // ends because the run returns to where it began.
    const std::vector<std::string> battle = {"IdleGame", "InitGame", "ReadyGame", "PlayGame", "PauseGame", "IdleGame"};
    EXPECT_EQ(core, battle);
    EXPECT_TRUE(log.Contains("[HeadlessPlayer] presses Btn_Play"));
    EXPECT_TRUE(log.Contains("[HeadlessPlayer] battle 1 (home) played, now Idle"));
    EXPECT_TRUE(log.Contains("[HeadlessPlayer] presses Btn_Quit")) << "the run ends by the quit button";
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty());
}

TEST(App, WithoutADisplayItSaysSoAndPlaysHeadlessUnlessAWindowIsRequired) {
    // SDL's dummy driver stands for a machine without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::test::TempDir data("grimfield-app");
    Options o;
    o.frames = 5;
    o.dataDir = data.path().string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(o), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no display"), std::string::npos) << said;
    EXPECT_NE(said.find("--headless"), std::string::npos) << said;
    // A single newline means the notice is one line that names both the missing display and the
    // flag.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // The same options run again with a window required: the missing display is now a failure with
    // status 1 instead of a fall back to headless.
    o.window = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(o), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open a window"), std::string::npos);
    // The variable belongs to the whole process, so it is removed before another test opens a
    // window. The checks above are EXPECTs, which do not leave the function, so this line is
    // reached even when one of them fails.
    unsetenv("SDL_VIDEODRIVER");
}

// A window opens on the splash, then the home screen over the home area, for a person to play:
// no headless player beside them.
TEST(App, AWindowOpensOnTheSplashThenTheHomeScreen) {
    engine::test::TempDir data("grimfield-app");
    engine::LogCapture log;
    Options o;
    o.screenshot = (data.path() / "shot.png").string();  // an off-screen window
    o.frames = 90;  // start-up (without the wait for an app-open ad) is through at 60
    o.reportEvery = 10;
    o.configFile = std::string(GRIMFIELD_FIXTURES_DIR) + "/config/quick-start.json";
    o.dataDir = data.path().string();
    testing::internal::CaptureStdout();
    const int status = RunGame(o);
    // Collected before the skip below, because GTEST_SKIP leaves the function and would leave
    // stdout captured for the tests that follow.
    const std::string out = testing::internal::GetCapturedStdout();
    // Only status 1 together with the logged message counts as a machine without GL; another
    // failure goes on to the assert and fails the test.
    if (status == 1 && log.Contains("cannot open")) GTEST_SKIP() << "off-screen GL is not available here";
    ASSERT_EQ(status, 0);
    EXPECT_NE(out.find("{\"frame\":10,\"state\":\"None\""), std::string::npos) << out;
    EXPECT_NE(out.find("{\"frame\":90,\"state\":\"Idle\""), std::string::npos) << out;
    EXPECT_TRUE(log.Contains("loaded: 2_Idle"));
    EXPECT_FALSE(log.Contains("[HeadlessPlayer]"));
    EXPECT_TRUE(std::filesystem::exists(o.screenshot));

    // A timeline in the home area drives its player there, in Idle.
    Options idle;
    idle.headless = true;
    idle.scene = "2_Idle";
    idle.frames = 120;
    // The report interval equals the frame count, so the report looked for below falls on the last
    // frame.
    idle.reportEvery = 120;
    idle.configFile = std::string(GRIMFIELD_FIXTURES_DIR) + "/config/quick-start.json";
    idle.inputFile = std::string(GRIMFIELD_FIXTURES_DIR) + "/timelines/drive-the-car.json";
    idle.dataDir = data.path().string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunGame(idle), 0);
    const std::string home = testing::internal::GetCapturedStdout();
    // The match ends at the opening bracket: the report must carry a position in Idle, but its
    // numbers are not checked.
    EXPECT_NE(home.find("{\"frame\":120,\"state\":\"Idle\",\"position\":["), std::string::npos) << home;
}

}  // namespace
}  // namespace app
