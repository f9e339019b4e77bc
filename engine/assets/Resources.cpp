/*
 * Turns resource names into files under the assets directory, reads them as text or JSON, and
 * lists folders. A name passes two gates: its text is checked first, then the path built from it
 * is resolved through symlinks and compared with the resolved root. LoadJson goes through LoadText
 * and LoadText through Find, so Find holds both gates for them; List applies the same two to
 * folders.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A NUL would cut the log line short.
std::string Printable(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

// Why `name` may not be used, or nullopt when it is fine. Checked on the text itself,
// before any path is built from it.
std::optional<std::string> RefusalReason(std::string_view name, bool allowEmpty) {
    if (name.empty()) return allowEmpty ? std::nullopt : std::optional<std::string>("empty name");
    if (name.find('\0') != std::string_view::npos) return "contains a NUL byte";
    // A separator on Windows but an ordinary character elsewhere, so one name could mean two
    // paths.
    if (name.find('\\') != std::string_view::npos) return "contains a backslash";
    // Appending an absolute path with operator/ would replace the assets directory instead of
    // extending it.
    if (name.front() == '/') return "absolute path";
    // Compared element by element: "a/../b" is refused, "a..b" is not.
    for (const auto& part : fs::path(name))
        if (part == "..") return "contains \"..\"";
    return std::nullopt;
}

bool Refuse(std::string_view name, bool allowEmpty) {
    auto reason = RefusalReason(name, allowEmpty);
    if (!reason) return false;
    Debug::LogError("[Resources] Refused name \"" + Printable(name) + "\": " + *reason);
    return true;
}

// An empty result means failure. The tail of `p` need not exist, so a missing candidate can still
// be judged.
fs::path Resolve(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) return {};
    fs::path c = fs::weakly_canonical(abs, ec);
    if (ec) return {};
    if (c.has_parent_path() && c.filename().empty()) c = c.parent_path();  // drop a trailing '/'
    return c;
}

// True when `p`, with every symlink followed, is `root` or below it.
bool Inside(const fs::path& root, const fs::path& p) {
    fs::path c = Resolve(p);
    // An empty root would match as a prefix of every path.
    if (root.empty() || c.empty()) return false;
    // Whole elements are compared, so "/game/assets2/x" is not below "/game/assets".
    auto [r, _] = std::mismatch(root.begin(), root.end(), c.begin(), c.end());
    return r == root.end();
}

// Logs the name unescaped, which relies on Refuse having turned away NULs first.
void LogOutside(std::string_view name) {
    Debug::LogError("[Resources] Refused name \"" + std::string(name) +
                    "\": outside the assets directory");
}

}  // namespace

std::optional<fs::path> Resources::Find(std::string_view name, std::span<const std::string_view> extensions) {
    if (Refuse(name, false)) return std::nullopt;

    const fs::path assets = Paths::AssetsDirectory();
    const fs::path root = Resolve(assets);
    std::vector<fs::path> candidates{fs::path(name)};
    // "config" with .json and .txt gives three candidates; "v1.2" already has the extension ".2"
    // and is tried only as it stands.
    if (!candidates.front().has_extension())
        for (std::string_view ext : extensions) candidates.push_back(fs::path(std::string(name) + std::string(ext)));

    for (const auto& candidate : candidates) {
        const fs::path file = assets / candidate;
        // Checked per candidate, since each may be a different symlink; one leading outside ends
        // the search.
        if (!Inside(root, file)) {
            LogOutside(name);
            return std::nullopt;
        }
        std::error_code ec;
        // A folder named "config" does not hide "config.json".
        if (fs::is_regular_file(file, ec)) return file;
    }
    Debug::LogWarning("[Resources] Not found: " + std::string(name));
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    static constexpr std::string_view kTextExtensions[] = {".json", ".txt"};
    auto file = Find(name, kTextExtensions);
    if (!file) return std::nullopt;

    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Tests `in`, not `text`: inserting an empty file sets failbit on `text`, yet it should load
    // as an empty string.
    if (!in || in.bad()) {
        Debug::LogError("[Resources] Cannot read " + std::string(name) + " (" + file->string() + ")");
        return std::nullopt;
    }
    return std::move(text).str();
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view name) {
    auto text = LoadText(name);
    if (!text) return std::nullopt;
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        Debug::LogError("[Resources] Invalid JSON in " + std::string(name) + ": " + e.what());
        return std::nullopt;
    }
}

std::vector<std::string> Resources::List(std::string_view folder) {
    std::vector<std::string> names;
    if (Refuse(folder, true)) return names;

    const fs::path assets = Paths::AssetsDirectory();
    const fs::path root = Resolve(assets);
    const fs::path dir = assets / folder;
    if (!Inside(root, dir)) {
        LogOutside(folder);
        return names;
    }
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        Debug::LogWarning("[Resources] Not found: " + std::string(folder));
        return names;
    }
    // A failed increment makes the iterator the end one, so the names gathered so far are still
    // returned.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code fileEc;
        // A symlink may point at a file elsewhere; only files that stay inside are resources.
        if (!it->is_regular_file(fileEc) || !Inside(root, it->path())) continue;
        names.push_back((fs::path(folder) / it->path().filename()).lexically_normal().generic_string());
    }
    if (ec) Debug::LogWarning("[Resources] Cannot list " + std::string(folder) + ": " + ec.message());
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Resources::BaseName(std::string_view name) { return fs::path(name).stem().string(); }

bool Resources::HasExtension(std::string_view name, std::span<const std::string_view> extensions) {
    std::string ext = fs::path(name).extension().string();
    // tolower is undefined for negative values, hence unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

}  // namespace engine
