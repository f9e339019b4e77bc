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
    EXPECT_FLOAT_EQ(ok.options->step, 0.02f);
    EXPECT_EQ(ok.options->dataDir, "/tmp/x");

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
    const std::vector<std::vector<std::string>> bad = {
        {"--scene"}, {"--screenshot"}, {"--headless", "--window"}, {"--headless", "--screenshot", "a.png"},
    };
    for (const auto& args : bad) EXPECT_FALSE(ParseOptions(args).options) << args.back();
    auto bot = ParseOptions({"--bot"});
    ASSERT_TRUE(bot.options);
    EXPECT_TRUE(bot.options->bot);
    EXPECT_FALSE(ParseOptions({"--bot", "--input", "walk.json"}).options) << "the timeline is the player";
}

TEST(App, AHeadlessRunPlaysABattleThroughTheSpine) {
    engine::test::TempDir data("grimfield-app");
    engine::LogCapture log;
    Options o;
    o.headless = true;
    o.frames = 600;
    o.dataDir = data.path().string();
    EXPECT_EQ(RunGame(o), 0);
    std::vector<std::string> core;
    for (auto& m : log.Messages())
        if (m.rfind("Game Core goto ", 0) == 0) core.push_back(m.substr(15));
    const std::vector<std::string> firstBattle = {"IdleGame",  "InitGame",   "ReadyGame",    "PlayGame",
                                                  "PauseGame", "ResumeGame", "CompleteGame", "IdleGame"};
    ASSERT_GE(core.size(), firstBattle.size());
    EXPECT_EQ(std::vector<std::string>(core.begin(), core.begin() + 8), firstBattle);
    EXPECT_TRUE(log.Contains("[HeadlessBot] battle 1 ended in Complete"));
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
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    o.window = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(o), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open a window"), std::string::npos);
    unsetenv("SDL_VIDEODRIVER");
}

// What a window shows is the player's battle: without --scene the battle level, in Play, with
// the player at the start and no scripted player beside them.
TEST(App, AWindowOpensTheBattleWithThePlayerInControl) {
    engine::test::TempDir data("grimfield-app");
    engine::LogCapture log;
    Options o;
    o.screenshot = (data.path() / "shot.png").string();  // an off-screen window
    // Start-up waits for the service check on its worker thread, which a loaded machine may
    // delay by many fast frames.
    o.frames = 240;
    o.reportEvery = 10;
    o.dataDir = data.path().string();
    testing::internal::CaptureStdout();
    const int status = RunGame(o);
    const std::string out = testing::internal::GetCapturedStdout();
    if (status == 1 && log.Contains("cannot open")) GTEST_SKIP() << "off-screen GL is not available here";
    ASSERT_EQ(status, 0);
    EXPECT_NE(out.find("\"state\":\"Play\",\"position\":["), std::string::npos) << out;
    EXPECT_NE(out.find("\"slot\":0"), std::string::npos) << out;
    EXPECT_TRUE(log.Contains("Game Core goto PlayGame"));
    EXPECT_FALSE(log.Contains("Game Core goto PauseGame")) << "the scripted player's pause";
    EXPECT_TRUE(std::filesystem::exists(o.screenshot));

    // A timeline in the home area drives its player there, in Idle.
    Options idle;
    idle.headless = true;
    idle.scene = "2_Idle";
    idle.frames = 30;
    idle.reportEvery = 30;
    idle.inputFile = std::string(GRIMFIELD_FIXTURES_DIR) + "/timelines/drive-the-car.json";
    idle.dataDir = data.path().string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunGame(idle), 0);
    const std::string home = testing::internal::GetCapturedStdout();
    EXPECT_NE(home.find("{\"frame\":30,\"state\":\"Idle\",\"position\":["), std::string::npos) << home;
}

}  // namespace
}  // namespace app
