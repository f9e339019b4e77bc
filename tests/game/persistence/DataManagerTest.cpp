// The data manager over real files in a temporary data directory: first run, the session
// rule, item states through the catalog, interrupted and failed saves, unreadable files, and
// saving on pause and quit.

#include "game/persistence/DataManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/DateTime.h"
#include "engine/platform/Files.h"
#include "game/core/GameStateManager.h"
#include "game/persistence/FileExtend.h"
#include "game/persistence/SaveFile.h"
#include "tests/game/persistence/SaveFixtures.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::LogType;
using engine::TimeSpan;
namespace fs = std::filesystem;

std::shared_ptr<ItemIngameData> Item(int index, std::string id, bool unlocked = false) {
    auto item = std::make_shared<ItemIngameData>(index, id, "Item " + id);
    item->isUnlocked = unlocked;
    return item;
}

class DataManagerTest : public engine::test::EngineTest {
protected:
    engine::ScopedClock clock{DateTime(2026, 7, 1, 12, 0, 0, DateTimeKind::Utc)};
    DataManager* manager = nullptr;

    DataManagerTest() { Start(); }

    // A fresh run of the game: a new manager over a new authored catalog, nothing in memory.
    void Start() {
        if (manager) engine::Object::DestroyImmediate(manager->gameObject());
        DataManager::gameData.reset();
        DataManager::ItemsInGameAsset.reset();
        DataManager::IsFirstTime = false;
        manager = engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
        manager->itemsInGameAsset = std::make_shared<ItemsInGameAsset>();
        manager->itemsInGameAsset->list = {Item(0, "walker", true), Item(1, "runner"), Item(2, "brute")};
    }
    fs::path SavePath() const { return FileExtend::FileNameToPath("GameData.gd"); }
    std::string ReadSaveFile() const {
        std::string bytes, error;
        EXPECT_TRUE(engine::Files::ReadAll(SavePath(), bytes, error)) << error;
        return bytes;
    }
    bool LoggedStartingWith(std::string_view prefix) const {
        for (const auto& m : log.Messages())
            if (m.starts_with(prefix)) return true;
        return false;
    }
};

TEST_F(DataManagerTest, AFirstRunCreatesAProfileAndMarksItOnce) {
    DataManager::Load();
    EXPECT_TRUE(log.Contains("[LoadData] Error GameData NOT found"));
    EXPECT_TRUE(LoggedStartingWith("CreateData in "));
    UserData* user = DataManager::UserData();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Session(), 1);
    EXPECT_TRUE(DataManager::IsFirstTime);
    EXPECT_EQ(user->TotalTimePlay(), 1);
    EXPECT_EQ(user->VersionInstall(), 0);

    DataManager::Save(false);
    EXPECT_TRUE(log.Contains("[SaveData] Done: GameData\n" + SavePath().string()));
    Start();
    DataManager::Load();
    EXPECT_TRUE(log.Contains("[LoadData] Done: GameData"));
    EXPECT_TRUE(LoggedStartingWith("LoadData in "));
    EXPECT_FALSE(DataManager::IsFirstTime) << "a played profile is not a first run";
    EXPECT_EQ(DataManager::UserData()->VersionInstall(), DataManager::kDefaultBuildNumber);
    EXPECT_EQ(DataManager::UserData()->VersionCurrent(), DataManager::kDefaultBuildNumber);
}

TEST_F(DataManagerTest, ANewSessionStartsFifteenMinutesAfterTheLastSave) {
    const std::pair<int, int> cases[] = {{899, 1}, {900, 2}, {5000, 2}};  // seconds later, session
    for (auto [later, session] : cases) {
        fs::remove(SavePath());
        Start();
        DataManager::Load();
        DataManager::Save(false);
        engine::Clock::Advance(TimeSpan::FromSeconds(later));
        Start();
        DataManager::Load();
        EXPECT_EQ(DataManager::UserData()->Session(), session) << later << " s later";
    }
}

TEST_F(DataManagerTest, ItemStatesGoThroughTheCatalogAndNeverLockAnItem) {
    DataManager::Load();
    auto& list = DataManager::ItemsInGameAsset->list;
    EXPECT_EQ(list[0], manager->itemsInGameAsset->list[0]) << "the run-time catalog holds the authored items";
    list[2]->isUnlocked = true;
    list[2]->count = 4;
    list[1]->unlockPay = 30;  // paid towards, still locked: not saved
    DataManager::Save(false);
    auto saved = SaveFile::Read(ReadSaveFile());
    ASSERT_EQ(saved->itemsIngame->size(), 2u);
    EXPECT_EQ(saved->itemsIngame->at(1)->id, "brute");
    EXPECT_EQ(saved->itemsIngame->at(1)->count, 4);
    EXPECT_EQ(saved->itemsIngame->at(1)->unlockType, UnlockType::Gem) << "other fields keep their defaults";
    EXPECT_FALSE(saved->itemsIngame->at(1)->name.has_value());

    Start();
    manager->itemsInGameAsset->list[1]->isUnlocked = true;  // unlocked by a later build
    DataManager::Load();
    const auto& loaded = DataManager::ItemsInGameAsset->list;
    EXPECT_TRUE(loaded[2]->isUnlocked);
    EXPECT_EQ(loaded[2]->count, 4);
    EXPECT_TRUE(loaded[1]->isUnlocked) << "a saved record never locks an item";
    EXPECT_EQ(DataManager::gameData->itemsIngame->size(), 0u) << "the loaded list lives on only in the catalog";
    EXPECT_EQ(DataManager::CurrentItem(), loaded[0]);
}

TEST_F(DataManagerTest, ASaveCutOffBeforeItsRenameLeavesThePreviousProfile) {
    DataManager::Load();
    DataManager::UserData()->level = 7;
    DataManager::Save(false);
    const std::string previous = ReadSaveFile();

    // The next save gets as far as its temporary file, then the game dies.
    DataManager::UserData()->level = 8;
    std::string error;
    ASSERT_TRUE(engine::Files::WriteTemporary(SavePath(), SaveFile::Write(*DataManager::gameData), error)) << error;
    EXPECT_TRUE(fs::exists(engine::Files::TemporaryPathFor(SavePath())));
    EXPECT_EQ(ReadSaveFile(), previous);
    Start();
    DataManager::Load();
    EXPECT_EQ(DataManager::UserData()->level, 7);

    // A later save replaces both the profile and the leftover temporary file.
    DataManager::UserData()->level = 9;
    DataManager::Save(false);
    EXPECT_FALSE(fs::exists(engine::Files::TemporaryPathFor(SavePath())));
    EXPECT_EQ(SaveFile::Read(ReadSaveFile())->user->level, 9);
}

TEST_F(DataManagerTest, ASaveThatCannotBeWrittenKeepsTheOldFile) {
    DataManager::Load();
    DataManager::Save(false);
    const std::string previous = ReadSaveFile();
    // A directory where the temporary file would go makes the write fail.
    fs::create_directory(engine::Files::TemporaryPathFor(SavePath()));
    log.Clear();
    DataManager::UserData()->level = 3;
    DataManager::Save(false);
    EXPECT_TRUE(LoggedStartingWith("[SaveData] Exception: GameData "));
    EXPECT_EQ(ReadSaveFile(), previous);
    EXPECT_EQ(DataManager::UserData()->level, 3) << "the graph in memory is unchanged";
}

TEST_F(DataManagerTest, AnUnreadableFileGivesAFreshProfileAndStaysUntilTheNextSave) {
    const std::pair<const char*, std::string> cases[] = {
        {"root-not-profile.gd", "[LoadData]: Exception: GameData the root object is a SaveData, not a GameData"},
        {"plain.gd", ""},  // cut short below
    };
    for (const auto& [fixture, message] : cases) {
        std::string bytes = test::ReadSaveFixture(fixture);
        if (message.empty()) bytes.resize(bytes.size() / 2);
        std::ofstream(SavePath(), std::ios::binary) << bytes;
        Start();
        log.Clear();
        DataManager::Load();
        EXPECT_TRUE(message.empty() ? LoggedStartingWith("[LoadData]: Exception: GameData ") : log.Contains(message))
            << fixture;
        EXPECT_EQ(log.Messages(LogType::Error).size(), 1u) << fixture;
        EXPECT_EQ(DataManager::UserData()->Session(), 1) << fixture;
        EXPECT_TRUE(LoggedStartingWith("CreateData in ")) << fixture;
        EXPECT_EQ(ReadSaveFile(), bytes) << "the file is left in place";
    }
}

TEST_F(DataManagerTest, PauseSavesOnlyWhenAllowedAndQuitSavesToo) {
    DataManager::Load();
    manager->saveOnPause = false;
    manager->OnApplicationPause(true);
    EXPECT_FALSE(fs::exists(SavePath()));
    manager->saveOnPause = true;
    GameStateManager::isBusy = true;
    manager->OnApplicationPause(true);
    EXPECT_FALSE(fs::exists(SavePath()));
    GameStateManager::isBusy = false;
    manager->OnApplicationPause(false);
    EXPECT_FALSE(fs::exists(SavePath())) << "resuming does nothing";
    manager->OnApplicationPause(true);
    EXPECT_TRUE(fs::exists(SavePath()));

    fs::remove(SavePath());
    manager->OnApplicationQuit();
    EXPECT_TRUE(fs::exists(SavePath()));
    EXPECT_TRUE(log.Contains("Save cloud is not implement!"));
}

}  // namespace
}  // namespace game
