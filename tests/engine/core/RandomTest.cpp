// The seeded engine random: repeatable sequences, an exclusive integer maximum, closed floats.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/support/EngineTest.h"

namespace engine {
namespace {

class RandomTest : public test::EngineTest {};

TEST_F(RandomTest, TheSameSeedDrawsTheSameNumbers) {
    auto draw = [] {
        std::vector<float> v;
        // Each value mixes a float draw with an integer draw, so both overloads must follow the
        // seed for the sequences to match.
        for (int i = 0; i < 8; ++i) v.push_back(Random::Range(-1.0f, 1.0f) + static_cast<float>(Random::Range(0, 1000)));
        return v;
    };
    Random::InitState(42);
    const auto a = draw();
    Random::InitState(42);
    EXPECT_EQ(draw(), a);
    Random::InitState(43);
    EXPECT_NE(draw(), a);
}

TEST_F(RandomTest, IntegerMaximumIsExclusiveAndEmptyRangesGiveTheMinimum) {
    std::set<int> seen;
    // With 400 draws from three values, missing one by chance is practically impossible.
    for (int i = 0; i < 400; ++i) seen.insert(Random::Range(2, 5));
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
    // Equal and reversed bounds both return the first argument.
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(3, 1), 3);
    for (int i = 0; i < 400; ++i) {
        const float f = Random::Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
}

// Uses no fixture because each block owns its engine, and the first is destroyed before the second
// is created. No seed is set here, so the equal sequences come from engine construction alone.
TEST(RandomEngineTest, EachEngineStartsTheSameSequence) {
    std::vector<int> first, second;
    {
        Engine e;
        for (int i = 0; i < 5; ++i) first.push_back(Random::Range(0, 1 << 30));
    }
    {
        Engine e;
        for (int i = 0; i < 5; ++i) second.push_back(Random::Range(0, 1 << 30));
    }
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace engine
