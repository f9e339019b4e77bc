// One holder per data directory, across processes, and the lock goes with its holder.
#include "engine/platform/DataDirectoryLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/engine/platform/TempDir.h"
#include "tests/support/FileFaults.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Outcome = DataDirectoryLock::Outcome;

// The parent keeps the lock in first while a forked child asks for the same directory, so the
// refusal is tested between two processes and not within one.
TEST(DataDirectoryLock, ASecondHolderIsToldWhoHasIt) {
    test::TempDir dir("grimfield-lock");
    Outcome outcome;
    std::string error;
    auto first = DataDirectoryLock::Acquire(dir.path(), outcome, error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(outcome, Outcome::Locked);

    // Another process, as a second game would be.
    const pid_t child = ::fork();
    if (child == 0) {
        Outcome o;
        std::string why;
        auto second = DataDirectoryLock::Acquire(dir.path(), o, why);
        // The child reports through its exit code, because a failed expectation recorded there
        // would not reach the parent. The holder it must name is its own parent, hence getppid.
        // Leaving by _exit runs no destructors, so the child's copies of dir and first do no
        // cleanup.
        const bool told = !second && o == Outcome::InUse &&
                          why == "the data directory " + dir.path().string() + " is in use by another game (process " +
                                     std::to_string(::getppid()) + ")";
        ::_exit(told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // This comes after waitpid, since the child must find the lock still held.
    first.reset();
    auto again = DataDirectoryLock::Acquire(dir.path(), outcome, error);
    EXPECT_TRUE(again) << "released with its holder: " << error;
}

TEST(DataDirectoryLock, ALockFileThatIsNotAFileIsAFailureNotAWait) {
    test::TempDir dir("grimfield-lock");
    // A plain open of a FIFO can block until its other end is opened, which would hang the test
    // here.
    ASSERT_TRUE(test::MakeFifo(dir / DataDirectoryLock::kFileName));
    Outcome outcome;
    std::string error;
    EXPECT_FALSE(DataDirectoryLock::Acquire(dir.path(), outcome, error));
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_TRUE(error.ends_with("not a regular file")) << error;
}

}  // namespace
}  // namespace engine
