/*
 * Picks the data and assets directories by trying an override, then environment variables, then a
 * fixed fallback. The overrides and the set of reported failures share one mutex, held only
 * briefly. The choice is made anew on each call, so a changed override takes effect at once. Only
 * the data directory is created when missing.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct PathState {
    std::mutex mutex;
    fs::path dataOverride;
    fs::path assetsOverride;
    // Directories whose creation already failed: reported once, since the crash log
    // asks again for every record while it has no file.
    std::set<fs::path> reportedFailures;
};

PathState& State() {
    static PathState state;
    return state;
}

// Returns a copy, so the result does not depend on the environment's own storage.
std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

fs::path ResolveDataDirectory(const fs::path& override) {
    if (!override.empty()) return override;
    if (auto dir = Env("GRIMFIELD_DATA_DIR")) return *dir;
    // Relative XDG values are invalid by the XDG rules and must be ignored.
    if (auto xdg = Env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
        return fs::path(*xdg) / "grimfield";
    if (auto home = Env("HOME")) return fs::path(*home) / ".local" / "share" / "grimfield";
    return fs::path("grimfield-data");
}

}  // namespace

fs::path Paths::DataDirectory() {
    auto& s = State();
    fs::path dir;
    {
        std::lock_guard lock(s.mutex);
        dir = ResolveDataDirectory(s.dataOverride);
    }

    std::error_code ec;
    // The usual case ends here, before any attempt to create the directory.
    if (fs::is_directory(dir, ec)) return dir;
    fs::create_directories(dir, ec);
    if (!ec && fs::is_directory(dir)) return dir;
    // Covers a creation that reports no error yet leaves no directory, so the log line has a
    // reason to print.
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);

    bool report;
    {
        std::lock_guard lock(s.mutex);
        // insert yields true only the first time this directory is added, so a different directory
        // still gets its own report.
        report = s.reportedFailures.insert(dir).second;
    }
    // Logged outside the lock: a log listener may call back into Paths.
    if (report)
        Debug::LogError("[Paths] Cannot create the data directory " + dir.string() + ": " +
                        ec.message());
    // Returned even when creation failed; callers find out when they open a file in it.
    return dir;
}

void Paths::SetDataDirectory(const fs::path& dir) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.dataOverride = dir;
}

void Paths::ResetDataDirectory() { SetDataDirectory({}); }

fs::path Paths::AssetsDirectory() {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.assetsOverride.empty()) return s.assetsOverride;
    }
    if (auto dir = Env("GRIMFIELD_ASSETS")) return *dir;
#ifdef GRIMFIELD_ASSETS_DIR
    return fs::path(GRIMFIELD_ASSETS_DIR);
#else
    return fs::path("assets");
#endif
}

void Paths::SetAssetsDirectory(const fs::path& dir) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.assetsOverride = dir;
}

void Paths::ResetAssetsDirectory() { SetAssetsDirectory({}); }

// As usual for this operator, an absolute fileName replaces dir.
fs::path Paths::Join(const fs::path& dir, std::string_view fileName) { return dir / fileName; }

}  // namespace engine
