#pragma once
// How a catalog item is unlocked, and the item menu's tabs. UnlockType is saved in the profile
// as an enumeration object, so any 32-bit value read from a file is kept as it is.

#include <cstdint>
#include <string_view>
#include <utility>

#include "game/core/StringExtend.h"

namespace game {

enum class UnlockType : int32_t { None = 0, Gold = 1, Gem = 2, Ads = 3, All = 9999 };

// Menu tab and spawn kind of a catalog item.
enum class ItemCategory : int32_t { Enemy = 0, Nextbot = 1, Ally = 2, Vehicle = 3, Tools = 4 };

template <>
struct EnumInfo<UnlockType> {
    static constexpr std::string_view name = "UnlockType";
    static constexpr std::pair<std::string_view, UnlockType> values[] = {
        {"None", UnlockType::None}, {"Gold", UnlockType::Gold}, {"Gem", UnlockType::Gem},
        {"Ads", UnlockType::Ads},   {"All", UnlockType::All}};
};

template <>
struct EnumInfo<ItemCategory> {
    static constexpr std::string_view name = "ItemCategory";
    static constexpr std::pair<std::string_view, ItemCategory> values[] = {
        {"Enemy", ItemCategory::Enemy}, {"Nextbot", ItemCategory::Nextbot}, {"Ally", ItemCategory::Ally},
        {"Vehicle", ItemCategory::Vehicle}, {"Tools", ItemCategory::Tools}};
};

}  // namespace game
