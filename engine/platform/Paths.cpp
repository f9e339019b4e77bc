#include "engine/platform/Paths.h"

#include <algorithm>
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
    // $GRIMFIELD_ASSETS values already reported as holding no data.
    std::set<std::string> reportedAssets;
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

// The running program, resolved once: it does not move while it runs.
const fs::path& Executable() {
    static const fs::path exe = [] {
        std::error_code ec;
        fs::path p = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : p;
    }();
    return exe;
}

bool Inside(const fs::path& root, const fs::path& p) {
    if (root.empty() || p.empty()) return false;
    auto [r, _] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end();
}

bool HoldsData(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_regular_file(dir / Paths::kManifestName, ec);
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

std::vector<Paths::AssetsPlace> Paths::AssetsPlaces() {
    std::vector<AssetsPlace> places;
    auto env = Env("GRIMFIELD_ASSETS");
    places.push_back({"$GRIMFIELD_ASSETS", env ? fs::path(*env) : fs::path()});
    const fs::path& exe = Executable();
    if (!exe.empty()) {
        places.push_back({"beside the program", (exe.parent_path() / ".." / "share" / "grimfield").lexically_normal()});
    }
#if defined(GRIMFIELD_ASSETS_DIR) && defined(GRIMFIELD_BUILD_DIR)
    // An installed copy must not reach back into the tree it was built from.
    std::error_code ec;
    const fs::path build = fs::weakly_canonical(GRIMFIELD_BUILD_DIR, ec);
    if (!ec && Inside(build, exe)) places.push_back({"the source tree", fs::path(GRIMFIELD_ASSETS_DIR)});
#endif
    return places;
}

fs::path Paths::FindAssets() {
    const auto places = AssetsPlaces();
    for (const auto& place : places) {
        if (HoldsData(place.dir)) return place.dir;
        if (place.dir.empty() || place.what != "$GRIMFIELD_ASSETS") continue;
        // Said once per value: every resource load asks again.
        auto& s = State();
        bool report;
        {
            std::lock_guard lock(s.mutex);
            report = s.reportedAssets.insert(place.dir.string()).second;
        }
        if (report)
            Debug::LogWarning("[Paths] $GRIMFIELD_ASSETS (" + place.dir.string() + ") holds no " +
                              std::string(kManifestName) + "; looking further");
    }
    return {};
}

fs::path Paths::AssetsDirectory() {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.assetsOverride.empty()) return s.assetsOverride;
    }
    if (fs::path found = FindAssets(); !found.empty()) return found;
    const auto places = AssetsPlaces();
    return places.back().dir;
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
