#pragma once
// The command line of the grimfield executable.

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    int frames = -1;          // -1: until the game quits (headless: kDefaultHeadlessFrames)
    float step = 1.0f / 60;   // fixed step of a headless frame, in seconds
    std::string dataDir;      // empty: the default per-user directory
    bool help = false;

    static constexpr int kDefaultHeadlessFrames = 600;
};

struct ParseResult {
    std::optional<Options> options;  // empty on a usage error
    std::string error;
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace app
