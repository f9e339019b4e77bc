#pragma once
// Shipped text and JSON files under the assets directory, looked up by name
// ("config", "languages/en.json", "Sounds"). Names come from data files, so they are
// checked: nothing outside the assets directory is ever read.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources {
public:
    // AssetsDirectory()/name; a name without an extension also tries name.json, then name.txt.
    // Missing or refused: nullopt, with a log line.
    static std::optional<std::string> LoadText(std::string_view name);
    // As LoadText, then parsed; a parse error is logged naming the resource.
    static std::optional<nlohmann::json> LoadJson(std::string_view name);
    // Names (relative to the assets directory, with extension, e.g. "Sounds/hit.wav") of the
    // files directly inside `folder`, sorted. "" lists the assets directory itself.
    static std::vector<std::string> List(std::string_view folder);
};

}  // namespace engine
