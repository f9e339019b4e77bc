/*
 * Maps a tween's progress from 0 to 1 onto an eased progress, one formula per Ease value.
 * EvaluateEase settles the ends first, so the formulas see only values strictly between them. The
 * InOut forms split at 0.5 and join two half-size curves there. The functions keep no state, so
 * equal input gives equal output.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {
namespace {

constexpr float kPi = Mathf::PI;

// Four parabolas of the same steepness, each later one shifted to its own low point and raised.
// Neighbours meet at 1, as n1 equals d1 squared. For t = 0.5 the second applies: t becomes about
// -0.04545 and the result is 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

float Pow(float b, float e) { return std::pow(b, e); }

}  // namespace

float EvaluateEase(Ease ease, float t) {
    // The endpoints are exact for every ease, so a finished tween lands on its end value.
    if (!(t > 0.0f)) return 0.0f;
    // Some formulas miss the end slightly: OutExpo at 1 would give 1 - 2^-10, about 0.999.
    if (t >= 1.0f) return 1.0f;

    constexpr float c1 = kBackOvershoot;
    constexpr float c2 = c1 * 1.525f;
    // One more than c1, so that InBack ends at c3 - c1 = 1.
    constexpr float c3 = c1 + 1.0f;
    constexpr float c4 = 2.0f * kPi / 3.0f;
    constexpr float c5 = 2.0f * kPi / 4.5f;

    switch (ease) {
        case Ease::Linear: return t;

        case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine: return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;

        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        // Both halves reach 0.5 in the middle: 0.25 gives 0.125 and 0.75 gives 1 - 0.25 / 2 =
        // 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - Pow(-2.0f * t + 2.0f, 2) / 2.0f;

        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - Pow(1.0f - t, 3);
        case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - Pow(-2.0f * t + 2.0f, 3) / 2.0f;

        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1.0f - Pow(1.0f - t, 4);
        case Ease::InOutQuart: return t < 0.5f ? 8.0f * Pow(t, 4) : 1.0f - Pow(-2.0f * t + 2.0f, 4) / 2.0f;

        case Ease::InQuint: return Pow(t, 5);
        case Ease::OutQuint: return 1.0f - Pow(1.0f - t, 5);
        case Ease::InOutQuint: return t < 0.5f ? 16.0f * Pow(t, 5) : 1.0f - Pow(-2.0f * t + 2.0f, 5) / 2.0f;

        case Ease::InExpo: return Pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo: return 1.0f - Pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? Pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - Pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;

        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - Pow(-2.0f * t + 2.0f, 2)) + 1.0f) / 2.0f;

        // The power of two scales the swing, which grows towards the end here and dies away in
        // OutElastic. Results can leave the range 0 to 1.
        case Ease::InElastic: return -Pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c4);
        case Ease::OutElastic: return Pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * c4) + 1.0f;
        case Ease::InOutElastic:
            return t < 0.5f ? -(Pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f
                            : (Pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f + 1.0f;

        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1.0f + c3 * Pow(t - 1.0f, 3) + c1 * Pow(t - 1.0f, 2);
        case Ease::InOutBack:
            return t < 0.5f ? (Pow(2.0f * t, 2) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                            : (Pow(2.0f * t - 2.0f, 2) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;

        // OutBounce run backwards and upside down; InOutBounce uses this form at half size, then
        // the plain one.
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;

        case Ease::Unset:
        default: break;
    }
    // kDefaultEase must have its own case above, or this call would repeat without end.
    return EvaluateEase(kDefaultEase, t);
}

}  // namespace engine
