#pragma once
// The player's profile: UserData -> UserAnalysic -> UserBase, saved together as one record.
// Private fields are reached through accessors with their rules (positive counters never
// wrap, the coin guard, the clamped coin scale, ...). The class-wide events are not saved.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"

namespace game {

class UserBase {
public:
    std::optional<std::string> id;
    std::optional<std::string> email;
    std::optional<std::string> name;
};

// Analytics counters. Session, TotalPlay, TotalWin, TotalTimePlay, TotalAdInterstitial and
// TotalAdRewarded store a value only when it is positive and differs from the current one;
// the other accessors store any different value.
class UserAnalysic : public UserBase {
public:
    // Saved but not used by the game.
    std::optional<std::vector<bool>> isGiftOpened = std::vector<bool>(3, false);

    int32_t VersionInstall() const { return versionInstall; }
    void SetVersionInstall(int32_t value) { versionInstall = value; }
    int32_t VersionCurrent() const { return versionCurrent; }
    void SetVersionCurrent(int32_t value) { versionCurrent = value; }
    int32_t Session() const { return session; }
    void SetSession(int32_t value) { StorePositive(session, value); }
    int64_t TotalPlay() const { return totalPlay; }
    void SetTotalPlay(int64_t value) { StorePositive(totalPlay, value); }
    int32_t TotalWin() const { return totalWin; }
    void SetTotalWin(int32_t value) { StorePositive(totalWin, value); }
    int32_t WinStreak() const { return winStreak; }
    void SetWinStreak(int32_t value) { winStreak = value; }
    int32_t LoseStreak() const { return loseStreak; }
    void SetLoseStreak(int32_t value) { loseStreak = value; }
    int64_t TotalTimePlay() const { return totalTimePlay; }
    void SetTotalTimePlay(int64_t value) { StorePositive(totalTimePlay, value); }
    int64_t TotalAdInterstitial() const { return totalAdInterstitial; }
    void SetTotalAdInterstitial(int64_t value) { StorePositive(totalAdInterstitial, value); }
    int64_t TotalAdRewarded() const { return totalAdRewarded; }
    void SetTotalAdRewarded(int64_t value) { StorePositive(totalAdRewarded, value); }

    // A fresh profile draws "A", "B" or "C" on the first read and keeps it.
    const std::string& ABTesting();
    // Only a non-empty value, and only while none is stored.
    void SetABTesting(std::string_view value);
    const std::optional<std::string>& Source() const { return source; }
    // Only a non-empty value that differs from the stored one.
    void SetSource(std::string_view value);

    int32_t TotalSpinTime() const { return totalSpinTime; }
    void SetTotalSpinTime(int32_t value) { totalSpinTime = value; }
    int32_t RemainSpinTime() const { return remainSpinTime; }
    void SetRemainSpinTime(int32_t value) { remainSpinTime = value; }
    engine::DateTime TimeOnQuitSpinner() const { return timeOnQuitSpinner; }
    void SetTimeOnQuitSpinner(engine::DateTime value) { timeOnQuitSpinner = value; }
    int32_t CurrentTempSkinIndex() const { return currentTempSkinIndex; }
    void SetCurrentTempSkinIndex(int32_t value) { currentTempSkinIndex = value; }
    int32_t CurrentTempBooster() const { return currentTempBooster; }
    void SetCurrentTempBooster(int32_t value) { currentTempBooster = value; }
    int32_t CurrentTempBrick() const { return currentTempBrick; }
    void SetCurrentTempBrick(int32_t value) { currentTempBrick = value; }

    // The three lucky-wheel gifts, kept as "True_False_True"; the index is clamped to 0..2 and
    // a missing or unreadable entry reads false.
    bool GetLuckyWheelOpenedGiftState(int index) const;
    void SetLuckyWheelOpenedGiftState(int index, bool value);

    // Reports an analytics user property named `title` in lower case. A failing subscriber is
    // logged and ignored.
    static void SetUserProperty(std::string_view title, std::string_view value);

    // The analytics sink: (property name, value text). The analytics module subscribes here
    // (its SetUser); until something does, properties are only written to the debug log.
    static inline engine::Event<const std::string&, const std::string&> OnUserProperty;

protected:
    // Sends a property under exactly this name.
    static void ReportUserProperty(const std::string& title, const std::string& value);

private:
    friend struct SaveSchema;

    template <class T>
    static void StorePositive(T& field, T value) {
        if (value > 0 && value != field) field = value;
    }

    int32_t versionInstall = 0;
    int32_t versionCurrent = 0;
    int32_t session = 0;
    int64_t totalPlay = 0;
    int32_t totalWin = 0;
    int32_t winStreak = 0;
    int32_t loseStreak = 0;
    int64_t totalTimePlay = 0;
    int64_t totalAdInterstitial = 0;
    int64_t totalAdRewarded = 0;
    std::optional<std::string> abTesting;
    std::optional<std::string> source;
    int32_t totalSpinTime = 0;
    int32_t remainSpinTime = 0;
    engine::DateTime timeOnQuitSpinner = engine::DateTime::MinValue;
    std::optional<std::string> isGiftOpenedString = std::string();
    int32_t currentTempSkinIndex = -1;
    int32_t currentTempBooster = -1;
    int32_t currentTempBrick = -1;

    static inline engine::ResetHook reset_{[] { OnUserProperty.Clear(); }};
};

class UserData : public UserAnalysic {
public:
    // A balance at or above this is taken for a tampered profile (see SetTotalCoin).
    static constexpr int32_t kCoinGuard = 2'000'000'000;

    bool didShownGDPRConsent = false;
    int32_t level = 0;  // zero-based; screens show level + 1
    double limitedPassTimeCountDown = 0;
    int32_t totalCoinEarn = 0;
    int32_t totalCoinSpend = 0;
    int32_t totalDiamondEarn = 0;
    int32_t totalDiamondSpend = 0;
    int32_t totalStarEarn = 0;
    int32_t totalStarSpend = 0;

    // fistTimeOpen is the moment of creation.
    UserData();

    // Kept as local-time text; unreadable text reads as 1 January 1999.
    engine::DateTime LastTimeUpdate() const;
    void SetLastTimeUpdate(engine::DateTime value);
    engine::DateTime FistTimeOpen() const;
    void SetFistTimeOpen(engine::DateTime value);

    bool isRemovedAds() const { return _isRemovedAds; }
    // A change reports "is_removed_ads" and raises OnRemovedAdsChanged.
    void SetIsRemovedAds(bool value);
    bool isVIP() const { return _isVip; }
    // A change reports "is_vip" and raises OnVIPChanged.
    void SetIsVIP(bool value);

    // In [1, 2); anything else (NaN too) is rewritten as 1.
    float scaleCoin();
    void SetScaleCoin(float value) { _scaleCoin = value; }

    // Ticks. A value more than 30 days ahead of now is rewritten as now plus one minute.
    int64_t limitedDateTime();
    // Values below 1 are ignored; a change reports "Limited".
    void SetLimitedDateTime(int64_t value);

    int32_t totalCoin() const { return coin; }
    // A balance at kCoinGuard or above is reset to 100 with both totals 0 and the error toast
    // "Don't do that!", and the request is dropped. Otherwise the change is added to
    // totalCoinEarn or totalCoinSpend and OnCoinChanged(size of change, new balance) raised.
    void SetTotalCoin(int32_t value);
    int32_t totalDiamond() const { return diamond; }
    void SetTotalDiamond(int32_t value);
    int32_t totalStar() const { return star; }
    void SetTotalStar(int32_t value);
    int32_t TotalPurchased() const { return totalPurchased; }
    void SetTotalPurchased(int32_t value) {
        if (value > 0 && value != totalPurchased) totalPurchased = value;
    }

    static inline engine::Event<bool> OnVIPChanged;
    static inline engine::Event<bool> OnRemovedAdsChanged;
    // (size of the change, always positive; new balance).
    static inline engine::Event<int32_t, int32_t> OnCoinChanged;
    static inline engine::Event<int32_t, int32_t> OnDiamondChanged;
    static inline engine::Event<int32_t, int32_t> OnStarChanged;

    // Where the profile's error toasts go (the message). The data manager connects it to
    // UIToast::ShowError when it is created, which keeps the records free of the UI; the coin
    // guard also writes a warning to the log. A failing subscriber is logged and ignored.
    static inline engine::Event<const std::string&> OnErrorToast;

protected:
    bool _isVip = false;

private:
    friend struct SaveSchema;

    static void ShowErrorToast(const std::string& message);

    std::optional<std::string> lastTimeUpdate;
    std::optional<std::string> fistTimeOpen;
    bool _isRemovedAds = false;
    float _scaleCoin = 1.0f;
    int64_t _limitedDateTime = 0;
    int32_t coin = 0;
    int32_t diamond = 0;
    int32_t star = 0;
    int32_t totalPurchased = 0;

    static inline engine::ResetHook reset_{[] {
        OnVIPChanged.Clear();
        OnRemovedAdsChanged.Clear();
        OnCoinChanged.Clear();
        OnDiamondChanged.Clear();
        OnStarChanged.Clear();
        OnErrorToast.Clear();
    }};
};

}  // namespace game
