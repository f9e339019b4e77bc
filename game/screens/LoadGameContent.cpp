// The battle's load, in its order.
#include "game/screens/LoadGameContent.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/audio/MusicManager.h"
#include "game/core/AddressableHelper.h"
#include "game/core/ObjectPool.h"
#include "game/core/GameStateManager.h"
#include "game/core/Logger.h"
#include "game/core/MessageGSReady.h"
#include "game/core/SceneHelper.h"
#include "game/persistence/DataManager.h"
#include "game/screens/UILoadGame.h"
#include "game/ui/Localization.h"
#include "game/ui/Toasts.h"

namespace game {

using engine::Debug;

namespace {

const char* StatusName(FileStatus s) {
    switch (s) {
        case FileStatus::Fail: return "Fail";
        case FileStatus::Download: return "Download";
        case FileStatus::Success: return "Success";
        case FileStatus::TimeOut: return "TimeOut";
        case FileStatus::NoInternet: return "NoInternet";
        case FileStatus::NotFound: return "NotFound";
        case FileStatus::Exception: return "Exception";
    }
    return "Unknown";
}

}  // namespace

std::string LoadGameContent::randomTip() const {
    if (tips.empty()) return {};
    return tips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tips.size())))];
}

void LoadGameContent::PrepairDataToPlay() {
    LoadGameContent* self = instance.Get();
    if (!self) {
        Debug::LogError("[LoadGameContent] no loader: the battle is not loaded");
        return;
    }
    self->StartCoroutine(self->Load());
}

engine::Task<> LoadGameContent::Load() {
    loading_ = true;
    engine::Task<> run = Run();
    co_await run;
    loading_ = false;
    if (run.IsFaulted())
        Logger::e("[LoadGameContent] PrepairDataToPlay failed");
    else
        Logger::d("[LoadGameContent] PrepairDataToPlay Done");
}

engine::Task<> LoadGameContent::FillTo(float end) {
    while (UILoadGame::currentProcess < end) {
        UILoadGame::Process();
        co_await engine::NextFrame();
    }
}

engine::Task<> LoadGameContent::Run() {
    GameStateManager::Init();
    UILoadGame::Init(true);
    MusicManager::Stop({}, false, kMusicStopFade);
    // Every pooled instance back in its pool before the scene that holds them goes.
    if (ObjectPool::_instance) ObjectPool::RecycleAll();
    co_await engine::NextFrame();
    co_await SceneHelper::DoLoadSceneAsync(kBattleScene);
    // The figures' templates and pools: loaded once, every spawned figure back in its pool.
    co_await AddressableHelper::UnloadButDontDestroy();
    co_await AddressableHelper::Preload();
    engine::Task<> filler = FillTo(kFillerEnd);
    co_await filler;
    // The first item is current before play, so a choice made at once in the item menu stands.
    if (auto current = DataManager::CurrentItem()) current->isSelected = false;
    if (const auto& catalog = DataManager::ItemsInGameAsset; catalog && !catalog->list.empty())
        DataManager::SetCurrentItem(catalog->list.front());
    // Play is requested inside Ready.
    GameStateManager::Ready(std::make_shared<MessageGSReady>());
    // Past the end: the percent label keeps its last text (99) from 100 on.
    while (UILoadGame::currentProcess <= 1) {
        UILoadGame::Process();
        co_await engine::NextFrame();
    }
}

void LoadGameContent::ShowError(FileStatus status) {
    std::string message;
    if (status == FileStatus::TimeOut || status == FileStatus::NoInternet)
        message = LocalizedManager::Key("base_DownloadFirstTime") + "\n\n";
    if (status == FileStatus::TimeOut)
        message += LocalizedManager::Key("base_DownloadTimeOut");
    else if (status == FileStatus::NoInternet)
        message += LocalizedManager::Key("base_PleaseCheckYourInternetConnection");
    else
        message += LocalizedManager::Key("base_SomethingWrongs") + "\n ERROR #" + StatusName(status);
    PopupMes::Show("Oops...!", message, "Ok", nullptr, "Cancel", nullptr, true);
}

}  // namespace game
