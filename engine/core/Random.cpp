// The seeded generator behind engine::Random.
#include "engine/core/Random.h"

#include <random>

#include "engine/core/Engine.h"

namespace engine {
namespace {

std::mt19937& Generator() {
    static std::mt19937 g(1u);
    return g;
}

// Restarts the sequence with each engine so tests and runs do not depend on what ran before.
ResetHook resetRandom{[] { Generator().seed(1u); }};

}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Generator());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // Uniform over the 2^32 raw values mapped onto the closed range.
    const double u = static_cast<double>(Generator()()) / static_cast<double>(std::mt19937::max());
    return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * u);
}

float Random::value() { return Range(0.0f, 1.0f); }

}  // namespace engine
