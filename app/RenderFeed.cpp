// The quality level and the overlay's outside counts, handed to the renderer each frame.
#include "app/RenderFeed.h"

#include "engine/core/Object.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/Physics.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/Renderer.h"
#include "game/ai/Character.h"
#include "game/core/ObjectPool.h"
#include "game/ui/Settings.h"

namespace app {

void RenderFeedModule::OnRender() {
    engine::RendererModule* renderer = engine::RendererModule::Find();
    if (!renderer || !renderer->hasContext()) return;
    if (game::QualityManager::GetQuality() != game::Quality::Unknown)
        renderer->SetQualityLevel(game::QualityManager::QualityInt());

    if (!engine::DebugOverlay::visible()) {
        framesSinceCount_ = 1000;  // counted afresh when it opens
        return;
    }
    if (++framesSinceCount_ < 30) return;  // scene walks, twice a second
    framesSinceCount_ = 0;
    engine::DebugStats& stats = engine::DebugOverlay::stats();
    // A body is a rigid body with its colliders, or a collider standing alone.
    const engine::PhysicsStats physics = engine::Physics::stats();
    stats.physicsBodies = physics.rigidbodies + physics.staticColliders;
    int figures = 0;
    for (const game::Character* c : engine::Object::FindObjectsOfType<game::Character>())
        if (c->isActiveAndEnabled()) ++figures;
    stats.liveFigures = figures;
    stats.pooledObjects = game::ObjectPool::_instance ? game::ObjectPool::CountAllPooled() : 0;
    stats.navAgents = engine::NavModule::Current().registeredAgentCount();
}

}  // namespace app
