/*
 * Keeps a running count for each event kind in eventDic, a static map stored in Preferences under
 * the names NameOf gives. LoadEvent has to run first: it creates the map, and until then SetEvent
 * returns 0 and SaveEvent does nothing. Log raises and stores the count through SetEvent, then
 * uses that count to mark which ad events are passed over.
 */
#include "game/analytics/AppsflyerHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"

namespace game {

using engine::Debug;
using engine::Preferences;

namespace {
constexpr AppsflyerHelper::eventId kAll[] = {
    AppsflyerHelper::eventId::ad_banner_show,        AppsflyerHelper::eventId::ad_banner_click,
    AppsflyerHelper::eventId::ad_interstitial_show,  AppsflyerHelper::eventId::ad_interstitial_click,
    AppsflyerHelper::eventId::ad_videorewared_show,  AppsflyerHelper::eventId::ad_videorewared_click,
    AppsflyerHelper::eventId::session,               AppsflyerHelper::eventId::level_up,
};
}  // namespace

// The names double as preference keys, so changing one leaves its stored count behind. An id
// without a name gives its number as text.
std::string AppsflyerHelper::NameOf(eventId id) {
    switch (id) {
        case eventId::ad_banner_show: return "ad_banner_show";
        case eventId::ad_banner_click: return "ad_banner_click";
        case eventId::ad_interstitial_show: return "ad_interstitial_show";
        case eventId::ad_interstitial_click: return "ad_interstitial_click";
        case eventId::ad_videorewared_show: return "ad_videorewared_show";
        case eventId::ad_videorewared_click: return "ad_videorewared_click";
        case eventId::session: return "session";
        case eventId::level_up: return "level_up";
    }
    return std::to_string(static_cast<int>(id));
}

void AppsflyerHelper::Awake() {
    RegisterInstance();
    TAG = "[" + gameObject()->name() + "] ";
}

void AppsflyerHelper::LoadEvent() {
    eventDic.emplace();
    // A kind with no stored value starts at 0. A kind left out of kAll would get no entry here,
    // and SetEvent would then return 0 without counting it.
    for (eventId id : kAll) (*eventDic)[id] = Preferences::GetInt(NameOf(id), 0);
}

void AppsflyerHelper::SaveEvent() {
    if (!eventDic) return;
    for (const auto& [id, count] : *eventDic) Preferences::SetInt(NameOf(id), count);
    Preferences::Save();
}

int AppsflyerHelper::SetEvent(eventId id, bool autoSave) {
    if (!eventDic) return 0;
    auto it = eventDic->find(id);
    if (it == eventDic->end()) return 0;
    ++it->second;
    if (autoSave) {
        Preferences::SetInt(NameOf(id), it->second);
        Preferences::Save();
    }
    return it->second;
}

void AppsflyerHelper::Log(eventId id) {
    if (!instance && !eventDic) return;
    try {
        const int n = SetEvent(id, true);
        const std::string name = NameOf(id);
        const std::string head = TAG + "Log ";
        if (id == eventId::session || id == eventId::level_up) {
            Debug::Log(head + name + " " + std::to_string(n));
            return;
        }
        Debug::Log(head + name + " " + std::to_string(n));
        // Counts up to 10 appear in the name and later ones share a suffix: 7 gives
        // ad_banner_click_7, 12 gives ad_banner_click_N.
        const std::string text = name + "_" + (n <= 10 ? std::to_string(n) : std::string("N"));
        const bool banner = id == eventId::ad_banner_show || id == eventId::ad_banner_click;
        // Banners pass up to 9 and then at multiples of 10, so 20 passes and 21 is skipped; other
        // ads pass up to 4 and then at multiples of 5.
        const bool skipped = banner ? (n > 9 && n % 10 != 0) : (n > 4 && n % 5 != 0);
        if (skipped)
            Debug::Log(head + text + " RETURN " + std::to_string(n));
        else
            Debug::Log(head + text + " " + std::to_string(n));
    } catch (const std::exception& e) {
        Debug::Log(TAG + "Log " + e.what());
    }
}

void AppsflyerHelper::LogUser(std::string_view eventName) {
    if (instance) Debug::Log(TAG + "LogUser " + std::string(eventName));
}

engine::Task<> ATTHelper::DOCheckATT() { co_await engine::NextFrame(); }

}  // namespace game
