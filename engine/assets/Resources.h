#pragma once
// Shipped files under the assets directory, looked up by name ("config", "languages/en.json",
// "Sounds/sfx_click"): text and JSON here, other kinds (audio clips, ...) through the module
// that reads them. Names come from data files, so they are checked: nothing outside the assets
// directory is ever read.

#include <nlohmann/json.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A kind of resource read by another engine module. The module specialises this next to T:
//   static constexpr std::string_view kExtensions[] = {".wav", ...};  // lower case, tried in order
//   static std::shared_ptr<T> Read(const std::filesystem::path& file, std::string name);
// `name` is the file's name without folder and extension; Read logs its own failures.
template <class T>
struct ResourceKind;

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

    // The file for `name`: a name with an extension as it stands, one without it as it stands,
    // then with each of `extensions` in turn. Missing or refused: nullopt, logged as LoadText does.
    static std::optional<std::filesystem::path> Find(std::string_view name,
                                                     std::span<const std::string_view> extensions);

    // One resource of kind T by name ("tracks/bgm_main"); missing or unreadable: null, logged.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view name) {
        auto file = Find(name, ResourceKind<T>::kExtensions);
        return file ? ResourceKind<T>::Read(*file, BaseName(name)) : nullptr;
    }
    // Every file of kind T directly inside `folder`, sorted by file name; files of other kinds
    // are skipped, unreadable ones logged and skipped. A missing folder gives none, logged.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (const std::string& name : List(folder)) {
            if (!HasExtension(name, ResourceKind<T>::kExtensions)) continue;
            if (auto file = Find(name, {}))
                if (auto item = ResourceKind<T>::Read(*file, BaseName(name))) out.push_back(std::move(item));
        }
        return out;
    }

    // "Sounds/sfx_hit.wav" -> "sfx_hit".
    static std::string BaseName(std::string_view name);
    // Case-insensitive match of the name's extension against lower-case `extensions`.
    static bool HasExtension(std::string_view name, std::span<const std::string_view> extensions);
};

}  // namespace engine
