// When an interstitial may show, when a rewarded video replaces it, and what each show records.
#include <gtest/gtest.h>

#include "engine/core/DateTime.h"
#include "tests/game/ads/AdsFixture.h"

namespace game {
namespace {

using engine::LogType;

// Exercises the manager's decision whether a requested ad may show, and the bookkeeping that
// follows a show. The core scene is built without the simulator, so a permitted request succeeds
// inside the call and its callback has run when the call returns. A request passes the level gate,
// the ad-free check and the time rule; a success then calls the caller back, raises the session
// and profile counters, saves, and restarts the pacing clock. Time moves through steps, so two
// requests without a Wait between them are zero seconds apart.
class AdsPacingTest : public test::AdsFixture {
protected:
    void SetUp() override { BuildCore(); }
    // Advances the real-time clock the pacing reads.
    void Wait(float seconds) { Step(seconds); }
};

TEST_F(AdsPacingTest, LevelGateCountsWins) {
    profile.totalWin = 0;
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    // The level gate refuses silently. A caller that waits for its callback before going on would
    // wait for good, unlike with the other refusals, which answer ShowNotTime.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Contains("[AdsManager] adShowFromLevel 0/1 --> return"));

    profile.totalWin = 1;
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, AdEvent::ShowSuccess);
    EXPECT_EQ(calls[0].type, AdType::Inter);
    EXPECT_EQ(profile.totalAdInterstitial, 1);
    // One success means one save, after the profile counter has gone up.
    EXPECT_EQ(saves, 1);
}

TEST_F(AdsPacingTest, VipAdFreeAndDeveloperSwitchSeeNoInterstitialsButKeepRewards) {
    struct Case {
        const char* name;
        bool vip, removed, toggle;
    };
    for (const Case& c : {Case{"vip", true, false, false}, Case{"ad-free", false, true, false},
                          Case{"developer switch", false, false, true}}) {
        profile.vip = c.vip;
        profile.removedAds = c.removed;
        auto* toggle = engine::GameObject::Create("RemoveAds")->AddComponent<engine::ui::Toggle>();
        toggle->SetIsOnWithoutNotify(c.toggle);
        AdsManager::instance->removeAdsToggle = toggle;
        calls.clear();
        // The request is forced, so the time rule is out of play and ShowNotTime can come from the
        // ad-free check alone. Without that, the video shown in the previous round would be enough
        // to refuse it.
        AdsManager::ShowInterstitial(Record(), "Pause_Home", "default", true);
        AdsManager::ShowVideoReward(Record(), "gameover_continue");
        ASSERT_EQ(calls.size(), 2u) << c.name;
        EXPECT_EQ(calls[0].event, AdEvent::ShowNotTime) << c.name;
        EXPECT_EQ(calls[1].event, AdEvent::ShowSuccess) << c.name;
        // The toggle is unlinked so that a round is judged by its own flags.
        AdsManager::instance->removeAdsToggle = nullptr;
    }
    EXPECT_TRUE(log.Contains("isVIP: True isRemovedAds: False"));
    EXPECT_EQ(profile.totalAdInterstitial, 0);
    // Three cases with one rewarded video apiece give 3, while the interstitial count stays at 0.
    EXPECT_EQ(profile.totalAdRewarded, 3);
}

TEST_F(AdsPacingTest, TimeRuleRoundsDownWhileTheLogRoundsToOneDecimal) {
    AdsManager::ShowInterstitial(Record(), "Pause_Home");  // first of the run: the clock is 10 min old
    ASSERT_EQ(calls.back().event, AdEvent::ShowSuccess);
    Wait(14.99f);
    // Clearing the log makes sure the line found below belongs to the second request and not to
    // the first.
    log.Clear();
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    // 14.99 s is cut down to 14, which is below 15, so the ad is refused, although the log prints
    // the same value as 15.0. A further 0.02 s makes 15.01, which is cut to 15 and passes.
    EXPECT_EQ(calls.back().event, AdEvent::ShowNotTime);
    EXPECT_TRUE(log.Contains(
        "[AdsManager] isTimeToShowAds:  False - totalTimePlay: 15.0 - timePlayToShowAds: 15 - totalSuccess: 1"));
    Wait(0.02f);
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    EXPECT_EQ(calls.back().event, AdEvent::ShowSuccess);
}

// The wall clock going back an hour (or a time-zone change) does not block ads.
TEST_F(AdsPacingTest, WallClockChangesDoNotMatter) {
    engine::ScopedClock clock(engine::DateTime(2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc));
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    // Measured by the wall clock, the gap would be 16 - 3600 = -3584 s and ads would stay blocked
    // for about an hour. The pacing clock sees just the 16 s.
    engine::Clock::Advance(engine::TimeSpan(-1, 0, 0));
    Wait(16);
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].event, AdEvent::ShowSuccess);
}

TEST_F(AdsPacingTest, ForceToShowBypassesOnlyTheTimeRule) {
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    // No time has passed since the first show, so an unforced request would be refused here.
    AdsManager::ShowInterstitial(Record(), "Pause_Home", "default", true);
    EXPECT_EQ(calls.back().event, AdEvent::ShowSuccess);
    profile.totalWin = 0;
    AdsManager::ShowInterstitial(Record(), "Pause_Home", "default", true);
    EXPECT_EQ(calls.size(), 2u);  // the level gate still refuses, without a callback
    profile.totalWin = 1;
    profile.vip = true;
    AdsManager::ShowInterstitial(Record(), "Pause_Home", "default", true);
    // Forcing does not get past the ad-free check either. This refusal does answer the caller,
    // unlike the level gate above.
    EXPECT_EQ(calls.back().event, AdEvent::ShowNotTime);
}

TEST_F(AdsPacingTest, EveryFourthPermittedInterstitialBecomesARewardedVideo) {
    auto run = [&](float ratio) {
        AdsSettings settings;
        settings.ratioInterPerReward = ratio;
        AdsSettings::Use(settings);
        // The mix is worked out from these session counters, so they must start from zero or the
        // previous run would shift the pattern.
        AdsManager::totalInterSuccess = AdsManager::totalRewardSuccess = 0;
        calls.clear();
        std::string shown;
        for (int i = 0; i < 8; ++i) {
            // Eight requests arrive without time passing, so they are forced past the time rule.
            AdsManager::ShowInterstitial(Record(), "Pause_Home", "default", true);
            // The type handed to the callback is that of the ad really shown. A caller that asked
            // for an interstitial can therefore be told Reward.
            shown += calls.back().type == AdType::Inter ? 'I' : 'R';
            EXPECT_EQ(calls.back().event, AdEvent::ShowSuccess);
        }
        return shown;
    };
    // With ratio 3, three interstitials against no rewarded video make the fourth request a video.
    // The next video is due at six interstitials against one, which is the eighth request.
    EXPECT_EQ(run(3), "IIIRIIIR");
    EXPECT_TRUE(log.Contains("[AdsManager] ShowInterstitial RatioInterPerReward 3.001/3"));
    // A ratio of zero or below turns the replacement off, so it must not be read as "always
    // replace".
    EXPECT_EQ(run(0), "IIIIIIII");
    EXPECT_EQ(run(-1), "IIIIIIII");
}

// The coin multiplier's rewarded video restarts the pacing clock like any success; a close does too.
TEST_F(AdsPacingTest, RewardsAndClosesRestartTheClock) {
    Wait(100);
    // After 100 s an interstitial would be allowed. The video resets the clock at this moment, so
    // the request after it sees 0 s.
    AdsManager::ShowVideoReward(Record(), "gameover_x_coin");
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    EXPECT_EQ(calls.back().event, AdEvent::ShowNotTime);

    Wait(20);
    // The 20 s waited would satisfy the 15 s rule. Reporting a close moves the last-ad time to
    // now, and the interstitial is refused again.
    AdsManager::SetStatus(AdType::Inter, AdEvent::Close);
    EXPECT_DOUBLE_EQ(AdsManager::LastTimeShowAd(), AdsManager::Now());
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    EXPECT_EQ(calls.back().event, AdEvent::ShowNotTime);
}

TEST_F(AdsPacingTest, CallerSeesTheCountersBeforeTheyRise) {
    // The -1 start values tell a callback that saw 0 from one that never ran.
    int seenSession = -1, seenProfile = -1;
    AdsManager::ShowVideoReward(
        [&](AdEvent e, AdType) {
            seenSession = AdsManager::totalRewardSuccess;
            seenProfile = static_cast<int>(profile.totalAdRewarded);
        },
        "gameover_continue");
    // The callback runs first and the counting follows. Code in a callback that reads these totals
    // has to allow for the current ad not being included yet.
    EXPECT_EQ(seenSession, 0);
    EXPECT_EQ(seenProfile, 0);
    EXPECT_EQ(AdsManager::totalRewardSuccess, 1);
    EXPECT_EQ(AdsManager::totalSuccess, 1);
    EXPECT_EQ(profile.totalAdRewarded, 1);
}

TEST_F(AdsPacingTest, InterstitialLogsAndEventsInOrder) {
    profile.session = 4;
    log.Clear();
    EXPECT_NEAR(AdsManager::Now() - AdsManager::LastTimeShowAd(), 600.0, 1.0);  // ten minutes back at start
    char played[32];
    // The elapsed time includes the steps of the scene's start-up, so the expected text is
    // formatted here with the one decimal the log uses, not written as a fixed 600.0.
    std::snprintf(played, sizeof played, "%.1f", AdsManager::Now() - AdsManager::LastTimeShowAd());
    AdsManager::ShowInterstitial([&](AdEvent, AdType) { engine::Debug::Log("callback"); }, "Pause_Home");
    std::vector<std::string> lines;
    for (auto& m : log.Messages())
        if (m.rfind("[AdsManager]", 0) == 0 || m.rfind("[Firebase] LogEvent", 0) == 0 || m == "callback" ||
            m == "Show Ads success!")
            lines.push_back(m);
    const std::string time = std::string("[AdsManager] isTimeToShowAds:  True - totalTimePlay: ") + played +
                             " - timePlayToShowAds: 15 - totalSuccess: 0";
    // The time line is expected twice because the rule is evaluated both before and after the
    // ShowInterstitial line. The callback falls between the show event and ad_success, so anything
    // it logs or sends comes ahead of the success events.
    const std::vector<std::string> expected{
        time,
        "[AdsManager] ShowInterstitial IRON False MAX False ADMOB False LastAdEvent Load IsTime True TotalSuccess 0 ",
        time,
        "[Firebase] LogEvent: ad_inter_show",
        "callback",
        "[Firebase] LogEvent: ad_success",
        "Show Ads success!",
        "[Firebase] LogEvent: ad_inter_showsuccess",
    };
    EXPECT_EQ(lines, expected);

    EXPECT_EQ(EventNames(), (std::vector<std::string>{"ad_inter_show", "ad_success", "ad_inter_showsuccess"}));
    // Parameter values are sent as strings, numbers included. Names are turned to snake case, with
    // an underscore before each further capital: Pause_Home becomes pause_home, but IRON becomes
    // i_r_o_n.
    EXPECT_EQ(LastParams("ad_inter_show"), nlohmann::json::parse(R"([
        {"name":"internet","type":"string","value":"wifi"},
        {"name":"in_session","type":"string","value":"0"},
        {"name":"session","type":"string","value":"4"},
        {"name":"ad_interstitial","type":"string","value":"0"},
        {"name":"ad_rewarded","type":"string","value":"0"},
        {"name":"ad_platform","type":"string","value":"i_r_o_n"},
        {"name":"placement","type":"string","value":"pause_home"},
        {"name":"item","type":"string","value":"default"},
        {"name":"total","type":"string","value":"0"}])"));
    EXPECT_EQ(LastParams("ad_success")[1]["value"], "1");  // in_session after the count
    EXPECT_EQ(LastParams("ad_success")[3]["value"], "1");
}

// A callback that throws is called once and the show is still counted, saved and timed.
TEST_F(AdsPacingTest, ThrowingCallbackIsCalledOnceAndTheShowStillCounts) {
    int called = 0;
    AdsManager::ShowInterstitial(
        [&](AdEvent e, AdType) {
            ++called;
            throw std::runtime_error("screen gone");
        },
        "Pause_Home");
    // The exception stays inside the manager. If it escaped, the counting, the save and the clock
    // restart that follow the callback would be lost; if the callback were tried again, the count
    // here would be 2.
    EXPECT_EQ(called, 1);
    EXPECT_EQ(AdsManager::totalInterSuccess, 1);
    EXPECT_EQ(profile.totalAdInterstitial, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_DOUBLE_EQ(AdsManager::LastTimeShowAd(), AdsManager::Now());
    EXPECT_EQ(AdsManager::LastAdEvent, AdEvent::ShowSuccess);
}

TEST_F(AdsPacingTest, BannerStatesAreAnnouncedButNotRecorded) {
    std::vector<std::string> seen;
    AdsManager::OnStateChanged.Add(engine::Delegate<AdType, AdEvent, std::string, std::string>::From(
        [&](AdType t, AdEvent e, std::string p, std::string i) { seen.push_back(NameOf(t) + NameOf(e) + p + i); }));
    AdsManager::SetStatus(AdType::Banner, AdEvent::Load, "home", "default");
    EXPECT_EQ(seen, std::vector<std::string>{"BannerLoadhomedefault"});
    EXPECT_EQ(EventNames(), std::vector<std::string>{"ad_banner_load"});
    EXPECT_EQ(AdsManager::LastAdEvent, AdEvent::Load);
    // Load is also the event held at the start, so the type is the telling check: it is still
    // Inter and has not become Banner. A recorded banner state would disturb the app-open pacing,
    // which looks at the last ad.
    EXPECT_EQ(AdsManager::LastAdType, AdType::Inter);

    AdsManager::SetStatus(AdType::Reward, AdEvent::ShowNotAvailable);
    EXPECT_EQ(ToastText(), "Video not ready, please try again...!");
    EXPECT_EQ(AdsManager::LastAdEvent, AdEvent::ShowNotAvailable);
}

TEST_F(AdsPacingTest, AppOpenPacingWaitsForTheLastAdToEnd) {
    config.timePlayToShowOpenAd = 15;
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    // A last event of ShowSuccess counts as an interstitial that has not ended, so an app-open ad
    // must not follow it.
    EXPECT_FALSE(AdsManager::IsTimeToShowAdOpen());
    EXPECT_TRUE(log.Contains("[AdsManager] is Inter is ShowSuccess --> return"));
    AdsDataLink::adInterOrRewardClicked = true;
    // A recorded click lifts the refusal at once, though no time has passed and the last event is
    // unchanged.
    EXPECT_TRUE(AdsManager::IsTimeToShowAdOpen());
}

TEST_F(AdsPacingTest, NoticesGoToTheToastOrTheLog) {
    const std::vector<std::pair<AdEvent, std::string>> toasts{
        {AdEvent::ShowNoInternet, "Please check your internet connection...!"},
        {AdEvent::ShowNotAvailable, "Video not ready, please try again...!"},
        {AdEvent::Exception, "Something wrong, please try again...!"},
    };
    for (const auto& [event, text] : toasts) {
        AdsManager::ShowNotice(event);
        EXPECT_EQ(ToastText(), text) << NameOf(event);
    }
    for (AdEvent e : {AdEvent::ShowStart, AdEvent::ShowSuccess, AdEvent::Close}) AdsManager::ShowNotice(e);
    // Progress events go to the log and leave the toast alone, so it still holds the last failure
    // text.
    EXPECT_EQ(ToastText(), "Something wrong, please try again...!");
    EXPECT_TRUE(log.Contains("Time to show ADs!"));
    EXPECT_TRUE(log.Contains("Show Ads success!"));
}

TEST_F(AdsPacingTest, ImpressionDataAndAppOpenAreOnlyLogged) {
    AdsManager::LogImpressionData(AdMediation::MAX);
    EXPECT_TRUE(log.Contains("--------> ad_impression MAX    0.00000 USD"));
    // One call reports the impression under two event names.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"ad_impression", "paid_ad_impression"}));
    EXPECT_EQ(LastParams("ad_impression").size(), 9u);
    EXPECT_EQ(LastParams("ad_impression")[1]["value"], "m_a_x");

    config.adUseOpenBackup = true;
    // This show leaves ShowSuccess as the last event, which sets up two of the three refusals
    // expected below.
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    MaxHelper::ShowOpenAdIfAvailable("resume");
    EXPECT_EQ(MaxHelper::lastPlacement, "resume");
    EXPECT_TRUE(log.Contains("MAX ShowAdIfAvailable: AppOpenIsInit: False --> return"));
    EXPECT_TRUE(log.Contains("MAX ShowAdIfAvailable: IsTimeToShowAdOpen: False --> return"));
    // A single request logs all three reasons, so the first one does not keep the others from
    // being reported. The placement is stored even though no ad opens.
    EXPECT_TRUE(log.Contains("MAX ShowAdIfAvailable: LastAdEvent: ShowSuccess --> return"));
}

// Uses plain TEST because the fixture would build a manager. Callers still get an answer here, so
// a screen waiting on its callback can go on.
TEST(AdsWithoutManager, RequestsAnswerNotAvailable) {
    engine::test::TempDir dir;
    engine::Paths::SetDataDirectory(dir.path());
    {
        // The engine lives in its own block so that it is gone before the data directory is
        // switched back.
        engine::Engine engine;
        std::vector<AdEvent> events;
        AdsManager::ShowInterstitial([&](AdEvent e, AdType) { events.push_back(e); }, "Pause_Home");
        AdsManager::ShowVideoReward([&](AdEvent e, AdType) { events.push_back(e); }, "gameover_continue");
        EXPECT_EQ(events, (std::vector<AdEvent>{AdEvent::ShowNotAvailable, AdEvent::ShowNotAvailable}));
    }
    engine::Paths::ResetDataDirectory();
}

}  // namespace
}  // namespace game
