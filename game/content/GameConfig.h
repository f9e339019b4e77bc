#pragma once
// The tunable game configuration: GameConfigBase (ads and revive timings) and GameConfig (the
// rest), held by the ConfigAsset data asset. Fields start at their defaults; the asset's JSON
// form names each stored field as it is declared (private fields with their underscore).
// A few properties repair a stored value when they read it. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/Json.h"
#include "game/core/GameState.h"
#include "game/core/StringExtend.h"

namespace game {

class AssetReader;

enum class RebornType : int32_t { Continue = 0, Checkpoint = 1 };
enum class RebornBy : int32_t { Free = 0, Gold = 1, Gem = 2, Ads = 3 };
// Vocabulary of the configuration with no behaviour attached.
enum class eMapMovingType : int32_t { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };
enum class AdMobile : int32_t { ADMOD = 0, IRONSOURCE = 1, MAX = 2 };
enum class AdBannerPosition : int32_t {
    Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6
};
enum class ScreenId : int32_t { Main = 0, Result = 1, Revive = 2, Replay = 3, Suggestion_Result = 4 };
enum class InAppPurchaseEvent : int32_t { Failed = -1, Show = 0, Succeeded = 1, Clicked = 2 };

// Declared with the configuration; nothing acts on it.
struct BossData {
    int32_t level = 0;
    int32_t health = 0;
    int32_t damage = 0;
};

class GameConfigBase {
public:
    int32_t suggestUpdateVersion = 0;

    int32_t timePlayToShowAd() const { return _timePlayToShowAd; }
    void SetTimePlayToShowAd(int32_t v) { _timePlayToShowAd = v; }
    int32_t timePlayToShowAdReduce() const { return _timePlayToShowAdReduce; }
    void SetTimePlayToShowAdReduce(int32_t v) { _timePlayToShowAdReduce = v; }
    float timeToWaitOpenAd() const { return _timeToWaitOpenAd; }
    void SetTimeToWaitOpenAd(float v) { _timeToWaitOpenAd = v; }
    int32_t timePlayToShowOpenAd() const { return _timePlayToShowOpenAd; }
    void SetTimePlayToShowOpenAd(int32_t v) { _timePlayToShowOpenAd = v; }
    // A negative stored value reads as 0, and 0 is stored back.
    int32_t adShowFromLevel() { return Repaired(_adShowFromLevel, 0); }
    void SetAdShowFromLevel(int32_t v) { _adShowFromLevel = v; }
    bool adInterOnComplete() const { return _adInterOnComplete; }
    void SetAdInterOnComplete(bool v) { _adInterOnComplete = v; }
    // Negative stored values read as 5, 0 and 2 respectively, stored back.
    int32_t reviceCountDown() { return Repaired(_reviceCountDown, 5); }
    void SetReviceCountDown(int32_t v) { _reviceCountDown = v; }
    int32_t reviceCountMax() { return Repaired(_reviceCountMax, 0); }
    void SetReviceCountMax(int32_t v) { _reviceCountMax = v; }
    int32_t reviceNoThankCountDown() { return Repaired(_reviceNoThankCountDown, 2); }
    void SetReviceNoThankCountDown(int32_t v) { _reviceNoThankCountDown = v; }
    int32_t reviceFree() const { return _reviceFree; }
    void SetReviceFree(int32_t v) { _reviceFree = v; }
    GameState reviceType() const { return _reviceType; }
    void SetReviceType(GameState v) { _reviceType = v; }

protected:
    void ReadBase(AssetReader& r);
    void WriteBase(nlohmann::ordered_json& j) const;

private:
    static int32_t Repaired(int32_t& field, int32_t replacement) {
        if (field < 0) field = replacement;
        return field;
    }

    int32_t _timePlayToShowAd = 15;
    int32_t _timePlayToShowAdReduce = -5;
    float _timeToWaitOpenAd = 5.0f;
    int32_t _timePlayToShowOpenAd = 5;
    int32_t _adShowFromLevel = 1;
    bool _adInterOnComplete = true;
    int32_t _reviceCountDown = 5;
    int32_t _reviceCountMax = 3;
    int32_t _reviceNoThankCountDown = 2;
    int32_t _reviceFree = 1;
    GameState _reviceType = GameState::None;
};

class GameConfig : public GameConfigBase {
public:
    bool adUseBackup = false;
    bool adUseOpenBackup = false;
    bool adUseNative = false;
    bool adUseInPlay = false;
    bool forceInterToReward = false;
    bool forceRewardToInter = false;
    bool forceInterEverywhere = false;
    float timeToWaitOpenInter = 4.5f;
    int32_t isNeedInternet = 9999999;
    float timePlayToShowAds = 30;
    float timePlayReduceToShowAds = 15;
    RebornType rebornType = RebornType::Continue;
    RebornBy rebornBy = RebornBy::Ads;
    int32_t adRewardNotToInter = 1;
    int32_t adInterNotToReward = 1;
    int32_t adInterViewToReward = 5;
    int32_t coinRewardByRemoveAds = 800;
    float removeAdsCost = 5.99f;
    bool isAdsByPass = false;
    float threeStar = 0.75f;
    float twoStar = 0.9f;
    int32_t totalLevel = 100;
    int32_t promtRateAtWin = 5;
    int32_t unlockChestEachLevel = 25;
    int32_t buffHintReward = 1;
    int32_t buyCoinWithAdsCoolDownInSeconds = 300;
    bool isTestRewarPopup = false;
    int32_t levelsToNextChallenge = 5;
    int32_t playChallengeCoinUse = 100;
    int32_t startPerMatch = 5;
    float rebornTimeAdding = 0;
    int32_t buffPrice = 500;
    int32_t maxLevel = 100;
    float warningTimePercent = 30;
    float detectColliderRadius = 0.25f;
    int32_t timeBonusByAds = 10;
    int32_t maxRebornTime = 1;

    // Coins for one rewarded ad: a stored value of 0 or less reads as 150, stored back.
    int32_t goldByAds() {
        if (_goldByAds <= 0) _goldByAds = 150;
        return _goldByAds;
    }
    void SetGoldByAds(int32_t v) {
        if (v != _goldByAds) _goldByAds = v;
    }
    const std::vector<int32_t>& BankCoinStage() const { return bankCoinStage; }
    int32_t minLevelToShowInter() const { return _minLevelToShowInter; }
    void SetMinLevelToShowInter(int32_t v) { _minLevelToShowInter = v; }

    // The JSON form: every stored field under its declared name, the base's fields first.
    // Reading keeps the default of a missing key and logs bad ones under `where`.
    void Read(AssetReader& r);
    nlohmann::ordered_json ToJson() const;

private:
    int32_t _goldByAds = 150;
    std::vector<int32_t> bankCoinStage{2000, 5000};
    int32_t _minLevelToShowInter = 1;
};

// The data asset holding the configuration.
struct ConfigAsset {
    GameConfig gameConfig;

    // The asset named `assetName` (e.g. "config"): its "gameConfig" object. A missing or
    // malformed asset is logged and gives the defaults.
    static ConfigAsset Load(std::string_view assetName);
};

template <>
struct EnumInfo<GameState> {
    static constexpr std::string_view name = "GameState";
    static constexpr std::pair<std::string_view, GameState> values[] = {{"None", GameState::None}, {"LoadMain", GameState::LoadMain}, {"Login", GameState::Login}, {"Idle", GameState::Idle}, {"LoadGame", GameState::LoadGame}, {"Init", GameState::Init}, {"Ready", GameState::Ready}, {"Play", GameState::Play}, {"Pause", GameState::Pause}, {"RebornContinue", GameState::RebornContinue}, {"RebornCheckPoint", GameState::RebornCheckPoint}, {"WaitGameOver", GameState::WaitGameOver}, {"GameOver", GameState::GameOver}, {"WaitComplete", GameState::WaitComplete}, {"Complete", GameState::Complete}, {"Restart", GameState::Restart}, {"Next", GameState::Next}, {"InShop", GameState::InShop}, {"LuckySpin", GameState::LuckySpin}, {"DailyReward", GameState::DailyReward}};
};

template <>
struct EnumInfo<RebornType> {
    static constexpr std::string_view name = "RebornType";
    static constexpr std::pair<std::string_view, RebornType> values[] = {{"Continue", RebornType::Continue},
                                                                         {"Checkpoint", RebornType::Checkpoint}};
};

template <>
struct EnumInfo<RebornBy> {
    static constexpr std::string_view name = "RebornBy";
    static constexpr std::pair<std::string_view, RebornBy> values[] = {
        {"Free", RebornBy::Free}, {"Gold", RebornBy::Gold}, {"Gem", RebornBy::Gem}, {"Ads", RebornBy::Ads}};
};

}  // namespace game
