// SaveData's constructor.

#include "game/content/SaveData.h"

namespace game {

// Builds a record from catalog values by moving its by-value strings into the optional fields;
// count, countHit and unlockPay are not parameters and stay 0.
SaveData::SaveData(int32_t index, std::string id, std::string name, std::string description, bool isSelected,
                   bool isUnlocked, int32_t unlockPrice, UnlockType unlockType)
    : name(std::move(name)),
      id(std::move(id)),
      index(index),
      description(std::move(description)),
      unlockType(unlockType),
      unlockPrice(unlockPrice),
      isUnlocked(isUnlocked),
      isSelected(isSelected) {}

}  // namespace game
