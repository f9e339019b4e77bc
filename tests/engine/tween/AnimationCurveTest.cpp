#include "engine/tween/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

TEST(AnimationCurveTest, LinearCurveIsAStraightLineClampedOutsideItsKeys) {
    const auto curve = AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 3.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 4.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(AnimationCurveTest, HermiteUsesTangentsAsSlopesPerSecond) {
    // Flat ends: the smoothstep shape.
    const auto s = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(s.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(s.Evaluate(0.25f), 0.15625f);

    // Over a 2 s segment the tangent must be scaled by the segment length:
    // s = 0.25, h10 = 0.140625, h01 = 0.15625 -> 0.140625 * 2 * 4 + 0.15625 * 2.
    const AnimationCurve c{{1, 0, 0, 4}, {3, 2, 0, 0}};
    EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 1.4375f);
    EXPECT_FLOAT_EQ(c.Evaluate(3.0f), 2.0f);

    // The next key's inTangent shapes the end of the segment, its outTangent does not.
    const AnimationCurve in{{0, 0, 0, 0}, {1, 1, 2, 100}};
    EXPECT_FLOAT_EQ(in.Evaluate(0.5f), 0.5f - 0.125f * 2);
}

TEST(AnimationCurveTest, KeysAreSortedAndTheRightSegmentIsUsed) {
    const AnimationCurve c{{2, 10}, {0, 0}, {1, 5}};
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[0].time, 0);
    EXPECT_EQ(c.keys()[2].time, 2);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 2.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 5.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 7.5f);
}

TEST(AnimationCurveTest, AddKeyInsertsInOrderAndRefusesATakenTime) {
    AnimationCurve c;
    EXPECT_EQ(c.Evaluate(1.0f), 0.0f);  // empty
    EXPECT_EQ(c.AddKey(1, 3), 0);
    EXPECT_EQ(c.Evaluate(-5.0f), 3.0f);  // one key holds everywhere
    EXPECT_EQ(c.Evaluate(5.0f), 3.0f);
    EXPECT_EQ(c.AddKey(0, 1), 0);
    EXPECT_EQ(c.AddKey(2, 5), 2);
    EXPECT_EQ(c.AddKey(1, 99), -1);
    EXPECT_EQ(c.length(), 3);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 3.0f);
}

TEST(AnimationCurveTest, DegenerateShapesGiveFiniteValues) {
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite tangent is a step holding the earlier value.
    const AnimationCurve step{{0, 1, 0, inf}, {1, 3, 0, 0}};
    EXPECT_EQ(step.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 3.0f);

    // Two keys at one time: no zero-length segment is ever interpolated.
    const AnimationCurve jump{{0, 0}, {1, 1}, {1, 5}, {2, 5}};
    EXPECT_FLOAT_EQ(jump.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(jump.Evaluate(1.0f), 5.0f);

    const auto flatLine = AnimationCurve::Linear(1, 2, 1, 6);
    EXPECT_EQ(flatLine.Evaluate(0.5f), 2.0f);
    EXPECT_EQ(flatLine.Evaluate(1.5f), 6.0f);

    EXPECT_EQ(AnimationCurve::Constant(0, 1, 7).Evaluate(0.3f), 7.0f);
}

}  // namespace
}  // namespace engine
