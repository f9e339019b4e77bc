#pragma once
// The payload of every OnHit: who is hit, by whom and how hard. Receivers act only when the
// victim is their own object. A negative attackPosition.y means the hit has no world point.

#include <memory>

#include "engine/core/Any.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/core/WeaponType.h"

namespace game {

enum class Team : int32_t { Main = 0, Ally = 1, Enemy = 2 };

// The damage of the kill zone and the kill command: it kills whatever stands in its way, a
// revived player's grace included.
inline constexpr float kLethalHitDamage = 99999;

struct MessageDamage {
    engine::Ref<engine::GameObject> attacker;
    engine::Ref<engine::GameObject> victim;
    Team victimTeam = Team::Enemy;
    float damage = 0;
    float health = 0;
    float startHealth = 0;
    int power = 0;
    float healthPercent = 0;
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 forceBonus{0, 0, 0};
    float offsetY = 1;
    WeaponType weaponType = WeaponType::None;
    bool isSuper = false;
    bool isKill = false;
    engine::Vector3 attackPosition{0, -1, 0};
    engine::Vector3 attackNormal{0, 0, 0};
};

// The record inside an OnHit payload, posted as a shared_ptr (no allocation on the bus) or by
// value; null for anything else.
inline const MessageDamage* AsMessageDamage(const engine::Any& payload) {
    if (const auto* p = engine::any_cast<std::shared_ptr<MessageDamage>>(&payload)) return p->get();
    if (const auto* p = engine::any_cast<std::shared_ptr<const MessageDamage>>(&payload)) return p->get();
    return engine::any_cast<MessageDamage>(&payload);
}

}  // namespace game
