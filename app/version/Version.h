#pragma once
// The version of this build: the project's version and the commit it was built from.

#include <string>
#include <string_view>

namespace app {

struct BuildVersion {
    std::string_view version;  // "0.1.0"
    std::string_view commit;   // abbreviated hash; empty for a build outside a git checkout
    bool localChanges = false;  // tracked files differed from the commit
};

BuildVersion ThisBuild();

// "grimfield 0.1.0 (commit 0123456789ab)", "... (commit 0123456789ab with local changes)" or
// "... (built outside a git checkout)".
std::string VersionLine(std::string_view program, const BuildVersion& build = ThisBuild());

}  // namespace app
