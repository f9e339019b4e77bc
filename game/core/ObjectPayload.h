#pragma once
// The scene object a bus payload names (OnDeath, OnReborn): posted as a GameObject*, a const
// GameObject* or a Ref to one; null for any other payload.

#include "engine/core/Any.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

inline const engine::GameObject* ObjectOfPayload(const engine::Any& payload) {
    if (const auto* p = engine::any_cast<engine::GameObject*>(&payload)) return *p;
    if (const auto* p = engine::any_cast<const engine::GameObject*>(&payload)) return *p;
    if (const auto* p = engine::any_cast<engine::Ref<engine::GameObject>>(&payload)) return p->Get();
    return nullptr;
}

}  // namespace game
