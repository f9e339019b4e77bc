#pragma once
// Where the game reads shipped data and writes per-user data (save file, preferences, logs).
// Thread-safe: the crash log resolves the data directory from any thread.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Paths {
public:
    // Per-user data directory, created on first use. Resolution order: SetDataDirectory,
    // $GRIMFIELD_DATA_DIR, $XDG_DATA_HOME/grimfield, $HOME/.local/share/grimfield,
    // ./grimfield-data. Empty variables count as unset.
    static std::filesystem::path DataDirectory();
    // The --data-dir flag. An empty path is the same as ResetDataDirectory().
    static void SetDataDirectory(const std::filesystem::path& dir);
    static void ResetDataDirectory();

    // A folder holds the shipped data when it has this file, the list of what it must hold.
    static constexpr std::string_view kManifestName = "manifest.json";

    // One place shipped data is looked for; `what` says where it comes from.
    struct AssetsPlace {
        std::string what;
        std::filesystem::path dir;  // empty: the place is not set ($GRIMFIELD_ASSETS unset)
    };
    // In order: $GRIMFIELD_ASSETS, ../share/grimfield beside the running program, and, for a
    // program that runs from the build tree it was built in, the source tree's assets folder.
    static std::vector<AssetsPlace> AssetsPlaces();

    // Shipped data: SetAssetsDirectory, else the first of AssetsPlaces() that holds the
    // manifest, else the last place (which then holds nothing, so loads fail and say so).
    static std::filesystem::path AssetsDirectory();
    // The first of AssetsPlaces() that holds the manifest; empty when none does.
    static std::filesystem::path FindAssets();
    static void SetAssetsDirectory(const std::filesystem::path& dir);
    static void ResetAssetsDirectory();

    static std::filesystem::path Join(const std::filesystem::path& dir, std::string_view fileName);
};

}  // namespace engine
