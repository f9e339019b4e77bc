#pragma once
// Counts attribution-relevant events per kind in the preference store and decides which
// occurrences would be reported. No attribution service is attached: it only logs.
// Main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/Singletons.h"

namespace game {

class AppsflyerHelper : public Singleton<AppsflyerHelper> {
public:
    enum class eventId : int32_t {
        ad_banner_show = 0,
        ad_banner_click = 1,
        ad_interstitial_show = 2,
        ad_interstitial_click = 3,
        ad_videorewared_show = 4,
        ad_videorewared_click = 5,
        session = 6,
        level_up = 7,
    };
    static std::string NameOf(eventId id);

    static inline std::string TAG;
    static inline std::optional<std::map<eventId, int>> eventDic;

    static void LoadEvent();
    static void SaveEvent();
    static int SetEvent(eventId id, bool autoSave);
    static void Log(eventId id);
    static void LogUser(std::string_view eventName);

    void Awake() override;

private:
    static inline engine::ResetHook reset_{[] {
        TAG.clear();
        eventDic.reset();
    }};
};

// The tracking-consent step of ad initialisation; no platform prompt exists here, so it ends
// after one frame.
class ATTHelper {
public:
    static engine::Task<> DOCheckATT();
};

}  // namespace game
