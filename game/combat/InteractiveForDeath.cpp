/*
 * Turns a player-tagged collider's entry into an OnHit event whose message names that object as
 * victim; the damage itself is left to whoever handles the event.
 */
#include "game/combat/InteractiveForDeath.h"

#include <memory>

#include "engine/physics/Collider.h"
#include "game/core/MessageDamage.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventID.h"

namespace game {

void InteractiveForDeath::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    auto msg = std::make_shared<MessageDamage>();
    msg->victim = other.gameObject();
    msg->damage = kDamage;
    EventDispatcherExtension::PostEvent(this, EventID::OnHit, msg);
}

}  // namespace game
