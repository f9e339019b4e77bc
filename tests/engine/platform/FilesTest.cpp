// The data-directory file helper against what a directory can hold under a file's name:
// FIFOs, devices, folders, links, huge files, and planted temporary names.
#include "engine/platform/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/platform/TempDir.h"
#include "tests/support/FileFaults.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Result = Files::ReadResult;

// The test framework builds a new fixture for each test, so each one starts in a temporary
// directory of its own. Path() is the one name at which the tests put files, links and faults.
class FilesTest : public ::testing::Test {
protected:
    TempDir dir{"grimfield-files"};
    fs::path Path() const { return dir / "data.json"; }
};

// Each fault at the file's name gives its answer at once: a FIFO without a writer or a device
// used to block the reader or feed it for ever.
TEST_F(FilesTest, ReadsTakeOnlyRegularFilesUpToTheirLimit) {
    // One row is a fault to plant at the name and the answer expected for it. The text field has
    // two meanings, chosen by result: the whole content for Ok, otherwise only the end of the
    // error.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        Result result;
        std::string text;  // what is read, or the end of the reason
    };
    // The limit passed below is 1000 bytes, so 1001 bytes is the smallest size refused. The sparse
    // row gets a length of 200u << 20, or 209715200 bytes, from resize_file, without that much
    // data being written.
    const Case cases[] = {
        {"a file", [&](const fs::path&) { dir.Write("data.json", "{}"); }, Result::Ok, "{}"},
        {"a link to a file", [&](const fs::path& p) { dir.Write("real", "linked"); fs::create_symlink(dir / "real", p); },
         Result::Ok, "linked"},
        {"nothing", [](const fs::path&) {}, Result::Missing, ": No such file or directory"},
        {"a FIFO", [](const fs::path& p) { ASSERT_TRUE(test::MakeFifo(p)); }, Result::NotAFile, ": not a regular file"},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, Result::NotAFile,
         ": not a regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, Result::NotAFile, ": Is a directory"},
        {"past the limit", [&](const fs::path& p) { dir.Write("data.json", std::string(1001, 'x')); (void)p; },
         Result::TooLarge, ": larger than 1000 bytes"},
        {"sparse and huge", [](const fs::path& p) { std::ofstream(p).put('x'); fs::resize_file(p, 200u << 20); },
         Result::TooLarge, ": larger than 1000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole directory is emptied, not just the one name: the row with a link also leaves
        // "real" behind, and create_symlink throws if its name is already taken.
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        c.make(Path());
        // The old text in out shows that a successful read replaces the content and does not
        // append to it.
        std::string out = "stale", error;
        EXPECT_EQ(Files::Read(Path(), 1000, out, error), c.result);
        if (c.result == Result::Ok) {
            EXPECT_EQ(out, c.text);
        } else {
            // The error starts with text that varies with the temporary directory, so its end is
            // compared here and the path is looked for separately.
            EXPECT_TRUE(error.ends_with(c.text)) << error;
            EXPECT_NE(error.find(Path().string()), std::string::npos) << error;
        }
    }
}

TEST_F(FilesTest, ATailIsTheLastBytes) {
    dir.Write("data.json", "first\nsecond\nthird\n");
    std::string out, error;
    // "third\n" is 6 bytes, so a tail of 7 also takes the newline that ends "second". The cut is
    // by bytes and not moved to the start of a line.
    ASSERT_EQ(Files::ReadTail(Path(), 7, out, error), Result::Ok) << error;
    EXPECT_EQ(out, "\nthird\n");
    // The file has 19 bytes, so asking for 100 gives the whole of it and is no error.
    ASSERT_EQ(Files::ReadTail(Path(), 100, out, error), Result::Ok);
    EXPECT_EQ(out, "first\nsecond\nthird\n");
    ASSERT_TRUE(test::MakeFifo(dir / "fifo"));
    EXPECT_EQ(Files::ReadTail(dir / "fifo", 7, out, error), Result::NotAFile);
}

// A FIFO with a reader attached would take the lines, and one without would block the open.
TEST_F(FilesTest, AppendsGoOnlyToRegularFiles) {
    ASSERT_TRUE(test::MakeFifo(Path()));
    // O_NONBLOCK lets the read end open at once although there is no writer. With this reader
    // attached an open for writing would succeed, so the refusal below has to come from the kind
    // of file.
    const int reader = ::open(Path().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_EQ(Files::OpenForAppend(Path(), error), -1);
    EXPECT_TRUE(error.ends_with(": not a regular file")) << error;
    ::close(reader);
    // Now nobody reads the FIFO, and a blocking open for writing would wait here without end.
    EXPECT_EQ(Files::OpenForAppend(Path(), error), -1);

    // Nothing exists under "log" yet, so the call also creates the file. It returns a plain
    // descriptor, which the caller must close.
    const int fd = Files::OpenForAppend(dir / "log", error);
    ASSERT_GE(fd, 0) << error;
    ASSERT_EQ(::write(fd, "a\n", 2), 2);
    ::close(fd);
    EXPECT_EQ(dir.Read("log"), "a\n");
}

// Whatever sits at the name earlier builds staged their writes under (a link to another file,
// a FIFO) is neither followed nor written: each write makes a new file of its own.
TEST_F(FilesTest, PlantedTemporaryNamesAreNeverFollowed) {
    dir.Write("victim", "precious");
    // Each plant shows a different harm if it were used. The first link would overwrite victim,
    // the FIFO could block the write, and the dangling link would create "nowhere" when opened for
    // creation.
    const std::function<void(const fs::path&)> plants[] = {
        [&](const fs::path& p) { fs::create_symlink(dir / "victim", p); },
        [](const fs::path& p) { ASSERT_TRUE(test::MakeFifo(p)); },
        [&](const fs::path& p) { fs::create_symlink(dir / "nowhere", p); },
    };
    for (const auto& plant : plants) {
        // Path() returns a new path by value, so += builds data.json.tmp without changing anything
        // else. The remove clears a plant left by an earlier round. It takes away a link itself,
        // not its target, and does nothing when the name is free.
        fs::remove(fs::path(Path()) += ".tmp");
        plant(fs::path(Path()) += ".tmp");
        std::string error;
        ASSERT_TRUE(Files::WriteAtomically(Path(), "new", error)) << error;
        EXPECT_EQ(dir.Read("data.json"), "new");
        EXPECT_EQ(dir.Read("victim"), "precious");
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        // The prefix "data.json" also matches data.json.tmp, so a list of exactly one name shows
        // that neither the plant nor a new temporary is left.
        EXPECT_EQ(test::NamesStartingWith(dir.path(), "data.json"), std::vector<std::string>{"data.json"})
            << "the planted name is removed as a leftover";
    }

    // Writing is split in two here: WriteTemporary stages the content and returns the chosen name
    // through its third argument, and CommitTemporary puts it in place. Two staged writes for one
    // target must not share a name, or the second would replace the content of the first.
    fs::path a, b;
    std::string error;
    ASSERT_TRUE(Files::WriteTemporary(Path(), "a", a, error)) << error;
    ASSERT_TRUE(Files::WriteTemporary(Path(), "b", b, error)) << error;
    EXPECT_NE(a, b);
    EXPECT_TRUE(Files::IsTemporaryOf(a.filename().string(), "data.json"));
    // A file moved aside also starts with "data.json.", so that prefix alone does not make a
    // temporary.
    EXPECT_FALSE(Files::IsTemporaryOf("data.json.unreadable-20260101T000000Z", "data.json"));
    ASSERT_TRUE(Files::CommitTemporary(b, Path(), error)) << error;
    EXPECT_EQ(dir.Read("data.json"), "b");
    EXPECT_FALSE(fs::exists(a)) << "the older temporary is a leftover once b is in place";
}

TEST_F(FilesTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    std::string error;
    ASSERT_TRUE(Files::WriteAtomically(Path(), "old", error));
    int err = 0;
    {
        // The new text is 15 bytes and the limit is 2, so the write cannot finish. The inner block
        // ends the limit before the results are checked.
        test::ScopedFileSizeLimit full(2);
        EXPECT_FALSE(Files::WriteAtomically(Path(), "longer than two", error, &err));
    }
    EXPECT_EQ(err, EFBIG);
    EXPECT_EQ(dir.Read("data.json"), "old");
    EXPECT_EQ(test::NamesStartingWith(dir.path(), "data.json"), std::vector<std::string>{"data.json"});
}

TEST_F(FilesTest, MovedAsideUnderTheTimeAndOnlyTheNewestKept) {
    // With a limit of 2, the third round drops "1" and the fourth drops "2", which leaves "3" and
    // "4". Rounds can fall within the same second, so the time alone cannot keep the names apart.
    for (int i = 1; i <= 4; ++i) {
        dir.Write("data.json", std::to_string(i));
        std::string error;
        const fs::path moved = Files::MoveAside(Path(), "unreadable", 2, error);
        ASSERT_FALSE(moved.empty()) << error;
        EXPECT_FALSE(fs::exists(Path()));
        EXPECT_EQ(dir.Read(moved.filename().string()), std::to_string(i));
    }
    const auto kept = test::NamesStartingWith(dir.path(), "data.json.unreadable-");
    ASSERT_EQ(kept.size(), 2u);
    std::vector<std::string> contents{dir.Read(kept[0]), dir.Read(kept[1])};
    // The contents are sorted because the order of the names is not relied on to follow their age.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"3", "4"}));
    // <name>.unreadable-YYYYMMDDTHHMMSSZ, perhaps with -N
    EXPECT_TRUE(std::regex_match(kept[0], std::regex(R"(data\.json\.unreadable-\d{8}T\d{6}Z(-\d+)?)"))) << kept[0];

    std::string error;
    // With nothing to move, the answer is an empty path and a reason, the same form as any other
    // failure of this call.
    EXPECT_TRUE(Files::MoveAside(dir / "missing", "unreadable", 2, error).empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(FilesTest, UniqueFilesAreNewEachTime) {
    std::string error;
    // The file already exists when its name is returned, which is what keeps the second call from
    // choosing the same one.
    const fs::path a = Files::CreateUnique(dir.path(), ".probe-", error);
    const fs::path b = Files::CreateUnique(dir.path(), ".probe-", error);
    ASSERT_FALSE(a.empty()) << error;
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::is_regular_file(a));
    // A folder that does not exist is not created on the way: the result is an empty path.
    EXPECT_TRUE(Files::CreateUnique(dir / "no-such-folder", ".probe-", error).empty());
}

}  // namespace
}  // namespace engine
