// DataManager: load, session and first-run rules, save, reset.

#include "game/persistence/DataManager.h"

#include <chrono>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "game/content/GameContent.h"
#include "game/core/GameStateManager.h"
#include "game/persistence/FileExtend.h"

namespace game {

using engine::DateTime;
using engine::Debug;

namespace {

constexpr std::string_view kFileName = "GameData";

using Stopwatch = std::chrono::steady_clock;

// Milliseconds as the shortest text that reads back as the same double.
std::string Milliseconds(Stopwatch::time_point since) {
    double ms = std::chrono::duration<double, std::milli>(Stopwatch::now() - since).count();
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, ms);
    return std::string(buf, r.ptr) + "ms";
}

// A counter increment that would leave the 32-bit range is not stored, as the positivity
// rule asks (the platform would have wrapped to a negative value).
int32_t Incremented(int32_t value) {
    return value == std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::min() : value + 1;
}

}  // namespace

int32_t DataManager::BuildNumber() {
    return instance && instance->buildInfo ? instance->buildInfo->BundleVersion() : kDefaultBuildNumber;
}

game::UserData* DataManager::UserData() { return gameData ? gameData->user.get() : nullptr; }

game::GameConfig* DataManager::GameConfig() {
    if (!instance) return nullptr;
    if (!instance->configAsset) instance->configAsset = GameContent::Config();
    return &instance->configAsset->gameConfig;
}

std::shared_ptr<ItemIngameData> DataManager::CurrentItem() {
    return ItemsInGameAsset ? ItemsInGameAsset->Current() : nullptr;
}

void DataManager::SetCurrentItem(const std::shared_ptr<ItemIngameData>& item) {
    if (ItemsInGameAsset) ItemsInGameAsset->SetCurrent(item);
}

void DataManager::Load() {
    auto start = Stopwatch::now();
    if (!instance) throw std::runtime_error("Data Manager instance is NULL. Maybe it hasn't been created.");
    auto fresh = std::make_shared<GameData>();
    if (!ItemsInGameAsset) {
        if (!instance->itemsInGameAsset) instance->itemsInGameAsset = GameContent::Items();
        // The same item objects as the authored catalog, not copies.
        ItemsInGameAsset = std::make_shared<game::ItemsInGameAsset>();
        for (const auto& item : instance->itemsInGameAsset->list) ItemsInGameAsset->list.push_back(item);
    } else {
        Debug::Log("SkinsAsset is not NULL");
    }
    auto loaded = FileExtend::LoadData<GameData>(kFileName);
    if (loaded) {
        if (loaded->itemsIngame && !loaded->itemsIngame->empty()) ItemsInGameAsset->ConvertToData(*loaded->itemsIngame);
        if (loaded->user) {
            fresh->user = loaded->user;
            game::UserData& user = *fresh->user;
            if ((DateTime::Now() - user.LastTimeUpdate()).TotalSeconds() >= kSessionGapSeconds)
                user.SetSession(Incremented(user.Session()));
            if (user.VersionInstall() == 0) user.SetVersionInstall(BuildNumber());
            user.SetVersionCurrent(BuildNumber());
        }
        Debug::Log("LoadData in " + Milliseconds(start));
    } else {
        fresh->user->SetSession(Incremented(fresh->user->Session()));
        Debug::Log("CreateData in " + Milliseconds(start));
    }
    gameData = fresh;
    game::UserData& user = *gameData->user;
    if (user.TotalTimePlay() == 0) {
        IsFirstTime = true;
        user.SetTotalTimePlay(user.TotalTimePlay() + 1);
    }
    OnLoaded.Invoke(gameData);
}

engine::Task<> DataManager::DoLoad() {
    if (!instance) co_return;
    if (gameData)
        Debug::LogWarning("GameData not NULL");
    else
        Load();
    auto loaded = [] { return gameData != nullptr; };
    co_await engine::WaitUntil(loaded);
}

void DataManager::Save(bool saveCloud) {
    if (!instance || !gameData || !gameData->user) return;
    auto start = Stopwatch::now();
    gameData->user->SetLastTimeUpdate(DateTime::Now());
    gameData->itemsIngame = ItemsInGameAsset ? ItemsInGameAsset->itemSaveList() : std::vector<std::shared_ptr<SaveData>>();
    Debug::Log("ConvertData in " + Milliseconds(start));
    FileExtend::SaveData(kFileName, *gameData);
    Debug::Log("SaveData in " + Milliseconds(start));
    if (saveCloud) Debug::Log("Save cloud is not implement!");
}

void DataManager::Reset() {
    // The authored catalog goes back to its first-run state.
    if (instance && instance->itemsInGameAsset) instance->itemsInGameAsset->ResetData();
    FileExtend::DeleteFile(FileExtend::FileNameToPath(std::string(kFileName) + ".gd"));
    engine::Preferences::DeleteAll();
    Debug::Log("Reset game data");
}

void DataManager::ResetAndUpdateData() {
    try {
        Reset();
        Debug::Log("Reset and Update data to BUILD!!!");
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Please update and save DATA before build!!! ") + e.what());
    }
}

void DataManager::OnApplicationPause(bool pause) {
    if (pause && !GameStateManager::isBusy && saveOnPause) Save(false);
}

void DataManager::OnApplicationQuit() {
    if (saveOnQuit) Save(true);
}

}  // namespace game
