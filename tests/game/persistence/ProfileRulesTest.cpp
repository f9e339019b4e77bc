// The profile's accessor rules: the coin guard, balance events, the clamped coin scale, the
// limited offer time, A/B group, lucky-wheel gift states, counters that never wrap, and the
// count-down text.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "game/persistence/DateTimeConverter.h"
#include "game/persistence/ItemExtend.h"
#include "game/persistence/UserData.h"

namespace game {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::ScopedClock;
using engine::TimeSpan;

// The coin and toast events are static members of UserData, so the fixture records what they raise
// in its own vectors, and each test reads those back. The clock is pinned to one moment, which
// lets tests compare times derived from Now() exactly. The user is built before the constructor
// body subscribes, so nothing raised while it is built is recorded.
struct ProfileRules : ::testing::Test {
    ScopedClock clock{DateTime(2026, 7, 1, 12, 0, 0, DateTimeKind::Utc)};
    engine::LogCapture log;
    UserData user;
    std::vector<std::pair<int, int>> coinEvents;
    std::vector<std::string> toasts;

    ProfileRules() {
        UserData::OnCoinChanged += engine::Delegate<int32_t, int32_t>::From(
            [this](int32_t change, int32_t current) { coinEvents.emplace_back(change, current); });
        UserData::OnErrorToast +=
            engine::Delegate<const std::string&>::From([this](const std::string& m) { toasts.push_back(m); });
    }
    // The handlers capture this and would outlive the fixture on the static events, so a later
    // test could call into a destroyed object. Clear() drops every handler, not just the two added
    // here.
    ~ProfileRules() override {
        UserData::OnCoinChanged.Clear();
        UserData::OnErrorToast.Clear();
    }
};

// The guard looks at the balance already held, not at the requested one: the first call may store
// kCoinGuard, and the next call, whatever it asks for, puts the balance back to 100 and both
// totals to 0. The requests cover a value above the guard, a normal one, the unchanged balance and
// the reset value itself.
TEST_F(ProfileRules, ABalanceAtTheGuardIsResetInsteadOfChanged) {
    for (int32_t request : {UserData::kCoinGuard + 5, 50, UserData::kCoinGuard, 100}) {
        UserData tampered;
        tampered.SetTotalCoin(UserData::kCoinGuard);
        tampered.totalCoinSpend = 7;
        // Storing the guard value raised an event of its own, which must go before the call under
        // test.
        coinEvents.clear();
        tampered.SetTotalCoin(request);
        EXPECT_EQ(tampered.totalCoin(), 100) << request;
        EXPECT_EQ(tampered.totalCoinEarn, 0);
        EXPECT_EQ(tampered.totalCoinSpend, 0);
        EXPECT_TRUE(coinEvents.empty()) << "no event for a reset balance";
        // Below the guard the setter works normally again.
        tampered.SetTotalCoin(130);
        EXPECT_EQ(coinEvents, (std::vector<std::pair<int, int>>{{30, 130}}));
    }
    // The toasts are not cleared in the loop, so four requests leave exactly four messages.
    EXPECT_EQ(toasts, std::vector<std::string>(4, "Don't do that!"));
}

TEST_F(ProfileRules, BalanceChangesAddToTheirTotalsAndRaiseTheSizeOfTheChange) {
    user.SetTotalCoin(100);
    user.SetTotalCoin(70);
    user.SetTotalCoin(70);  // equal: nothing
    // The first number is the size of the change without a sign: going from 100 to 70 raises 30,
    // not -30.
    EXPECT_EQ(coinEvents, (std::vector<std::pair<int, int>>{{100, 100}, {30, 70}}));
    EXPECT_EQ(user.totalCoinEarn, 100);
    EXPECT_EQ(user.totalCoinSpend, 30);
    // Diamonds follow the same steps without the guard.
    user.SetTotalDiamond(UserData::kCoinGuard);
    user.SetTotalDiamond(5);
    EXPECT_EQ(user.totalDiamond(), 5);
    EXPECT_EQ(user.totalDiamondSpend, UserData::kCoinGuard - 5);
}

// The upper end is excluded, since 2.0 itself reads back as 1, while 1.5 is kept.
TEST_F(ProfileRules, CoinScaleOutsideOneToTwoReadsAsOneAndIsStored) {
    for (float stored : {2.0f, 0.5f, -1.0f, 7.0f}) {
        user.SetScaleCoin(stored);
        EXPECT_EQ(user.scaleCoin(), 1.0f) << stored;
    }
    user.SetScaleCoin(1.5f);
    EXPECT_EQ(user.scaleCoin(), 1.5f);
}

// Forty days ahead is replaced by one minute from now, while 29 days is kept as given. An ignored
// value leaves the earlier time in place.
TEST_F(ProfileRules, ALimitedOfferTooFarAheadIsPulledToAMinuteFromNow) {
    const int64_t now = DateTime::Now().Ticks();
    user.SetLimitedDateTime(now + TimeSpan::TicksPerDay * 40);
    EXPECT_EQ(user.limitedDateTime(), now + TimeSpan::TicksPerMinute);
    user.SetLimitedDateTime(now + TimeSpan::TicksPerDay * 29);
    EXPECT_EQ(user.limitedDateTime(), now + TimeSpan::TicksPerDay * 29);
    user.SetLimitedDateTime(0);  // below 1: ignored
    EXPECT_EQ(user.limitedDateTime(), now + TimeSpan::TicksPerDay * 29);
}

TEST_F(ProfileRules, TheTestGroupIsDrawnOnceAndKept) {
    const std::string first = user.ABTesting();
    EXPECT_TRUE(first == "A" || first == "B" || first == "C") << first;
    EXPECT_EQ(user.ABTesting(), first);
    user.SetABTesting("Z");  // a group is stored already
    EXPECT_EQ(user.ABTesting(), first);
}

// There are three slots, so index 5 lands on 2, and both -1 and -7 land on 0. Slot 1 stays false
// because clamping only reaches the two ends.
TEST_F(ProfileRules, GiftStatesClampTheirIndex) {
    EXPECT_FALSE(user.GetLuckyWheelOpenedGiftState(0)) << "an empty string reads false";
    user.SetLuckyWheelOpenedGiftState(5, true);
    EXPECT_TRUE(user.GetLuckyWheelOpenedGiftState(2));
    EXPECT_FALSE(user.GetLuckyWheelOpenedGiftState(0));
    user.SetLuckyWheelOpenedGiftState(-1, true);
    EXPECT_TRUE(user.GetLuckyWheelOpenedGiftState(-7));
    EXPECT_FALSE(user.GetLuckyWheelOpenedGiftState(1));
}

TEST_F(ProfileRules, CountersNeverStoreZeroOrLess) {
    user.SetSession(3);
    // INT32_MIN is what a counter would hold after wrapping past its maximum; it is dropped like 0
    // and -1, and the 3 stays.
    for (int32_t bad : {0, -1, INT32_MIN}) user.SetSession(bad);
    EXPECT_EQ(user.Session(), 3);
    user.SetTotalPlay(-4);
    user.SetTotalTimePlay(0);
    user.SetTotalPurchased(-1);
    EXPECT_EQ(user.TotalPlay(), 0);
    EXPECT_EQ(user.TotalTimePlay(), 0);
    EXPECT_EQ(user.TotalPurchased(), 0);
}

TEST_F(ProfileRules, CountDownDropsWholeDays) {
    const DateTime now = DateTime::Now();
    // Hours appear only when some are left after the days are removed: 25 hours gives 01:00:00,
    // but a day and five minutes gives 05:00. Zero or negative time left gives an empty text.
    const std::pair<TimeSpan, const char*> cases[] = {
        {TimeSpan::FromSeconds(90), "01:30"},
        {TimeSpan::FromHours(25), "01:00:00"},
        {TimeSpan::FromDays(1) + TimeSpan::FromMinutes(5), "05:00"},
        {TimeSpan::FromSeconds(3 * 3600 + 4 * 60 + 5), "03:04:05"},
        {TimeSpan::FromSeconds(0), ""},
        {TimeSpan::FromSeconds(-30), ""},
    };
    for (auto [left, text] : cases) EXPECT_EQ(DateTimeConverter::ToCountDown(now + left), text) << left;
}

TEST_F(ProfileRules, SavedDateTextsReadBackAndBadTextReadsAs1999) {
    const DateTime moment(2026, 3, 4, 5, 6, 7, DateTimeKind::Local);
    user.SetLastTimeUpdate(moment);
    EXPECT_EQ(user.LastTimeUpdate(), moment);
    EXPECT_EQ(DateTimeConverter::ToDateTime("not a date"), DateTime(1999, 1, 1));
}

TEST_F(ProfileRules, UnlockChecksFollowTheUnlockType) {
    SaveData gold(0, "a", "A", "", false, false, 50, UnlockType::Gold);
    SaveData ads(1, "b", "B", "", false, false, 50, UnlockType::Ads);
    // The price is 0, so a refusal here cannot come from the cost.
    SaveData gem(2, "c", "C", "", false, false, 0, UnlockType::Gem);
    EXPECT_FALSE(ItemExtend::IsCanUnlock(gold)) << "no profile: no coins";
    EXPECT_TRUE(ItemExtend::IsCanUnlock(ads));
    EXPECT_FALSE(ItemExtend::IsCanUnlock(gem));
    SaveData copy = *ItemExtend::Clone(gold);
    EXPECT_EQ(copy.unlockPrice, 50);
    EXPECT_EQ(copy.unlockType, UnlockType::Gold);
    EXPECT_FALSE(copy.id.has_value()) << "the id is not among the cloned fields";
}

}  // namespace
}  // namespace game
