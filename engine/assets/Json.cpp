// ParseJson over nlohmann-json, with exceptions kept inside.

#include "engine/assets/Json.h"

namespace engine {

std::optional<Json> ParseJson(std::string_view text, std::string& error) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace engine
