#pragma once
// JSON text that does not come from the assets folder (a tool's input file, a test's
// expectations): parsed, or the parser's message. Shipped data goes through Resources::LoadJson.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::json;

// nullopt, with the parser's message in `error`, when `text` is not one valid JSON value.
std::optional<Json> ParseJson(std::string_view text, std::string& error);

}  // namespace engine
