/*
 * Turns the command line into one Options value or one error message, and holds the help text.
 * ParseOptions walks the arguments once from left to right, and the small parsers above it accept
 * a text only when the whole of it is valid. The first bad argument ends the parse, and nothing
 * read up to then is returned. Rules between options are checked after the walk, so their order on
 * the command line does not matter. A repeated option replaces its earlier value, except --item,
 * which adds to a list. Help and version only set flags here, and acting on them is left to the
 * caller.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>

#include "game/ads/AdsSetup.h"

namespace app {

namespace {
// Succeeds only if the number reaches the end of the text: "12x" stops at the x and is refused, as
// are an empty text, a leading space or plus sign, and a value too large for int. After "12x" out
// already holds 12, so callers must not use it when this returns false.
bool ParseInt(const std::string& text, int& out) {
    auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
// For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping to a
// huge number. The 64-bit result leaves room for the caller to check a smaller range itself.
bool ParseUint(const std::string& text, uint64_t& out) {
    auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}
// The match is exact, so "Win" or a name with a space before it is refused. A new name must also
// go into the --plan error message and the help text, which repeat this list by hand.
bool IsPlanItem(const std::string& item) {
    // later and back are no battle: they say how the update popup is answered.
    for (const char* known : {"win", "win5", "revive", "restart", "pause", "home", "waitpause", "later", "back"})
        if (item == known) return true;
    return false;
}
// std::stof throws when it finds no number or one out of range, and the catch turns both into a
// plain false. The length check refuses leftovers such as "0.5s", and isfinite refuses "inf" and
// "nan", which stof itself accepts. Unlike the integer parsers, this one lets leading spaces and a
// plus sign through.
bool ParseFloat(const std::string& text, float& out) {
    try {
        size_t used = 0;
        out = std::stof(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
}  // namespace

// The text is written by hand and not derived from the parser, so an option, limit or default
// changed elsewhere has to be changed here too. Each literal needs its own line break, because
// adjacent literals are joined with nothing between them.
std::string Usage() {
    return "usage: grimfield [--headless | --window] [--scene NAME] [--frames N] [--screenshot PATH]\n"
           "                 [--step SECONDS] [--data-dir DIR] [--no-analytics] [--remote-config PATH|URL]\n"
           "                 [--offline] [--ads=sim[:watch|close|click]] [--input FILE]\n"
           "                 [--report-every N] [--weapon FILE] [--item ID[@FRAME]] [--wave N] [--touch] [--bot]\n"
           "                 [--battles N] [--seed N] [--plan LIST] [--record FILE] [--config FILE]\n"
           "                 [--help] [--version]\n"
           "  --headless        run without a window, driven by a fixed step, printing the log;\n"
           "                    the headless player plays battles through the screens\n"
           "  --window          insist on a window: exit with 1 when no display can be opened\n"
           "  --scene NAME      2_Idle: the home area, as a plain start; 3_Battle_Sandbox: straight\n"
           "                    into a battle once start-up is through\n"
           "  --frames N        stop after N frames (headless default: 600, or none with --battles;\n"
           "                    windowed: until closed)\n"
           "  --screenshot PATH draw off screen, write the last frame (after --frames N, default 60)\n"
           "                    to PATH as a PNG and exit\n"
           "  --step SECONDS    length of one headless frame (default 1/60)\n"
           "  --input FILE      play a JSON input timeline (touches, keys, pointer, pad): a recording\n"
           "                    from the first frame, as it was made; a plain timeline in a battle\n"
           "                    (or the home area with --scene 2_Idle), from its first frame of play\n"
           "  --record FILE     write this session's input as a timeline (with its seed and step)\n"
           "  --report-every N  print a JSON status line of the game every N frames\n"
           "  --weapon FILE     a weapon definition (JSON) the player holds first in the battle\n"
           "  --wave N          every battle opens with N zombies and no nextbot (default: 6, two more\n"
           "                    a level, at most 30, nextbots from the fourth level); 0: a sandbox\n"
           "                    battle that clearing does not end\n"
           "  --item ID[@FRAME] choose the catalog item ID (\"ally_soldier\") in the battle, from frame\n"
           "                    FRAME of play on (default: as it starts), as the item menu does: it becomes\n"
           "                    the current item and its spawner goes into slot 1; may be repeated\n"
           "  --touch           lay the HUD out for a touch screen: on-screen stick and buttons\n"
           "  --bot             let the headless player play battles in the window too\n"
           "  --battles N       the headless player plays N battles, goes home and quits\n"
           "  --seed N          seed of the game's random numbers, the headless player's choices and\n"
           "                    the ad simulator's outcomes (default 1)\n"
           "  --plan LIST       the headless player's battles, comma-separated: win, win5, revive,\n"
           "                    restart, pause, home, waitpause (default: chosen by the seed); later or\n"
           "                    back answers the update popup with \"Later\" or the back key\n"
           "  --config FILE     a JSON file shaped as the shipped config.json laid over it for this run\n"
           "  --data-dir DIR    where the save file, preferences and logs live\n"
           "  --no-analytics    write no analytics (analytics.jsonl) during this run\n"
           "  --remote-config PATH|URL\n"
           "                    read remote configuration from a JSON file or an http(s) address\n"
           "                    (default: remote_config.json in the data directory, if any)\n"
           "  --offline         treat the network as unreachable\n"
           "  --ads=sim[:CHOICE]\n"
           "                    put the ad-network simulator behind the ads; CHOICE is what the\n"
           "                    player does with each ad: watch, close or click (default: watch\n"
           "                    headless, the on-screen buttons with a window); also --ads sim[:CHOICE]\n"
           "  --version         print the version (and the commit it was built from) and exit\n";
}

// Expects the arguments without the program's name, which would be refused as an unknown option.
// The result holds either the options and an empty message, or no options and the reason for the
// refusal.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    Options o;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the current option's value and moves i onto it, so the loop's
        // own step then passes it. It returns false when the option is the last argument. The
        // value is not examined, so one that begins with dashes is taken as well.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--scene") {
            // value(v) has to be called first, as it fills v for the test after it. The same order
            // holds in the other options that take a value.
            if (!value(v) || v.empty()) return fail("--scene needs a scene name");
            o.scene = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file path");
            o.screenshot = v;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--frames") {
            // The number is written straight into the options. That does no harm when it is
            // refused, because fail returns without them.
            if (!value(v) || !ParseInt(v, o.frames) || o.frames < 0) return fail("--frames needs a whole number of 0 or more");
        } else if (a == "--step") {
            // Zero is excluded and 1 is allowed. A step of zero would mean frames in which no time
            // passes.
            if (!value(v) || !ParseFloat(v, o.step) || o.step <= 0 || o.step > 1) return fail("--step needs seconds between 0 and 1");
        } else if (a == "--input") {
            if (!value(v) || v.empty()) return fail("--input needs a timeline file");
            o.inputFile = v;
        } else if (a == "--touch") {
            o.touch = true;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--weapon") {
            if (!value(v) || v.empty()) return fail("--weapon needs a weapon definition file");
            o.weaponFile = v;
        } else if (a == "--wave") {
            // The test and the message use the same constant, so raising the limit keeps both in
            // agreement.
            if (!value(v) || !ParseInt(v, o.wave) || o.wave < 0 || o.wave > Options::kMaxWave)
                return fail("--wave needs a whole number from 0 to " + std::to_string(Options::kMaxWave));
        } else if (a == "--battles") {
            // Zero is refused here, and the check after the loop relies on that: it reads a count
            // above 0 as meaning the option was given.
            if (!value(v) || !ParseInt(v, o.battles) || o.battles < 1) return fail("--battles needs a whole number of 1 or more");
        } else if (a == "--seed") {
            uint64_t seed = 0;
            // Parsing in 64 bits lets 4294967296 be seen as too large and refused. Narrowed to 32
            // bits without the check, it would become 0.
            if (!value(v) || !ParseUint(v, seed) || seed > UINT32_MAX) return fail("--seed needs a whole number 0..4294967295");
            o.seed = static_cast<uint32_t>(seed);
        } else if (a == "--plan") {
            if (!value(v) || v.empty()) return fail("--plan needs a comma-separated list of battles");
            // A second --plan replaces the first instead of adding to it.
            o.plan.clear();
            size_t start = 0;
            // Cuts the list at its commas. For "win,home" the first comma is at 3, giving "win",
            // and the next search starts at 4, finds none and takes the rest, "home". The last
            // item is handled inside the loop, so a trailing comma yields an empty item, which is
            // refused.
            for (;;) {
                const size_t comma = v.find(',', start);
                std::string item = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!IsPlanItem(item))
                    return fail("--plan: \"" + item +
                                "\" is not win, win5, revive, restart, pause, home, waitpause, later or back");
                o.plan.push_back(item);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (a == "--record") {
            if (!value(v) || v.empty()) return fail("--record needs a file to write");
            o.recordFile = v;
        } else if (a == "--config") {
            if (!value(v) || v.empty()) return fail("--config needs a configuration file");
            o.configFile = v;
        } else if (a == "--item") {
            if (!value(v) || v.empty()) return fail("--item needs a catalog item id, optionally @FRAME");
            Options::ItemChoice c;
            const auto at = v.find('@');
            // Without an @ the position is npos and substr returns the whole text.
            // "ally_soldier@120" gives the id "ally_soldier" and frame 120, while "@5" fails for
            // its empty id and "ally_soldier@" for its empty frame.
            c.id = v.substr(0, at);
            if (c.id.empty() || (at != std::string::npos && (!ParseInt(v.substr(at + 1), c.frame) || c.frame < 0)))
                return fail("--item takes ID or ID@FRAME with a whole FRAME of 0 or more, not \"" + v + "\"");
            // Choices keep the order in which they were given. Whether the catalog has such an id
            // is not checked here.
            o.items.push_back(c);
        } else if (a == "--report-every") {
            if (!value(v) || !ParseInt(v, o.reportEvery) || o.reportEvery < 1)
                return fail("--report-every needs a whole number of 1 or more");
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
            o.dataDir = v;
        } else if (a == "--no-analytics") {
            o.noAnalytics = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--remote-config") {
            if (!value(v) || v.empty()) return fail("--remote-config needs a file path or an http(s) address");
            // A scheme other than http(s) is refused here rather than failing the fetch later.
            const auto scheme = v.find("://");
            // Compares the text before the "://" with each whole word, so "ftp" and "httpx" are
            // refused, and so is "HTTP" because case counts. A value without "://" is taken as a
            // file path, and whether the file exists is not checked here.
            if (scheme != std::string::npos && v.compare(0, scheme, "http") != 0 && v.compare(0, scheme, "https") != 0)
                return fail("--remote-config takes a file path or an http:// or https:// address, not " +
                            v.substr(0, scheme + 3));
            o.remoteConfig = v;
        } else if (a == "--ads" || a.rfind("--ads=", 0) == 0) {
            // Both spellings end up in v: "--ads sim:watch" reads the next argument, and
            // "--ads=sim:watch" cuts off the six characters of "--ads=". From here on they are
            // treated alike.
            if (a == "--ads") {
                if (!value(v)) return fail("--ads needs a mode: sim, sim:watch, sim:close or sim:click");
            } else {
                v = a.substr(6);
            }
            // With no colon the position is npos and the whole text is the mode. "sim:close"
            // splits into the mode "sim" and the choice "close".
            const auto colon = v.find(':');
            const std::string mode = v.substr(0, colon);
            if (mode != "sim") return fail("--ads takes sim, sim:watch, sim:close or sim:click, not \"" + v + "\"");
            o.adsSim = true;
            // Emptied so that a plain "--ads=sim" after "--ads=sim:close" drops the earlier
            // choice. An empty choice means that none was made.
            o.adsChoice.clear();
            if (colon != std::string::npos) {
                o.adsChoice = v.substr(colon + 1);
                // Used only as a test. The options keep the text, so whoever uses the choice has
                // to parse it again.
                if (!game::AdsSetup::ParsePlayerChoice(o.adsChoice))
                    return fail("--ads=sim: the player's choice is watch, close or click, not \"" + o.adsChoice + "\"");
            }
        } else {
            // Catches stray words as well as misspelt options, since no argument is accepted by
            // position.
            return fail("unknown option: " + a);
        }
    }
    // The rules from here on need the complete set of options. Inside the loop they would miss a
    // conflict whose second half had not been read yet.
    if (o.headless && o.window) return fail("--headless and --window exclude each other");
    if (o.headless && !o.screenshot.empty()) return fail("--screenshot draws a frame, which --headless never does");
    if (o.bot && !o.inputFile.empty()) return fail("--bot and --input exclude each other: the timeline is the player");
    // Either option is enough to conflict with a timeline. The plan has to be tested by itself
    // because it can be given without a number of battles.
    if ((o.battles > 0 || !o.plan.empty()) && !o.inputFile.empty())
        return fail("--battles and --plan are the headless player's, and --input is the player: choose one");
    return {o, {}};
}

}  // namespace app
