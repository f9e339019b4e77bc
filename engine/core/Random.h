#pragma once
// The engine's random numbers: one seeded generator, so a headless run with the same seed
// draws the same numbers. The engine resets it to seed 1 when it starts. Main thread only.

#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(uint32_t seed);
    // min..max-1; min when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // min..max, both ends included.
    static float Range(float minInclusive, float maxInclusive);
    // 0..1, both ends included.
    static float value();
};

}  // namespace engine
