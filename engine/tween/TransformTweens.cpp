// Transform tween shorthands.
#include "engine/tween/TransformTweens.h"

#include <cmath>
#include <memory>
#include <random>

namespace engine::TransformTweens {

// Builds tweens around lambdas that hold the raw Transform pointer: the getter runs once when the
// tween starts, the setter on each later step. The manager tests the link before it advances or
// completes a tween, so SetLink is what stops the lambdas touching a destroyed transform. The
// shake differs from the rest by tweening a plain 0 to 1 progress and deriving a position from it.
TweenHandle DOScale(Transform* t, const Vector3& to, float duration) {
    return Tweens::To<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, duration)
        ->SetTarget(t)
        ->SetLink(t);
}

TweenHandle DOLocalMove(Transform* t, const Vector3& to, float duration) {
    return Tweens::To<Vector3>([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, to,
                               duration)
        ->SetTarget(t)
        ->SetLink(t);
}

TweenHandle DOLocalMoveZ(Transform* t, float z, float duration) {
    return Tweens::To<float>([t] { return t->localPosition().z; },
                             [t](float v) {
                                 // Reads x and y afresh each step, so changes made to them
                                 // meanwhile are kept.
                                 Vector3 p = t->localPosition();
                                 t->SetLocalPosition({p.x, p.y, v});
                             },
                             z, duration)
        ->SetTarget(t)
        ->SetLink(t);
}

// Slerps between quaternions, so whole turns are lost: going from 0 to 350 degrees about one axis
// turns 10 degrees backwards.
TweenHandle DOLocalRotate(Transform* t, const Vector3& euler, float duration) {
    return Tweens::To<Quaternion>([t] { return t->localRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); },
                                  Quaternions::Euler(euler), duration)
        ->SetTarget(t)
        ->SetLink(t);
}

TweenHandle DOShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    struct Shake {
        Vector3 rest{0};
        std::mt19937 rng{12345};
        float angle = 0;
    };
    auto s = std::make_shared<Shake>();
    auto progress = std::make_shared<float>(0.0f);
    float dur = duration > 0 ? duration : 0.0f;
    auto tween = Tweens::To<float>([] { return 0.0f; },
                                   [t, s, progress, strength, vibrato, randomness, fadeOut, dur](float p) {
                                       *progress = p;
                                       float amp = strength * (fadeOut ? 1.0f - p : 1.0f);
                                       // Vibrato counts steps per second: 10 over 0.5 s gives 5,
                                       // and p = 0.5 falls in step floor(2.5) = 2.
                                       int steps = std::max(1, static_cast<int>(vibrato * std::max(dur, 0.01f)));
                                       float step = std::floor(p * steps);
                                       std::uniform_real_distribution<float> jitter(-randomness, randomness);
                                       // Seeding by step number gives every frame within a step
                                       // the same jitter, so the direction holds until the next
                                       // step.
                                       std::mt19937 rng(static_cast<unsigned>(12345 + step));
                                       float a = (step * 180.0f + jitter(rng)) * Mathf::Deg2Rad;
                                       Vector3 offset(std::cos(a) * amp, std::sin(a) * amp, 0);
                                       // Without fadeOut the amplitude is still full at p = 1, so
                                       // rest is written explicitly.
                                       t->SetLocalPosition(p >= 1.0f ? s->rest : s->rest + offset);
                                   },
                                   1.0f, duration)
                     ->SetEase(Ease::Linear)
                     ->SetTarget(t)
                     ->SetLink(t);
    // Runs after any delay but before the first setter call, which needs rest.
    tween->OnStart([t, s] { s->rest = t->localPosition(); });
    return tween;
}

}  // namespace engine::TransformTweens
