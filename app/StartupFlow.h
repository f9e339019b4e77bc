#pragma once
// The start-up steps of the core scene: the profile load, the ads manager's initialisation,
// the remote configuration's defaults (the configuration's current values) and status check,
// the remote fetch, and the install/current build bookkeeping with its "Type" user property.
// The headless player waits for them before it enters the home state, as the screens will.

#include <cstdint>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "game/analytics/FirebaseManager.h"

namespace app {

// The configuration values remote configuration registers as defaults and may replace.
struct StartupRemoteValues {
    int32_t suggestUpdateVersion = 0;
    int32_t minLevelToShowInter = 1;
};

class StartupFlow : public engine::Behaviour {
public:
    static constexpr float kServiceTimeOut = 2.5f;
    static constexpr int kCacheExpirationHours = 12;

    static bool Done() { return done_; }
    // The values in force after start-up (the configuration's, or what a successful fetch
    // set); without a data manager they start at the configuration's defaults.
    static const StartupRemoteValues& RemoteValues() { return values_; }

    // The result callback of the fetch: on success the remote integers replace the values (a
    // "poseMinLevelToShowInter" of 0, or none, becomes 1); whatever the status, the log line
    // is queued on the main thread.
    static void OnFetched(game::FirebaseStatus status);

    void Start() override;

private:
    engine::Task<> Run();
    // Something to fetch from: a --remote-config source, or the file in the data directory.
    static bool HasRemoteSource();
    static void RecordVersions();

    static inline bool done_ = false;
    static inline StartupRemoteValues values_;
    static inline engine::ResetHook reset_{[] {
        done_ = false;
        values_ = {};
    }};
};

}  // namespace app
