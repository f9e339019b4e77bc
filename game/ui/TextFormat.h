#pragma once
// Number formatting for labels: composite formats with a "{0}" or "{0:fmt}" placeholder and
// numeric formats such as "N0", "F2", "#0.0" or "#,##0". Whole values print without decimals
// under the default format.

#include <string>
#include <string_view>

namespace game {

// The number by a numeric format ("" = shortest plain form, "N2", "F1", "0.00", "#0.0", "#,##0").
std::string FormatNumber(double value, std::string_view format = "");
// Every "{0}" / "{0:fmt}" in `composite` replaced by the number.
std::string FormatComposite(std::string_view composite, double value);
// Plain decimal form of a number: 3 -> "3", 1.5 -> "1.5".
std::string PlainNumber(double value);
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);
std::string Trim(std::string_view s);

}  // namespace game
