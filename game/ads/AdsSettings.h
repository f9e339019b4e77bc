#pragma once
// The ads settings asset "AdsSettingsAsset": pacing ratio, retry budget, banner network and
// position, and the networks' keys and ad unit ids. Keys and ids come only from the asset
// (shipped empty); the program carries none and logs none.

#include <memory>
#include <string>

#include "game/ads/AdsTypes.h"

namespace game {

struct AdsSettings {
    float ratioInterPerReward = 3;
    int autoRetryMax = 3;
    AdMediation useBanner = AdMediation::MAX;
    BannerPos bannerPosition = BannerPos::TOP;

    std::string ironAndroidAppKey, ironIOSAppKey;
    std::string maxSdkKey;
    std::string maxAndroidBannerUnitId, maxAndroidInterUnitId, maxAndroidRewaredUnitId, maxAndroidOpenUnitId;
    std::string maxIOSBannerUnitId, maxIOSInterUnitId, maxIOSRewaredUnitId, maxIOSOpenUnitId;
    std::string adMobAndroidAppId, adMobIOSAppId;
    std::string admobAndroidBannerUnitId, admobAndroidInterUnitId, admobAndroidRewaredUnitId,
        admobAndroidBannerRectangleUnitId;
    std::string admobIOSBannerUnitId, admobIOSInterUnitId, admobIOSRewaredUnitId, admobIOSBannerRectangleUnitId;
    std::string openAndroidUnitIdTier1, openAndroidUnitIdTier2, openAndroidUnitIdTier3, openIOSUnitId;
    // The network's test rewarded unit, used with testForceBackup; a setting like the others.
    std::string admobTestRewardedUnitId;

    static constexpr const char* kAssetName = "AdsSettingsAsset";

    // Loaded on first use and cached. Throws std::runtime_error when the asset cannot be read.
    static const AdsSettings& Instance();
    // Reads the asset; nullptr (with a log line naming it) when missing or not an object.
    static std::shared_ptr<AdsSettings> Load();
    static void ResetCache();
    // Replaces the cached settings (tests and tools); the asset is not read again.
    static void Use(const AdsSettings& settings);
};

}  // namespace game
