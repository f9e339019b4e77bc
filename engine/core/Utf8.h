#pragma once
// UTF-8 code points in and out of strings, for text layout and text formatting.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The code point whose sequence starts at s[i], moving i past it. Not a sequence there (a bad
// lead byte, a missing or bad continuation byte): nullopt, and i stays.
std::optional<uint32_t> NextUtf8(std::string_view s, size_t& i);

void AppendUtf8(std::string& out, uint32_t codepoint);

}  // namespace engine
