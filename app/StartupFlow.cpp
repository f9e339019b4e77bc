/*
 * Runs the start-up steps as one coroutine begun by Start: profile, ads, remote defaults, optional
 * fetch, then the build numbers. The values in force live in the static values_, which Run fills
 * from the game configuration and the fetch callback may overwrite, there and in the configuration
 * itself. The order matters, because the configuration and the user data are read only after the
 * load. done_ is set as the last step, so Done() stays false while any step is still awaited.
 */
#include "app/StartupFlow.h"

#include <filesystem>
#include <system_error>

#include "app/ProfileLinks.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/services/RemoteConfig.h"
#include "game/ads/AdsManager.h"
#include "game/content/GameConfig.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/UserData.h"
#include "game/ui/UIManager.h"

namespace app {

using game::FirebaseManager;
using game::FirebaseStatus;

void StartupFlow::Start() { StartCoroutine(Run()); }

bool StartupFlow::HasRemoteSource() {
    // A configured source is enough by itself. Otherwise the file decides, and the error_code
    // overload makes a missing or unreadable path count as false instead of throwing.
    if (!engine::RemoteConfig::Source().empty()) return true;
    std::error_code ec;
    return std::filesystem::is_regular_file(
        engine::Paths::Join(engine::Paths::DataDirectory(), engine::RemoteConfig::kDataFileName), ec);
}

void StartupFlow::OnFetched(FirebaseStatus status) {
    if (status == FirebaseStatus::Success) {
        values_.suggestUpdateVersion = FirebaseManager::RemoteGetValueInt("suggestUpdateVersion");
        values_.minLevelToShowInter = FirebaseManager::RemoteGetValueInt("poseMinLevelToShowInter");
        if (values_.minLevelToShowInter == 0) values_.minLevelToShowInter = 1;
        game::GameConfig* config = game::DataManager::GameConfig();
        if (config && game::DataManager::UserData()) {
            config->suggestUpdateVersion = values_.suggestUpdateVersion;
            config->SetMinLevelToShowInter(values_.minLevelToShowInter);
        }
    }
    // Captures the status by value, because the dispatcher may run this after OnFetched has
    // returned.
    auto report = [status] {
        engine::Debug::Log("DoFetchRemoteData_" + game::NameOf(status));
        if (game::DataManager::instance) engine::Debug::Log(DataManagerLink()->GameConfigJson());
    };
    if (game::MainThreadDispatcher::Exists())
        game::MainThreadDispatcher::Instance()->Enqueue(report);
    else
        report();
}

void StartupFlow::RecordVersions() {
    game::UserData* user = game::DataManager::UserData();
    if (!user) return;
    const int32_t build = game::UIManager::instance ? game::UIManager::BundleVersion()
                                                    : game::DataManager::kDefaultBuildNumber;
    // An install version of 0 means none is recorded yet. It is written once and then kept: with
    // 10 stored and build 12 running, every start reports "Update" while only the current version
    // moves to 12.
    if (user->VersionInstall() != 0) {
        if (user->VersionInstall() != build) FirebaseManager::SetUser("Type", std::string("Update"));
    } else {
        user->SetVersionInstall(build);
        FirebaseManager::SetUser("Type", std::string("New"));
    }
    user->SetVersionCurrent(build);
}

engine::Task<> StartupFlow::Run() {
    co_await game::DataManager::DoLoad();
    // Also ends when there is no data manager, since user data would then never arrive and
    // start-up would wait for ever.
    auto profileLoaded = [] { return game::DataManager::UserData() != nullptr || !game::DataManager::instance; };
    co_await engine::WaitUntil(profileLoaded);
    co_await game::AdsManager::DOInit();

    if (game::GameConfig* config = game::DataManager::GameConfig()) {
        values_.suggestUpdateVersion = config->suggestUpdateVersion;
        values_.minLevelToShowInter = config->minLevelToShowInter();
    }

    FirebaseManager::RemoteDefaults defaults{
        {"suggestUpdateVersion", values_.suggestUpdateVersion},
        {"minLevelToShowInter", values_.minLevelToShowInter},
    };
    co_await FirebaseManager::DoCheckStatus(defaults, kServiceTimeOut);

    // Without a source there is nothing to ask: the defaults stay, and a failed fetch is not
    // reported for a game that simply has no remote configuration.
    if (HasRemoteSource())
        co_await FirebaseManager::DoFetchRemoteData(&StartupFlow::OnFetched, kCacheExpirationHours, kServiceTimeOut);
    else
        engine::Debug::Log("[Startup] no remote configuration: defaults in force");
    RecordVersions();
    done_ = true;
}

}  // namespace app
