// The local dependency check, messaging permission and crash reporting.
#include "engine/services/LocalServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "engine/services/CrashLog.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

class LocalServicesTest : public test::EngineTest {};

TEST_F(LocalServicesTest, DependencyCheckAnswersOnAWorkerThread) {
    std::atomic<int> status{-1};
    std::thread::id where;
    LocalServices::CheckAndFixDependencies([&](DependencyStatus s) {
        where = std::this_thread::get_id();
        status = static_cast<int>(s);
    });
    // Nothing waits for the worker here: the callback must have finished by the time
    // CheckAndFixDependencies returns, even though it runs on another thread.
    EXPECT_EQ(status, static_cast<int>(DependencyStatus::Available));
    EXPECT_NE(where, std::this_thread::get_id());
}

TEST_F(LocalServicesTest, DependencyCheckFailsOnAMissingDirectory) {
    // /proc takes no new directories, not even from root, so this path cannot be created on
    // demand.
    Paths::SetDataDirectory("/proc/no-such-dir-for-grimfield");
    std::atomic<int> status{-1};
    LocalServices::CheckAndFixDependencies([&](DependencyStatus s) { status = static_cast<int>(s); });
    Paths::SetDataDirectory(dataDir().path());
    EXPECT_NE(status, static_cast<int>(DependencyStatus::Available));
    // -1 would mean that the callback never ran, which the check above would let through.
    EXPECT_NE(status, -1);
}

TEST_F(LocalServicesTest, MessagingPermissionFollowsTheSwitch) {
    std::atomic<int> outcome{-1};
    LocalServices::RequestMessagingPermission([&](ServiceTaskOutcome o, std::string) { outcome = static_cast<int>(o); });
    EXPECT_EQ(outcome, static_cast<int>(ServiceTaskOutcome::Completed));
    LocalServices::SetNotificationsAllowed(false);
    std::string error;
    LocalServices::RequestMessagingPermission([&](ServiceTaskOutcome o, std::string e) {
        outcome = static_cast<int>(o);
        error = e;
    });
    // A refusal arrives as a faulted task, with the reason in the callback's second argument.
    EXPECT_EQ(outcome, static_cast<int>(ServiceTaskOutcome::Faulted));
    EXPECT_EQ(error, "notifications are switched off");
}

TEST_F(LocalServicesTest, FatalReportsGoToTheBreadcrumbLog) {
    LocalServices::ReportFatal("boom");
    // The leading space is the one that ends the stamp, so this matches the whole record body.
    EXPECT_NE(dataDir().Read("breadcrumbs.log").find(" fatal: boom\n"), std::string::npos);
}

TEST(LocalServicesDeathTest, UncaughtExceptionIsRecordedAsFatal) {
    // The fast (fork) style: the child writes to the directory this process made.
    GTEST_FLAG_SET(death_test_style, "fast");
    test::TempDir dir("grimfield-fatal");
    // The exception leaves the thread function, so the runtime calls std::terminate and the child
    // dies before join returns. The directory change stays in the child; the parent learns of the
    // crash only from the file. The empty pattern accepts whatever the child printed.
    EXPECT_DEATH(
        {
            Paths::SetDataDirectory(dir.path());
            LocalServices::InstallCrashReporting();
            std::thread([] { throw std::runtime_error("worker blew up"); }).join();
        },
        "");
    EXPECT_NE(dir.Read("breadcrumbs.log").find("fatal: worker blew up"), std::string::npos);
}

}  // namespace
}  // namespace engine
