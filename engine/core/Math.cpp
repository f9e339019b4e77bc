/*
 * Colour, damping, rotation and vector helpers on top of glm, with no shared state: a result
 * depends on the arguments alone. SmoothDamp also writes back the velocity, which the caller keeps
 * between calls. Angles passed in or returned are in degrees and become radians only around the
 * trigonometry. Zero-length directions and axes get a fallback result.
 */
#include "engine/core/Math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Critically damped spring, the usual game-programming approximation.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    // Limits speed by shortening the gap: with maxSpeed 10 and smoothTime 0.5, a gap of 100 is
    // treated as 5. The real target is kept for the overshoot test below.
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Stops overshoot from either side: going from 0 to 10, an output of 10.2 becomes 10 and the
    // velocity 0.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

Quaternion Quaternions::AngleAxis(float degrees, const Vector3& axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return identity;
    return glm::angleAxis(degrees * Mathf::Deg2Rad, axis / len);
}

Quaternion Quaternions::Euler(const Vector3& d) {
    // Z first, then X, then Y: q = qy * qx * qz.
    return AngleAxis(d.y, Vectors::up) * AngleAxis(d.x, Vectors::right) * AngleAxis(d.z, Vectors::forward);
}

namespace {
float Wrap360(float deg) {
    // fmod keeps the sign, so -90 becomes 270. Adding 360 to a tiny negative can round to exactly
    // 360, hence the second check.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    // Snap tiny negatives that wrapped to 360 back to 0.
    if (std::fabs(r - 360.0f) < 1e-4f) r = 0.0f;
    return r;
}
}  // namespace

// X comes from asin, so it lies within 90 degrees of zero before wrapping. Angles may return as a
// different triple for the same rotation: (100, 0, 0) comes back as about (80, 180, 180).
Vector3 Quaternions::ToEuler(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    auto at = [&](int row, int col) { return m[col][row]; };
    // M = Ry * Rx * Rz  =>  m12 = -sin(x), m02 = sin(y)cos(x), m22 = cos(y)cos(x),
    //                        m10 = cos(x)sin(z), m11 = cos(x)cos(z)
    float sx = Mathf::Clamp(-at(1, 2), -1.0f, 1.0f);
    // Without the clamp, rounding could push the sine past 1 and asin would return NaN.
    float x = std::asin(sx);
    float y, z;
    // Near 90 degrees on X, cos(x) vanishes and the four entries read here are close to zero, so
    // they no longer give usable angles.
    if (std::fabs(sx) < 0.9999995f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: put everything in Y.
        y = std::atan2(-at(2, 0), at(0, 0));
        // At X = 90 only Y minus Z matters: (90, 30, 10) comes back as (90, 20, 0).
        z = 0.0f;
    }
    return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Quaternion Quaternions::LookRotation(const Vector3& forward, const Vector3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return identity;
    Vector3 z = forward / len;
    Vector3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Forward parallel to up: pick any perpendicular axis.
        x = glm::cross(std::fabs(z.y) < 0.99f ? Vectors::up : Vectors::forward, z);
    }
    x = glm::normalize(x);
    // This order of cross products keeps the axes right-handed, which quat_cast needs; up need not
    // be perpendicular to forward.
    Vector3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quaternion Quaternions::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = Vector::Normalized(from), b = Vector::Normalized(to);
    if (glm::length(a) == 0 || glm::length(b) == 0) return identity;
    float d = glm::dot(a, b);
    if (d > 1.0f - 1e-6f) return identity;
    // Opposite vectors have a near-zero cross product and so no axis; any perpendicular one serves
    // for the half turn. The second cross product covers a lying along the first choice.
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = glm::cross(Vectors::right, a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vectors::up, a);
        return glm::angleAxis(Mathf::PI, glm::normalize(axis));
    }
    Vector3 c = glm::cross(a, b);
    // Normalising (1 + cos, cross) halves the angle without trigonometry: (1,0,0) to (0,1,0) gives
    // w and z of 0.707, a quarter turn about Z.
    return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

float Quaternions::Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence fabs. The dot product is the cosine of half the angle,
    // so the result is doubled; angles below about 0.16 degrees count as 0.
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternions::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternions::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3; min stops the turn at the target.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 Vector::Normalized(const Vector3& v) {
    float len = glm::length(v);
    // FromToRotation relies on the exact zero vector returned here for very short input.
    return len > 1e-5f ? v / len : Vector3(0);
}

Vector3 Vector::ClampMagnitude(const Vector3& v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

Vector3 Vector::MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDistance || len == 0.0f) return target;
    return current + d / len * maxDistance;
}

float Vector::Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f) return 0.0f;
    float c = Mathf::Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}

float Vector::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float a = Angle(from, to);
    float s = glm::dot(axis, glm::cross(from, to));
    // The sign follows the right-hand rule: (1,0,0) to (0,1,0) is 90 about (0,0,1) and -90 about
    // (0,0,-1).
    return s < 0 ? -a : a;
}

Vector3 Vector::ProjectOnPlane(const Vector3& v, const Vector3& n) {
    float sq = glm::dot(n, n);
    if (sq < Mathf::Epsilon) return v;
    // Dividing by the squared length lets n have any length: (3,4,0) with n = (0,2,0) gives
    // (3,0,0).
    return v - n * (glm::dot(v, n) / sq);
}

}  // namespace engine
