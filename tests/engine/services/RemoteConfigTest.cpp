// Remote configuration: sources, body checks, limits, the main-thread delivery and the cache.
#include "engine/services/RemoteConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/services/Network.h"
#include "tests/support/EngineTest.h"
#include "tests/support/LoopbackHttpServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class RemoteConfigTest : public test::EngineTest {
protected:
    // Starts a fetch and steps frames until it answers (or `limit` of wall time passes).
    std::optional<RemoteFetchResult> FetchAndWait(TimeSpan cache = TimeSpan::Zero, std::chrono::milliseconds limit = 15s) {
        // Empty until the callback runs, so it serves both as the loop condition and, after a
        // timeout, as the nullopt result.
        std::optional<RemoteFetchResult> result;
        std::thread::id thread;
        RemoteConfig::Fetch(cache, [&](const RemoteFetchResult& r) {
            result = r;
            thread = std::this_thread::get_id();
        });
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!result && std::chrono::steady_clock::now() < end) {
            // Answers are delivered on the main thread while frames run, so sleeping alone would
            // never bring one; the short pause after it gives the worker time without spinning.
            Step();
            std::this_thread::sleep_for(2ms);
        }
        if (result) {
            EXPECT_EQ(thread, std::this_thread::get_id()) << "answered off the main thread";
        }
        return result;
    }
};

TEST_F(RemoteConfigTest, ReadsAFileAndActivatesOnRequest) {
    dataDir().Write("remote.json", R"({"suggestUpdateVersion": 7, "ratio": 1.50, "on": true, "name": "x"})");
    RemoteConfig::SetSource((dataDir() / "remote.json").string());
    RemoteConfig::SetDefaults({{"suggestUpdateVersion", "3"}, {"minLevelToShowInter", "1"}});

    // Before any fetch the default answers.
    EXPECT_EQ(RemoteConfig::GetValue("suggestUpdateVersion")->text, "3");
    auto result = FetchAndWait();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, RemoteFetchStatus::Success);
    // Fetched values wait for Activate.
    EXPECT_EQ(RemoteConfig::GetValue("suggestUpdateVersion")->source, RemoteValueSource::Default);
    EXPECT_TRUE(RemoteConfig::Activate());
    // The first call used up the fetched values, so a second one has nothing new to apply and
    // returns false.
    EXPECT_FALSE(RemoteConfig::Activate());
    auto v = RemoteConfig::GetValue("suggestUpdateVersion");
    EXPECT_EQ(v->text, "7");
    EXPECT_EQ(v->source, RemoteValueSource::Remote);
    EXPECT_EQ(RemoteConfig::GetValue("ratio")->text, "1.50");  // numbers keep their text
    EXPECT_EQ(RemoteConfig::GetValue("on")->text, "true");
    // The file does not name this key, so activating leaves its default in force.
    EXPECT_EQ(RemoteConfig::GetValue("minLevelToShowInter")->source, RemoteValueSource::Default);
    EXPECT_FALSE(RemoteConfig::GetValue("missing"));
    // Keys merges defaults and remote values in sorted order; suggestUpdateVersion is in both and
    // is listed once.
    EXPECT_EQ(RemoteConfig::Keys(), (std::vector<std::string>{"minLevelToShowInter", "name", "on", "ratio",
                                                              "suggestUpdateVersion"}));
}

TEST_F(RemoteConfigTest, BodiesThatAreNotFlatObjectsAreRefused) {
    // In turn: an empty body, three roots that are not objects, a nested object, an array and a
    // null as values, a missing brace, an empty key and text after the end.
    const std::vector<std::string> bad{"", "[1,2]", "42", "\"text\"", "{\"a\":{\"b\":1}}", "{\"a\":[1]}",
                                       "{\"a\":null}", "{\"a\":1", "{\"\":1}", "{\"a\":1} trailing"};
    for (const auto& body : bad) {
        std::string error;
        EXPECT_FALSE(RemoteConfig::ParseBody(body, error)) << body;
        EXPECT_FALSE(error.empty()) << body;
    }
    std::string error;
    auto ok = RemoteConfig::ParseBody(R"({"a":"1","b":-2,"c":1e3,"d":false})", error);
    ASSERT_TRUE(ok) << error;
    // Values are kept as they were written: 1e3 stays "1e3" and is not turned into 1000.
    EXPECT_EQ(*ok, (std::map<std::string, std::string>{{"a", "1"}, {"b", "-2"}, {"c", "1e3"}, {"d", "false"}}));
}

TEST_F(RemoteConfigTest, FailuresKeepTheActiveValuesAndSayWhy) {
    dataDir().Write("good.json", R"({"k": "good"})");
    RemoteConfig::SetSource((dataDir() / "good.json").string());
    ASSERT_EQ(FetchAndWait()->status, RemoteFetchStatus::Success);
    RemoteConfig::Activate();
    // The baseline for the loop below: a failed fetch must not move the time of the last good one.
    const DateTime goodTime = RemoteConfig::LastFetch().fetchTime;

    struct Case {
        const char* name;
        std::string source;
        std::string content;  // written to the file when not empty
        RemoteFetchFailure failure;
    };
    const std::vector<Case> cases{
        {"invalid", (dataDir() / "bad.json").string(), "[\"k\"]", RemoteFetchFailure::Invalid},
        {"too large", (dataDir() / "big.json").string(),
         "{\"k\":\"" + std::string(RemoteConfig::kMaxBodyBytes, 'x') + "\"}", RemoteFetchFailure::TooLarge},
        {"missing file", (dataDir() / "none.json").string(), "", RemoteFetchFailure::Unreadable},
        {"other scheme", "ftp://127.0.0.1/config.json", "", RemoteFetchFailure::BadAddress},
        {"file scheme", "file:///etc/passwd", "", RemoteFetchFailure::BadAddress},
    };
    for (const auto& c : cases) {
        // Write takes a name inside the data directory, so only the last part of the path is
        // passed.
        if (!c.content.empty()) dataDir().Write(fs::path(c.source).filename().string(), c.content);
        RemoteConfig::SetSource(c.source);
        auto r = FetchAndWait();
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, RemoteFetchStatus::Failure) << c.name;
        EXPECT_EQ(r->failure, c.failure) << c.name << ": " << r->detail;
        EXPECT_EQ(RemoteConfig::LastFetch().status, RemoteFetchStatus::Failure) << c.name;
        // LastFetch mixes two moments: the status is that of the latest attempt, the time that of
        // the last success.
        EXPECT_EQ(RemoteConfig::LastFetch().fetchTime, goodTime) << c.name;
        // A failed fetch leaves nothing waiting, so Activate has no effect and "good" stays
        // active.
        EXPECT_FALSE(RemoteConfig::Activate()) << c.name;
        EXPECT_EQ(RemoteConfig::GetValue("k")->text, "good") << c.name;
    }
}

TEST_F(RemoteConfigTest, WithoutAnAddressOnlyTheDataDirectoryFileIsRead) {
    auto none = FetchAndWait();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->failure, RemoteFetchFailure::NoSource);
    // No SetSource call is needed: a file of this name in the data directory is picked up by the
    // next fetch.
    dataDir().Write(RemoteConfig::kDataFileName, R"({"k": 1})");
    auto r = FetchAndWait();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, RemoteFetchStatus::Success);
}

TEST_F(RemoteConfigTest, FetchesFromALoopbackServer) {
    test::LoopbackHttpServer server({200, R"({"poseMinLevelToShowInter": 4})"});
    RemoteConfig::SetSource(server.Url());
    auto r = FetchAndWait();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, RemoteFetchStatus::Success) << r->detail;
    RemoteConfig::Activate();
    EXPECT_EQ(RemoteConfig::GetValue("poseMinLevelToShowInter")->text, "4");

    // Within the cache time the server is not asked again.
    auto cached = FetchAndWait(TimeSpan::FromHours(12));
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->fromCache);
    EXPECT_EQ(server.Requests(), 1);
    FetchAndWait(TimeSpan::Zero);
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(RemoteConfigTest, ServerErrorsAndOversizedBodiesAreFailures) {
    {
        // The body is valid on its own, so the failure can come only from the status code.
        test::LoopbackHttpServer server({503, R"({"k": 1})"});
        RemoteConfig::SetSource(server.Url());
        auto r = FetchAndWait();
        EXPECT_EQ(r->failure, RemoteFetchFailure::HttpError);
        EXPECT_EQ(r->detail, "HTTP 503");
    }
    {
        test::LoopbackHttpServer server({200, "{\"k\":\"" + std::string(RemoteConfig::kMaxBodyBytes, 'x') + "\"}"});
        RemoteConfig::SetSource(server.Url());
        EXPECT_EQ(FetchAndWait()->failure, RemoteFetchFailure::TooLarge);
    }
    {
        test::LoopbackHttpServer server({200, "not json"});
        RemoteConfig::SetSource(server.Url());
        EXPECT_EQ(FetchAndWait()->failure, RemoteFetchFailure::Invalid);
        // https to a server that never answers the TLS handshake: the connect phase (2 s)
        // runs out, and nothing falls back to plain http.
        std::string https = server.Url();
        // Swaps the first four characters, "http", for "https" and leaves the host and port alone,
        // so the TLS attempt reaches the same plain server.
        https.replace(0, 4, "https");
        RemoteConfig::SetSource(https);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FetchAndWait()->failure, RemoteFetchFailure::TimedOut);
        const auto took = std::chrono::steady_clock::now() - start;
        // The lower bound allows 100 ms of slack under the 2 s connect limit; the upper one leaves
        // no room for a second full attempt.
        EXPECT_GE(took, 1900ms);
        EXPECT_LT(took, 4s);
    }
    // Nobody listening: a refused connection.
    RemoteConfig::SetSource("http://127.0.0.1:1/config.json");
    // A refused connection is reported at once as Network, apart from the TimedOut case above.
    EXPECT_EQ(FetchAndWait()->failure, RemoteFetchFailure::Network);
}

// A redirect may only lead to another http(s) address.
TEST_F(RemoteConfigTest, RedirectsToOtherSchemesAreRefused) {
    test::LoopbackHttpServer target({200, R"({"k": "moved"})"});
    // The last field is raw header text, so it brings its own line ending.
    test::LoopbackHttpServer good({302, "", {}, "Location: " + target.Url() + "\r\n"});
    RemoteConfig::SetSource(good.Url());
    auto followed = FetchAndWait();
    ASSERT_EQ(followed->status, RemoteFetchStatus::Success) << followed->detail;

    // The file holds a valid configuration: had the redirect been followed, the fetch would have
    // succeeded, so a failure shows that the scheme was refused.
    dataDir().Write("secret.json", R"({"k": "local file"})");
    test::LoopbackHttpServer bad({302, "", {}, "Location: file://" + (dataDir() / "secret.json").string() + "\r\n"});
    RemoteConfig::SetSource(bad.Url());
    auto refused = FetchAndWait();
    EXPECT_EQ(refused->status, RemoteFetchStatus::Failure);
    EXPECT_EQ(refused->failure, RemoteFetchFailure::BadAddress) << refused->detail;
}

// A second fetch while one runs answers Pending; the end of the run cancels the slow one
// without waiting out the server.
TEST_F(RemoteConfigTest, SlowFetchIsPendingAndCancelledByReset) {
    test::LoopbackHttpServer server({200, R"({"k": 1})", 8s});
    RemoteConfig::SetSource(server.Url());
    bool firstAnswered = false;
    RemoteConfig::Fetch(TimeSpan::Zero, [&](const RemoteFetchResult&) { firstAnswered = true; });
    EXPECT_TRUE(RemoteConfig::IsFetching());
    // Waits at most 1 s against a server that takes 8 s, so this answer cannot have come from the
    // server.
    auto second = FetchAndWait(TimeSpan::Zero, 1s);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, RemoteFetchStatus::Pending);

    const auto start = std::chrono::steady_clock::now();
    RemoteConfig::Reset();
    // Waiting for the server would take about 7 s more, so staying under 3 s shows that Reset cut
    // the transfer short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_FALSE(RemoteConfig::IsFetching());
    // Runs a few frames so that an answer still queued for the main thread would have its chance
    // to arrive; the first callback must stay silent.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_FALSE(firstAnswered);
}

TEST(RemoteConfigLogSafe, EscapesControlCharactersAndCaps) {
    // The backslash is doubled as well, so an escaped newline cannot be confused with a backslash
    // and an "n" that were in the text.
    EXPECT_EQ(RemoteConfig::LogSafe("a\nb\tc\x01\\"), "a\\nb\\tc\\x01\\\\");
    EXPECT_EQ(RemoteConfig::LogSafe(std::string(10, 'x'), 4), "xxxx...");
    // Text exactly as long as the cap is left whole; "..." is added only when something was cut.
    EXPECT_EQ(RemoteConfig::LogSafe("short", 5), "short");
}

TEST(NetworkReachabilityRule, LoopbackAloneIsOffline) {
    using I = NetworkInterfaceInfo;
    const I lo{"lo", true, true, true, true};
    const I eth{"eth0", true, true, false, true};
    const I ethDown{"eth0", false, false, false, true};
    const I ethNoAddress{"eth0", true, true, false, false};
    // Has the same flags as eth, so only the name can mark it as a carrier network.
    const I wwan{"wwan0", true, true, false, true};
    EXPECT_EQ(Network::Classify({lo}), NetworkReachability::NotReachable);
    EXPECT_EQ(Network::Classify({lo, ethDown, ethNoAddress}), NetworkReachability::NotReachable);
    EXPECT_EQ(Network::Classify({lo, eth}), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Network::Classify({lo, wwan}), NetworkReachability::ReachableViaCarrierDataNetwork);
    // The carrier interface is listed first and the local one still wins, so the result follows
    // rank and not list order.
    EXPECT_EQ(Network::Classify({wwan, eth}), NetworkReachability::ReachableViaLocalAreaNetwork);

    Network::SetForced(NetworkReachability::NotReachable);
    EXPECT_EQ(Network::Reachability(), NetworkReachability::NotReachable);
    Network::SetForced(std::nullopt);
    // The expected value is worked out from this machine's own interfaces, so the check holds with
    // or without a network.
    EXPECT_EQ(Network::Reachability(), Network::Classify(Network::Interfaces()));
}

}  // namespace
}  // namespace engine
