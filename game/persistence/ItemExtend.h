#pragma once
// Item helpers over the live profile: balances, level, whether an item can be unlocked now.

#include <cstdint>
#include <memory>

#include "game/content/SaveData.h"

namespace game {

class ItemExtend {
public:
    // The live profile's coin, diamond and level; 0 while no profile is loaded.
    static int32_t totalCoin();
    static int32_t totalDiamond();
    static int32_t userLevel();

    // Gold: enough coins for unlockPrice. Ads: always. Any other type: never.
    static bool IsCanUnlock(const SaveData& item);
    // A new record with index, name, isUnlocked, isSelected, unlockPay, unlockType and
    // unlockPrice copied; the rest at their defaults.
    static std::shared_ptr<SaveData> Clone(const SaveData& temp);
};

}  // namespace game
