#pragma once
// The command line of the grimfield executable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool window = false;      // a window is required: no display is an error
    std::string scene;        // content scene to start in ("2_Idle", "3_Battle_Sandbox")
    std::string screenshot;   // PNG written after the last frame, then the game exits
    int frames = -1;          // -1: until the game quits (headless: kDefaultHeadlessFrames)
    float step = 1.0f / 60;   // fixed step of a headless frame, in seconds
    std::string dataDir;      // empty: the default per-user directory
    bool noAnalytics = false;  // write no analytics for this run
    std::string remoteConfig;  // remote configuration source: a file path or an http(s) address
    bool offline = false;      // the network counts as unreachable
    bool adsSim = false;       // the ad-network simulator stands behind the ad networks
    // What the headless player does with a simulated ad ("watch", "close", "click"); empty:
    // watch when headless, the on-screen buttons when a window is open.
    std::string adsChoice;
    bool help = false;
    bool version = false;     // print the version and exit
    std::string inputFile;    // an input timeline played from frame 0
    int reportEvery = 0;      // > 0: a JSON status line every N frames
    std::string weaponFile;   // a weapon definition the battle's player holds in slot 1
    bool touch = false;       // the battle HUD of a touch screen (on-screen stick and buttons)
    bool bot = false;         // the headless player plays battles (headless runs have it anyway)
    int battles = 0;          // > 0: the headless player plays this many battles, then quits
    uint32_t seed = 1;        // the game's random numbers and the headless player's choices
    // The headless player's battles, in order ("win", "win5", "revive", "restart", "pause",
    // "home", "waitpause"); empty: chosen by the seed among win, revive, restart, pause and home.
    std::vector<std::string> plan;
    std::string recordFile;   // the session's input written as a timeline when it ends
    std::string configFile;   // a configuration laid over the shipped one for this run
    int wave = -1;            // >= 0: the opening wave's size in every battle (0: none)
    // Catalog items chosen during the battle, as the item menu would (for checks): the item id
    // and the frame from which it is the current item (0: as the battle starts).
    struct ItemChoice {
        std::string id;
        int frame = 0;
    };
    std::vector<ItemChoice> items;

    static constexpr int kDefaultHeadlessFrames = 600;
    static constexpr int kMaxWave = 200;
    static constexpr int kDefaultScreenshotFrames = 60;
};

struct ParseResult {
    std::optional<Options> options;  // empty on a usage error
    std::string error;
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace app
