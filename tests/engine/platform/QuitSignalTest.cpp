// The quit signals: the first asks, the second ends the process there and then.
#include "engine/platform/QuitSignal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace engine {
namespace {

TEST(QuitSignalDeathTest, TheFirstSignalAsksAndTheSecondEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                QuitSignal::Install();
                std::raise(signal);
                if (!QuitSignal::Requested()) std::_Exit(3);
                std::raise(signal);
                std::_Exit(4);  // not reached: the second one ends the process
            },
            testing::KilledBySignal(signal), "");
    }
}

TEST(QuitSignal, InstallStartsUnaskedAndUninstallPutsTheOldHandlersBack) {
    auto old = std::signal(SIGTERM, SIG_IGN);
    QuitSignal::Install();
    EXPECT_FALSE(QuitSignal::Requested());
    std::raise(SIGTERM);
    EXPECT_TRUE(QuitSignal::Requested());
    QuitSignal::Uninstall();
    EXPECT_EQ(std::signal(SIGTERM, old), SIG_IGN);
}

}  // namespace
}  // namespace engine
