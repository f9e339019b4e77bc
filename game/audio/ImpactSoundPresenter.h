#pragma once
// Plays the sound of each shot's impact at its point, by the surface struck: the physics layers
// of grass (10), metal (11), mud (12) and wood (13), the figures' layers (fleshLayers) flesh,
// any other layer the default surface; a hit on a figure elsewhere (OnHit at the same point with
// a victim tagged "Enemy" or "Ally") is flesh too. Impacts are gathered over the frame and played in LateUpdate, one per spot: the
// pellets of one blast that strike one surface close together sound once. Main thread only.

#include <array>
#include <random>
#include <string>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class ImpactSoundPresenter : public engine::Behaviour {
public:
    static constexpr int kGrassLayer = 10, kMetalLayer = 11, kMudLayer = 12, kWoodLayer = 13;
    // Impacts a frame can gather; more are not heard.
    static constexpr int kMaxPending = 32;

    std::string defaultSound = "sfx_impact_default";
    std::string grassSound = "sfx_impact_grass";
    std::string metalSound = "sfx_impact_metal";
    std::string mudSound = "sfx_impact_mud";
    std::string woodSound = "sfx_impact_wood";
    std::string fleshSound = "sfx_impact_flesh";
    // The figures' layers, alive (9) and dead (14).
    int fleshLayers = (1 << 9) | (1 << 14);
    // Impacts closer than this to one already gathered with the same sound are one.
    float mergeDistance = 0.75f;
    // How far an impact is heard, in metres.
    float range = 40;

    const std::string& SoundForLayer(int layer) const;
    // Gathers an impact (what OnImpact and OnHit do); played at the next LateUpdate.
    void AddImpact(int layer, const engine::Vector3& point);
    void AddFleshHit(const engine::Vector3& point);
    int pendingCount() const { return count_; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Pending {
        engine::Vector3 point{0, 0, 0};
        const std::string* sound = nullptr;
    };
    void Add(const std::string& sound, const engine::Vector3& point);
    void OnImpact(const engine::Any& payload);
    void OnHit(const engine::Any& payload);

    std::array<Pending, kMaxPending> pending_{};
    int count_ = 0;
    std::minstd_rand random_{7331};
};

}  // namespace game
