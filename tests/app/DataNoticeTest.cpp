// The player hears once, by a toast when the UI is up, that a data file was kept aside.
#include "app/DataNotice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/CoreScene.h"
#include "app/StartupFlow.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/StandardModules.h"
#include "engine/ui/Graphic.h"
#include "game/persistence/DataManager.h"
#include "tests/engine/platform/TempDir.h"
#include "game/ui/Toasts.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class DataNoticeTest : public ::testing::Test {
protected:
    void Start(int framesBeforeTheToast) {
        engine::Paths::SetDataDirectory(dir.path());
        engine_ = std::make_unique<engine::Engine>();
        engine::InstallStandardModules(*engine_);
        RegisterScenes();
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate(kCoreScene));
        for (int i = 0; i < 600 && !StartupFlow::Done(); ++i) Step();
        ASSERT_TRUE(StartupFlow::Done());
        for (int i = 0; i < framesBeforeTheToast; ++i) Step();
        // The core scene's own toast.
        toast = game::UIToast::instance.Get();
        ASSERT_NE(toast, nullptr);
        Step();
    }
    void Step() { engine_->Step(1.0f / 60); }
    std::string Shown() const { return toast->message->text(); }
    ~DataNoticeTest() override {
        engine_.reset();
        engine::Paths::ResetDataDirectory();
    }

    engine::test::TempDir dir{"grimfield-notice"};
    engine::LogCapture log;
    game::UIToast* toast = nullptr;

private:
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(DataNoticeTest, AnUnreadableSaveIsToldOnceTheToastExists) {
    std::ofstream(dir / "GameData.gd") << "not a save file";
    Start(30);
    EXPECT_EQ(Shown().find("Your saved game could not be read."), 0u) << Shown();
    EXPECT_NE(Shown().find("GameData.gd.unreadable-"), std::string::npos) << Shown();
    EXPECT_EQ(game::DataManager::TakeNotice(), "") << "taken by the notice";
}

TEST_F(DataNoticeTest, UnreadableSettingsAreToldToo) {
    std::ofstream(dir / "preferences.json") << "{ not json";
    Start(0);
    EXPECT_EQ(Shown(), DataNotice::kSettingsNotice);
}

TEST_F(DataNoticeTest, ReadableDataShowsNothing) {
    Start(0);
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(log.Contains("[UIToast]  instance NULL"));
}

}  // namespace
}  // namespace app
