// DataManager: load, session and first-run rules, save, reset.

#include "game/persistence/DataManager.h"

#include <chrono>
#include <charconv>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <utility>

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
    // to_chars writes no terminating zero, so the text is taken from the range up to r.ptr. The
    // shortest form of a double needs at most 24 characters, which fits the buffer.
    auto r = std::to_chars(buf, buf + sizeof buf, ms);
    return std::string(buf, r.ptr) + "ms";
}

// A counter increment that would leave the 32-bit range is not stored, as the positivity
// rule asks (the platform would have wrapped to a negative value).
int32_t Incremented(int32_t value) {
    // The maximum is tested before adding because signed overflow is undefined in C++. For
    // 2147483647 the result is the negative minimum, which the setter is expected to refuse; 4
    // simply gives 5.
    return value == std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::min() : value + 1;
}

}  // namespace

int32_t DataManager::BuildNumber() {
    return instance && instance->buildInfo ? instance->buildInfo->BundleVersion() : kDefaultBuildNumber;
}

game::UserData* DataManager::UserData() { return gameData ? gameData->user.get() : nullptr; }

game::GameConfig* DataManager::GameConfig() {
    if (!instance) return nullptr;
    // Filled on first use and kept on the instance, so later calls return a pointer to the same
    // configuration and changes made through it persist for as long as the asset is held.
    if (!instance->configAsset) instance->configAsset = GameContent::Config();
    return &instance->configAsset->gameConfig;
}

std::shared_ptr<ItemIngameData> DataManager::CurrentItem() {
    return ItemsInGameAsset ? ItemsInGameAsset->Current() : nullptr;
}

void DataManager::SetCurrentItem(const std::shared_ptr<ItemIngameData>& item) {
    // Without a run-time catalog the selection is dropped silently, so a choice made before Load
    // has built the catalog is lost.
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
    keepUnreadable_ = false;
    FileStatus status = FileStatus::Fail;
    auto loaded = FileExtend::LoadData<GameData>(kFileName, &status);
    if (status == FileStatus::Exception) SetAsideUnreadable();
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

// Load runs synchronously inside this routine, so by the time the wait is reached the graph
// normally exists and the wait ends. The instance test comes first because Load throws without
// one.
engine::Task<> DataManager::DoLoad() {
    if (!instance) co_return;
    if (gameData)
        Debug::LogWarning("GameData not NULL");
    else
        Load();
    auto loaded = [] { return gameData != nullptr; };
    co_await engine::WaitUntil(loaded);
}

// The file stays the player's: it is moved aside before a fresh profile could be saved over it.
void DataManager::SetAsideUnreadable() {
    std::string error;
    const std::filesystem::path aside = FileExtend::SetAside(kFileName, error);
    if (aside.empty()) {
        keepUnreadable_ = true;
        Debug::LogError("[LoadData] GameData.gd cannot be moved aside (" + error +
                        "); this run saves nothing over it");
        pendingNotice_ = "Your saved game could not be read; this session will not be saved.";
        return;
    }
    Debug::LogWarning("[LoadData] GameData.gd could not be read; kept as " + aside.string() +
                      ", starting a new profile");
    pendingNotice_ = "Your saved game could not be read. It was kept as " + aside.filename().string() +
                     " and a new game was started.";
}

std::string DataManager::TakeNotice() { return std::exchange(pendingNotice_, std::string()); }

void DataManager::Save(bool saveCloud) {
    if (!instance || !gameData || !gameData->user) return;
    if (keepUnreadable_) {
        Debug::LogError("[SaveData] Exception: GameData the unreadable save file is kept; nothing is saved over it");
        return;
    }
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
    // FileNameToPath adds no extension, unlike the load and save calls, which take the bare name.
    // The ".gd" here must match the extension FileExtend uses, or the delete would miss the save
    // file.
    FileExtend::DeleteFile(FileExtend::FileNameToPath(std::string(kFileName) + ".gd"));
    engine::Preferences::DeleteAll();
    Debug::Log("Reset game data");
}

void DataManager::ResetAndUpdateData() {
    // A standard exception from the reset ends here as an error line, so the caller is not told of
    // the failure in any other way.
    try {
        Reset();
        Debug::Log("Reset and Update data to BUILD!!!");
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Please update and save DATA before build!!! ") + e.what());
    }
}

void DataManager::OnApplicationPause(bool pause) {
    // Not gated on GameStateManager::isBusy: it mirrors this very notification, so whether it
    // was already set depended on which of the two heard it first, and the game sent to the
    // background was never saved when the state machine came first.
    if (pause && saveOnPause) Save(false);
}

void DataManager::OnApplicationQuit() {
    if (saveOnQuit) Save(true);
}

}  // namespace game
