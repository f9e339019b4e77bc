// The shipped data's manifest, read and checked against the folder that holds it.
#include "engine/platform/ShippedData.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// A manifest entry names a file inside the folder, never outside it.
bool IsPlainRelative(const std::string& name) {
    // Joining an empty name to the folder gives the folder itself, and a leading '/' would replace
    // the folder altogether. On POSIX a backslash is an ordinary character, so the loop below
    // would take "..\x" for a single part.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    // "levels/2_Idle.json" splits into two plain parts and passes; "levels/../../x" is refused at
    // its first "..".
    for (const auto& part : fs::path(name))
        if (part == ".." || part == ".") return false;
    return true;
}

}  // namespace

ShippedDataCheck CheckShippedDataIn(const fs::path& dir) {
    ShippedDataCheck check;
    // Set before anything can fail: Describe takes an empty dir to mean that no data was found at
    // all.
    check.dir = dir;
    const fs::path manifest = dir / Paths::kManifestName;
    std::ifstream in(manifest, std::ios::binary);
    if (!in) {
        check.manifestError = "cannot be read";
        return check;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) {
        check.manifestError = "is not JSON";
        return check;
    }
    // The order matters: indexing a JSON array or number with "files" would throw, and indexing an
    // object that lacks the key would insert a null.
    if (!j.is_object() || !j.contains("files") || !j["files"].is_array()) {
        check.manifestError = "has no \"files\" array";
        return check;
    }
    const auto& files = j["files"];
    // Every name is checked before the disk is touched, so a bad one leaves the counts and lists
    // empty. Positions are reported from 1: a bad files[0] is "entry 1".
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i].is_string() || !IsPlainRelative(files[i].get<std::string>())) {
            check.manifestError = "entry " + std::to_string(i + 1) + " is not a file name inside the folder";
            return check;
        }
    }
    for (const auto& entry : files) {
        const std::string name = entry.get<std::string>();
        ++check.listed;
        std::error_code ec;
        const fs::path file = dir / name;
        // A directory, or a path whose status cannot be read, counts as missing too.
        if (!fs::is_regular_file(file, ec))
            check.missing.push_back(name);
        else if (fs::file_size(file, ec) == 0 || ec)
            check.empty.push_back(name);
    }
    return check;
}

ShippedDataCheck CheckShippedData() {
    const fs::path dir = Paths::AssetsDirectory();
    std::error_code ec;
    if (!dir.empty() && fs::is_regular_file(dir / Paths::kManifestName, ec)) return CheckShippedDataIn(dir);
    ShippedDataCheck check;
    check.lookedIn = Paths::AssetsPlaces();
    return check;
}

std::string ShippedDataCheck::Describe() const {
    if (ok()) return {};
    const std::string manifest(Paths::kManifestName);
    if (dir.empty()) {
        std::string out = "no game data found (a folder holding " + manifest + "); looked in:\n";
        for (const auto& place : lookedIn)
            out += "  " + place.what + ": " + (place.dir.empty() ? std::string("not set") : place.dir.string()) + "\n";
        out += "Set GRIMFIELD_ASSETS to the game's data folder, or install the game again.";
        return out;
    }
    if (!manifestError.empty())
        return "the game data in " + dir.string() + " is damaged: its " + manifest + " " + manifestError + ".";
    // One missing and one empty file out of 12 listed read as "(2 of 12 files)".
    std::string out = "the game data in " + dir.string() + " is incomplete (" +
                      std::to_string(missing.size() + empty.size()) + " of " + std::to_string(listed) +
                      " files):";
    if (!missing.empty()) out += "\n  missing: " + Join(missing);
    if (!empty.empty()) out += "\n  empty: " + Join(empty);
    out += "\nInstall the game again, or point GRIMFIELD_ASSETS at a complete copy.";
    return out;
}

}  // namespace engine
