#pragma once
// Where the game reads shipped data and writes per-user data (save file, preferences, logs).
// Thread-safe: the crash log resolves the data directory from any thread.

#include <filesystem>
#include <string_view>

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

    // Shipped data: SetAssetsDirectory, $GRIMFIELD_ASSETS, the build's assets folder, "assets".
    static std::filesystem::path AssetsDirectory();
    static void SetAssetsDirectory(const std::filesystem::path& dir);
    static void ResetAssetsDirectory();

    static std::filesystem::path Join(const std::filesystem::path& dir, std::string_view fileName);
};

}  // namespace engine
