/*
 * Reads the ads settings asset from JSON into one AdsSettings object and keeps it in a
 * process-wide cache. Instance fills the cache through Load on first need; ResetCache empties it
 * and Use swaps in a copy of other settings. Load starts from the defaults in the struct, and a
 * missing or malformed key leaves its default in place, so a partial asset still gives a usable
 * object. Only an asset that can't be read at all makes Instance throw.
 */
#include "game/ads/AdsSettings.h"

#include <stdexcept>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {
namespace {

// Null means not loaded yet. Replacing or resetting it ends the life of the object that Instance
// handed out by reference, so callers should fetch the settings again and not hold on to them.
std::shared_ptr<AdsSettings> g_cache;
const engine::ResetHook resetSettings{[] { g_cache.reset(); }};

// An absent key is silent, since defaults are legitimate; a value of the wrong type is logged by
// key name only, never by content, because some fields hold keys. The conversion throws before the
// assignment, so the field keeps its old value.
template <class T>
void Read(const nlohmann::json& j, const char* key, T& field) {
    auto it = j.find(key);
    if (it == j.end()) return;
    try {
        field = it->get<T>();
    } catch (const std::exception&) {
        engine::Debug::LogWarning(std::string("[AdsManager] AdsSettingsAsset: bad value for ") + key);
    }
}

// Starts from the current value, so an absent or unreadable key passes the range check and changes
// nothing. The check assumes enumerators run from 0 to maxValue without gaps: useBanner = 7
// exceeds 4, is logged, and the field stays MAX.
template <class E>
void ReadEnum(const nlohmann::json& j, const char* key, E& field, int maxValue) {
    int value = static_cast<int>(field);
    Read(j, key, value);
    if (value >= 0 && value <= maxValue)
        field = static_cast<E>(value);
    else
        engine::Debug::LogWarning(std::string("[AdsManager] AdsSettingsAsset: bad value for ") + key);
}

}  // namespace

std::shared_ptr<AdsSettings> AdsSettings::Load() {
    auto j = engine::Resources::LoadJson(kAssetName);
    if (!j) return nullptr;
    if (!j->is_object()) {
        engine::Debug::LogError(std::string("[AdsManager] ") + kAssetName + " is not a JSON object");
        return nullptr;
    }
    auto s = std::make_shared<AdsSettings>();
    Read(*j, "ratioInterPerReward", s->ratioInterPerReward);
    Read(*j, "autoRetryMax", s->autoRetryMax);
    // The limits are the highest enumerators, APPOPEN = 4 and BannerPos::BOTTOM = 2; raise them
    // when an enumerator is added, or its value will be refused.
    ReadEnum(*j, "useBanner", s->useBanner, 4);
    ReadEnum(*j, "bannerPosition", s->bannerPosition, 2);
    Read(*j, "ironAndroidAppKey", s->ironAndroidAppKey);
    Read(*j, "ironIOSAppKey", s->ironIOSAppKey);
    Read(*j, "maxSdkKey", s->maxSdkKey);
    Read(*j, "maxAndroidBannerUnitId", s->maxAndroidBannerUnitId);
    Read(*j, "maxAndroidInterUnitId", s->maxAndroidInterUnitId);
    Read(*j, "maxAndroidRewaredUnitId", s->maxAndroidRewaredUnitId);
    Read(*j, "maxAndroidOpenUnitId", s->maxAndroidOpenUnitId);
    Read(*j, "maxIOSBannerUnitId", s->maxIOSBannerUnitId);
    Read(*j, "maxIOSInterUnitId", s->maxIOSInterUnitId);
    Read(*j, "maxIOSRewaredUnitId", s->maxIOSRewaredUnitId);
    Read(*j, "maxIOSOpenUnitId", s->maxIOSOpenUnitId);
    Read(*j, "adMobAndroidAppId", s->adMobAndroidAppId);
    Read(*j, "adMobIOSAppId", s->adMobIOSAppId);
    Read(*j, "admobAndroidBannerUnitId", s->admobAndroidBannerUnitId);
    Read(*j, "admobAndroidInterUnitId", s->admobAndroidInterUnitId);
    Read(*j, "admobAndroidRewaredUnitId", s->admobAndroidRewaredUnitId);
    Read(*j, "admobAndroidBannerRectangleUnitId", s->admobAndroidBannerRectangleUnitId);
    Read(*j, "admobIOSBannerUnitId", s->admobIOSBannerUnitId);
    Read(*j, "admobIOSInterUnitId", s->admobIOSInterUnitId);
    Read(*j, "admobIOSRewaredUnitId", s->admobIOSRewaredUnitId);
    Read(*j, "admobIOSBannerRectangleUnitId", s->admobIOSBannerRectangleUnitId);
    Read(*j, "openAndroidUnitIdTier1", s->openAndroidUnitIdTier1);
    Read(*j, "openAndroidUnitIdTier2", s->openAndroidUnitIdTier2);
    Read(*j, "openAndroidUnitIdTier3", s->openAndroidUnitIdTier3);
    Read(*j, "openIOSUnitId", s->openIOSUnitId);
    Read(*j, "admobTestRewardedUnitId", s->admobTestRewardedUnitId);
    return s;
}

const AdsSettings& AdsSettings::Instance() {
    // A failed load is not remembered: the cache stays null, so the next call reads the asset
    // again and throws again if it still fails.
    if (!g_cache) g_cache = Load();
    if (!g_cache) throw std::runtime_error("[AdsManager]AdsSettings NULL --> Please creat from Base SDK/Ads Settings");
    return *g_cache;
}

void AdsSettings::ResetCache() { g_cache.reset(); }

void AdsSettings::Use(const AdsSettings& settings) { g_cache = std::make_shared<AdsSettings>(settings); }

}  // namespace game
