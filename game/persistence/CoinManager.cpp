// CoinManager's balance changes.

#include "game/persistence/CoinManager.h"

#include <limits>

#include "game/persistence/DataManager.h"

namespace game {

int32_t CoinManager::totalCoin() {
    const UserData* user = DataManager::UserData();
    return user ? user->totalCoin() : 0;
}

void CoinManager::SetTotalCoin(int32_t value) {
    if (UserData* user = DataManager::UserData()) user->SetTotalCoin(value);
}

int32_t CoinManager::CoinByAds() {
    GameConfig* config = DataManager::GameConfig();
    // Without a configuration the amount comes from a default-constructed GameConfig, so the text
    // on a rewarded-ad button still has a number to show.
    return config ? config->goldByAds() : GameConfig().goldByAds();
}

std::string CoinManager::CoinByAdsFormat(int fontSize) {
    return "<size=" + std::to_string(fontSize) + ">+</size>" + std::to_string(CoinByAds());
}

void CoinManager::Add(int32_t numb, engine::Transform*, engine::Transform*) {
    int64_t sum = static_cast<int64_t>(totalCoin()) + numb;
    // The balance is 32 bits; a sum past its range is held at the end rather than wrapped.
    if (sum > std::numeric_limits<int32_t>::max()) sum = std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) sum = std::numeric_limits<int32_t>::min();
    SetTotalCoin(static_cast<int32_t>(sum));
}

}  // namespace game
