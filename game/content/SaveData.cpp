// SaveData's constructor and unlock check.

#include "game/content/SaveData.h"

#include "game/persistence/ItemExtend.h"

namespace game {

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

bool SaveData::isCanUnlock() const { return ItemExtend::IsCanUnlock(*this); }

}  // namespace game
