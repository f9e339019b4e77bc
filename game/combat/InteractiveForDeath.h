#pragma once
// The kill zone: on a trigger volume, kills the player the moment it enters.

#include "engine/core/Component.h"
#include "game/core/MessageDamage.h"

namespace game {

class InteractiveForDeath : public engine::Behaviour {
public:
    static constexpr float kDamage = kLethalHitDamage;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
