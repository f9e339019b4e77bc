// The data manager over real files in a temporary data directory: first run, the session
// rule, item states through the catalog, interrupted and failed saves, unreadable files kept
// aside, and saving on pause and quit.

#include "game/persistence/DataManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/DateTime.h"
#include "engine/platform/Files.h"
#include "game/core/GameStateManager.h"
#include "game/persistence/FileExtend.h"
#include "game/persistence/SaveFile.h"
#include "tests/game/persistence/SaveFixtures.h"
#include "tests/support/EngineTest.h"
#include "tests/support/FileFaults.h"

namespace game {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::LogType;
using engine::TimeSpan;
namespace fs = std::filesystem;

// The authored name is derived from the id, so "brute" is named "Item brute". Fields not set here
// keep their defaults, which the item test relies on.
std::shared_ptr<ItemIngameData> Item(int index, std::string id, bool unlocked = false) {
    auto item = std::make_shared<ItemIngameData>(index, id, "Item " + id);
    item->isUnlocked = unlocked;
    return item;
}

class DataManagerTest : public engine::test::EngineTest {
protected:
    // Time stands under the test's control, so the gap between a save and a load is exact to the
    // second. As a member it is in place before the constructor body calls Start.
    engine::ScopedClock clock{DateTime(2026, 7, 1, 12, 0, 0, DateTimeKind::Utc)};
    DataManager* manager = nullptr;

    DataManagerTest() { Start(); }

    // A fresh run of the game: a new manager over a new authored catalog, nothing in memory.
    void Start() {
        // The old manager goes at once, not at the end of a frame, so that it never exists beside
        // the new one.
        if (manager) engine::Object::DestroyImmediate(manager->gameObject());
        // These statics outlive the manager object and would otherwise carry the previous run's
        // profile into the next. The save file is left alone, so Start followed by Load acts like
        // restarting the game.
        DataManager::gameData.reset();
        DataManager::ItemsInGameAsset.reset();
        DataManager::IsFirstTime = false;
        manager = engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
        manager->itemsInGameAsset = std::make_shared<ItemsInGameAsset>();
        // Rebuilt on each start with only walker unlocked. An unlock seen after a reload must
        // therefore come from the save file or from a change made after Start.
        manager->itemsInGameAsset->list = {Item(0, "walker", true), Item(1, "runner"), Item(2, "brute")};
    }
    fs::path SavePath() const { return FileExtend::FileNameToPath("GameData.gd"); }
    std::string ReadSaveFile() const {
        std::string bytes, error;
        EXPECT_TRUE(engine::Files::ReadAll(SavePath(), bytes, error)) << error;
        return bytes;
    }
    // For messages whose tail varies, such as a duration or an error text.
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
    // The install version is still 0 in the first run. After a save and a reload it holds the
    // build number, as checked at the end.
    EXPECT_EQ(user->VersionInstall(), 0);

    DataManager::Save(false);
    EXPECT_TRUE(log.Contains("[SaveData] Done: GameData\n" + SavePath().string()));
    // The file written above is still there, so this load takes the other path and does not create
    // a profile.
    Start();
    DataManager::Load();
    EXPECT_TRUE(log.Contains("[LoadData] Done: GameData"));
    EXPECT_TRUE(LoggedStartingWith("LoadData in "));
    EXPECT_FALSE(DataManager::IsFirstTime) << "a played profile is not a first run";
    EXPECT_EQ(DataManager::UserData()->VersionInstall(), DataManager::kDefaultBuildNumber);
    EXPECT_EQ(DataManager::UserData()->VersionCurrent(), DataManager::kDefaultBuildNumber);
}

TEST_F(DataManagerTest, ANewSessionStartsFifteenMinutesAfterTheLastSave) {
    // Fifteen minutes are 900 seconds, and the limit itself counts as a new session: 899 stays at
    // 1 while 900 gives 2. A far longer gap of 5000 still adds just one.
    const std::pair<int, int> cases[] = {{899, 1}, {900, 2}, {5000, 2}};  // seconds later, session
    for (auto [later, session] : cases) {
        // Each case begins without a file, so its profile starts at session 1 again. The clock
        // keeps moving from case to case, which does no harm because only the time since that
        // case's own save counts.
        fs::remove(SavePath());
        Start();
        DataManager::Load();
        DataManager::Save(false);
        // Advanced between the save and the next load, the only stretch the rule measures.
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
    // The run-time catalog is what gets saved, so editing the item here is enough. There is no
    // separate record to update.
    list[2]->isUnlocked = true;
    list[2]->count = 4;
    list[1]->unlockPay = 30;  // paid towards, still locked: not saved
    DataManager::Save(false);
    auto saved = SaveFile::Read(ReadSaveFile());
    // Walker was unlocked from the beginning and brute was unlocked above, so two of three items
    // are written. Runner has a payment but is locked and is left out, which puts brute at index
    // 1.
    ASSERT_EQ(saved->itemsIngame->size(), 2u);
    EXPECT_EQ(saved->itemsIngame->at(1)->id, "brute");
    EXPECT_EQ(saved->itemsIngame->at(1)->count, 4);
    EXPECT_EQ(saved->itemsIngame->at(1)->unlockType, UnlockType::Gem) << "other fields keep their defaults";
    EXPECT_FALSE(saved->itemsIngame->at(1)->name.has_value());

    Start();
    // Must come after Start, which rebuilds the catalog, and before Load, which merges the saved
    // records into it.
    manager->itemsInGameAsset->list[1]->isUnlocked = true;  // unlocked by a later build
    DataManager::Load();
    const auto& loaded = DataManager::ItemsInGameAsset->list;
    EXPECT_TRUE(loaded[2]->isUnlocked);
    EXPECT_EQ(loaded[2]->count, 4);
    EXPECT_TRUE(loaded[1]->isUnlocked) << "a saved record never locks an item";
    EXPECT_EQ(DataManager::gameData->itemsIngame->size(), 0u) << "the loaded list lives on only in the catalog";
    // With no choice made in this test, the current item is the first of the catalog.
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
    fs::path temporary;
    ASSERT_TRUE(engine::Files::WriteTemporary(SavePath(), SaveFile::Write(*DataManager::gameData), temporary, error))
        << error;
    EXPECT_TRUE(fs::exists(temporary));
    EXPECT_EQ(ReadSaveFile(), previous);
    Start();
    DataManager::Load();
    EXPECT_EQ(DataManager::UserData()->level, 7);

    // A later save replaces the profile and removes the leftover temporary file.
    DataManager::UserData()->level = 9;
    DataManager::Save(false);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(engine::test::NamesStartingWith(dataDir().path(), "GameData.gd"), std::vector<std::string>{"GameData.gd"});
    EXPECT_EQ(SaveFile::Read(ReadSaveFile())->user->level, 9);
}

TEST_F(DataManagerTest, ASaveThatCannotBeWrittenKeepsTheOldFile) {
    DataManager::Load();
    DataManager::Save(false);
    const std::string previous = ReadSaveFile();
    log.Clear();
    DataManager::UserData()->level = 3;
    {
        engine::test::ScopedFileSizeLimit full(16);  // as a full disk would, for root too
        DataManager::Save(false);
    }
    EXPECT_TRUE(LoggedStartingWith("[SaveData] Exception: GameData "));
    EXPECT_EQ(ReadSaveFile(), previous);
    EXPECT_EQ(DataManager::UserData()->level, 3) << "the graph in memory is unchanged";
}

// Every way a save file can fail to read: the profile starts fresh, the file is moved aside
// before anything can be saved over it (the quit-time save used to replace a level-2 profile
// with a new one), and the player hears of it once.
TEST_F(DataManagerTest, AnUnreadableFileIsKeptAsideAndAFreshProfileStarts) {
    // A played profile: level 2 with three wins.
    DataManager::Load();
    DataManager::UserData()->level = 2;
    DataManager::UserData()->SetTotalWin(3);
    DataManager::Save(false);
    const std::string played = ReadSaveFile();
    std::string laterVersion = played;
    laterVersion[9] = 2;  // the stream header's major version

    struct Case {
        const char* name;
        std::function<void()> make;  // puts the fault at SavePath()
        bool regular;                // the fault is a regular file, whose bytes must survive
    };
    const Case cases[] = {
        {"root not a profile", [&] { std::ofstream(SavePath(), std::ios::binary) << test::ReadSaveFixture("root-not-profile.gd"); }, true},
        {"cut short", [&] { std::ofstream(SavePath(), std::ios::binary) << played.substr(0, played.size() / 2); }, true},
        {"a later version", [&] { std::ofstream(SavePath(), std::ios::binary) << laterVersion; }, true},
        {"larger than the cap", [&] {
             std::ofstream(SavePath(), std::ios::binary) << played;
             fs::resize_file(SavePath(), FileExtend::kMaxSaveBytes + 1);
         }, true},
        {"unreadable by permissions", [&] {
             std::ofstream(SavePath(), std::ios::binary) << played;
             fs::permissions(SavePath(), fs::perms::none);
         }, false},
        {"a FIFO", [&] { ASSERT_TRUE(engine::test::MakeFifo(SavePath())); }, false},
        {"a folder", [&] { fs::create_directory(SavePath()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name == std::string_view("unreadable by permissions") && ::geteuid() == 0) continue;  // root reads it
        for (const auto& e : fs::directory_iterator(dataDir().path())) fs::remove_all(e.path());
        c.make();
        const std::string before = c.regular ? ReadSaveFile() : "";
        Start();
        log.Clear();
        DataManager::Load();
        EXPECT_TRUE(LoggedStartingWith("[LoadData]: Exception: GameData "));
        EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
        EXPECT_EQ(DataManager::UserData()->Session(), 1);
        EXPECT_EQ(DataManager::UserData()->level, 0);
        EXPECT_TRUE(LoggedStartingWith("CreateData in "));

        const auto aside = engine::test::NamesStartingWith(dataDir().path(), "GameData.gd.unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(LoggedStartingWith("[LoadData] GameData.gd could not be read; kept as " +
                                       (dataDir() / aside[0]).string()));
        const std::string notice = DataManager::TakeNotice();
        EXPECT_NE(notice.find(aside[0]), std::string::npos) << notice;
        EXPECT_EQ(DataManager::TakeNotice(), "") << "the notice is given once";

        manager->OnApplicationQuit();  // the quit-time save
        EXPECT_EQ(SaveFile::Read(ReadSaveFile())->user->level, 0);
        if (c.regular) {
            std::string kept, error;
            ASSERT_TRUE(engine::Files::ReadAll(dataDir() / aside[0], kept, error, SIZE_MAX)) << error;
            EXPECT_EQ(kept, before) << "the unreadable file is kept as it was";
        }
    }

    // Put right by hand, the kept profile is the player's level 2 with its wins.
    for (const auto& e : fs::directory_iterator(dataDir().path())) fs::remove_all(e.path());
    std::ofstream(SavePath(), std::ios::binary) << laterVersion;
    Start();
    DataManager::Load();
    manager->OnApplicationQuit();
    std::string kept = dataDir().Read(engine::test::NamesStartingWith(dataDir().path(), "GameData.gd.unreadable-").at(0));
    kept[9] = 1;
    EXPECT_EQ(SaveFile::Read(kept)->user->level, 2);
    EXPECT_EQ(SaveFile::Read(kept)->user->TotalWin(), 3);
}

TEST_F(DataManagerTest, OnlyTheThreeNewestUnreadableFilesAreKept) {
    for (int i = 1; i <= 5; ++i) {
        std::ofstream(SavePath(), std::ios::binary) << "junk " << i;
        Start();
        DataManager::Load();
        DataManager::Save(false);
    }
    std::vector<std::string> kept;
    for (const auto& name : engine::test::NamesStartingWith(dataDir().path(), "GameData.gd.unreadable-"))
        kept.push_back(dataDir().Read(name));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"junk 3", "junk 4", "junk 5"}));
}

// When the unreadable file cannot be moved, nothing this run saves may replace it.
TEST_F(DataManagerTest, AnUnreadableFileThatCannotBeMovedIsNotSavedOver) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    std::ofstream(SavePath(), std::ios::binary) << "junk";
    fs::permissions(dataDir().path(), fs::perms::owner_read | fs::perms::owner_exec);
    DataManager::Load();
    fs::permissions(dataDir().path(), fs::perms::owner_all);
    EXPECT_TRUE(LoggedStartingWith("[LoadData] GameData.gd cannot be moved aside"));
    DataManager::Save(false);
    EXPECT_EQ(dataDir().Read("GameData.gd"), "junk");
}

TEST_F(DataManagerTest, PauseSavesOnlyWhenAllowedAndQuitSavesToo) {
    DataManager::Load();
    manager->saveOnPause = false;
    manager->OnApplicationPause(true);
    EXPECT_FALSE(fs::exists(SavePath()));
    manager->saveOnPause = true;
    manager->OnApplicationPause(false);
    EXPECT_FALSE(fs::exists(SavePath())) << "resuming does nothing";
    // The state machine hears the pause first and marks itself busy: the profile is saved all
    // the same (a crash in the background loses nothing).
    GameStateManager::isBusy = true;
    manager->OnApplicationPause(true);
    EXPECT_TRUE(fs::exists(SavePath()));

    fs::remove(SavePath());
    manager->OnApplicationQuit();
    EXPECT_TRUE(fs::exists(SavePath()));
    EXPECT_TRUE(log.Contains("Save cloud is not implement!"));
}

}  // namespace
}  // namespace game
