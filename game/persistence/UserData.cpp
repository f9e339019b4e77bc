// The profile's accessor rules.

#include "game/persistence/UserData.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <random>

#include "engine/core/Log.h"
#include "game/persistence/DateTimeConverter.h"

namespace game {

using engine::DateTime;
using engine::Debug;
using engine::TimeSpan;

namespace {

// The capitalised spelling is what the gift string and the reported properties use. ParseGift
// ignores case, so text written with it reads back as the same value.
std::string_view BoolText(bool value) { return value ? "True" : "False"; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Sizes are compared first because std::equal takes its length from a alone and would run past a
// shorter b. The casts are needed since std::tolower is undefined for negative values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "true"/"false" in any case; anything else reads false.
bool ParseGift(std::string_view part) { return EqualsIgnoreCase(TrimBlanks(part), "true"); }

// Gives at least one part, and keeps empty ones: "True__True" has an empty middle part, which
// ParseGift reads as false, so later gifts keep their index. The parts are views, valid only while
// the caller's string is unchanged.
std::vector<std::string_view> SplitGifts(std::string_view s) {
    std::vector<std::string_view> parts;
    for (;;) {
        size_t at = s.find('_');
        parts.push_back(s.substr(0, at));
        // Must come before the prefix is removed: npos + 1 wraps to 0, which would remove nothing
        // and loop forever.
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// Clamps before narrowing, so 3,000,000,000 becomes 2,147,483,647 and not a negative number.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// One rule for every balance. The arithmetic is 64-bit: a change between two extreme balances
// does not fit 32 bits, and neither may a running total, so both saturate instead of wrapping.
void ChangeBalance(int32_t& balance, int32_t& earned, int32_t& spent, int32_t value,
                   const engine::Event<int32_t, int32_t>& changed) {
    if (value == balance) return;
    int64_t delta = static_cast<int64_t>(value) - balance;
    // Spending makes delta negative, so subtracting it raises the total. From 100 to 30, delta is
    // -70: spent grows by 70 and the event carries (70, 30).
    if (delta < 0)
        spent = Saturate(static_cast<int64_t>(spent) - delta);
    else
        earned = Saturate(static_cast<int64_t>(earned) + delta);
    // Stored before the event is raised, so a subscriber that reads the profile sees the new
    // balance.
    balance = value;
    changed.Invoke(Saturate(delta < 0 ? -delta : delta), balance);
}

}  // namespace

// --- UserAnalysic ----------------------------------------------------------------------------

const std::string& UserAnalysic::ABTesting() {
    // An empty stored string counts as no group, so it too leads to a draw. The distribution
    // includes both its ends, hence size - 1.
    if (!abTesting || abTesting->empty()) {
        static constexpr std::array<const char*, 3> kGroups = {"A", "B", "C"};
        std::random_device seed;
        abTesting = kGroups[std::uniform_int_distribution<size_t>(0, kGroups.size() - 1)(seed)];
    }
    return *abTesting;
}

// A group drawn by ABTesting() also counts as stored, so a value set from outside takes effect
// only before the first read.
void UserAnalysic::SetABTesting(std::string_view value) {
    if (value.empty() || (abTesting && !abTesting->empty())) return;
    abTesting = std::string(value);
}

void UserAnalysic::SetSource(std::string_view value) {
    if (value.empty() || (source && *source == value)) return;
    source = std::string(value);
}

// The bounds check covers text with fewer than three parts: with "True" alone, index 0 reads true
// and index 2 reads false.
bool UserAnalysic::GetLuckyWheelOpenedGiftState(int index) const {
    if (!isGiftOpenedString || isGiftOpenedString->empty()) return false;
    auto parts = SplitGifts(*isGiftOpenedString);
    size_t at = static_cast<size_t>(std::clamp(index, 0, 2));
    return at < parts.size() && ParseGift(parts[at]);
}

// Reads all three gifts, changes one and writes all three back, which also brings short or oddly
// spaced text to the standard form. Setting index 2 to true on "true" gives "True_False_True";
// parts beyond the third are dropped.
void UserAnalysic::SetLuckyWheelOpenedGiftState(int index, bool value) {
    std::array<bool, 3> gifts{};
    if (isGiftOpenedString && !isGiftOpenedString->empty()) {
        auto parts = SplitGifts(*isGiftOpenedString);
        for (size_t i = 0; i < std::min(parts.size(), gifts.size()); ++i) gifts[i] = ParseGift(parts[i]);
    }
    gifts[static_cast<size_t>(std::clamp(index, 0, 2))] = value;
    std::string text;
    for (size_t i = 0; i < gifts.size(); ++i) {
        if (i) text += '_';
        text += BoolText(gifts[i]);
    }
    isGiftOpenedString = std::move(text);
}

// Lowercasing happens only here, so "is_VIP" goes out as "is_vip", while callers of
// ReportUserProperty keep their capitals.
void UserAnalysic::SetUserProperty(std::string_view title, std::string_view value) {
    std::string lower(title);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ReportUserProperty(lower, std::string(value));
}

void UserAnalysic::ReportUserProperty(const std::string& title, const std::string& value) {
    try {
        if (OnUserProperty.Empty())
            Debug::Log("[UserAnalysic] user property " + title + " = " + value);
        else
            OnUserProperty.Invoke(title, value);
    } catch (const std::exception& e) {
        Debug::LogException("UserAnalysic.SetUserProperty", e);
    }
}

// --- UserData --------------------------------------------------------------------------------

UserData::UserData() {
    lastTimeUpdate = DateTime(1999, 1, 1).ToString();
    fistTimeOpen = DateTime::Now().ToString();
}

DateTime UserData::LastTimeUpdate() const { return DateTimeConverter::ToDateTime(lastTimeUpdate.value_or("")); }
void UserData::SetLastTimeUpdate(DateTime value) { lastTimeUpdate = value.ToString(); }
DateTime UserData::FistTimeOpen() const { return DateTimeConverter::ToDateTime(fistTimeOpen.value_or("")); }
void UserData::SetFistTimeOpen(DateTime value) { fistTimeOpen = value.ToString(); }

void UserData::SetIsRemovedAds(bool value) {
    if (value == _isRemovedAds) return;
    _isRemovedAds = value;
    SetUserProperty("is_removed_ads", BoolText(value));
    OnRemovedAdsChanged.Invoke(value);
}

void UserData::SetIsVIP(bool value) {
    if (value == _isVip) return;
    _isVip = value;
    SetUserProperty("is_VIP", BoolText(value));
    OnVIPChanged.Invoke(value);
}

float UserData::scaleCoin() {
    // Written as a negated range test so that NaN, for which both comparisons are false, is caught
    // as well. SetScaleCoin stores its value unchecked, so this read is where the range is
    // enforced.
    if (!(_scaleCoin >= 1.0f && _scaleCoin < 2.0f)) _scaleCoin = 1.0f;
    return _scaleCoin;
}

int64_t UserData::limitedDateTime() {
    int64_t now = DateTime::Now().Ticks();
    // Past values and the unset 0 are returned as they are; only a value too far ahead is
    // replaced, and the replacement is stored.
    if (_limitedDateTime <= now + TimeSpan::TicksPerDay * 30) return _limitedDateTime;
    _limitedDateTime = now + TimeSpan::TicksPerMinute;
    return _limitedDateTime;
}

void UserData::SetLimitedDateTime(int64_t value) {
    if (value < 1 || value == _limitedDateTime) return;
    _limitedDateTime = value;
    // Sent directly, not through SetUserProperty, to keep the capital L in the name.
    ReportUserProperty("Limited", std::to_string(value));
}

void UserData::SetTotalCoin(int32_t value) {
    // Tests the balance already held, not the one requested. A request for 2,000,000,000 is
    // therefore stored, and the following call performs the reset.
    if (coin >= kCoinGuard) {
        Debug::LogWarning("[UserData] Don't do that! A balance of " + std::to_string(coin) +
                          " coins is past the guard; it is reset to 100");
        coin = 100;
        totalCoinEarn = 0;
        totalCoinSpend = 0;
        ShowErrorToast("Don't do that!");
        return;
    }
    ChangeBalance(coin, totalCoinEarn, totalCoinSpend, value, OnCoinChanged);
}

void UserData::SetTotalDiamond(int32_t value) {
    ChangeBalance(diamond, totalDiamondEarn, totalDiamondSpend, value, OnDiamondChanged);
}

void UserData::SetTotalStar(int32_t value) { ChangeBalance(star, totalStarEarn, totalStarSpend, value, OnStarChanged); }

void UserData::ShowErrorToast(const std::string& message) {
    try {
        OnErrorToast.Invoke(message);
    } catch (const std::exception& e) {
        Debug::LogException("UserData error toast", e);
    }
}

}  // namespace game
