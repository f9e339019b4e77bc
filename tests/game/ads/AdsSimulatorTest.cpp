// The adapters' show life cycle over the seeded ad-network simulator, with scripted outcomes.
#include <gtest/gtest.h>

#include <thread>

#include "engine/audio/AudioListener.h"
#include "game/ads/AdNetworkSimulator.h"
#include "game/persistence/DataManager.h"
#include "tests/game/ads/AdsFixture.h"

namespace game {
namespace {

using engine::Time;

// Plays ads from load to close against a simulated network and checks callbacks, analytics events,
// profile counts and the game clock. These settings take chance out: a load fills after 0.5 s, an
// ad lasts 3 s and may be closed after 1 s, and a test scripts single loads or shows where it
// wants another outcome. StartNetworks must run before a show that needs a loaded ad. Time then
// passes in frames of 0.25 s, and what the adapters answer is collected in calls. Two tests stand
// apart: one compares seeds on engines of its own, one removes the simulator.
AdSimulatorSettings Predictable() {
    AdSimulatorSettings s;
    for (SimAdFormatSettings* f : {&s.interstitial, &s.rewarded}) {
        f->fillRate = 1;
        f->loadLatency = 0.5f;
        f->loadFailureRate = 0;
        f->loadTimeoutRate = 0;
        f->showFailureRate = 0;
        f->adLength = 3;
        f->skippableAfter = 1;
    }
    return s;
}

class AdsSimulatorTest : public test::AdsFixture {
protected:
    void SetUp() override { BuildCore(Predictable()); }
    // Valid only while the simulator component lives; the last test destroys it and does not call
    // this afterwards.
    AdNetworkSimulator& Sim() { return *AdNetworkSimulator::instance; }
    // Runs the manager's initialisation, which starts the default network (ironSource).
    void StartNetworks() {
        AdsManager::instance->StartCoroutine(AdsManager::DOInit());
        // Four frames make one second, enough for the initialisation and the first 0.5 s loads.
        Run(4, 0.25f);
    }
    // Rounds to the nearest whole frame: 3.5 s gives 14 frames, while 0.1 s would give none.
    void Seconds(float s) { Run(static_cast<int>(s / 0.25f + 0.5f), 0.25f); }
    int Count(const std::string& event) {
        auto names = EventNames();
        return static_cast<int>(std::count(names.begin(), names.end(), event));
    }
};

TEST_F(AdsSimulatorTest, InterstitialOnTheCoreSceneFollowsTheLevelGateAndCounts) {
    config.adShowFromLevel = 2;
    profile.totalWin = 1;
    StartNetworks();
    ASSERT_TRUE(Sim().IsReady(SimAdFormat::Interstitial));
    // One win is below the gate of 2. The request is dropped without an answer, so the callback is
    // not called at all.
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Contains("[AdsManager] adShowFromLevel 1/2 --> return"));

    profile.totalWin = 2;
    std::thread::id where;
    AdsManager::ShowInterstitial(
        [&](AdEvent e, AdType t) {
            where = std::this_thread::get_id();
            calls.push_back({e, t});
        },
        "Pause_Home");
    EXPECT_TRUE(calls.empty());  // the network answers later
    // The clock stops within the request itself, before the network has answered.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Step(0.25f);
    ASSERT_EQ(calls.size(), 1u);
    // An interstitial reports success as it opens, with the ad still on screen; a rewarded ad
    // waits for its end.
    EXPECT_EQ(calls[0].event, AdEvent::ShowSuccess);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_TRUE(Sim().CurrentAd().has_value());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Runs past the 3 s ad. The time scale is 0 throughout, so the ad must be timed by real frames
    // and not by game time.
    Seconds(3.5f);
    EXPECT_FALSE(Sim().CurrentAd().has_value());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // The close restores the clock but gives the callback no second answer.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(profile.totalAdInterstitial, 1);
    EXPECT_EQ(saves, 1);

    for (const char* e : {"ad_inter_show", "ad_inter_showstart", "ad_success", "ad_inter_showsuccess", "ad_inter_close"}) {
        EXPECT_EQ(Count(e), 1) << e;
        // The placement is the seventh parameter and is sent in lower case, so "Pause_Home"
        // arrives as "pause_home".
        EXPECT_EQ(LastParams(e)[6]["value"], "pause_home") << e;
    }
    // After the close the next ad loads.
    Seconds(1);
    EXPECT_TRUE(Sim().IsReady(SimAdFormat::Interstitial));
}

TEST_F(AdsSimulatorTest, RewardOnlyWhenWatchedToTheEnd) {
    StartNetworks();
    // The first field asks for a failed show, the second says what the player does once the ad is
    // up.
    Sim().ScriptShow(SimAdFormat::Rewarded, {false, SimPlayerChoice::Watch});
    AdsManager::ShowVideoReward(Record(), "gameover_x_coin");
    // Two of the three seconds: a reward given at the opening would already show here.
    Seconds(2);
    EXPECT_TRUE(calls.empty());  // still playing
    Seconds(2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, AdEvent::ShowSuccess);
    EXPECT_EQ(calls[0].type, AdType::Reward);
    EXPECT_EQ(profile.totalAdRewarded, 1);

    Seconds(1);  // reloaded
    calls.clear();
    // The player leaves as soon as skipping is allowed, after 1 s, so the callback gets Close and
    // the counts stay at one.
    Sim().ScriptShow(SimAdFormat::Rewarded, {false, SimPlayerChoice::Close});
    AdsManager::ShowVideoReward(Record(), "gameover_x_coin");
    Seconds(2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, AdEvent::Close);
    EXPECT_EQ(profile.totalAdRewarded, 1);
    EXPECT_EQ(AdsManager::totalRewardSuccess, 1);
    EXPECT_TRUE(log.Contains("IRON RewardOnClose: ShowStart"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// The UI's close button is refused until the ad may be closed.
TEST_F(AdsSimulatorTest, ManualCloseWaitsForTheSkipTime) {
    StartNetworks();
    // Manual leaves the ending to the test, which plays the part of the close button.
    Sim().ScriptShow(SimAdFormat::Rewarded, {false, SimPlayerChoice::Manual});
    AdsManager::ShowVideoReward(Record(), "unlock_item_by_ads");
    Step(0.25f);
    ASSERT_TRUE(Sim().CurrentAd());
    EXPECT_FALSE(Sim().CurrentAd()->CanClose());
    // Only a quarter of a second has passed against a skip time of 1 s. The refusal must leave the
    // ad running.
    EXPECT_FALSE(Sim().Close());
    Seconds(1);
    // The ad opens during the first frame and its time runs from the next, so four frames of 0.25
    // s leave 3 - 1 = 2 s.
    EXPECT_FLOAT_EQ(Sim().CurrentAd()->Remaining(), 2.0f);
    EXPECT_TRUE(Sim().Close());
    // Close answers within the call; no frame is needed before the callback is checked.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, AdEvent::Close);
}

TEST_F(AdsSimulatorTest, FailedLoadsRetryThreeTimesThenStop) {
    // One scripted failure for the first load and one for each of the three retries.
    for (int i = 0; i < 4; ++i) Sim().ScriptLoad(SimAdFormat::Interstitial, {SimLoadResult::Error});
    // No show is requested here, so the callback is placed by hand to see whom a failed load
    // reports to.
    IronHelper::instance->onInterShowSuccess = Record();
    StartNetworks();
    EXPECT_EQ(Count("ad_inter_loadnotavaiable"), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, AdEvent::LoadNotAvaiable);
    for (int failure = 2; failure <= 4; ++failure) {
        float waited = 0;
        // The 30 s limit ends the loop if a retry never comes; the bounds below then fail.
        while (Count("ad_inter_loadnotavaiable") < failure && waited < 30) {
            Step(0.25f);
            waited += 0.25f;
        }
        // 15 s until the reload, then the 0.5 s load, to the frame.
        EXPECT_GE(waited, 15.0f) << failure;
        EXPECT_LE(waited, 16.25f) << failure;
    }
    // Longer than two retry periods of 15.5 s. The scripted failures are used up, so a fifth load
    // would succeed and leave an ad ready.
    Seconds(40);
    EXPECT_EQ(Count("ad_inter_loadnotavaiable"), 4);
    EXPECT_FALSE(Sim().IsLoading(SimAdFormat::Interstitial));
    EXPECT_FALSE(Sim().IsReady(SimAdFormat::Interstitial));
    // Four failures, one answer: the callback is spent by the first.
    EXPECT_EQ(calls.size(), 1u);
}

// A failure or a close undoes only a pause the ad made, back to the scale from before it.
TEST_F(AdsSimulatorTest, OnlyTheAdsOwnPauseIsUndone) {
    Sim().ScriptLoad(SimAdFormat::Interstitial, {SimLoadResult::NoFill});
    Time::SetTimeScale(0.5f);  // slow motion before game over
    StartNetworks();
    EXPECT_EQ(Count("ad_inter_loadnotavaiable"), 1);
    // The failed load came with no ad on screen, so there is no pause to undo and slow motion must
    // survive.
    EXPECT_EQ(Time::timeScale(), 0.5f);

    Sim().ScriptShow(SimAdFormat::Rewarded, {false, SimPlayerChoice::Watch});
    AdsManager::ShowVideoReward(Record(), "gameover_continue");
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);  // faded out in real time while the clock stands
    Seconds(3.5f);
    // Back to the 0.5 from before the ad, not to the normal 1.
    EXPECT_EQ(Time::timeScale(), 0.5f);
    Seconds(1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);

    // The game paused itself (pause screen): a show failure leaves it paused.
    Time::SetTimeScale(0);
    Sim().ScriptShow(SimAdFormat::Rewarded, {true});
    calls.clear();
    AdsManager::ShowVideoReward(Record(), "gameover_continue");
    Step(0.25f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, AdEvent::ShowFailed);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(Sim().IsLoading(SimAdFormat::Rewarded));  // reloads at once
    Time::SetTimeScale(1);
}

TEST_F(AdsSimulatorTest, NothingLoadedAnswersNotAvailable) {
    // The networks were not started, so nothing is loaded. The answer comes within the call and
    // the clock never stops.
    AdsManager::ShowVideoReward(Record(), "gameover_continue");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, AdEvent::ShowNotAvailable);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(AdsSimulatorTest, ClickIsRecordedForTheAppOpenPacing) {
    StartNetworks();
    Sim().ScriptShow(SimAdFormat::Interstitial, {false, SimPlayerChoice::Click});
    AdsManager::ShowInterstitial(Record(), "Pause_Home");
    Seconds(4);
    EXPECT_TRUE(AdsDataLink::adInterOrRewardClicked);
    EXPECT_TRUE(DataManager::adInterOrRewardClicked) << "one flag: the profile's side reads the same";
    EXPECT_TRUE(AdsManager::IsTimeToShowAdOpen()) << "and the pacing answers from it";
    EXPECT_TRUE(log.Contains("check back in InterOnClicked AdsBase and set adInterOrRewardClicked to  True"));
    // The click adds no callback of its own; the single call is the show's answer.
    EXPECT_EQ(calls.size(), 1u);
}

TEST(AdNetworkSimulatorSeed, SameSeedSameOutcomes) {
    engine::test::TempDir dir;
    engine::Paths::SetDataDirectory(dir.path());
    auto outcomes = [](uint32_t seed) {
        // Each run gets a fresh engine and simulator, so the seed is the only thing that differs
        // between runs.
        engine::Engine engine;
        engine::InstallStandardModules(engine);
        auto* sim = engine::GameObject::Create("Sim")->AddComponent<AdNetworkSimulator>();
        AdSimulatorSettings s;
        s.seed = seed;
        s.interstitial.fillRate = 0.5f;
        s.interstitial.loadLatency = 0.1f;
        sim->Configure(s);
        std::string out;
        for (int i = 0; i < 40; ++i) {
            // One letter per load: F for a fill, the first letter of the error for a failure, and
            // ? when no answer came within 12 frames.
            char result = '?';
            SimNetworkCallbacks cb;
            cb.onLoaded = [&] { result = 'F'; };
            cb.onLoadFailed = [&](const std::string& e) { result = e[0]; };
            sim->Load(SimAdFormat::Interstitial, cb);
            for (int f = 0; f < 12 && result == '?'; ++f) engine.Step(0.1f);
            out += result;
            if (sim->IsReady(SimAdFormat::Interstitial)) {
                // A loaded ad is shown and watched to its end, so that the next round starts with
                // an empty slot.
                sim->Show(SimAdFormat::Interstitial, {});
                sim->SetPlayerChoice(SimPlayerChoice::Watch);
                // At most 20 s of frames, well past any close, so a stuck ad cannot hang the test.
                for (int f = 0; f < 80 && sim->CurrentAd().has_value(); ++f) engine.Step(0.25f);
                engine.Run(2, 0.25f);
            }
        }
        return out;
    };
    const std::string a = outcomes(7);
    EXPECT_EQ(a, outcomes(7));
    EXPECT_NE(a, outcomes(8));
    // A fill rate of one half over 40 loads gives about 20 at best. The wide bounds only rule out
    // a generator that nearly always or hardly ever fills.
    const auto filled = std::count(a.begin(), a.end(), 'F');
    EXPECT_GT(filled, 8);
    EXPECT_LT(filled, 32);
    engine::Paths::ResetDataDirectory();
}

TEST_F(AdsSimulatorTest, WithoutTheSimulatorAdaptersFailAtOnce) {
    // Removed at once, not at the end of the frame, because the adapters are called with no Step
    // between.
    engine::Object::DestroyImmediate(AdNetworkSimulator::instance.Get());
    IronHelper::ShowInterstitial(Record(), "Pause_Home", "default");
    MaxHelper::ShowRewarded(Record(), "gameover_continue");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].event, AdEvent::ShowFailed);
    EXPECT_EQ(calls[0].type, AdType::Inter);
    EXPECT_EQ(calls[1].event, AdEvent::ShowFailed);
    EXPECT_EQ(calls[1].type, AdType::Reward);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace game
