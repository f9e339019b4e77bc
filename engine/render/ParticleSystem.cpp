// Particle systems: play and stop, emission, and the CPU step.
#include "engine/render/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// Runs one particle system on the CPU: public calls change its state between frames, and Simulate
// advances it by one step. Living particles fill the front of particles_, from index 0 to count_ -
// 1, and every path that adds or removes one keeps that range packed. PlaySelf and Emit call
// Allocate before any particle is written. A stop is only queued, through EndIfDone and
// stopPending_, and the render world reports it after its step.
void ParticleSystem::OnEnable() {
    RenderWorld::Get().Add(this);
    if (main.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    if (RenderWorld* w = RenderWorld::Find()) w->Remove(this);
    // Deactivation ends the effect at once, unreported: nothing of it is on screen any more.
    playing_ = emitting_ = stopPending_ = false;
    count_ = 0;
}

namespace {
// This system, then every one below its object, without building a list: Play and Stop may be
// called every frame (speed lines follow the player's speed).
template <class F>
void ForSelfAndChildren(ParticleSystem& self, bool withChildren, F&& fn) {
    fn(self);
    if (!withChildren) return;
    self.gameObject()->VisitTree([&](const GameObject& go) {
        for (const auto& c : go.components())
            if (auto* p = dynamic_cast<ParticleSystem*>(c.get()); p && p != &self && p->IsAlive()) fn(*p);
        return true;
    });
}
}  // namespace

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(*this, withChildren, [](ParticleSystem& p) { p.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSelfAndChildren(*this, withChildren, [behavior](ParticleSystem& p) { p.StopSelf(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(*this, withChildren, [](ParticleSystem& p) {
        p.count_ = 0;
        p.EndIfDone();
    });
}

void ParticleSystem::PlaySelf() {
    Allocate();
    // Play on a system that is already emitting keeps its cycle time and fraction; after a Stop or
    // a bare Emit the cycle starts at 0. Living particles stay either way.
    if (!emitting_) {
        time_ = 0;
        emitAccumulator_ = 0;
    }
    playing_ = emitting_ = true;
    // A stop undone before it was reported is not reported.
    stopPending_ = false;
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
    emitting_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) count_ = 0;
    EndIfDone();
}

void ParticleSystem::EndIfDone() {
    // Testing playing_ first queues one notification per run, however often Stop or Clear is
    // called afterwards.
    if (playing_ && !emitting_ && count_ == 0) {
        playing_ = false;
        stopPending_ = true;
    }
}

void ParticleSystem::Allocate() {
    const size_t capacity = static_cast<size_t>(Mathf::Clamp(main.maxParticles, 0, kMaxParticlesLimit));
    if (particles_.size() == capacity) return;
    // Shrinking drops the particles past the new capacity: with 300 alive and a capacity of 100,
    // the first 100 stay. Pointers from particles() do not survive a resize.
    particles_.resize(capacity);
    particles_.shrink_to_fit();
    count_ = std::min(count_, static_cast<int>(capacity));
}

float ParticleSystem::Random01() {
    // Zero means not seeded yet, and the shifts below would never leave it. A nonzero state never
    // returns to zero, so randomSeed is read only on the first draw.
    if (rng_ == 0) rng_ = randomSeed ? randomSeed : 0x9E3779B9u;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    Allocate();
    for (int i = 0; i < count; ++i) EmitOne();
    // emitting_ is left alone, so a burst on a stopped system ends once its particles die.
    if (count_ > 0) playing_ = true;
}

void ParticleSystem::EmitOne() {
    if (count_ >= static_cast<int>(particles_.size())) return;
    Vector3 dir = Vectors::forward;
    Vector3 start = Vectors::zero;
    if (shape.enabled) {
        // Uniform over the cone's cap, and over the disc's area.
        float cone = Mathf::Clamp(shape.angle, 0.0f, 180.0f) * Mathf::Deg2Rad;
        // For a 60 degree cone cos(cone) is 0.5, so a draw of 0.5 gives cosT = 0.75.
        float cosT = 1.0f - Random01() * (1.0f - std::cos(cone));
        float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        float phi = Random01() * 2.0f * Mathf::PI;
        dir = {sinT * std::cos(phi), sinT * std::sin(phi), cosT};
        // The square root offsets the smaller area near the centre: a draw of 0.25 gives half the
        // radius, which encloses a quarter of the disc.
        float r = std::max(shape.radius, 0.0f) * std::sqrt(Random01());
        float a = Random01() * 2.0f * Mathf::PI;
        start = {r * std::cos(a), r * std::sin(a), 0};
    }
    Particle& p = particles_[static_cast<size_t>(count_++)];
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        Transform* t = transform();
        p.position = t->TransformPoint(start);
        p.velocity = t->rotation() * dir * main.startSpeed;
    } else {
        p.position = start;
        p.velocity = dir * main.startSpeed;
    }
    p.age = 0;
    p.lifetime = std::max(main.startLifetime, 0.0f);
    p.size = main.startSize;
    p.color = main.startColor;
    p.startAlpha = main.startColor.a;
}

bool ParticleSystem::Simulate(float dt) {
    if (!playing_) return false;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    Vector3 gravity{0, -9.81f * main.gravityModifier, 0};
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local)
        gravity = glm::inverse(transform()->rotation()) * gravity;
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last living particle fills the hole and i stays put, because that particle has
            // not been stepped yet.
            p = particles_[static_cast<size_t>(--count_)];
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        // Reached only while age < lifetime, so the lifetime is above zero here. Starting from
        // startAlpha keeps the fade linear instead of compounding each step.
        if (fadeOut) p.color.a = p.startAlpha * (1.0f - p.age / p.lifetime);
        ++i;
    }
    if (emitting_) {
        float step = dt;
        bool cycleEnds = false;
        // The last step of a single cycle is cut at its end: with duration 5, time_ 4.5 and dt 1,
        // only 0.5 seconds emit.
        if (!main.loop && time_ + step >= main.duration) {
            step = std::max(0.0f, main.duration - time_);
            cycleEnds = true;
        }
        time_ += step;
        if (main.loop && main.duration > 0 && time_ >= main.duration) time_ = Mathf::Repeat(time_, main.duration);
        if (emission.enabled) {
            // The fraction carries over: at 10 per second and steps of 0.25, the first step emits
            // 2 and keeps 0.5, the next emits 3.
            emitAccumulator_ += std::max(emission.rateOverTime, 0.0f) * step;
            float whole = std::floor(emitAccumulator_);
            emitAccumulator_ -= whole;
            int n = static_cast<int>(std::min(whole, static_cast<float>(kMaxParticlesLimit)));
            for (int i = 0; i < n; ++i) EmitOne();
        }
        if (cycleEnds) emitting_ = false;
    }
    bool wasPlaying = playing_;
    EndIfDone();
    return wasPlaying && !playing_;
}

}  // namespace engine
