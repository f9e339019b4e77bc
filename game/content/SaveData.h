#pragma once
// One item record of the profile: the saved state of a catalog item (and the base of the
// catalog's item records). Strings the file may hold as null are optional. Whether an item can
// be unlocked now depends on the live balance: ItemExtend::IsCanUnlock (persistence).

#include <optional>
#include <string>

#include "game/core/UnlockType.h"

namespace game {

class SaveData {
public:
    std::optional<std::string> name;
    std::optional<std::string> id;
    int32_t index = 0;
    std::optional<std::string> description;
    UnlockType unlockType = UnlockType::Gem;
    int32_t unlockPrice = 1;
    bool isUnlocked = false;
    bool isSelected = false;
    int32_t count = 0;
    int32_t countHit = 0;
    int32_t unlockPay = 0;

    SaveData() = default;
    SaveData(int32_t index, std::string id, std::string name, std::string description = "", bool isSelected = false,
             bool isUnlocked = false, int32_t unlockPrice = 1, UnlockType unlockType = UnlockType::Gem);

    friend bool operator==(const SaveData&, const SaveData&) = default;
};

}  // namespace game
