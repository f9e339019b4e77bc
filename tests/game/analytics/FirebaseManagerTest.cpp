// The analytics manager over the local services: status check, event rules, remote fetch.
#include "game/analytics/FirebaseManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/analytics/ProfileLink.h"
#include "tests/game/analytics/AnalyticsFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace game {
namespace {

using engine::LogType;
using nlohmann::json;
using namespace std::chrono_literals;

class FirebaseManagerTest : public test::AnalyticsFixture {};

TEST_F(FirebaseManagerTest, StatusCheckBringsTheServicesUpInOrder) {
    InitServices(FirebaseManager::RemoteDefaults{{"suggestUpdateVersion", int32_t{3}}, {"minLevelToShowInter", int32_t{1}}});
    EXPECT_EQ(FirebaseManager::Status(), FirebaseStatus::Available);
    EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::Completed);
    EXPECT_EQ(FirebaseManager::MessageStatus(), FirebaseStatus::Completed);
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt("suggestUpdateVersion"), 3);

    // Only lines that start with the tag are kept, because rfind from position 0 can match nowhere
    // else. Other log output cannot disturb the order check.
    std::vector<std::string> firebase;
    for (auto& m : log.Messages())
        if (m.rfind("[Firebase]", 0) == 0) firebase.push_back(m);
    const std::vector<std::string> expected{
        "[Firebase] CheckDependencies: Checking",
        "[Firebase] CheckDependencies: Available",
        "[Firebase] Analytics Initialing",
        "[Firebase] Analytics Initialized",
        "[Firebase] RemoteConfig Initialing",
        "[Firebase] RemoteConfig SetDefaultsAsync Completed",
        "[Firebase] Messaging Initialing",
    };
    // The two extra lines are the messaging ones checked below, whose order is not fixed. Stopping
    // here on a short log also keeps the range in the next check inside the vector.
    ASSERT_GE(firebase.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<std::string>(firebase.begin(), firebase.begin() + expected.size()), expected);
    // The permission answer comes from a worker thread, before or after the routine's own line.
    EXPECT_TRUE(log.Contains("[Firebase] Messaging Initialized"));
    EXPECT_TRUE(log.Contains("[Firebase] Messaging RequestPermissionAsync Completed"));
}

TEST_F(FirebaseManagerTest, FailedDependencyCheckLeavesAnalyticsOff) {
    // No directory can be made under /proc, so the dependency check has nowhere to write and
    // cannot succeed.
    engine::Paths::SetDataDirectory("/proc/grimfield-no-such-dir");
    AddFirebase(true);
    // The condition never holds, so all 40 frames of 0.1 s run, 4 s in total.
    StepUntil([] { return false; }, 0.1f, 40);  // well past the 2.5 s time-out
    // Put back before the event is logged: if the event were written after all, it would land
    // where the last check looks for the file.
    engine::Paths::SetDataDirectory(dataDir().path());
    // The states stay at the step that was under way; the time-out does not turn them into an
    // error state. An event sent now is dropped, and the log line names the state and the event.
    EXPECT_EQ(FirebaseManager::Status(), FirebaseStatus::Checking);
    EXPECT_EQ(FirebaseManager::AnalyticStatus(), FirebaseStatus::Initialing);
    FirebaseManager::LogEvent("ad_x");
    EXPECT_TRUE(log.Contains("[Firebase] AnalyticStatus: Initialing ad_x"));
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "analytics.jsonl"));
}

TEST_F(FirebaseManagerTest, EventNamesAndValuesAreNormalised) {
    InitServices();
    // Forty characters, to show the cut: the name is lowercased and its first 32 are kept, which
    // is the alphabet and then a to f.
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    FirebaseManager::LogEvent(forty);
    // One entry for each rule. Keys are lowercased. In a text value each capital after the first
    // letter starts a new word, so PauseHome becomes pause_home and IRON becomes i_r_o_n, but a
    // value that already has an underscore is kept as it is. The total does not fit in 32 bits,
    // and a bool is sent as text. The entries with no key or no value are dropped, so ten go in
    // and eight come out.
    FirebaseManager::LogEvent("Ad.Show", FirebaseParams{{"Internet", std::string("Wifi")},
                                                        {"placement", std::string("PauseHome")},
                                                        {"kept", std::string("Pause_Home")},
                                                        {"ad_platform", std::string("IRON")},
                                                        {"count", int32_t{3}},
                                                        {"total", int64_t{5'000'000'000}},
                                                        {"value", 0.5},
                                                        {"flag", true},
                                                        {"", std::string("no key")},
                                                        {"none", std::monostate{}}});
    auto names = EventNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "abcdefghijklmnopqrstuvwxyzabcdef");
    EXPECT_EQ(names[1], "ad_show");
    EXPECT_EQ(LastParams("ad_show"), json::parse(R"([
        {"name":"internet","type":"string","value":"wifi"},
        {"name":"placement","type":"string","value":"pause_home"},
        {"name":"kept","type":"string","value":"Pause_Home"},
        {"name":"ad_platform","type":"string","value":"i_r_o_n"},
        {"name":"count","type":"integer","value":3},
        {"name":"total","type":"integer","value":5000000000},
        {"name":"value","type":"double","value":0.5},
        {"name":"flag","type":"string","value":"True"}])"));
    EXPECT_TRUE(log.Contains("[Firebase] LogEvent: ad_show"));

    FirebaseManager::LogEvent("");
    EXPECT_TRUE(log.Contains("eventName IsNullOrEmpty"));
    FirebaseManager::isDebugMode = true;
    FirebaseManager::LogEvent("silent");
    // Still the two events from above: neither the empty name nor the event sent in debug mode
    // reached the file.
    EXPECT_EQ(EventNames().size(), 2u);
}

TEST_F(FirebaseManagerTest, TypedReadsAndTheirFallbacks) {
    InitServices(FirebaseManager::RemoteDefaults{{"f", std::string("1.5")},
                                                 {"neg", std::string("-1.5")},
                                                 {"exp", std::string("1e3")},
                                                 {"big", int64_t{4'294'967'297}},
                                                 {"bad", std::string("12abc")},
                                                 {"on", true},
                                                 {"s", std::string("text")}});
    EXPECT_FLOAT_EQ(FirebaseManager::RemoteGetValueFloat("f"), 1.5f);
    // Text with a minus sign or an exponent is not accepted as a float and gives the same -1 as a
    // missing key.
    EXPECT_FLOAT_EQ(FirebaseManager::RemoteGetValueFloat("neg"), -1.0f);
    EXPECT_FLOAT_EQ(FirebaseManager::RemoteGetValueFloat("exp"), -1.0f);
    EXPECT_FLOAT_EQ(FirebaseManager::RemoteGetValueFloat("missing"), -1.0f);
    // The stored value is 2^32 + 1, so cutting it to 32 bits leaves 1.
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt("big"), 1);  // low 32 bits
    // The whole text has to be a number: the leading 12 is not used.
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt("bad"), 0);
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt("missing"), 0);
    EXPECT_TRUE(FirebaseManager::RemoteGetValueBoolean("on"));
    EXPECT_FALSE(FirebaseManager::RemoteGetValueBoolean("s"));
    EXPECT_EQ(FirebaseManager::RemoteGetValueString("s"), "text");
    EXPECT_EQ(FirebaseManager::RemoteGetValueString("missing"), "");
    EXPECT_EQ(FirebaseManager::RemoteGetValueArray("s"), (std::vector<uint8_t>{'t', 'e', 'x', 't'}));
    // A missing key gives no array at all, while the string read above gives an empty string.
    EXPECT_FALSE(FirebaseManager::RemoteGetValueArray("missing"));
}

// Adds a helper that runs one fetch to its end. Tests that need to act or measure while a fetch is
// under way start the routine themselves.
class FetchTest : public test::AnalyticsFixture {
protected:
    // Runs the fetch routine to its end and returns every status it called back with.
    std::vector<FirebaseStatus> Fetch(float dt = 1.0f / 60, float timeOut = 2.5f) {
        // Every call is kept, not just the last, so comparing with a list of one status also
        // proves that the callback ran only once.
        std::vector<FirebaseStatus> calls;
        bool ended = false;
        // The coroutine gets its data as parameters, which are copied into its frame. Captures
        // would stay in the lambda object, and a coroutine that outlived that object would read
        // freed memory.
        auto routine = [](std::vector<FirebaseStatus>* calls, bool* ended, float timeOut) -> engine::Task<> {
            co_await FirebaseManager::DoFetchRemoteData([calls](FirebaseStatus s) { calls->push_back(s); }, 12, timeOut);
            *ended = true;
        };
        FirebaseManager::instance->StartCoroutine(routine(&calls, &ended, timeOut));
        // The coroutine writes through pointers to locals of this method, so it has to finish
        // before the method returns. Waiting for its end, not for the first callback, also catches
        // a second call.
        EXPECT_TRUE(StepUntil([&] { return ended; }, dt));
        return calls;
    }
};

TEST_F(FetchTest, FileValuesAreActivatedAndReported) {
    InitServices(FirebaseManager::RemoteDefaults{{"poseMinLevelToShowInter", int32_t{1}}});
    // The note holds a JSON escape, so the parsed value contains a real line break. The log check
    // below expects it written as a backslash and an n, which keeps each value on one line, and
    // expects the keys in alphabetical order, not in file order.
    dataDir().Write("remote.json", "{\"poseMinLevelToShowInter\": 3, \"note\": \"line\\nbreak\"}");
    engine::RemoteConfig::SetSource((dataDir() / "remote.json").string());
    EXPECT_EQ(Fetch(), std::vector<FirebaseStatus>{FirebaseStatus::Success});
    EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::Success);
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt("poseMinLevelToShowInter"), 3);
    EXPECT_TRUE(log.Contains("[Firebase] DoFetchRemoteData\nnote: line\\nbreak\nposeMinLevelToShowInter: 3"));
    // The fetch reports its own stages as events, and bringing the services up logs none, so these
    // three are the whole list.
    const std::vector<std::string> events{"dofetchremotedata_checking", "dofetchremotedata_fetching",
                                          "dofetchremotedata_success"};
    EXPECT_EQ(EventNames(), events);
}

// A failed fetch after a good one is a failure: the old values are not activated again.
TEST_F(FetchTest, FailureAfterSuccessIsRecordedAsFailure) {
    InitServices(FirebaseManager::RemoteDefaults{{"k", int32_t{0}}});
    dataDir().Write("remote.json", R"({"k": 1})");
    engine::RemoteConfig::SetSource((dataDir() / "remote.json").string());
    ASSERT_EQ(Fetch(), std::vector<FirebaseStatus>{FirebaseStatus::Success});
    // Valid JSON, but an array where an object of names and values is needed, so the fetch fails
    // while reading the answer and not while getting it.
    dataDir().Write("remote.json", R"(["k", 2])");
    FirebaseManager::isDebugMode = true;  // no cache, as a debug build fetches
    EXPECT_EQ(Fetch(), std::vector<FirebaseStatus>{FirebaseStatus::UnAvailable});
    // The one success line is from the first fetch. The second must add none, and the value 1 from
    // the first stays readable below.
    EXPECT_EQ(log.Count("[Firebase] DoFetchRemoteData Fetch completed successfully!"), 1);
    EXPECT_TRUE(log.Contains("[Firebase] DoFetchRemoteData LastFetchStatus.Failure: Invalid"));
    EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::UnAvailable);
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt("k"), 1);
    EXPECT_EQ(engine::RemoteConfig::LastFetch().status, engine::RemoteFetchStatus::Failure);
}

TEST_F(FetchTest, NoInternetAnswersAfterTheDefaultsWait) {
    InitServices(FirebaseManager::RemoteDefaults{{"k", int32_t{0}}});
    // Set only after the services are up, so that it is the fetch that meets the missing network.
    engine::Network::SetForced(engine::NetworkReachability::NotReachable);
    EXPECT_EQ(Fetch(), std::vector<FirebaseStatus>{FirebaseStatus::NoInternet});
    EXPECT_TRUE(log.Contains("[Firebase] DoFetchRemoteData NoInternet"));
    EXPECT_EQ(EventNames().back(), "dofetchremotedata_nointernet");
}

TEST_F(FetchTest, WithoutDefaultsTheFetchWaitsTheWholeTimeOut) {
    InitServices();
    // This test sets no source, so the values come from the data directory, under the file name
    // that RemoteConfig defines.
    dataDir().Write(engine::RemoteConfig::kDataFileName, R"({"k": 1})");
    std::vector<FirebaseStatus> calls;
    FirebaseManager::instance->StartCoroutine(
        FirebaseManager::DoFetchRemoteData([&](FirebaseStatus s) { calls.push_back(s); }, 12, 2.5f));
    int frames = 0;
    // This event marks the end of the wait for defaults. The limit of 100 frames turns a missing
    // event into a failed check instead of an endless loop.
    while (!log.Contains("[Firebase] LogEvent: dofetchremotedata_fetching") && frames < 100) {
        Step(0.1f);
        ++frames;
    }
    // 2.5 s in steps of 0.1 s is 25 frames, with two more allowed for start-up and rounding. The
    // loop does not sleep, so this wait must follow the frames' time, unlike the time-out of the
    // fetch itself.
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 27);
    // From here on a worker thread has to answer, and StepUntil sleeps a little between frames to
    // let it.
    StepUntil([&] { return !calls.empty(); }, 0.01f);
    EXPECT_EQ(calls, std::vector<FirebaseStatus>{FirebaseStatus::Success});
}

TEST_F(FetchTest, HttpValuesArrive) {
    InitServices(FirebaseManager::RemoteDefaults{{"suggestUpdateVersion", int32_t{0}}});
    // The default is 0, so a 9 can only have come from the server's answer.
    engine::test::LoopbackHttpServer server({200, R"({"suggestUpdateVersion": 9})"});
    engine::RemoteConfig::SetSource(server.Url());
    EXPECT_EQ(Fetch(), std::vector<FirebaseStatus>{FirebaseStatus::Success});
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt("suggestUpdateVersion"), 9);
}

// Frames far faster than real time, as a headless run steps: 150 of them pass long before the
// server's answer after 0.6 s, which must still count (the time-out used to be summed from the
// frames' fixed step and dropped it).
TEST_F(FetchTest, TheFetchTimeOutIsWallClockTime) {
    InitServices(FirebaseManager::RemoteDefaults{{"suggestUpdateVersion", int32_t{0}}});
    engine::test::LoopbackHttpServer server({200, R"({"suggestUpdateVersion": 4})", 600ms});
    engine::RemoteConfig::SetSource(server.Url());
    const auto start = std::chrono::steady_clock::now();
    // StepUntil allows 2000 frames with a sleep of at least 0.5 ms after each, so it lasts for at
    // least 1 s of real time. A server delay near or above that would need more frames.
    EXPECT_EQ(Fetch(), std::vector<FirebaseStatus>{FirebaseStatus::Success});
    // Shows that the answer was really waited for; the bound is 50 ms under the server's delay to
    // allow for timing differences.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 550ms);
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt("suggestUpdateVersion"), 4);
}

// The server answers after 3.5 s: the caller hears TimeOut at 2.5 s, once, and the late
// answer activates nothing.
TEST_F(FetchTest, SlowServerTimesOutAndItsLateAnswerIsIgnored) {
    InitServices(FirebaseManager::RemoteDefaults{{"k", int32_t{0}}});
    engine::test::LoopbackHttpServer server({200, R"({"k": 5})", 3500ms});
    engine::RemoteConfig::SetSource(server.Url());
    const auto start = std::chrono::steady_clock::now();
    std::vector<FirebaseStatus> calls;
    FirebaseManager::instance->StartCoroutine(
        FirebaseManager::DoFetchRemoteData([&](FirebaseStatus s) { calls.push_back(s); }, 12, 2.5f));
    // Frames in real time, so the routine's clock and the server's agree.
    auto last = std::chrono::steady_clock::now();
    // The 6 s limit ends the loop if no callback ever comes; the checks after it then fail.
    while (calls.empty() && std::chrono::steady_clock::now() - start < 6s) {
        std::this_thread::sleep_for(10ms);
        auto now = std::chrono::steady_clock::now();
        // Each step is as long as the real time since the last one, about 10 ms or more.
        Step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(calls, std::vector<FirebaseStatus>{FirebaseStatus::TimeOut});
    EXPECT_GE(waited, 2400ms);
    // The bound lies below the server's 3.5 s, so the time-out must have been reported before the
    // answer came.
    EXPECT_LT(waited, 3400ms);
    EXPECT_TRUE(log.Contains("[Firebase] DoFetchRemoteData TimeOut 2.5"));

    // The request goes on after the caller was told TimeOut, so the test has to wait for its end
    // before it can check what a late answer does.
    while (engine::RemoteConfig::IsFetching() && std::chrono::steady_clock::now() - start < 8s) {
        std::this_thread::sleep_for(20ms);
        Step();
    }
    ASSERT_FALSE(engine::RemoteConfig::IsFetching());
    // A few more frames give a wrong second callback the chance to run before the calls are
    // counted.
    for (int i = 0; i < 3; ++i) Step();
    // The late answer is still received and logged as complete. Only its effects are held back:
    // the status stays TimeOut and k keeps its default of 0.
    EXPECT_TRUE(log.Contains("[Firebase] DoFetchRemoteData Fetch completed successfully!"));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::TimeOut);
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt("k"), 0);
}

TEST_F(FirebaseManagerTest, NoAnalyticsFlagWritesNoFile) {
    // Set before the services start, so that start-up cannot create the file either. InitServices
    // still expects analytics to reach Initialized: opting out stops the writing, not the
    // start-up. The fixture's destructor clears the flag for the next test.
    engine::AnalyticsSink::SetOptedOut(true);
    InitServices();
    FirebaseManager::LogEvent("ad_inter_show");
    FirebaseManager::SetUser("Type", int32_t{1});
    FirebaseManager::LogTutorial(0, false);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "analytics.jsonl"));
}

TEST_F(FirebaseManagerTest, UserIdIsTheKeptRandomId) {
    FreshProfile profile;
    profile.totalPlay = 7;
    profile.totalWin = 2;
    profile.coin = 40;
    struct Link final : ProfileLink {
        FreshProfile* profile;
        explicit Link(FreshProfile* p) : profile(p) {}
        ProfileView* UserData() override { return profile; }
        std::string GameConfigJson() override { return "{}"; }
    };
    // Added before InitServices, which makes a manager only when there is none, so the one holding
    // this link is the one that is used.
    AddFirebase(false)->profileLink = std::make_shared<Link>(&profile);
    InitServices();
    FirebaseManager::SetUserId();
    FirebaseManager::LogIAP("remove_ads", IAPEvent::Success);

    // The id is random, so the expected value is read from the sink and not written here.
    const std::string id = engine::AnalyticsSink::UserId();
    auto lines = AnalyticsLines();
    // SetUserId writes two lines, the user property and an event that repeats it; the purchase
    // adds the third.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kind"], "user_property");
    EXPECT_EQ(lines[0]["value"], id);
    EXPECT_EQ(lines[1]["name"], "set_user_property");
    EXPECT_EQ(lines[1]["params"][0]["value"], id);
    EXPECT_TRUE(log.Contains("SetUserId: user_id: " + id + " appsflyer_id:  advertising_id:  ironSource_id: "));
    // The event name is the product and the result joined by an underscore. Its parameters come
    // from the linked profile: totalWin is sent as totalcomplete and coin as totalsoftcurrency.
    EXPECT_EQ(lines[2]["name"], "remove_ads_success");
    EXPECT_EQ(lines[2]["params"], json::parse(R"([
        {"name":"totalplay","type":"integer","value":7}, {"name":"totalcomplete","type":"integer","value":2},
        {"name":"totalsoftcurrency","type":"integer","value":40}, {"name":"totalhardcurrency","type":"integer","value":0}])"));
}

TEST_F(FirebaseManagerTest, DirectEventsUseTheStandardNames) {
    InitServices();
    FirebaseManager::LogLevelStart(3, "Sandbox");
    FirebaseManager::LogTutorial(0, false);
    FirebaseManager::LogTutorial(10, true);
    FirebaseManager::LogEarnVirtualCurrency(150, "coin");
    // Most calls write two events. A level start is logged once under the plain name and once with
    // the level number in the name; a tutorial step comes after a begin or complete event. The
    // names are compared letter for letter, the tutotial_ prefix included.
    const std::vector<std::string> expected{"level_start",          "level_start_3",  "tutorial_begin",
                                            "tutotial_0_10",        "tutorial_complete", "tutotial_10_10",
                                            "earn_virtual_currency"};
    EXPECT_EQ(EventNames(), expected);
    // LastParams matches the full name, so level_start_3 is not taken for level_start.
    EXPECT_EQ(LastParams("level_start"), json::parse(R"([{"name":"level","type":"integer","value":3},
        {"name":"level_name","type":"string","value":"Sandbox"}])"));
}

}  // namespace
}  // namespace game
