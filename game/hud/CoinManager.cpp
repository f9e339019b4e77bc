// CoinManager's balance changes and their animation.

#include "game/hud/CoinManager.h"

#include <algorithm>
#include <limits>

#include "game/persistence/DataManager.h"

namespace game {

int32_t CoinManager::totalCoin() {
    const UserData* user = DataManager::UserData();
    return user ? user->totalCoin() : 0;
}

// Does nothing when no profile is loaded; totalCoin() then reads 0, so Add still ends with a valid
// number to show.
void CoinManager::SetTotalCoin(int32_t value) {
    if (UserData* user = DataManager::UserData()) user->SetTotalCoin(value);
}

// Without a loaded configuration the amount comes from a default-constructed GameConfig, so the
// reward text still has a number to show.
int32_t CoinManager::CoinByAds() {
    GameConfig* config = DataManager::GameConfig();
    return config ? config->goldByAds() : GameConfig().goldByAds();
}

std::string CoinManager::CoinByAdsFormat(int fontSize) {
    return "<size=" + std::to_string(fontSize) + ">+</size>" + std::to_string(CoinByAds());
}

void CoinManager::Awake() {
    RegisterInstance();
    DataManager::OnLoaded += LoadedDelegate::Bind<&CoinManager::OnDataLoaded>(this);
}

void CoinManager::OnDataLoaded(const std::shared_ptr<GameData>&) {
    if (UITextNumber* label = number.Get()) label->DOAnimation(0, static_cast<float>(totalCoin()), 0, 0, "{0}");
}

void CoinManager::Add(int32_t numb, engine::Transform* fromTrans, engine::Transform* toTrans) {
    // Read before the balance changes, because the counter needs the old value as its starting
    // point.
    const int32_t old = totalCoin();
    // The balance is 32 bits; a sum past its range is held at the end rather than wrapped.
    int64_t sum = std::clamp<int64_t>(static_cast<int64_t>(old) + numb, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max());
    SetTotalCoin(static_cast<int32_t>(sum));
    // The new balance is already stored here, so a missing counter skips only the animation.
    UITextNumber* label = Number();
    if (!label) return;
    const auto now = static_cast<float>(totalCoin());
    if (numb < 1) {
        label->DOAnimation(static_cast<float>(old), now, 0, 0, "{0}");
        return;
    }
    engine::ParticleSystem* coins = Particle();
    if (fromTrans && coins) {
        // `instance` can be used unchecked: Particle() returns an emitter only when an instance
        // exists.
        engine::Transform* target = toTrans ? toTrans : instance->defaultTarget.Get();
        engine::Transform* emitter = coins->transform();
        emitter->SetPosition(fromTrans->position());
        if (target) emitter->LookAt(*target);  // the coins leave along the emitter's forward axis
        // A gain of 5 emits 6 coins and a gain of 50 emits 10. The addition is done in 64 bits so
        // that the largest int32_t gain can't overflow before the cap applies.
        coins->Emit(static_cast<int>(std::min<int64_t>(static_cast<int64_t>(numb) + 1, kMaxParticles)));
    }
    // Half the lifetime applies whenever an emitter exists, even if no `fromTrans` was given and
    // no coins flew.
    float countTime = coins ? coins->main.startLifetime / 2 : kDefaultCountTime;
    label->DOAnimation(static_cast<float>(old), now, countTime, 0, "{0}");
}

}  // namespace game
