// DataManager: load, session and first-run rules, save, reset.

#include "game/persistence/DataManager.h"

#include <chrono>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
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

game::UserData* DataManager::UserData() { return gameData ? gameData->user.get() : nullptr; }

void DataManager::Awake() { instance = this; }

void DataManager::Load() {
    auto start = Stopwatch::now();
    if (!instance) throw std::runtime_error("Data Manager instance is NULL. Maybe it hasn't been created.");
    auto fresh = std::make_shared<GameData>();
    auto loaded = FileExtend::LoadData<GameData>(kFileName);
    if (loaded) {
        if (loaded->itemsIngame && !loaded->itemsIngame->empty()) HandSavedItemsToCatalog(*loaded->itemsIngame);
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
    gameData->itemsIngame = CatalogSaveList();
    Debug::Log("ConvertData in " + Milliseconds(start));
    FileExtend::SaveData(kFileName, *gameData);
    Debug::Log("SaveData in " + Milliseconds(start));
    if (saveCloud) Debug::Log("Save cloud is not implement!");
}

void DataManager::Reset() {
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

void DataManager::HandSavedItemsToCatalog(const std::vector<std::shared_ptr<SaveData>>& saved) {
    heldItems_.clear();
    for (const auto& item : saved)
        if (item) heldItems_.push_back(std::make_shared<SaveData>(*item));
}

std::vector<std::shared_ptr<SaveData>> DataManager::CatalogSaveList() {
    std::vector<std::shared_ptr<SaveData>> list;
    list.reserve(heldItems_.size());
    for (const auto& item : heldItems_) list.push_back(std::make_shared<SaveData>(*item));
    return list;
}

}  // namespace game
