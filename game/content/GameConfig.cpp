// GameConfig's JSON form and the configuration asset's loading.

#include "game/content/GameConfig.h"

#include <charconv>

#include "game/content/AssetReader.h"

namespace game {

using engine::Json;
using OrderedJson = nlohmann::ordered_json;

namespace {

// A float as the shortest decimal that reads back as the same float (5.99, not 5.98999977).
OrderedJson FloatJson(float v) {
    char buf[32];
    // Without a precision argument to_chars writes the shortest text that round-trips as a float.
    // It adds no terminator, so r.ptr marks the end for the parse below.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    // Parsing the text as a double gives the double nearest to 5.99, which prints as 5.99;
    // widening the float directly would carry its rounding error into the JSON.
    std::from_chars(buf, r.ptr, d);
    return d;
}

// The branch is chosen at compile time, as underlying_type_t is only valid for enums.
// RebornBy::Ads is written as 3, while integers, booleans and the bankCoinStage vector use the
// JSON library's own conversion.
template <class T>
OrderedJson ToJsonValue(const T& v) {
    if constexpr (std::is_same_v<T, float>)
        return FloatJson(v);
    else if constexpr (std::is_enum_v<T>)
        return static_cast<std::underlying_type_t<T>>(v);
    else
        return v;
}

}  // namespace

// The stored fields in declaration order, each listed once for reading and writing.
#define GRIMFIELD_CONFIG_BASE_FIELDS(X)                                                                        \
    X(suggestUpdateVersion) X(_timePlayToShowAd) X(_timePlayToShowAdReduce) X(_timeToWaitOpenAd)               \
    X(_timePlayToShowOpenAd) X(_adShowFromLevel) X(_adInterOnComplete) X(_reviceCountDown) X(_reviceCountMax) \
    X(_reviceNoThankCountDown) X(_reviceFree) X(_reviceType)

// A new stored field must be added here as well as in the class, or it is neither loaded nor
// written. The member's name is also its JSON key, so renaming a member changes the format.
#define GRIMFIELD_CONFIG_FIELDS(X)                                                                              \
    X(adUseBackup) X(adUseOpenBackup) X(adUseNative) X(adUseInPlay) X(forceInterToReward) X(forceRewardToInter) \
    X(forceInterEverywhere) X(timeToWaitOpenInter) X(isNeedInternet) X(timePlayToShowAds)                      \
    X(timePlayReduceToShowAds) X(rebornType) X(rebornBy) X(adRewardNotToInter) X(adInterNotToReward)          \
    X(adInterViewToReward) X(coinRewardByRemoveAds) X(removeAdsCost) X(isAdsByPass) X(threeStar) X(twoStar)    \
    X(totalLevel) X(promtRateAtWin) X(unlockChestEachLevel) X(buffHintReward) X(buyCoinWithAdsCoolDownInSeconds) \
    X(isTestRewarPopup) X(levelsToNextChallenge) X(playChallengeCoinUse) X(_goldByAds) X(startPerMatch)        \
    X(bankCoinStage) X(_minLevelToShowInter) X(rebornTimeAdding) X(buffPrice) X(maxLevel)                     \
    X(warningTimePercent) X(detectColliderRadius) X(timeBonusByAds) X(maxRebornTime)

// The base reads its own fields because they are private to it and GameConfig cannot name them.
void GameConfigBase::ReadBase(AssetReader& r) {
// X(_reviceFree) expands to r.Read("_reviceFree", _reviceFree). X is undefined again after use so
// that the next function can give it another meaning.
#define X(field) r.Read(#field, field);
    GRIMFIELD_CONFIG_BASE_FIELDS(X)
#undef X
}

void GameConfigBase::WriteBase(OrderedJson& j) const {
#define X(field) j[#field] = ToJsonValue(field);
    GRIMFIELD_CONFIG_BASE_FIELDS(X)
#undef X
}

void GameConfig::Read(AssetReader& r) {
    ReadBase(r);
#define X(field) r.Read(#field, field);
    GRIMFIELD_CONFIG_FIELDS(X)
#undef X
}

// Writes the stored values without the repairs made by the accessors: a _reviceCountDown of -1 is
// written as -1 unless reviceCountDown() was called before.
OrderedJson GameConfig::ToJson() const {
    OrderedJson j = OrderedJson::object();
    WriteBase(j);
#define X(field) j[#field] = ToJsonValue(field);
    GRIMFIELD_CONFIG_FIELDS(X)
#undef X
    return j;
}

ConfigAsset ConfigAsset::Load(std::string_view assetName) {
    // Starts out with every default in place, so the early return needs no further setup.
    ConfigAsset asset;
    auto json = AssetReader::LoadObject(assetName);
    if (!json) return asset;
    AssetReader r(std::string(assetName), *json);
    r.Record("gameConfig", [&](AssetReader& config) { asset.gameConfig.Read(config); });
    r.Finish();
    return asset;
}

}  // namespace game
