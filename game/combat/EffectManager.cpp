/*
 * Shows short-lived combat visuals taken from object pools: surface and enemy impacts, floating
 * damage numbers, healing effects and beams. Surface impacts arrive over the event bus, while the
 * others are requested through static calls that do nothing without a registered manager. Damage
 * numbers animate themselves and return to the pool when their time is up; beams are kept in a
 * list that the manager advances and clears each frame. Templates that are not set are skipped.
 */
#include "game/combat/EffectManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Ease.h"
#include "game/core/EventDispatcher.h"
#include "game/core/MessageImpact.h"
#include "game/core/ObjectPool.h"
#include "game/player/PlayerController.h"

namespace game {

using engine::GameObject;
using engine::Quaternion;
using engine::TemplatePtr;
using engine::Vector3;
namespace Q = engine::Quaternions;

std::string FormatDamage(float damage) {
    // 0 and values below 1 divide by a zero whole part: never 1, so one decimal.
    char buf[64];
    // A value equals its floor only when it has no fraction: 12 gives a ratio of 1 and prints
    // "12", while 12.5 / 12 is about 1.04 and prints "12.5".
    const bool whole = damage / std::floor(damage) == 1.0f;
    std::snprintf(buf, sizeof buf, whole ? "%.0f" : "%.1f", static_cast<double>(damage));
    return buf;
}

namespace {

Quaternion LookAlong(const Vector3& dir) {
    // Normalising a zero vector would give NaN, so directions shorter than about 1e-6 fall back to
    // no rotation.
    if (glm::dot(dir, dir) < 1e-12f) return Q::identity;
    return Q::LookRotation(glm::normalize(dir));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EfxDamage

void EfxDamage::Awake() {
    tf = transform();
    go = gameObject();
}

// Must be called on every spawn: the object is reused, and its last run left it raised, scaled and
// fully transparent. Only this call sets running_, without which Step does nothing.
void EfxDamage::Init(const std::string& content, const Vector3& position, engine::Transform* target) {
    // Rise, growth and fade are stepped here rather than by tweens: a battle shows a number per
    // blow, and a tween each would be made per blow.
    elapsed_ = 0;
    running_ = true;
    if (engine::Transform* p = pivot.Get()) p->SetLocalPosition(engine::Vectors::zero);
    if (engine::TextMesh* txt = txtContent.Get()) {
        txt->SetText(content);
        // Starts at zero size; Step applies the scale curve from the first frame on.
        txt->transform()->SetLocalScale(Vector3(0));
        engine::Color c = txt->color();
        c.a = 1;
        txt->SetColor(c);
    }
    transform()->SetPosition(position);
    lookAt = target;
}

void EfxDamage::Step(float dt) {
    if (!running_) return;
    elapsed_ += dt;
    // Progress runs from 0 to 1 and is clamped there. A time of 0 or less counts as finished, so
    // the number is recycled on its first step.
    const float u = time > 0 ? std::min(1.0f, elapsed_ / time) : 1.0f;
    if (engine::Transform* p = pivot.Get()) p->SetLocalPosition(Vector3(0, height * u, 0));  // linear
    if (engine::TextMesh* txt = txtContent.Get()) {
        txt->transform()->SetLocalScale(Vector3(scaleCurve.Evaluate(u)));
        engine::Color c = txt->color();
        // The cubic ease keeps the number readable for most of its life: halfway through, alpha is
        // still 1 - 0.125 = 0.875.
        c.a = 1 - engine::EvaluateEase(engine::Ease::InCubic, u);
        txt->SetColor(c);
    }
    // The number goes when its growth ends.
    if (u >= 1) {
        // Cleared before recycling, so a further step cannot return the same object to the pool
        // twice.
        running_ = false;
        ObjectPool::Recycle(gameObject());
    }
}

void EfxDamage::LateUpdate() {
    Step(engine::Time::deltaTime());
    // Step may just have recycled this object, in which case it must not be turned any more.
    if (!running_) return;
    engine::Transform* target = lookAt.Get();
    if (!target) return;
    engine::Transform* self = transform();
    Vector3 here = self->position();
    Vector3 point = target->position();
    point.y = here.y;  // about the vertical axis only
    // With the target straight above or below, levelling the heights leaves no direction to look
    // in, so the old rotation stays.
    if (glm::dot(point - here, point - here) < 1e-10f) return;
    self->LookAt(point);
}

// ---------------------------------------------------------------------------------------------
// ParticleSystemAutoRecycle

void ParticleSystemAutoRecycle::OnParticleSystemStopped() { ObjectPool::Recycle(gameObject()); }

// ---------------------------------------------------------------------------------------------
// EffectManager

void EffectManager::Awake() {
    RegisterInstance();
    // Filling the pools at start moves the cost of creating the objects out of the fight.
    for (const TemplatePtr* t : {&enemyImpact, &grassImpact, &metalImpact, &mudImpact, &woodImpact, &damageEfx})
        if (*t) ObjectPool::CreatePool(*t, 5);
    for (const auto* list : {&beanStarts, &beanEnds, &beanLines})
        for (const TemplatePtr& t : *list)
            if (t) ObjectPool::CreatePool(t, 2);
    if (healthBuff) ObjectPool::CreatePool(healthBuff, 10);
}

void EffectManager::OnEnable() {
    EventDispatcher::Instance()->RegisterListener(EventID::OnImpact, EventCallback::Bind<&EffectManager::OnImpact>(this));
}

void EffectManager::OnDisable() {
    // The bus can be gone during shutdown, and then there is nothing to unregister from.
    if (auto* bus = EventDispatcher::Current())
        bus->RemoveListener(EventID::OnImpact, EventCallback::Bind<&EffectManager::OnImpact>(this));
}

void EffectManager::OnImpact(const engine::Any& payload) {
    // One impact per shot: only the registered manager answers.
    if (instance.Get() != this) return;
    if (const auto* m = engine::any_cast<MessageImpact>(&payload)) SpawnImpact(m->layer, m->point, m->normal);
}

GameObject* EffectManager::SpawnAt(const TemplatePtr& prefab, const Vector3& position, const Quaternion& rotation) {
    if (!prefab) return nullptr;
    return ObjectPool::SpawnInWorld(prefab, transform(), position, rotation);
}

void EffectManager::SpawnImpact(int layer, const Vector3& point, const Vector3& normal) {
    EffectManager* self = instance.Get();
    if (!self) return;
    const TemplatePtr* prefab = nullptr;
    switch (layer) {
        case kGrassLayer: prefab = &self->grassImpact; break;
        case kMetalLayer: prefab = &self->metalImpact; break;
        case kMudLayer: prefab = &self->mudImpact; break;
        case kWoodLayer: prefab = &self->woodImpact; break;
        // Other layers get no effect here; enemy hits come through SpawnImpactEnemy instead.
        default: return;
    }
    self->SpawnAt(*prefab, point, LookAlong(normal));
}

void EffectManager::SpawnImpactEnemy(const Vector3& point, const Vector3& normal) {
    if (EffectManager* self = instance.Get()) self->SpawnAt(self->enemyImpact, point, LookAlong(normal));
}

void EffectManager::SpawnDamage(const Vector3& point, float damage) {
    EffectManager* self = instance.Get();
    if (!self) return;
    GameObject* obj = self->SpawnAt(self->damageEfx, point, Q::identity);
    if (!obj) return;
    // The number turns towards the player's transform while it is alive.
    if (auto* efx = obj->GetComponent<EfxDamage>()) efx->Init(FormatDamage(damage), point, PlayerController::Tf());
}

void EffectManager::SpawnHealthBuff(const Vector3& point, float scale) {
    EffectManager* self = instance.Get();
    if (!self) return;
    if (GameObject* obj = self->SpawnAt(self->healthBuff, point, Q::identity)) obj->transform()->SetLocalScale(Vector3(scale));
}

// Resolves all three templates before spawning, so a beam is drawn whole or not at all. It then
// places the parts, stretches the line between the two points and hands the beam to Update.
void EffectManager::SpawnBean(const Vector3& start, const Vector3& end, int currentBeam, float scaleMuzzle,
                              float scaleLine, float timeAlive) {
    EffectManager* self = instance.Get();
    if (!self) return;
    const auto at = [currentBeam](const std::vector<TemplatePtr>& list) -> const TemplatePtr* {
        // The three lists are checked separately because their lengths may differ: index 2 with
        // only two end templates yields null and leads to the warning below.
        if (currentBeam < 0 || currentBeam >= static_cast<int>(list.size()) || !list[static_cast<size_t>(currentBeam)])
            return nullptr;
        return &list[static_cast<size_t>(currentBeam)];
    };
    const TemplatePtr* lineT = at(self->beanLines);
    const TemplatePtr* startT = at(self->beanStarts);
    const TemplatePtr* endT = at(self->beanEnds);
    if (!lineT || !startT || !endT) {
        engine::Debug::LogWarning("EffectManager: no beam " + std::to_string(currentBeam) + " (lines " +
                                  std::to_string(self->beanLines.size()) + ", starts " +
                                  std::to_string(self->beanStarts.size()) + ", ends " +
                                  std::to_string(self->beanEnds.size()) + "); nothing drawn");
        return;
    }

    Beam beam;
    beam.line = self->SpawnAt(*lineT, start, Q::identity);
    beam.start = self->SpawnAt(*startT, start, Q::identity);
    beam.end = self->SpawnAt(*endT, end, Q::identity);
    beam.timeAlive = timeAlive;
    // Remembered so that Update does not step the beam again in the frame in which it was spawned.
    beam.startFrame = engine::Time::frameCount();

    if (GameObject* line = beam.line.Get()) {
        if (auto* lr = line->GetComponent<engine::LineRenderer>()) {
            const Vector3 points[2] = {start, end};
            lr->SetPositions(points);
            lr->SetWidthMultiplier(scaleLine);
            beam.material = lr->sharedMaterial();
            float scale = self->textureLengthScale != 0 ? self->textureLengthScale : 1.0f;
            // Texture repeats follow the beam's length, so the pattern is not stretched: a 10 unit
            // beam with a length scale of 2 gets 5. A length scale of 0 is replaced by 1 to avoid
            // the division.
            beam.material->mainTextureScale = engine::Vector2(glm::distance(start, end) / scale, 1.0f);
        }
    }
    if (GameObject* s = beam.start.Get()) {
        s->transform()->SetLocalScale(Vector3(scaleMuzzle));
        // The two end pieces face each other; if start and end coincide, LookAlong leaves both
        // unrotated.
        s->transform()->SetRotation(LookAlong(end - start));
    }
    if (GameObject* e = beam.end.Get()) e->transform()->SetRotation(LookAlong(start - end));

    // The routine's first step runs at once, so a beam with no time alive never shows.
    if (self->StepBeam(beam, engine::Time::deltaTime())) self->beams_.push_back(std::move(beam));
}

bool EffectManager::StepBeam(Beam& beam, float dt) {
    // The age is tested before the time is added. With 0.05 s alive and steps of 0.02 s, three
    // steps bring it to 0.06 and the fourth recycles the beam.
    if (beam.elapsed >= beam.timeAlive) {
        RecycleBeam(beam);
        return false;
    }
    if (beam.material) beam.material->mainTextureOffset.x -= dt * textureScrollSpeed;
    beam.elapsed += dt;
    return true;
}

void EffectManager::RecycleBeam(Beam& beam) {
    // Each part is looked up again, since it may have been destroyed while the beam was alive.
    for (auto* ref : {&beam.line, &beam.start, &beam.end})
        if (GameObject* g = ref->Get()) ObjectPool::Recycle(g);
}

void EffectManager::Update() {
    const int frame = engine::Time::frameCount();
    const float dt = engine::Time::deltaTime();
    size_t kept = 0;
    for (size_t i = 0; i < beams_.size(); ++i) {
        Beam& b = beams_[i];
        // The frame test comes first and short-circuits, so a beam already stepped by SpawnBean is
        // kept without ageing twice.
        if (b.startFrame == frame || StepBeam(b, dt)) {
            // Survivors slide down over expired beams in order: if B of A, B, C ends, C moves to
            // index 1 and the list shrinks to 2. The index test avoids moving a beam onto itself.
            if (kept != i) beams_[kept] = std::move(b);
            ++kept;
        }
    }
    beams_.resize(kept);
}

}  // namespace game
