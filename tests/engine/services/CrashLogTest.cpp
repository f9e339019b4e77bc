/*
 * Checks that breadcrumbs, custom keys, user ids and exceptions all become timestamped one-line
 * records, both in breadcrumbs.log and in a bounded list in memory. The fixture points the
 * process-wide data directory at a temporary one and then resets the log; since both are static
 * state, every fixture test depends on that order. Helpers split the file into lines and strip the
 * stamps, so most tests compare plain text. The harder cases are rotation at the size limit, a
 * file that cannot be opened and writes from several threads at once.
 */
#include "engine/services/CrashLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A newline at the end of the text does not add an empty last entry, so the size of the result is
// the number of records.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "2024-05-01T12:34:56.789Z text" -> text, or nullopt when the line is not a record.
std::optional<std::string> Body(const std::string& line) {
    // Static, so the pattern is compiled once; the rotation tests send thousands of lines through
    // here.
    static const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )");
    // 24 characters of stamp (10 date, 1 "T", 12 time, 1 "Z") plus the space after it.
    constexpr size_t kStampLength = 25;
    // The length test also keeps the substr below in range. A line of exactly 25 characters is a
    // record with an empty body and gives "", not nullopt.
    if (line.size() < kStampLength || !std::regex_match(line.substr(0, kStampLength), stamp))
        return std::nullopt;
    return line.substr(kStampLength);
}

class CrashLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is set before the reset, so the log starts afresh with the temporary path
        // already in place.
        Paths::SetDataDirectory(dir.path());
        CrashLog::Reset();
    }
    void TearDown() override {
        // The log is reset while the data directory is still the temporary one, so nothing left by
        // the test carries over to the default directory.
        CrashLog::Reset();
        Paths::ResetDataDirectory();
    }

    std::vector<std::string> Bodies(const char* file = "breadcrumbs.log") const {
        std::vector<std::string> bodies;
        for (auto& line : Lines(dir.Read(file))) {
            auto body = Body(line);
            EXPECT_TRUE(body.has_value()) << "not a record: " << line;
            // A line that is not a record is kept whole, so the sizes and positions the tests
            // compare still match the file.
            bodies.push_back(body.value_or(line));
        }
        return bodies;
    }

    // A member, so it exists before SetUp and outlives TearDown.
    TempDir dir{"grimfield-crash"};
};

TEST_F(CrashLogTest, WritesOneRecordPerCall) {
    CrashLog::Breadcrumb("level loaded");
    CrashLog::Breadcrumb("first line\nsecond line\r\n");
    CrashLog::SetCustomKey("level", "3");
    CrashLog::SetUserId("player-42");
    CrashLog::RecordException("null reference\n  at Update");
    CrashLog::Flush();

    // Line breaks turn into the two-character escapes \n and \r, which keeps each record on one
    // line; the two spaces before "at Update" survive.
    const std::vector<std::string> expected{"level loaded", "first line\\nsecond line\\r\\n",
                                            "key: level = 3", "user: player-42",
                                            "exception: null reference\\n  at Update"};
    EXPECT_EQ(Bodies(), expected);
    std::vector<std::string> recent;
    for (auto& line : CrashLog::RecentRecords()) recent.push_back(Body(line).value_or(line));
    EXPECT_EQ(recent, expected);
}

// Run in a time zone far from UTC so a local-time stamp would show.
TEST_F(CrashLogTest, TimestampsAreUtc) {
    const char* oldTz = std::getenv("TZ");
    // setenv may invalidate the pointer from getenv, so the value is copied first. nullopt records
    // that TZ was not set at all, which is restored with unsetenv and not with an empty value.
    std::optional<std::string> saved = oldTz ? std::optional<std::string>(oldTz) : std::nullopt;
    ::setenv("TZ", "UTC-10", 1);
    ::tzset();
    // In TZ notation "UTC-10" means ten hours ahead of UTC, so a local-time stamp would land far
    // past `after`.
    auto before = std::chrono::system_clock::now();
    CrashLog::Breadcrumb("tick");
    auto after = std::chrono::system_clock::now();
    if (saved)
        ::setenv("TZ", saved->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    auto lines = Lines(dir.Read("breadcrumbs.log"));
    ASSERT_EQ(lines.size(), 1u);
    std::tm tm{};
    int ms = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                          &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms),
              7);
    // tm counts years from 1900 and months from 0: 2024-05 becomes 124 and 4.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would apply the local zone and shift the result.
    auto stamp = std::chrono::system_clock::from_time_t(::timegm(&tm)) + std::chrono::milliseconds(ms);
    // The stamp has only milliseconds, so `before` is cut to the same precision: 56.7894 s becomes
    // 56.789 s, which a stamp from the same millisecond can equal. `after` needs no rounding, as
    // dropping digits only makes the stamp earlier.
    EXPECT_GE(stamp, std::chrono::floor<std::chrono::milliseconds>(before));
    EXPECT_LE(stamp, after);
}

TEST_F(CrashLogTest, KeysAndUserIdLiveInMemoryUntilTheEngineResets) {
    CrashLog::SetCustomKey("level", "1");
    CrashLog::SetCustomKey("weapon", "shotgun");
    CrashLog::SetCustomKey("level", "2");
    CrashLog::SetUserId("u1");
    EXPECT_EQ(CrashLog::CustomKeys(),
              (std::map<std::string, std::string>{{"level", "2"}, {"weapon", "shotgun"}}));
    EXPECT_EQ(CrashLog::UserId(), "u1");

    // After the engine's reset the next breadcrumb goes to the file of the new data directory.
    TempDir other{"grimfield-crash-other"};
    // No direct Reset call follows; the short-lived Engine in the next statement is what clears
    // the log's state.
    Paths::SetDataDirectory(other.path());
    { Engine engine; }
    EXPECT_TRUE(CrashLog::CustomKeys().empty());
    EXPECT_EQ(CrashLog::UserId(), "");
    EXPECT_TRUE(CrashLog::RecentRecords().empty());
    CrashLog::Breadcrumb("in the other directory");
    EXPECT_EQ(Lines(other.Read("breadcrumbs.log")).size(), 1u);
    // Two writes of "level", one of "weapon" and the user id make four records, although
    // CustomKeys holds just two entries: a replaced key still leaves its own line.
    EXPECT_EQ(Bodies().size(), 4u);
}

TEST_F(CrashLogTest, AppendsToAnExistingFile) {
    dir.Write("breadcrumbs.log", "2000-01-01T00:00:00.000Z from the last run\n");
    CrashLog::Breadcrumb("this run");
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"from the last run", "this run"}));
}

TEST_F(CrashLogTest, RotatesPastOneMebibyte) {
    const std::string padding(1000, 'p');
    // For a limit of 1048576 bytes this gives 1023 records a file and 1023 + 511 = 1534 in all,
    // about one and a half files, so there is one cut and both files have content.
    const int perFile = static_cast<int>(CrashLog::kMaxFileBytes / 1025);  // ~1025 bytes a record
    const int count = perFile + perFile / 2;
    for (int i = 0; i < count; ++i) CrashLog::Breadcrumb(std::to_string(i) + " " + padding);

    const fs::path log = dir / "breadcrumbs.log";
    const fs::path old = dir / "breadcrumbs.log.1";
    ASSERT_TRUE(fs::exists(old));
    EXPECT_LE(fs::file_size(log), CrashLog::kMaxFileBytes);
    EXPECT_LE(fs::file_size(old), CrashLog::kMaxFileBytes);
    auto oldBodies = Bodies("breadcrumbs.log.1");
    auto newBodies = Bodies();
    // Nothing lost across the cut, and the order is kept.
    ASSERT_EQ(oldBodies.size() + newBodies.size(), static_cast<size_t>(count));
    EXPECT_EQ(oldBodies.front(), "0 " + padding);
    // Records are numbered from 0, so the size of the old file is the number of the first record
    // after the cut: if the old file holds 0 to 1017, the new one starts with 1018.
    EXPECT_EQ(newBodies.front(), std::to_string(oldBodies.size()) + " " + padding);
    EXPECT_EQ(newBodies.back(), std::to_string(count - 1) + " " + padding);

    // The next cut replaces the older file.
    for (int i = count; i < 2 * count; ++i) CrashLog::Breadcrumb(std::to_string(i) + " " + padding);
    // By now about three files' worth has been written, so at least one more cut has pushed record
    // 0 out.
    EXPECT_NE(Bodies("breadcrumbs.log.1").front(), "0 " + padding);
    EXPECT_LE(fs::file_size(old), CrashLog::kMaxFileBytes);
    EXPECT_LE(fs::file_size(log), CrashLog::kMaxFileBytes);
    EXPECT_EQ(Bodies().back(), std::to_string(2 * count - 1) + " " + padding);
}

// The size of a file left by the last run counts towards the limit.
TEST_F(CrashLogTest, ExistingLargeFileIsRotatedOnTheFirstRecord) {
    // Leaves 10 bytes of room. The new record needs 33 (25 stamp, 7 text, 1 newline), so the cut
    // has to come before it is written.
    const std::string previous(CrashLog::kMaxFileBytes - 10, 'x');
    dir.Write("breadcrumbs.log", previous);
    CrashLog::Breadcrumb("new run");
    EXPECT_EQ(dir.Read("breadcrumbs.log.1"), previous);
    EXPECT_EQ(Bodies(), std::vector<std::string>{"new run"});
}

// breadcrumbs.log is a folder, so opening fails for root too. The game's logger may send
// errors to the crash log; that must neither recurse nor repeat the error.
TEST_F(CrashLogTest, OpenFailureIsReportedOnceAndRecordsStayInMemory) {
    fs::create_directory(dir / "breadcrumbs.log");
    LogCapture log;
    // Feeds errors back into the crash log: the failed open logs an error, which calls Breadcrumb
    // again from inside the first call.
    int forwarder = Debug::AddListener([](LogType type, std::string_view message) {
        if (type == LogType::Error) CrashLog::Breadcrumb(message);
    });
    // 50 more than the memory list can hold, so the oldest records, the forwarded error among
    // them, must drop out.
    const int count = static_cast<int>(CrashLog::kRecentRecords) + 50;
    for (int i = 0; i < count; ++i) CrashLog::Breadcrumb("crumb " + std::to_string(i));
    CrashLog::SetCustomKey("level", "4");
    CrashLog::Flush();
    Debug::RemoveListener(forwarder);

    const std::string error = "[CrashLog] Cannot open " + (dir / "breadcrumbs.log").string() +
                              ": Is a directory; keeping breadcrumbs in memory";
    EXPECT_EQ(log.Messages(LogType::Error), std::vector<std::string>{error});
    EXPECT_EQ(CrashLog::CustomKeys().at("level"), "4");
    auto recent = CrashLog::RecentRecords();
    ASSERT_EQ(recent.size(), CrashLog::kRecentRecords);
    // The custom key was recorded last, so the final crumb sits one place before the end.
    EXPECT_EQ(Body(recent[recent.size() - 2]), "crumb " + std::to_string(count - 1));
    EXPECT_EQ(Body(recent.back()), "key: level = 4");
    EXPECT_TRUE(fs::is_empty(dir / "breadcrumbs.log"));
}

TEST_F(CrashLogTest, ConcurrentBreadcrumbsStayWholeLines) {
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Every thread and crumb number pair is unique, so a lost, doubled or mixed-up record
            // shows in the counts below.
            for (int i = 0; i < kEach; ++i)
                CrashLog::Breadcrumb("thread " + std::to_string(t) + " crumb " + std::to_string(i));
        });
    for (auto& th : threads) th.join();

    auto bodies = Bodies();
    EXPECT_EQ(bodies.size(), static_cast<size_t>(kThreads * kEach));
    // The set drops duplicates: 1600 distinct texts out of 1600 lines means that each crumb was
    // written exactly once.
    EXPECT_EQ(std::set<std::string>(bodies.begin(), bodies.end()).size(),
              static_cast<size_t>(kThreads * kEach));
}

}  // namespace
}  // namespace engine
