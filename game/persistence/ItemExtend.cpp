// ItemExtend over DataManager's profile.

#include "game/persistence/ItemExtend.h"

#include "game/persistence/DataManager.h"

namespace game {

// Answers questions about the live profile, looked up through DataManager on each call so that no
// balance is cached here, and copies item records without touching the profile.
int32_t ItemExtend::totalCoin() {
    const UserData* user = DataManager::UserData();
    return user ? user->totalCoin() : 0;
}

int32_t ItemExtend::totalDiamond() {
    const UserData* user = DataManager::UserData();
    return user ? user->totalDiamond() : 0;
}

int32_t ItemExtend::userLevel() {
    const UserData* user = DataManager::UserData();
    return user ? user->level : 0;
}

bool ItemExtend::IsCanUnlock(const SaveData& item) {
    switch (item.unlockType) {
        // The price itself is enough: 500 coins unlock an item priced at 500. Without a profile
        // the balance counts as 0.
        case UnlockType::Gold: return totalCoin() >= item.unlockPrice;
        case UnlockType::Ads: return true;
        default: return false;
    }
}

std::shared_ptr<SaveData> ItemExtend::Clone(const SaveData& temp) {
    auto copy = std::make_shared<SaveData>();
    copy->index = temp.index;
    copy->name = temp.name;
    copy->isUnlocked = temp.isUnlocked;
    copy->isSelected = temp.isSelected;
    copy->unlockPay = temp.unlockPay;
    copy->unlockType = temp.unlockType;
    copy->unlockPrice = temp.unlockPrice;
    return copy;
}

}  // namespace game
