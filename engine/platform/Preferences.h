#pragma once
// The key-value preference store (settings, small flags). A key holds one value of one
// type; reading it as another type gives the default. Values live in memory, are read
// lazily from preferences.json in the data directory and written by Save().
// Meant for the main thread; the cache is locked anyway.

#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace engine {

class Preferences {
public:
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static bool HasKey(std::string_view key);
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
