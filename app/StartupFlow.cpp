#include "app/StartupFlow.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/services/RemoteConfig.h"
#include "game/ads/AdsManager.h"
#include "game/analytics/ProfileLink.h"
#include "game/core/MainThreadDispatcher.h"

namespace app {

using game::FirebaseManager;
using game::FirebaseStatus;

void StartupFlow::Start() { StartCoroutine(Run()); }

bool StartupFlow::HasRemoteSource() {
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
    }
    auto report = [status] {
        engine::Debug::Log("DoFetchRemoteData_" + game::NameOf(status));
        if (game::ProfileLink::gameConfigJson) engine::Debug::Log(game::ProfileLink::gameConfigJson());
    };
    if (game::MainThreadDispatcher::Exists())
        game::MainThreadDispatcher::Instance().Enqueue(report);
    else
        report();
}

engine::Task<> StartupFlow::Run() {
    co_await game::AdsManager::DOInit();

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
    done_ = true;
}

}  // namespace app
