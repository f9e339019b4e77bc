// The --version line of the game and its tools.
#include "app/version/Version.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(Version, LineNamesTheVersionAndTheCommit) {
    EXPECT_EQ(VersionLine("grimfield", {"0.1.0", "0123456789ab", false}), "grimfield 0.1.0 (commit 0123456789ab)");
    EXPECT_EQ(VersionLine("grimfield-save", {"0.1.0", "0123456789ab", true}),
              "grimfield-save 0.1.0 (commit 0123456789ab with local changes)");
    EXPECT_EQ(VersionLine("grimfield", {"2.0.0", "", false}), "grimfield 2.0.0 (built outside a git checkout)");
    // This build's own: the project's version, and a commit since the tests run from a checkout.
    EXPECT_FALSE(ThisBuild().version.empty());
}

}  // namespace
}  // namespace app
