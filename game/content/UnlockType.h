#pragma once
// How a catalog item is unlocked. Saved in the profile as an enumeration object, so any
// 32-bit value read from a file is kept as it is.

#include <cstdint>

namespace game {

enum class UnlockType : int32_t { None = 0, Gold = 1, Gem = 2, Ads = 3, All = 9999 };

}  // namespace game
