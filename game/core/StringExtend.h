#pragma once
// Text to enumeration by member name (as data files and imported sheets spell them), and the
// weapon-kind ranges. An enumeration takes part by specialising EnumInfo next to its
// declaration:
//   template <> struct EnumInfo<WeaponType> {
//       static constexpr std::string_view name = "WeaponType";
//       static constexpr std::pair<std::string_view, WeaponType> values[] = {{"None", WeaponType::None}, ...};
//   };

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace game {

template <class T>
struct EnumInfo;

namespace detail {
void LogEnumParseError(std::string_view value, std::string_view enumName);
}

class StringExtend {
public:
    // "" gives `defaultValue`; otherwise the member named exactly `value`, or for a number the
    // value with that number (named or not). Anything else logs
    // "Cannot Parse '<value>' to enum '<name>'" and gives `defaultValue`.
    template <class T>
    static T ToEnum(std::string_view value, T defaultValue) {
        T out;
        if (value.empty()) return defaultValue;
        if (TryParseEnum(value, out)) return out;
        detail::LogEnumParseError(value, EnumInfo<T>::name);
        return defaultValue;
    }

    // As ToEnum without the log line; false leaves `out` alone.
    template <class T>
    static bool TryParseEnum(std::string_view value, T& out) {
        for (const auto& [name, v] : EnumInfo<T>::values)
            if (name == value) {
                out = v;
                return true;
            }
        using U = std::underlying_type_t<T>;
        U number{};
        const char* first = value.data();
        const char* last = first + value.size();
        if (!value.empty() && value.front() == '+') ++first;
        auto r = std::from_chars(first, last, number);
        if (first == last || r.ec != std::errc() || r.ptr != last) return false;
        out = static_cast<T>(number);
        return true;
    }

    // The member's name, or its number when it has none.
    template <class T>
    static std::string EnumName(T value) {
        for (const auto& [name, v] : EnumInfo<T>::values)
            if (v == value) return std::string(name);
        return std::to_string(static_cast<std::underlying_type_t<T>>(value));
    }

    // Weapon kinds (WeaponType values): guns are 100..199, melee weapons 1..99.
    static bool IsGun(int weaponType) { return weaponType >= 100 && weaponType < 200; }
    static bool IsMelee(int weaponType) { return weaponType > 0 && weaponType < 100; }
};

}  // namespace game
