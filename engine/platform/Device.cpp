// Device readings from the machine, with overrides; the URL opener and vibration.
#include "engine/platform/Device.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

// POSIX leaves this declaration to the program. DefaultLaunch passes it on, so the opener inherits
// this process's environment.
extern char** environ;

namespace engine {
namespace {

// An empty optional means the machine is read on each call, and a set value wins until
// ResetToDefaults. The platform and the graphics names have no machine reading here, so they hold
// plain defaults until set.
struct DeviceState {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::optional<SystemLanguage> language;
    std::optional<int> systemMemory;
    std::optional<int> graphicsMemory;
    std::optional<std::string> model;
    std::string gfxName = "Null Device", gfxVendor = "None", gfxVersion = "None";
    Device::UrlLauncher launcher;
    int vibrations = 0;
};

// Built on first use, so a static initialiser in another file can call Device before this file's
// globals exist.
DeviceState& S() {
    static DeviceState state;
    return state;
}

ResetHook resetDevice{[] { Device::ResetToDefaults(); }};

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which bytes above 0x7f can be as plain char,
    // hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A missing or empty file gives nullopt, but a first line of only white space gives an empty
// string, so callers must handle both.
std::optional<std::string> ReadFirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// The first locale the session prefers.
std::string PreferredLocale() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string tag;
        // SDL ends the array with an entry whose language is null, so even the first entry has to
        // be checked. Language "pt" with country "BR" becomes "pt_BR".
        if (locales[0].language) {
            tag = locales[0].language;
            if (locales[0].country) tag += std::string("_") + locales[0].country;
        }
        SDL_free(locales);
        if (!tag.empty()) return tag;
    }
    for (const char* var : {"LANGUAGE", "LC_ALL", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string s(v);
            // "de_AT:de:en" gives "de_AT". Without a colon, find returns npos and the whole value
            // is kept.
            return s.substr(0, s.find(':'));  // LANGUAGE is a list
        }
    }
    return {};
}

// Openers started earlier; reaped when they have exited, so none lingers as a zombie.
std::vector<pid_t>& Openers() {
    static std::vector<pid_t> pids;
    return pids;
}
void ReapOpeners() {
    // With WNOHANG, waitpid returns 0 while the child still runs, and only those pids stay listed.
    // An exited child returns its pid and an error returns -1; both drop the entry.
    std::erase_if(Openers(), [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Searches PATH itself, so a missing opener gets its own warning before any process is started.
// True means the opener started, not that it managed to open the address.
bool DefaultLaunch(const std::string& url) {
    ReapOpeners();
    const char* opener = "xdg-open";
    std::string found;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            // An empty PATH entry stands for the current directory.
            std::string candidate = (dir.empty() ? "." : dir) + "/" + opener;
            if (::access(candidate.c_str(), X_OK) == 0) {
                found = candidate;
                break;
            }
        }
    }
    if (found.empty()) {
        Debug::LogWarning("[Device] No URL opener (xdg-open) on this system; not opening " + url);
        return false;
    }
    // argv needs writable char pointers, so both strings are copied into locals that outlive the
    // spawn call.
    std::string arg0 = opener, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of -1, and pid is meaningful only when
    // it returns 0.
    int rc = ::posix_spawn(&pid, found.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Debug::LogError("[Device] Could not start " + found + " for " + url);
        return false;
    }
    // xdg-open hands the address to the desktop and exits; it is reaped later, never waited for.
    Openers().push_back(pid);
    return true;
}

}  // namespace

// The enum value is the index into the table, so a new language must go in at the same position in
// both lists.
const char* SystemLanguageName(SystemLanguage l) {
    static const char* names[] = {
        "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish", "Dutch",
        "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian", "Icelandic",
        "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese",
        "Romanian", "Russian", "SerboCroatian", "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish",
        "Ukrainian", "Vietnamese", "ChineseSimplified", "ChineseTraditional", "Hindi", "Unknown",
    };
    // A negative value wraps to a huge size_t, so one bound check covers both ends.
    auto i = static_cast<size_t>(l);
    return i < std::size(names) ? names[i] : "Unknown";
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
    std::string s = Lower(locale);
    // Drops the codeset and modifier: "fr_FR.UTF-8" is by now "fr_fr.utf-8" and becomes "fr_fr".
    s = s.substr(0, s.find_first_of(".@"));
    std::replace(s.begin(), s.end(), '-', '_');
    std::string lang = s.substr(0, s.find('_'));
    // Everything after the first underscore, script included: "zh-Hant-HK" splits into "zh" and
    // "hant_hk".
    std::string rest = s.find('_') == std::string::npos ? "" : s.substr(s.find('_') + 1);
    using L = SystemLanguage;
    if (lang == "zh") {
        // The script may stand anywhere in the rest, but a region must be all of it. So "hant_hk"
        // and "tw" are Traditional, while "hans_hk" falls through to Simplified.
        if (rest.find("hant") != std::string::npos || rest == "tw" || rest == "hk" || rest == "mo")
            return L::ChineseTraditional;
        if (rest.empty()) return L::Chinese;
        return L::ChineseSimplified;
    }
    // Several codes can share a language; "iw" and "in" are the older codes for "he" and "id".
    static const std::pair<const char*, L> table[] = {
        {"af", L::Afrikaans}, {"ar", L::Arabic},    {"eu", L::Basque},     {"be", L::Belarusian}, {"bg", L::Bulgarian},
        {"ca", L::Catalan},   {"cs", L::Czech},     {"da", L::Danish},     {"nl", L::Dutch},      {"en", L::English},
        {"et", L::Estonian},  {"fo", L::Faroese},   {"fi", L::Finnish},    {"fr", L::French},     {"de", L::German},
        {"el", L::Greek},     {"he", L::Hebrew},    {"iw", L::Hebrew},     {"hu", L::Hungarian},  {"is", L::Icelandic},
        {"id", L::Indonesian}, {"in", L::Indonesian}, {"it", L::Italian},  {"ja", L::Japanese},   {"ko", L::Korean},
        {"lv", L::Latvian},   {"lt", L::Lithuanian}, {"nb", L::Norwegian}, {"nn", L::Norwegian},  {"no", L::Norwegian},
        {"pl", L::Polish},    {"pt", L::Portuguese}, {"ro", L::Romanian},  {"ru", L::Russian},    {"sh", L::SerboCroatian},
        {"sr", L::SerboCroatian}, {"hr", L::SerboCroatian}, {"sk", L::Slovak}, {"sl", L::Slovenian}, {"es", L::Spanish},
        {"sv", L::Swedish},   {"th", L::Thai},      {"tr", L::Turkish},    {"uk", L::Ukrainian},  {"vi", L::Vietnamese},
        {"hi", L::Hindi},
    };
    for (auto& [code, l] : table)
        if (lang == code) return l;
    return L::Unknown;
}

RuntimePlatform Device::platform() { return S().platform; }
void Device::SetPlatform(RuntimePlatform platform) { S().platform = platform; }

SystemLanguage Device::systemLanguage() {
    if (S().language) return *S().language;
    // Looked up afresh on each call. A locale such as "C", or none at all, matches no table entry
    // and gives Unknown.
    return SystemLanguageFromLocale(PreferredLocale());
}
void Device::SetSystemLanguage(std::optional<SystemLanguage> language) { S().language = language; }

int Device::systemMemorySize() {
    if (S().systemMemory) return *S().systemMemory;
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    // "MemTotal: 16384000 kB" returns 16000. For other lines, ignore drops the unit so that the
    // next read starts on a key.
    while (in >> key >> kb) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        in.ignore(256, '\n');
    }
    // Zero means the figure could not be read; the estimate in graphicsMemorySize then comes out
    // as 0 too.
    return 0;
}
void Device::SetSystemMemorySize(std::optional<int> mb) { S().systemMemory = mb; }

int Device::graphicsMemorySize() {
    if (S().graphicsMemory) return *S().graphicsMemory;
    for (const char* path : {"/sys/class/drm/card0/device/mem_info_vram_total", "/sys/class/drm/card1/device/mem_info_vram_total"})
        if (auto line = ReadFirstLine(path)) {
            char* end = nullptr;
            long long bytes = std::strtoll(line->c_str(), &end, 10);
            // If end has not moved, no digits were read. That or a zero moves on to the next card,
            // then to the estimate; 8589934592 bytes gives 8192.
            if (end != line->c_str() && bytes > 0) return static_cast<int>(bytes / (1024 * 1024));
        }
    // Follows an overridden system memory as well: 4096 gives 1024, while 16000 gives 4000 and is
    // cut to 2048.
    return std::min(systemMemorySize() / 4, 2048);
}
void Device::SetGraphicsMemorySize(std::optional<int> mb) { S().graphicsMemory = mb; }

std::string Device::deviceModel() {
    if (S().model) return *S().model;
    if (auto name = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name"); name && !name->empty()) return *name;
    return "PC";
}
void Device::SetDeviceModel(std::optional<std::string> model) { S().model = std::move(model); }

std::string Device::graphicsDeviceName() { return S().gfxName; }
std::string Device::graphicsDeviceVendor() { return S().gfxVendor; }
std::string Device::graphicsDeviceVersion() { return S().gfxVersion; }
void Device::SetGraphicsDevice(std::string name, std::string vendor, std::string version) {
    S().gfxName = std::move(name);
    S().gfxVendor = std::move(vendor);
    S().gfxVersion = std::move(version);
}

bool Device::IsOpenableUrl(std::string_view url) {
    // The cast keeps bytes from 0x80 up from counting as negative, so UTF-8 text passes.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    std::string lower = Lower(url.substr(0, 8));
    bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    bool mail = lower.rfind("mailto:", 0) == 0;
    // A leading '-' would read as an option to the opener; the schemes above rule it out.
    return (web && url.size() > (lower[4] == 's' ? 8u : 7u)) || (mail && url.size() > 7);
}

bool Device::OpenURL(std::string_view url) {
    std::string u(url);
    if (!IsOpenableUrl(url)) {
        Debug::LogWarning("[Device] Refused to open an address that is not http, https or mailto: " + u);
        return false;
    }
    Debug::Log("[Device] OpenURL " + u);
    // A replacement launcher sees only addresses that passed the check above, and its result is
    // returned unchanged.
    return S().launcher ? S().launcher(u) : DefaultLaunch(u);
}
void Device::SetUrlLauncher(UrlLauncher launcher) { S().launcher = std::move(launcher); }

void Device::Vibrate() {
    ++S().vibrations;
    if (S().platform != RuntimePlatform::Android && S().platform != RuntimePlatform::IPhonePlayer)
        Debug::Log("[Device] Vibrate (no vibration motor on this platform)");
}
int Device::vibrationCount() { return S().vibrations; }

// Also drops the launcher, the platform and the vibration count. The Openers list lives outside
// this state, so children still running can be reaped after a reset.
void Device::ResetToDefaults() { S() = DeviceState{}; }

}  // namespace engine
