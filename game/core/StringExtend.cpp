// StringExtend's log line, kept out of the header.

#include "game/core/StringExtend.h"

#include "engine/core/Log.h"

namespace game::detail {

void LogEnumParseError(std::string_view value, std::string_view enumName) {
    engine::Debug::LogError("Cannot Parse '" + std::string(value) + "' to enum '" + std::string(enumName) + "'");
}

}  // namespace game::detail
