#pragma once
// Tween shorthands for transforms: scale, local position and depth, rotation, shake. Each
// tween has the transform as its target (Tweens::Kill(transform) stops them) and is linked to
// it, so it dies with the object.

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace engine::TransformTweens {

TweenHandle DOScale(Transform* t, const Vector3& to, float duration);
inline TweenHandle DOScale(Transform* t, float to, float duration) { return DOScale(t, Vector3(to), duration); }
TweenHandle DOLocalMove(Transform* t, const Vector3& to, float duration);
TweenHandle DOLocalMoveZ(Transform* t, float z, float duration);
// To the Euler angles (degrees) by the shortest way.
TweenHandle DOLocalRotate(Transform* t, const Vector3& eulerDegrees, float duration);
// Shakes the local position around where it starts, and returns there at the end.
TweenHandle DOShakePosition(Transform* t, float duration, float strength, int vibrato = 10, float randomness = 90,
                            bool fadeOut = true);

}  // namespace engine::TransformTweens
