#pragma once
// Changes the coin balance for the screens. The balance goes through the profile's guarded
// setter; the count-up counter and the flying-coin particles that show a change belong to the
// UI layer and are attached there. Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace game {

class CoinManager : public engine::Behaviour {
public:
    static inline engine::Ref<CoinManager> instance;

    // The profile's coins; 0 without a profile.
    static int32_t totalCoin();
    // Coins for one rewarded ad (the configuration's goldByAds).
    static int32_t CoinByAds();
    // "<size=16>+</size>150": the rewarded-coins text.
    static std::string CoinByAdsFormat(int fontSize = 16);
    // Changes the balance by `numb` (negative spends; there is no lower bound). Without a
    // counter label nothing is animated.
    static void Add(int32_t numb, engine::Transform* fromTrans = nullptr, engine::Transform* toTrans = nullptr);
    static void Test(int32_t numb) { Add(numb); }

    void Awake() override { instance = this; }

private:
    static void SetTotalCoin(int32_t value);
    static inline engine::ResetHook reset_{[] { instance.Reset(); }};
};

}  // namespace game
