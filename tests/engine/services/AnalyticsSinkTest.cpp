// The local analytics file: line format, order, rotation, opt-out and the kept user id.
#include "engine/services/AnalyticsSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "engine/platform/Preferences.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Parses one JSON value per line. Passing false turns parse exceptions off, so a broken line comes
// back as a discarded value: it fails the expectation with its own text and is still pushed, which
// keeps counts and indexes in step with the file.
std::vector<json> ReadLines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        auto j = json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        out.push_back(j);
    }
    return out;
}

class AnalyticsSinkTest : public test::EngineTest {
protected:
    // The opt-out is set through a static call, so it is cleared here as well: a test that stops
    // at a failed check while opted out must not silence the tests that run after it.
    ~AnalyticsSinkTest() override { AnalyticsSink::SetOptedOut(false); }
    std::vector<json> Lines(const char* file = AnalyticsSink::kFileName) { return ReadLines(dataDir().Read(file)); }
};

TEST_F(AnalyticsSinkTest, WritesEventsAndPropertiesWithTypesInOrder) {
    // Covers the three parameter types. The last value holds a quote and a newline; written
    // unescaped, either one would break the one-object-per-line format that ReadLines relies on.
    ASSERT_TRUE(AnalyticsSink::LogEvent("ad_inter_show", {AnalyticsParameter::String("placement", "pause_home"),
                                                          AnalyticsParameter::Integer("level", 3),
                                                          AnalyticsParameter::Double("value", 0.5),
                                                          AnalyticsParameter::String("a", "quote\" and\nnewline")}));
    ASSERT_TRUE(AnalyticsSink::SetUserProperty("Type", "2"));

    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Events and user properties draw on one shared sequence, which starts at 1 in a fresh data
    // directory.
    EXPECT_EQ(lines[0]["seq"], 1);
    EXPECT_EQ(lines[1]["seq"], 2);
    EXPECT_TRUE(std::regex_match(lines[0]["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
    EXPECT_EQ(lines[0]["kind"], "event");
    EXPECT_EQ(lines[0]["name"], "ad_inter_show");
    // Comparing arrays checks the order too. The JSON library treats 3 and 3.0 as equal, so it is
    // the "type" field that tells an integer from a double here.
    EXPECT_EQ(lines[0]["params"], json::parse(R"([
        {"name":"placement","type":"string","value":"pause_home"},
        {"name":"level","type":"integer","value":3},
        {"name":"value","type":"double","value":0.5},
        {"name":"a","type":"string","value":"quote\" and\nnewline"}])"));
    EXPECT_EQ(lines[1]["kind"], "user_property");
    EXPECT_EQ(lines[1]["name"], "Type");
    EXPECT_EQ(lines[1]["value"], "2");
    // Nothing about the machine or the person: only these fields exist.
    for (auto& l : lines)
        for (auto& [k, v] : l.items()) EXPECT_TRUE(k == "seq" || k == "time" || k == "kind" || k == "name" || k == "params" || k == "value") << k;
}

TEST_F(AnalyticsSinkTest, SequenceGoesOnAcrossRuns) {
    AnalyticsSink::LogEvent("one", {});
    // Reset plays the part of a new run: a counter that began again at 1 would fail the check on
    // the second line.
    AnalyticsSink::Reset();
    AnalyticsSink::LogEvent("two", {});
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["seq"], 2);
}

TEST_F(AnalyticsSinkTest, RotatesPastOneMebibyteWithoutLosingLines) {
    const std::string padding(1000, 'p');
    // Each line holds 1000 bytes of padding plus its other fields, so this many lines must pass
    // the limit. For a limit of 1048576 bytes that is 1048 + 200 = 1248 events, enough for one cut
    // but well short of two full files.
    const int count = static_cast<int>(AnalyticsSink::kMaxFileBytes / 1000) + 200;
    for (int i = 0; i < count; ++i) AnalyticsSink::LogEvent("e", {AnalyticsParameter::String("pad", padding)});
    ASSERT_TRUE(fs::exists(dataDir() / "analytics.jsonl.1"));
    EXPECT_LE(fs::file_size(dataDir() / "analytics.jsonl"), AnalyticsSink::kMaxFileBytes);
    EXPECT_LE(fs::file_size(dataDir() / "analytics.jsonl.1"), AnalyticsSink::kMaxFileBytes);
    auto old = Lines("analytics.jsonl.1");
    auto now = Lines();
    EXPECT_EQ(old.size() + now.size(), static_cast<size_t>(count));
    // The numbering runs straight over the cut: the first line of the new file follows the last
    // line of the old one.
    EXPECT_EQ(now.front()["seq"].get<int>(), old.back()["seq"].get<int>() + 1);
}

TEST_F(AnalyticsSinkTest, OptOutAndDeclinedConsentWriteNothing) {
    AnalyticsSink::SetOptedOut(true);
    EXPECT_FALSE(AnalyticsSink::LogEvent("dropped", {}));
    EXPECT_FALSE(AnalyticsSink::SetUserProperty("p", "v"));
    AnalyticsSink::SetOptedOut(false);

    AnalyticsSink::SetConsent(AnalyticsConsent::Declined);
    EXPECT_EQ(Preferences::GetString(AnalyticsSink::kConsentKey), "declined");
    EXPECT_FALSE(AnalyticsSink::LogEvent("dropped", {}));
    // The refused calls must not even create an empty file.
    EXPECT_FALSE(fs::exists(dataDir() / "analytics.jsonl"));

    AnalyticsSink::SetConsent(AnalyticsConsent::Granted);
    EXPECT_EQ(AnalyticsSink::Consent(), AnalyticsConsent::Granted);
    EXPECT_TRUE(AnalyticsSink::LogEvent("kept", {}));
    // Going back to NotAsked removes the stored key instead of saving a third word, and collecting
    // stays on: of the three consent states, only Declined stops it.
    AnalyticsSink::SetConsent(AnalyticsConsent::NotAsked);
    EXPECT_FALSE(Preferences::HasKey(AnalyticsSink::kConsentKey));
    EXPECT_TRUE(AnalyticsSink::IsCollecting());
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0]["name"], "kept");
}

TEST_F(AnalyticsSinkTest, UserIdIsRandomMadeOnceAndKept) {
    const std::string id = AnalyticsSink::UserId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(AnalyticsSink::UserId(), id);
    AnalyticsSink::Reset();
    EXPECT_EQ(AnalyticsSink::UserId(), id);
    // The file holds the id and one newline, nothing else.
    EXPECT_EQ(dataDir().Read(AnalyticsSink::kUserIdFileName), id + "\n");

    // Another data directory (another player) gets another id; a broken file is replaced.
    test::TempDir other("grimfield-analytics-other");
    other.Write(AnalyticsSink::kUserIdFileName, "not-an-id");
    Paths::SetDataDirectory(other.path());
    // Reset comes after the directory change, so the next UserId call has to start from the new
    // directory's file and not from an id held since the first half of the test.
    AnalyticsSink::Reset();
    const std::string second = AnalyticsSink::UserId();
    EXPECT_NE(second, id);
    EXPECT_TRUE(std::regex_match(second, std::regex("[0-9a-f]{32}")));
    // Points back to the fixture's directory before `other` goes out of scope.
    Paths::SetDataDirectory(dataDir().path());
}

}  // namespace
}  // namespace engine
