/*
 * Checks a store of typed key and value pairs that lives in memory and reaches preferences.json
 * only through Save. Reload drops what is in memory, and the file is read at the first access
 * after that, which is why tests can write a file or start capturing the log after a Reload and
 * still see the load happen. The store is shared by the whole process, so the fixture points it at
 * a temporary directory before each test and drops its values afterwards. Much of the rest damages
 * the file or makes a write fail, and checks that no readable data is lost.
 */
#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "tests/engine/platform/TempDir.h"
#include "tests/support/FileFaults.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The tests share one store through static calls, so separation between them rests on SetUp and
// TearDown.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { UseDirectory(dir); }
    // Reload drops this test's unsaved values, so the next test cannot find them in memory.
    void TearDown() override {
        Preferences::Reload();
        Paths::ResetDataDirectory();
    }

    // The directory is set first, because the store takes up a new one only at a Reload.
    static void UseDirectory(const TempDir& d) {
        Paths::SetDataDirectory(d.path());
        Preferences::Reload();
    }
    // A failed ASSERT leaves only this helper. The calling test records the failure and goes on.
    static void SaveAndReload() {
        ASSERT_TRUE(Preferences::Save());
        Preferences::Reload();
    }
    std::string FilePath() const { return (dir / "preferences.json").string(); }

    TempDir dir{"grimfield-prefs"};
};

TEST_F(PreferencesTest, MissingKeysGiveTheDefault) {
    EXPECT_FALSE(Preferences::HasKey("volume"));
    // Without a default argument a missing key reads as zero or as an empty string, so HasKey is
    // the way to tell it from a stored zero.
    EXPECT_EQ(Preferences::GetInt("volume"), 0);
    EXPECT_EQ(Preferences::GetInt("volume", 7), 7);
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.0f);
    EXPECT_EQ(Preferences::GetFloat("volume", 2.5f), 2.5f);
    EXPECT_EQ(Preferences::GetString("volume"), "");
    EXPECT_EQ(Preferences::GetString("volume", "loud"), "loud");
}

// A key holds one typed value: the last setter wins, and reads of any other type give the
// default. The same must hold after the values went through the file.
TEST_F(PreferencesTest, OneTypePerKeyInMemoryAndThroughTheFile) {
    // An empty optional means that the getter of that type must return its default. Each row fills
    // exactly one, since a key holds one type.
    struct Case {
        const char* name;
        std::function<void()> set;
        std::optional<int> asInt;
        std::optional<float> asFloat;
        std::optional<std::string> asString;
    };
    // Nothing is converted between types: the float 1.0 is not read as the int 1, nor the string
    // "5" as the int 5.
    const Case cases[] = {
        {"int", [] { Preferences::SetInt("k", 5); }, 5, {}, {}},
        {"float", [] { Preferences::SetFloat("k", 1.0f); }, {}, 1.0f, {}},
        {"string", [] { Preferences::SetString("k", "5"); }, {}, {}, "5"},
        {"int then float", [] { Preferences::SetInt("k", 5); Preferences::SetFloat("k", 2.5f); }, {}, 2.5f, {}},
        {"float then string", [] { Preferences::SetFloat("k", 2.5f); Preferences::SetString("k", "x"); }, {}, {}, "x"},
        {"string then int", [] { Preferences::SetString("k", "x"); Preferences::SetInt("k", -3); }, -3, {}, {}},
    };
    // The defaults passed here are values that no row stores, so a default cannot be mistaken for
    // a stored value.
    auto check = [](const Case& c, const char* stage) {
        SCOPED_TRACE(std::string(c.name) + " / " + stage);
        EXPECT_TRUE(Preferences::HasKey("k"));
        EXPECT_EQ(Preferences::GetInt("k", -99), c.asInt.value_or(-99));
        EXPECT_EQ(Preferences::GetFloat("k", -99.0f), c.asFloat.value_or(-99.0f));
        EXPECT_EQ(Preferences::GetString("k", "default"), c.asString.value_or("default"));
    };
    for (const auto& c : cases) {
        // This clears the key left by the previous row, so the first setter of a row starts
        // without an old type.
        Preferences::DeleteAll();
        c.set();
        check(c, "memory");
        SaveAndReload();
        check(c, "file");
    }
}

TEST_F(PreferencesTest, DeletingKeys) {
    Preferences::SetInt("a", 1);
    Preferences::SetFloat("b", 2.0f);
    Preferences::SetString("c", "3");
    Preferences::DeleteKey("b");
    // Deleting a key that was never set is allowed and leaves the others alone.
    Preferences::DeleteKey("never-set");
    EXPECT_TRUE(Preferences::HasKey("a"));
    EXPECT_FALSE(Preferences::HasKey("b"));
    EXPECT_EQ(Preferences::GetFloat("b", 9.0f), 9.0f);
    EXPECT_TRUE(Preferences::HasKey("c"));

    SaveAndReload();
    EXPECT_TRUE(Preferences::HasKey("a"));
    EXPECT_FALSE(Preferences::HasKey("b"));

    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_FALSE(Preferences::HasKey("c"));
    // Saving an empty store must replace the old file. Otherwise "a" and "c" would come back at
    // the reload.
    SaveAndReload();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_FALSE(Preferences::HasKey("c"));
}

TEST_F(PreferencesTest, ValuesRoundTripExactly) {
    const int ints[] = {0, 1, -1, INT_MIN, INT_MAX};
    // These are values that are easily lost in text. The literal 16777217 is 2^24 + 1, which a
    // float cannot hold, so it is already 16777216 here. JSON has no number for infinity or NaN,
    // so the file must hold those in another form.
    const float floats[] = {0.1f,
                            -0.0f,
                            1.0f / 3.0f,
                            16777217.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    // The set has UTF-8 characters of two, three and four bytes, characters that JSON must escape,
    // and one long string. The string with a NUL is given its length of 10, since building it from
    // the pointer alone would stop after "nul".
    const std::string strings[] = {"",
                                   "plain",
                                   "h\xC3\xA9llo w\xC3\xB6rld",
                                   "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                                   "\xF0\x9F\x98\x80 emoji",
                                   std::string("nul\0inside", 10),
                                   "quote \" backslash \\ newline \n tab \t",
                                   std::string(100000, 'x')};

    for (size_t i = 0; i < std::size(ints); ++i) Preferences::SetInt("int" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i)
        Preferences::SetFloat("float" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(strings); ++i)
        Preferences::SetString("string" + std::to_string(i), strings[i]);
    Preferences::SetInt("cl\xC3\xA9 \xF0\x9F\x94\x91", 42);  // a unicode key

    SaveAndReload();

    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(Preferences::GetInt("int" + std::to_string(i), 12345), ints[i]) << i;
    for (size_t i = 0; i < std::size(floats); ++i) {
        float got = Preferences::GetFloat("float" + std::to_string(i), 12345.0f);
        // NaN is not equal to itself, so only its kind is checked. The other values are compared
        // by their bits, because == would accept 0.0 where -0.0 was stored.
        if (std::isnan(floats[i]))
            EXPECT_TRUE(std::isnan(got)) << i;
        else
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(floats[i]))
                << i << ": " << got;
    }
    for (size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(Preferences::GetString("string" + std::to_string(i), "missing"), strings[i]) << i;
    EXPECT_EQ(Preferences::GetInt("cl\xC3\xA9 \xF0\x9F\x94\x91"), 42);
}

TEST_F(PreferencesTest, OnlySaveWritesAndReloadDropsUnsavedValues) {
    Preferences::SetInt("saved", 1);
    // Setting a value does not touch the disk, so there is no file before the first Save.
    EXPECT_FALSE(fs::exists(FilePath()));
    ASSERT_TRUE(Preferences::Save());
    EXPECT_TRUE(fs::exists(FilePath()));
    EXPECT_EQ(test::NamesStartingWith(dir.path(), "preferences.json"), std::vector<std::string>{"preferences.json"})
        << "no temporary file is left";

    Preferences::SetInt("unsaved", 2);
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("saved"), 1);
    EXPECT_FALSE(Preferences::HasKey("unsaved"));
}

// Each engine (each test, each run) starts from the file, not from what the last one left.
TEST_F(PreferencesTest, EngineResetDropsUnsavedValues) {
    Preferences::SetInt("saved", 1);
    ASSERT_TRUE(Preferences::Save());
    // This value stays in memory only. The Engine made and destroyed on the next line is what must
    // drop it, as no Reload is called here.
    Preferences::SetInt("unsaved", 2);
    { Engine engine; }
    EXPECT_EQ(Preferences::GetInt("saved"), 1);
    EXPECT_FALSE(Preferences::HasKey("unsaved"));
}

// Values belong to the file they were read from: switching the data directory takes effect
// at the next Reload (the engine's reset), and a Save before that must not write one
// directory's values into the other's file.
TEST_F(PreferencesTest, EachDataDirectoryHasItsOwnFile) {
    TempDir other{"grimfield-prefs-other"};
    Preferences::SetString("who", "first");
    ASSERT_TRUE(Preferences::Save());
    UseDirectory(other);
    EXPECT_FALSE(Preferences::HasKey("who"));
    Preferences::SetString("who", "second");
    ASSERT_TRUE(Preferences::Save());

    UseDirectory(dir);
    // This read also loads the values of the first directory, so they belong to its file when the
    // path is switched on the next line.
    EXPECT_EQ(Preferences::GetString("who"), "first");
    Paths::SetDataDirectory(other.path());  // no Reload yet
    Preferences::SetString("who", "first again");
    ASSERT_TRUE(Preferences::Save());
    // Searching for "first" finds "first again" as well, so neither value may have reached the
    // other directory's file.
    EXPECT_EQ(other.Read("preferences.json").find("first"), std::string::npos);

    Preferences::Reload();
    // Only this Reload takes up the new directory, whose file still holds "second".
    EXPECT_EQ(Preferences::GetString("who"), "second");
}

// A file that cannot be read as a whole is moved aside, never saved over.
TEST_F(PreferencesTest, UnreadableFileIsKeptAsideAndNeverSavedOver) {
    // The reason is the middle of the expected warning. It has two forms: "Corrupt file" for
    // content that was read but is of no use, and "Cannot read" for a file refused before its
    // content counts.
    struct Case {
        const char* name;
        std::function<void()> make;  // puts the fault at FilePath()
        std::string reason;
    };
    // The content is captured by value, since the returned function runs in the loop below, long
    // after this parameter is gone.
    auto write = [&](std::string content) { return [this, content] { dir.Write("preferences.json", content); }; };
    const std::string corrupt = "Corrupt file " + FilePath() + ": ";
    const Case cases[] = {
        {"empty", write(""), corrupt + "not valid JSON"},
        {"cut short", write("{\"values\": {\"a\": "), corrupt + "not valid JSON"},
        {"garbage", write("\xFF\xFE garbage"), corrupt + "not valid JSON"},
        {"an array", write("[1, 2, 3]"), corrupt + "expected an object with \"values\""},
        {"no values", write("{}"), corrupt + "expected an object with \"values\""},
        {"values not an object", write("{\"version\": 1, \"values\": [1]}"), corrupt + "expected an object with \"values\""},
        {"larger than the cap",
         [&] {
             dir.Write("preferences.json", "{}");
             // One byte past the cap is the smallest size refused. The file is lengthened without
             // writing that many bytes.
             fs::resize_file(FilePath(), Preferences::kMaxFileBytes + 1);
         },
         "Cannot read " + FilePath() + ": larger than " + std::to_string(Preferences::kMaxFileBytes) + " bytes"},
        {"a FIFO", [&] { ASSERT_TRUE(test::MakeFifo(FilePath())); }, "Cannot read " + FilePath() + ": not a regular file"},
        {"a folder", [&] { fs::create_directory(FilePath()); }, "Cannot read " + FilePath() + ": Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file set aside in the previous round has to go too, or the count of exactly one
        // below would fail. remove_all also takes the folder row.
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        c.make();
        // This must be known before the content is read, since a FIFO would block the test and a
        // folder has no bytes to compare.
        const bool regular = fs::is_regular_file(FilePath());
        const std::string content = regular ? dir.Read("preferences.json") : "";
        Preferences::Reload();
        // The capture can start after Reload because the file is read only at the HasKey call
        // below, which also moves it aside and writes the warning.
        LogCapture log;
        EXPECT_FALSE(Preferences::HasKey("a"));
        const auto aside = test::NamesStartingWith(dir.path(), "preferences.json.unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Preferences::SetAsideFile(), dir / aside[0]);
        EXPECT_EQ(log.Messages(LogType::Warning),
                  std::vector<std::string>{"[Preferences] " + c.reason + "; kept as " + (dir / aside[0]).string() +
                                           ", starting with no preferences"});
        EXPECT_TRUE(Preferences::WasDamaged("a")) << "every value of the file is lost";

        // The name is free once the bad file is moved aside, so a save works even where a folder
        // or a FIFO stood. After the reload nothing counts as damaged, because the new file is
        // whole.
        Preferences::SetInt("a", 1);
        SaveAndReload();
        EXPECT_EQ(Preferences::GetInt("a"), 1);
        EXPECT_FALSE(Preferences::WasDamaged("a"));
        if (regular) {
            EXPECT_EQ(dir.Read(aside[0]), content) << "the unreadable file is kept as it was";
        }
    }
}

// One value the reader cannot take (a number out of range, a string that is not UTF-8) costs
// only its own entry; it used to make the whole file unreadable.
TEST_F(PreferencesTest, OneBadValueCostsOnlyItsEntry) {
    const std::string bad[] = {
        "1e999", "-1e999", "1e99999999999", std::string(400, '9'), "\"\xFF\xFE\"", "\"bad\\q\"",
        "\"\\ud800\"", "1.2.3", "--1",
    };
    for (const std::string& value : bad) {
        SCOPED_TRACE(value);
        // The text is put together by hand because a JSON writer could not produce these values. A
        // good entry stands on each side of the broken one, so reading must pick up again after
        // it.
        dir.Write("preferences.json", std::string(R"({"version": 1, "values": {
            "analyticsConsent": {"type": "string", "value": "declined"},
            "broken": {"type": "float", "value": )") + value + R"(},
            "volume": {"type": "float", "value": 0.5}}})");
        // The previous round has already loaded a file, so without this the new one would not be
        // read.
        Preferences::Reload();
        LogCapture log;
        EXPECT_EQ(Preferences::GetString("analyticsConsent"), "declined");
        EXPECT_EQ(Preferences::GetFloat("volume"), 0.5f);
        EXPECT_FALSE(Preferences::HasKey("broken"));
        // HasKey alone cannot tell a lost value from one that was never set. WasDamaged can, and
        // it is limited to the broken key.
        EXPECT_TRUE(Preferences::WasDamaged("broken"));
        EXPECT_FALSE(Preferences::WasDamaged("volume"));
        EXPECT_EQ(log.Messages(LogType::Warning),
                  std::vector<std::string>{"[Preferences] Skipped bad entry \"broken\" in " + FilePath()});
        // The rest of the file could be used, so it stays under its own name.
        EXPECT_TRUE(test::NamesStartingWith(dir.path(), "preferences.json.unreadable-").empty());
    }
}

TEST_F(PreferencesTest, BadEntriesAreSkippedAndTheRestIsKept) {
    // This text is valid JSON, and the faults lie in how a value fits its declared type.
    // 3000000000 is above INT_MAX, 2147483647, and 1e300 fits a double but not a float, whose
    // largest value is about 3.4e38. No Reload is needed, since nothing has been read since the
    // one in SetUp.
    dir.Write("preferences.json", R"({"version": 1, "values": {
        "goodInt": {"type": "int", "value": 7},
        "goodFloat": {"type": "float", "value": 0.25},
        "goodString": {"type": "string", "value": "ok"},
        "intAsText": {"type": "int", "value": "7"},
        "intFraction": {"type": "int", "value": 1.5},
        "intTooBig": {"type": "int", "value": 3000000000},
        "floatWord": {"type": "float", "value": "fast"},
        "floatTooBig": {"type": "float", "value": 1e300},
        "stringNumber": {"type": "string", "value": 5},
        "unknownType": {"type": "bool", "value": true},
        "noType": {"value": 1},
        "notAnObject": 5
    }})");
    LogCapture log;
    EXPECT_EQ(Preferences::GetInt("goodInt"), 7);
    EXPECT_EQ(Preferences::GetFloat("goodFloat"), 0.25f);
    EXPECT_EQ(Preferences::GetString("goodString"), "ok");

    std::vector<std::string> expected;
    // The names are in sorted order, not in the order of the file, because the warnings are
    // compared as a list and come in key order.
    for (const char* bad : {"floatTooBig", "floatWord", "intAsText", "intFraction", "intTooBig",
                            "noType", "notAnObject", "stringNumber", "unknownType"}) {
        EXPECT_FALSE(Preferences::HasKey(bad)) << bad;
        expected.push_back(std::string("[Preferences] Skipped bad entry \"") + bad + "\" in " + FilePath());
    }
    // The equal lists also show that each bad entry is reported once, and that asking for its key
    // afterwards adds no message.
    EXPECT_EQ(log.Messages(LogType::Warning), expected);
}

// A file size limit makes the write fail, as a full disk would, for root too.
TEST_F(PreferencesTest, FailedSaveKeepsTheOldFileAndTheValuesInMemory) {
    Preferences::SetInt("level", 1);
    ASSERT_TRUE(Preferences::Save());
    const std::string before = dir.Read("preferences.json");

    Preferences::SetInt("level", 2);
    {
        // Sixteen bytes are too few for a file with even one entry, so the write breaks off
        // partway. The block ends the limit before the later save.
        test::ScopedFileSizeLimit full(16);
        LogCapture log;
        EXPECT_FALSE(Preferences::Save());
        EXPECT_EQ(log.Messages(LogType::Error),
                  std::vector<std::string>{"[Preferences] Cannot save " + FilePath() +
                                           ": File too large; the previous file is kept"});
    }
    EXPECT_EQ(dir.Read("preferences.json"), before);
    // A failed save does not roll the store back, so the newer value is still there to be saved
    // again.
    EXPECT_EQ(Preferences::GetInt("level"), 2);
    EXPECT_EQ(test::NamesStartingWith(dir.path(), "preferences.json"), std::vector<std::string>{"preferences.json"});

    // The same value goes to disk once the limit is gone, without being set a second time.
    SaveAndReload();
    EXPECT_EQ(Preferences::GetInt("level"), 2);
}

// An unreadable file that cannot be moved aside is not saved over either.
TEST_F(PreferencesTest, AnUnreadableFileThatCannotBeMovedIsNotSavedOver) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    dir.Write("preferences.json", "{ junk");
    // Without write permission on the folder, the file can still be opened and found corrupt, but
    // it cannot be renamed.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    Preferences::Reload();
    LogCapture log;
    // This first access does the loading, so it has to happen while the folder is still read-only.
    EXPECT_FALSE(Preferences::HasKey("a"));
    // Permissions come back before the ASSERT, which could leave the test early with a folder that
    // cannot be emptied.
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_EQ(log.Messages(LogType::Warning).size(), 1u);
    EXPECT_NE(log.Messages(LogType::Warning)[0].find("cannot be moved aside"), std::string::npos);
    Preferences::SetInt("a", 1);
    // The folder can be written again by now, so the refusal comes from the store remembering that
    // the bad file is still in place.
    EXPECT_FALSE(Preferences::Save());
    EXPECT_EQ(dir.Read("preferences.json"), "{ junk");
}

TEST_F(PreferencesTest, FailedSaveInReadOnlyDirectory) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    Preferences::SetInt("level", 1);
    ASSERT_TRUE(Preferences::Save());
    const std::string before = dir.Read("preferences.json");

    Preferences::SetInt("level", 2);
    // The old file itself could still be written in place. What fails is making a new file in the
    // folder, so this also shows that a save does not write directly into the old one.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    EXPECT_FALSE(Preferences::Save());
    // Write permission is restored before the checks, so the temporary folder can be removed
    // whatever they find.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(log.Messages(LogType::Error),
              std::vector<std::string>{"[Preferences] Cannot save " + FilePath() +
                                       ": Permission denied; the previous file is kept"});
    EXPECT_EQ(dir.Read("preferences.json"), before);
    EXPECT_EQ(Preferences::GetInt("level"), 2);
}

}  // namespace
}  // namespace engine
