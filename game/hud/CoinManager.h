#pragma once
// Changes the coin balance for the screens and shows the change: the coin counter counts up
// to the new balance, and coins fly from where they were won. The balance goes through the
// profile's guarded setter and is read back, so a reset by the guard shows as the reset
// value. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/Singletons.h"
#include "game/persistence/GameData.h"
#include "game/ui/UIAnimation.h"

namespace game {

class CoinManager : public Singleton<CoinManager> {
public:
    // At most this many coins fly for one change.
    static constexpr int kMaxParticles = 10;
    // The counter's count time when there is no particle emitter.
    static constexpr float kDefaultCountTime = 0.5f;

    engine::Ref<UITextNumber> number;            // the coin counter (authored)
    engine::Ref<engine::ParticleSystem> particle;  // flying coins (authored)
    engine::Ref<engine::Transform> defaultTarget;  // where coins fly without a target

    static UITextNumber* Number() { return instance ? instance->number.Get() : nullptr; }
    static engine::ParticleSystem* Particle() { return instance ? instance->particle.Get() : nullptr; }
    // The profile's coins; 0 without a profile.
    static int32_t totalCoin();
    // Coins for one rewarded ad (the configuration's goldByAds).
    static int32_t CoinByAds();
    // "<size=16>+</size>150": the rewarded-coins text.
    static std::string CoinByAdsFormat(int fontSize = 16);
    // Changes the balance by `numb` (negative spends; there is no lower bound) and animates:
    // a gain from `fromTrans` sends min(numb + 1, 10) coins towards `toTrans` (or
    // defaultTarget), and the counter counts over half the coins' lifetime (0.5 s without an
    // emitter); a loss or nothing counts at once.
    static void Add(int32_t numb, engine::Transform* fromTrans = nullptr, engine::Transform* toTrans = nullptr);
    static void Test(int32_t numb) { Add(numb); }

    // Registers the instance and shows the balance once the profile is loaded.
    void Awake() override;

private:
    static void SetTotalCoin(int32_t value);
    void OnDataLoaded(const std::shared_ptr<GameData>& data);
};

}  // namespace game
