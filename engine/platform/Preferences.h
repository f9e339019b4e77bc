#pragma once
// The key-value preference store (settings, small flags). A key holds one value of one
// type; reading it as another type gives the default. Values live in memory, are read
// lazily from preferences.json in the data directory and written by Save().
// A bad entry in the file is skipped alone; a file that cannot be read as a whole (not JSON,
// larger than kMaxFileBytes, not a regular file, unreadable) is moved aside to
// preferences.json.unreadable-<UTC time> (the kKeptUnreadableFiles newest are kept), never
// written over, and the store starts empty. WasDamaged tells which values were lost that way.
// Meant for the main thread; the cache is locked anyway.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace engine {

class Preferences {
public:
    static constexpr std::size_t kMaxFileBytes = 1u << 20;
    static constexpr int kKeptUnreadableFiles = 3;

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static bool HasKey(std::string_view key);
    // True when the file held an entry for `key` that was skipped as bad, or could not be read
    // at all: what the player stored there is not known.
    static bool WasDamaged(std::string_view key);
    // Where an unreadable file was moved this run; empty when none was.
    static std::filesystem::path SetAsideFile();
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes every value to disk, replacing the old file atomically. On failure the error is
    // logged, the old file stays as it was, the values stay in memory and false is returned.
    static bool Save();

    // Forgets the in-memory values (unsaved changes included); the next access reads the
    // file of the current data directory. Also run by the engine's reset.
    static void Reload();
};

// Saves the store when the application quits.
class PreferencesModule : public EngineModule {
public:
    static constexpr int kOrder = 900;
    static constexpr HookMask kHooks = Hooks(EngineHook::ApplicationQuit);
    void OnApplicationQuit() override { Preferences::Save(); }
};

}  // namespace engine
