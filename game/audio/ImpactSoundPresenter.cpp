// ImpactSoundPresenter: the frame's impacts gathered by spot and surface, then played.
#include "game/audio/ImpactSoundPresenter.h"

#include "engine/core/GameObject.h"
#include "game/audio/SoundManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/MessageDamage.h"
#include "game/core/MessageImpact.h"

namespace game {

// Collects the frame's impacts in a fixed array and plays them in LateUpdate. OnImpact chooses a
// sound by the layer struck, while OnHit turns the impact already gathered at that point into
// flesh, which relies on OnImpact arriving first. Pending entries point at the component's own
// sound strings and are compared by address, so two surfaces given the same name still sound
// separately.
const std::string& ImpactSoundPresenter::SoundForLayer(int layer) const {
    // Tested before the surfaces, so a layer in fleshLayers is flesh whatever its number. The
    // range check matters because shifting by a negative count or by 32 and more is undefined.
    if (layer >= 0 && layer < 32 && (fleshLayers & (1 << layer))) return fleshSound;
    switch (layer) {
        case kGrassLayer: return grassSound;
        case kMetalLayer: return metalSound;
        case kMudLayer: return mudSound;
        case kWoodLayer: return woodSound;
        default: return defaultSound;
    }
}

void ImpactSoundPresenter::Add(const std::string& sound, const engine::Vector3& point) {
    // An empty name silences its surface and takes no slot.
    if (sound.empty()) return;
    for (int i = 0; i < count_; ++i)
        if (pending_[static_cast<size_t>(i)].sound == &sound &&
            glm::length(pending_[static_cast<size_t>(i)].point - point) < mergeDistance)
            return;
    if (count_ < kMaxPending) pending_[static_cast<size_t>(count_++)] = {point, &sound};
}

void ImpactSoundPresenter::AddImpact(int layer, const engine::Vector3& point) { Add(SoundForLayer(layer), point); }

void ImpactSoundPresenter::AddFleshHit(const engine::Vector3& point) {
    // The shot's impact on the figure came first, as a surface: it becomes flesh.
    for (int i = 0; i < count_; ++i) {
        Pending& p = pending_[static_cast<size_t>(i)];
        if (glm::length(p.point - point) < 0.01f) {
            // Only the sound changes; the entry keeps its slot and point and is not merged again
            // with flesh nearby.
            p.sound = &fleshSound;
            return;
        }
    }
    // Reached also when the impact was merged into a neighbour, say 0.3 m away: no entry lies
    // within 0.01, so the flesh gets its own, unless flesh is already pending close by.
    Add(fleshSound, point);
}

void ImpactSoundPresenter::OnImpact(const engine::Any& payload) {
    if (const auto* m = engine::any_cast<MessageImpact>(&payload)) AddImpact(m->layer, m->point);
}

void ImpactSoundPresenter::OnHit(const engine::Any& payload) {
    const MessageDamage* m = AsMessageDamage(payload);
    if (!m || m->attackPosition.y < 0) return;
    engine::GameObject* victim = m->victim.Get();
    if (victim && (victim->CompareTag("Enemy") || victim->CompareTag("Ally"))) AddFleshHit(m->attackPosition);
}

void ImpactSoundPresenter::LateUpdate() {
    std::uniform_real_distribution<float> vary(0.92f, 1.08f);
    for (int i = 0; i < count_; ++i) {
        const Pending& p = pending_[static_cast<size_t>(i)];
        SoundManager::PlayAt(*p.sound, p.point, 1, vary(random_), range);
    }
    count_ = 0;
}

void ImpactSoundPresenter::OnEnable() {
    if (auto* bus = EventDispatcher::Current()) {
        bus->RegisterListener(EventID::OnImpact, EventCallback::Bind<&ImpactSoundPresenter::OnImpact>(this));
        bus->RegisterListener(EventID::OnHit, EventCallback::Bind<&ImpactSoundPresenter::OnHit>(this));
    }
}

void ImpactSoundPresenter::OnDisable() {
    // Impacts not yet played are dropped, or they would sound when the component is enabled again.
    count_ = 0;
    if (auto* bus = EventDispatcher::Current()) {
        bus->RemoveListener(EventID::OnImpact, EventCallback::Bind<&ImpactSoundPresenter::OnImpact>(this));
        bus->RemoveListener(EventID::OnHit, EventCallback::Bind<&ImpactSoundPresenter::OnHit>(this));
    }
}

}  // namespace game
