#pragma once
// Hit, buff and spawn effects: impact particles by surface layer, floating damage numbers,
// health-buff bursts and energy beams. Every effect comes from the object pool, pre-warmed when
// the manager is created, and returns there by itself. The registered manager answers each
// OnImpact on the bus with the impact of its surface layer. Main thread only.

#include <string>
#include <vector>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/AnimationCurve.h"
#include "game/core/Singletons.h"

namespace engine {
class TextMesh;
}

namespace game {

// The damage number's text: whole numbers without decimals, anything else (0 and values below
// 1 included) with one.
std::string FormatDamage(float damage);

// The floating damage number: rises, grows along its curve, fades, and faces the player about
// the vertical axis. It goes back to its pool when the growth ends. It steps itself each late
// frame (no tweens), so a number per blow allocates nothing.
class EfxDamage : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> pivot;
    engine::Ref<engine::TextMesh> txtContent;
    float time = 1;
    float height = 1;
    engine::AnimationCurve scaleCurve;
    engine::Ref<engine::Transform> tf;
    engine::Ref<engine::GameObject> go;
    engine::Ref<engine::Transform> lookAt;

    void Awake() override;
    void LateUpdate() override;
    void Init(const std::string& content, const engine::Vector3& position, engine::Transform* lookAt);

private:
    void Step(float dt);
    float elapsed_ = 0;
    bool running_ = false;
};

// On a pooled particle effect: back to the pool when the system reports its stop.
class ParticleSystemAutoRecycle : public engine::Behaviour, public engine::ParticleSystemStoppedReceiver {
public:
    void OnParticleSystemStopped() override;
};

class EffectManager : public Singleton<EffectManager> {
public:
    engine::TemplatePtr enemyImpact;
    engine::TemplatePtr grassImpact;
    engine::TemplatePtr metalImpact;
    engine::TemplatePtr mudImpact;
    engine::TemplatePtr woodImpact;
    engine::TemplatePtr damageEfx;  // carries EfxDamage
    // Parallel, indexed by beam number: the line (carries a LineRenderer), the start and end flash.
    std::vector<engine::TemplatePtr> beanLines;
    std::vector<engine::TemplatePtr> beanStarts;
    std::vector<engine::TemplatePtr> beanEnds;
    engine::TemplatePtr healthBuff;
    float textureScrollSpeed = 8;
    float textureLengthScale = 3;

    // Surface layers with an impact effect.
    static constexpr int kGrassLayer = 10;
    static constexpr int kMetalLayer = 11;
    static constexpr int kMudLayer = 12;
    static constexpr int kWoodLayer = 13;

    static void SpawnImpact(int layer, const engine::Vector3& point, const engine::Vector3& normal);
    static void SpawnImpactEnemy(const engine::Vector3& point, const engine::Vector3& normal);
    static void SpawnDamage(const engine::Vector3& point, float damage);
    static void SpawnHealthBuff(const engine::Vector3& point, float scale);
    // A beam number outside the authored arrays draws nothing and logs a warning.
    static void SpawnBean(const engine::Vector3& start, const engine::Vector3& end, int currentBeam,
                          float scaleMuzzle, float scaleLine, float timeAlive);

    // Beams still drawn.
    int ActiveBeams() const { return static_cast<int>(beams_.size()); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnImpact(const engine::Any& payload);

    struct Beam {
        engine::Ref<engine::GameObject> line, start, end;
        engine::MaterialPtr material;
        float elapsed = 0;
        float timeAlive = 0;
        int startFrame = 0;
    };
    // One step of a beam's routine; false once it has been recycled.
    bool StepBeam(Beam& beam, float dt);
    void RecycleBeam(Beam& beam);
    engine::GameObject* SpawnAt(const engine::TemplatePtr& prefab, const engine::Vector3& position,
                                const engine::Quaternion& rotation);

    std::vector<Beam> beams_;
};

}  // namespace game
