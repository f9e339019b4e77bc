// The render world: membership of render components, mesh batches, and the particle step
// with its stop notifications.
#include "engine/render/RenderWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace engine {

// Keeps the registered render components and restores the default scene lighting. Mesh renderers
// are grouped into batches by material and shape, each remembering its batch and slot so that
// removal needs no search; other kinds go into one list each. On the animate step the particle
// systems are all simulated first, and only then are the stops gathered on the way announced,
// because handlers may change the very list being walked.
void RenderSettings::Reset() {
    // These values repeat the initializers in RenderSettings.h; change both together, or lighting
    // after a reset will differ from the initial one.
    ambientLight = {0.35f, 0.37f, 0.42f, 1};
    fog = false;
    fogColor = {0.6f, 0.65f, 0.7f, 1};
    fogMode = FogMode::Linear;
    fogDensity = 0.01f;
    fogStartDistance = 20.0f;
    fogEndDistance = 150.0f;
}

namespace {
// A new engine starts with the default lighting, as a fresh run would.
const ResetHook resetRenderSettings{[] { RenderSettings::Reset(); }};
}  // namespace

RenderWorld& RenderWorld::Get() { return Engine::Current().Module<RenderWorld>(); }

// Null when no engine is current, which lets a component disabled at that time, as in
// FigureRenderer::OnDisable, skip its removal.
RenderWorld* RenderWorld::Find() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindModule<RenderWorld>() : nullptr;
}

void RenderWorld::SetScreenSize(int width, int height) {
    // A size of 0 x 0 is kept as 1 x 1, so a ratio of the two never divides by zero.
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
}

void RenderWorld::Add(MeshRenderer* r) {
    // A renderer sits in one batch at most; adding it again changes nothing.
    if (r->batch_ >= 0) return;
    BatchKey key{r->material_.current().get(), static_cast<uint8_t>(r->shape_)};
    int index;
    if (auto it = batchByKey_.find(key); it != batchByKey_.end()) {
        index = it->second;
    } else {
        // An emptied batch keeps its place in the vector, since renderers in other batches hold
        // indices into it; such a place is reused before the vector grows.
        if (!freeBatches_.empty()) {
            index = freeBatches_.back();
            freeBatches_.pop_back();
        } else {
            index = static_cast<int>(batches_.size());
            batches_.emplace_back();
        }
        MeshBatch& b = batches_[static_cast<size_t>(index)];
        b.shape = r->shape_;
        // The batch shares ownership of the material, so the raw pointer in its key cannot be
        // reused by another material while the batch has renderers.
        b.material = r->material_.current();
        batchByKey_.emplace(key, index);
    }
    auto& list = batches_[static_cast<size_t>(index)].renderers;
    r->batch_ = index;
    r->batchSlot_ = static_cast<int>(list.size());
    list.push_back(r);
    ++meshCount_;
}

void RenderWorld::Remove(MeshRenderer* r) {
    if (r->batch_ < 0 || static_cast<size_t>(r->batch_) >= batches_.size()) return;
    MeshBatch& b = batches_[static_cast<size_t>(r->batch_)];
    auto& list = b.renderers;
    int slot = r->batchSlot_;
    if (slot < 0 || static_cast<size_t>(slot) >= list.size() || list[static_cast<size_t>(slot)] != r) return;
    // The last renderer fills the gap, so order is not kept: removing B from A B C D leaves A D C,
    // with D's slot now 1. If r is itself the last, this writes it onto itself, and its slot is
    // reset further down.
    list[static_cast<size_t>(slot)] = list.back();
    list[static_cast<size_t>(slot)]->batchSlot_ = slot;
    list.pop_back();
    if (list.empty()) {
        // The slot and its list's memory wait for the next batch; the material is let go.
        batchByKey_.erase(BatchKey{b.material.get(), static_cast<uint8_t>(b.shape)});
        // Released only after the erase, which needs the pointer to build the key.
        b.material.reset();
        freeBatches_.push_back(r->batch_);
    }
    r->batch_ = r->batchSlot_ = -1;
    --meshCount_;
}

void RenderWorld::Add(SpriteRenderer* r) { sprites_.Add(r); }
void RenderWorld::Remove(SpriteRenderer* r) { sprites_.Remove(r); }
void RenderWorld::Add(LineRenderer* r) { lines_.Add(r); }
void RenderWorld::Remove(LineRenderer* r) { lines_.Remove(r); }
void RenderWorld::Add(ParticleSystem* p) { particles_.Add(p); }
void RenderWorld::Remove(ParticleSystem* p) { particles_.Remove(p); }
void RenderWorld::Add(TextMesh* t) { texts_.Add(t); }
void RenderWorld::Remove(TextMesh* t) { texts_.Remove(t); }
void RenderWorld::Add(Light* l) { lights_.Add(l); }
void RenderWorld::Remove(Light* l) { lights_.Remove(l); }
void RenderWorld::Add(Camera* c) { cameras_.Add(c); }
void RenderWorld::Remove(Camera* c) { cameras_.Remove(c); }
void RenderWorld::Add(FigureRenderer* f) { figures_.Add(f); }
void RenderWorld::Remove(FigureRenderer* f) { figures_.Remove(f); }

void RenderWorld::OnAnimate() { SimulateParticles(); }

void RenderWorld::SimulateParticles() {
    const float dt = Time::deltaTime();
    const float unscaledDt = Time::unscaledDeltaTime();
    // The step runs no user code, so the list stays as it is while it is walked.
    for (ParticleSystem* p : particles_.items()) {
        if (p->playing_) p->Simulate(p->main.useUnscaledTime ? unscaledDt : dt);
        // Tested apart from playing_, so a stop left pending by a system that no longer plays is
        // still announced.
        if (p->stopPending_) stoppedScratch_.emplace_back(p);
    }
    if (stoppedScratch_.empty()) return;
    // Notifications may recycle, destroy or play effects: each is re-checked before its turn.
    for (size_t i = 0; i < stoppedScratch_.size(); ++i) {
        ParticleSystem* p = stoppedScratch_[i].Get();
        if (!p || !p->stopPending_) continue;
        // Cleared before any handler runs: if one replays the system and it stops again, that new
        // stop stays pending for a later step.
        p->stopPending_ = false;
        Ref<ParticleSystem> self(p);
        // An exception is logged here, so one failing handler does not keep the remaining systems
        // from being announced.
        try {
            p->stopped.Invoke(*p);
        } catch (const std::exception& e) {
            Debug::LogException("ParticleSystem.stopped", e);
        }
        p = self.Get();
        // A handler may have destroyed the object or deactivated it, for example by returning it
        // to a pool; the stop action is then skipped.
        if (!p || !p->gameObject()->activeInHierarchy()) continue;
        switch (p->main.stopAction) {
            case ParticleSystemStopAction::None: break;
            case ParticleSystemStopAction::Disable: p->gameObject()->SetActive(false); break;
            case ParticleSystemStopAction::Destroy: Object::Destroy(p->gameObject()); break;
            case ParticleSystemStopAction::Callback: {
                // Receivers are gathered before any is called, because a callback may add or
                // remove components while the object's list is being walked.
                receiverScratch_.clear();
                for (const auto& c : p->gameObject()->components())
                    if (auto* b = dynamic_cast<Behaviour*>(c.get());
                        b && b->isActiveAndEnabled() && dynamic_cast<ParticleSystemStoppedReceiver*>(b))
                        receiverScratch_.emplace_back(b);
                for (size_t k = 0; k < receiverScratch_.size(); ++k) {
                    Behaviour* b = receiverScratch_[k].Get();
                    // An earlier receiver may have destroyed or disabled this one.
                    if (!b || !b->isActiveAndEnabled()) continue;
                    try {
                        dynamic_cast<ParticleSystemStoppedReceiver*>(b)->OnParticleSystemStopped();
                    } catch (const std::exception& e) {
                        Debug::LogException("OnParticleSystemStopped", e);
                    }
                }
                break;
            }
        }
    }
    stoppedScratch_.clear();
}

}  // namespace engine
