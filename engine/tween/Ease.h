#pragma once
// Easing functions for tweens: each maps normalised time in [0,1] to progress, with 0 -> 0
// and 1 -> 1 exactly. Back and Elastic overshoot in between, so values may leave [0,1].

namespace engine {

enum class Ease {
    Unset,  // the default ease (kDefaultEase)
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// What a tween uses when no ease is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
static_assert(kDefaultEase != Ease::Unset);

// Overshoot of the Back eases.
inline constexpr float kBackOvershoot = 1.70158f;

// t is clamped to [0,1] (NaN reads as 0). Unset, and values outside the enum, use kDefaultEase.
float EvaluateEase(Ease ease, float t);

}  // namespace engine
