#pragma once
// Scene-wide lighting: ambient light and distance fog. Set by the level builder, read by the
// backend every frame; a new engine starts from these defaults. Main thread only.

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };

class RenderSettings {
public:
    static inline Color ambientLight{0.35f, 0.37f, 0.42f, 1};
    static inline bool fog = false;
    static inline Color fogColor{0.6f, 0.65f, 0.7f, 1};
    static inline FogMode fogMode = FogMode::Linear;
    static inline float fogDensity = 0.01f;  // exponential modes
    static inline float fogStartDistance = 20.0f;
    static inline float fogEndDistance = 150.0f;

    static void Reset();
};

}  // namespace engine
