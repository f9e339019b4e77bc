// The --version line of the game and its tools.
#include "app/version/Version.h"

namespace app {

std::string VersionLine(std::string_view program, const BuildVersion& build) {
    std::string line = std::string(program) + " " + std::string(build.version) + " (";
    if (build.commit.empty()) return line + "built outside a git checkout)";
    line += "commit " + std::string(build.commit);
    if (build.localChanges) line += " with local changes";
    return line + ")";
}

}  // namespace app
