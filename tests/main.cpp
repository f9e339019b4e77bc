#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"

// The game log goes to standard output; in tests it only adds noise, so it is off unless
// GRIMFIELD_TEST_LOG is set. Tests read log lines through LogCapture instead.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Debug::SetConsoleEnabled(std::getenv("GRIMFIELD_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
