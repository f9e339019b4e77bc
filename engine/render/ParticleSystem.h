#pragma once
// Particles emitted from the object, moved by their speed and gravity once a frame by the
// render world (after the animators, headless too), drawn as camera-facing quads. Particles
// live in a fixed-capacity array sized by main.maxParticles when the system plays; emissions
// beyond it are dropped. A system whose emission has ended and whose last particle has died
// stops, and its stop is reported once, on the frame's particle step: `stopped` always, and
// OnParticleSystemStopped on the object's behaviours when main.stopAction is Callback.
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/render/Material.h"

namespace engine {

class ParticleSystem;

enum class ParticleSystemStopBehavior : uint8_t { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemSimulationSpace : uint8_t { Local, World };
// What happens to the object once the system stops.
enum class ParticleSystemStopAction : uint8_t { None, Disable, Destroy, Callback };

// Implemented by behaviours that want to hear that a particle system on their object stopped
// (with main.stopAction Callback), e.g. to return the effect to its pool.
class ParticleSystemStoppedReceiver {
public:
    virtual void OnParticleSystemStopped() = 0;

protected:
    ~ParticleSystemStoppedReceiver() = default;
};

// Registered while enabled on an active object.
class ParticleSystem final : public Behaviour {
public:
    // Particles alive at once in one system, whatever main.maxParticles asks.
    static constexpr int kMaxParticlesLimit = 10000;

    struct MainModule {
        float duration = 5.0f;  // seconds of one emission cycle
        bool loop = true;
        bool playOnAwake = true;     // plays each time the object is activated
        float startLifetime = 5.0f;  // seconds
        float startSpeed = 5.0f;     // world units per second
        float startSize = 1.0f;
        Color startColor = Color::White();
        float gravityModifier = 0.0f;  // times 9.81 downward
        int maxParticles = 1000;       // capacity, 0..kMaxParticlesLimit
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
        bool useUnscaledTime = false;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;  // particles per second while emitting
    };
    // A cone about the object's forward (+Z); start points on a disc of `radius`.
    struct ShapeModule {
        bool enabled = true;
        float angle = 25.0f;  // half-angle in degrees, 0 for a straight jet
        float radius = 1.0f;
    };

    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;
        float age;
        float lifetime;
        float size;
        Color color;  // the start colour, its alpha faded when fadeOut is set
        float startAlpha;
    };

    ParticleSystem() = default;

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    // Alpha falls linearly to zero over each particle's life.
    bool fadeOut = false;
    MaterialPtr material = Material::CreateUnlitTransparent();
    uint32_t randomSeed = 12345;

    // Starts (or restarts after Stop) emitting. With children, every particle system under
    // this object plays too.
    void Play(bool withChildren = true);
    // StopEmitting lets the living particles finish; StopEmittingAndClear removes them now.
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes the living particles.
    void Clear(bool withChildren = true);
    // Emits count particles now, playing or not (a burst); the system then runs until they die.
    void Emit(int count);

    // Emitting, or particles still alive after a Stop or an Emit.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isStopped() const { return !playing_; }
    int particleCount() const { return count_; }
    // Seconds into the current emission cycle.
    float time() const { return time_; }
    const Particle* particles() const { return particles_.data(); }

    // Raised once for each stop (after the step that ended it), whatever stopAction says.
    Event<ParticleSystem&> stopped;

    // One step of dt seconds (the render world calls it every frame). Returns true when the
    // system stopped in this step.
    bool Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;
    template <class>
    friend class RenderList;
    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void Allocate();
    void EmitOne();
    float Random01();
    // Ends play once nothing is emitted and nothing is alive; queues the notification.
    void EndIfDone();

    std::vector<Particle> particles_;
    int count_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool stopPending_ = false;  // stopped since the last notification
    float time_ = 0;
    float emitAccumulator_ = 0;
    uint32_t rng_ = 0;
    int renderIndex_ = -1;
};

}  // namespace engine
