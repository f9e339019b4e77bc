#pragma once
// The start-up check of the shipped data: that it was found, and that every file its manifest
// (manifest.json: {"files": ["config.json", "levels/2_Idle.json", ...]}) lists is there.
// The game refuses to start on data it does not have rather than play on without it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Paths.h"

namespace engine {

struct ShippedDataCheck {
    std::filesystem::path dir;                // where the data is; empty when it was found nowhere
    std::vector<Paths::AssetsPlace> lookedIn;  // the places tried, when it was found nowhere
    std::string manifestError;                // the manifest does not read
    std::size_t listed = 0;                   // files the manifest lists
    std::vector<std::string> missing;         // listed files that are not there
    std::vector<std::string> empty;           // listed files that are there but hold nothing

    bool ok() const { return !dir.empty() && manifestError.empty() && missing.empty() && empty.empty(); }
    // What is wrong, for the player, in a few lines; empty when ok().
    std::string Describe() const;
};

// Checks Paths::AssetsDirectory().
ShippedDataCheck CheckShippedData();
// Checks one folder against its own manifest.
ShippedDataCheck CheckShippedDataIn(const std::filesystem::path& dir);

}  // namespace engine
