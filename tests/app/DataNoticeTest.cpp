// The player hears once, by a toast on the home screen, that a data file was kept aside.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "game/persistence/DataManager.h"
#include "game/screens/UIMainScreen.h"
#include "game/ui/Toasts.h"
#include "tests/app/GameRun.h"

namespace app {
namespace {

class DataNoticeTest : public ::testing::Test {
protected:
    // Start-up to the home screen; the text the toast shows once the home screen is up.
    std::string StartAndRead() {
        test::GameRun run(dir.path());
        EXPECT_TRUE(run.Load());
        const bool homeShown = run.RunUntil([] {
            auto* home = game::UIMainScreen::Instance();
            return home && home->Status() == game::UIAnimStatus::IsShow;
        }, 1800);
        EXPECT_TRUE(homeShown);
        run.Step(30);
        return game::UIToast::instance ? game::UIToast::instance->message->text() : "(no toast)";
    }

    engine::test::TempDir dir{"grimfield-notice"};
    engine::LogCapture log;
};

TEST_F(DataNoticeTest, AnUnreadableSaveIsToldOnTheHomeScreen) {
    std::ofstream(dir.path() / "GameData.gd") << "not a save file";
    const std::string shown = StartAndRead();
    EXPECT_EQ(shown.find("Your saved game could not be read."), 0u) << shown;
    EXPECT_NE(shown.find("GameData.gd.unreadable-"), std::string::npos) << shown;
    EXPECT_EQ(game::DataManager::TakeNotice(), "") << "taken by the notice";
}

TEST_F(DataNoticeTest, UnreadableSettingsAreToldToo) {
    std::ofstream(dir.path() / "preferences.json") << "{ not json";
    EXPECT_EQ(StartAndRead(), "Your settings could not be read and were reset.");
}

TEST_F(DataNoticeTest, ReadableDataShowsOnlyTheLoadingToast) {
    EXPECT_EQ(StartAndRead(), "Loading... please wait!!");
    EXPECT_FALSE(log.Contains("[UIToast]  instance NULL"));
}

}  // namespace
}  // namespace app
