#pragma once
// A keyframed curve: cubic Hermite between neighbouring keys (a key's outTangent and the next
// key's inTangent are slopes, value per unit of time), held at the first and last value
// outside the key range. Used as a custom tween ease and by data that animates over time.

#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Inserts in time order and returns the key's index; -1 (and nothing added) when a key
    // already sits at that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

    // 0 for an empty curve. An infinite tangent on either side of a segment makes it a step
    // that holds the earlier key's value.
    float Evaluate(float time) const;

    // Straight line through (t0, v0) and (t1, v1).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat tangents at both ends: an S from (t0, v0) to (t1, v1).
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
