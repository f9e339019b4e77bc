#pragma once
// Virtual cameras: poses that compete for the main camera. Every frame after LateUpdate the
// camera brain works out each active virtual camera's pose (also written to its own transform,
// so shots can start from it) and lets the live one (the highest priority; on a tie the most
// recently activated) drive the main camera's transform and lens, blending from what the
// camera showed when the live one changes. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

class Camera;

// A shake: sums of sine waves per axis, their phases drawn from a seed so a run repeats.
struct NoiseProfile {
    struct Wave {
        float frequency = 1.0f;  // Hz
        float amplitude = 1.0f;
    };
    std::vector<Wave> position[3];  // world units along the camera's x, y, z
    std::vector<Wave> rotation[3];  // degrees about the camera's x (pitch), y (yaw), z (roll)
    uint32_t seed = 1;

    // A hand-held shake: a little pitch, yaw and roll at a few frequencies.
    static std::shared_ptr<const NoiseProfile> Handheld();

    // Offsets at time t (seconds).
    void Evaluate(float t, Vector3& positionOffset, Vector3& rotationOffsetDegrees) const;
};
using NoiseProfilePtr = std::shared_ptr<const NoiseProfile>;

struct LensSettings {
    float fieldOfView = 60.0f;  // vertical degrees; applied within 1..179
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
};

// Shake on top of the pose. No profile, or an amplitude gain of 0: no shake.
struct CameraNoise {
    NoiseProfilePtr profile;
    float amplitudeGain = 1.0f;  // scales every wave's amplitude
    float frequencyGain = 1.0f;  // scales every wave's frequency
};

// Where the camera goes relative to Follow.
enum class CameraBody : uint8_t {
    DoNothing,         // stays at its own transform's position
    Transposer,        // Follow's position + followOffset (in Follow's frame, or the world's)
    HardLockToTarget,  // exactly Follow's position
};
// Where it looks.
enum class CameraAim : uint8_t {
    DoNothing,           // keeps its own transform's rotation
    HardLookAt,          // at LookAt's position
    SameAsFollowTarget,  // Follow's rotation
};

class VirtualCamera : public Behaviour {
public:
    VirtualCamera() = default;

    Transform* Follow() const { return follow_.Get(); }
    void SetFollow(Transform* t) { follow_ = t; }
    Transform* LookAt() const { return lookAt_.Get(); }
    void SetLookAt(Transform* t) { lookAt_ = t; }
    int Priority() const { return priority_; }
    void SetPriority(int p) { priority_ = p; }

    LensSettings lens;
    CameraNoise noise;
    CameraBody body = CameraBody::Transposer;
    CameraAim aim = CameraAim::HardLookAt;
    Vector3 followOffset{0, 0, -10};
    bool offsetInTargetSpace = true;

    // Enabled on an active object: competing for the camera.
    bool isActive() const { return isActiveAndEnabled(); }
    // Whether the camera brain shows this camera now (also while blending into it).
    bool isLive() const;

    // The pose worked out this frame, and the shake added on top when it drives the camera.
    Vector3 statePosition() const { return statePosition_; }
    Quaternion stateRotation() const { return stateRotation_; }
    Vector3 noisePositionOffset() const { return noisePosition_; }
    Vector3 noiseRotationOffset() const { return noiseRotation_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend class CameraBrain;
    // Works out the pose for this frame.
    virtual void UpdateState(float dt);
    void SetState(const Vector3& position, const Quaternion& rotation);
    void UpdateNoise(float dt);

private:
    Ref<Transform> follow_;
    Ref<Transform> lookAt_;
    int priority_ = 10;
    Vector3 statePosition_{0, 0, 0};
    Quaternion stateRotation_{1, 0, 0, 0};
    Vector3 noisePosition_{0, 0, 0};
    Vector3 noiseRotation_{0, 0, 0};
    float noiseTime_ = 0;
    uint64_t activation_ = 0;  // when it was last enabled, for ties in priority
    int brainIndex_ = -1;
};

// One input axis of a free-look camera. Code writes `value` directly; the camera wraps (or
// clamps) it into the range each frame.
struct AxisState {
    float value = 0;
    float minValue = -180;
    float maxValue = 180;
    bool wrap = true;
    float Effective() const;
};

// Orbits Follow, looking at LookAt (else Follow). m_XAxis is the camera's heading in degrees
// about world up (0 looks along +Z from behind Follow, 90 along +X); m_YAxis, 0..1, goes from
// the bottom orbit through the middle one to the top one. Without Follow it acts as a plain
// virtual camera.
class FreeLookCamera final : public VirtualCamera {
public:
    FreeLookCamera() = default;

    struct Orbit {
        float height;
        float radius;
    };
    AxisState m_XAxis{0, -180, 180, true};
    AxisState m_YAxis{0.5f, 0, 1, false};
    Orbit orbits[3] = {{4.5f, 1.75f}, {2.5f, 3.0f}, {0.4f, 1.3f}};  // top, middle, bottom

protected:
    void UpdateState(float dt) override;
};

enum class CameraBlendStyle : uint8_t { Cut, Linear, EaseInOut };

struct CameraBlendDefinition {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2.0f;  // seconds
};

// The module that picks the live virtual camera and drives the main camera with it.
class CameraBrain final : public EngineModule {
public:
    static constexpr int kOrder = 600;
    static constexpr HookMask kHooks = Hooks(EngineHook::Render);

    static CameraBrain& Get();
    static CameraBrain* Find();

    void OnRender() override;

    // Used whenever the live camera changes (except the first one, which cuts).
    CameraBlendDefinition defaultBlend;
    // Blends in real time rather than game time.
    bool ignoreTimeScale = false;

    VirtualCamera* activeVirtualCamera() const { return live_.Get(); }
    bool isBlending() const { return blendDuration_ > 0 && blendElapsed_ < blendDuration_; }
    const std::vector<VirtualCamera*>& virtualCameras() const { return cameras_; }

    // Works out the poses and moves the main camera (the frame does it after LateUpdate).
    void UpdateCameras(float dt);

    void Add(VirtualCamera* v);
    void Remove(VirtualCamera* v);

private:
    VirtualCamera* PickLive() const;

    std::vector<VirtualCamera*> cameras_;
    uint64_t activationCounter_ = 0;
    Ref<VirtualCamera> live_;
    Ref<Camera> driven_;
    Vector3 fromPosition_{0, 0, 0};
    Quaternion fromRotation_{1, 0, 0, 0};
    float fromFov_ = 60.0f;
    float blendElapsed_ = 0;
    float blendDuration_ = 0;
    CameraBlendStyle blendStyle_ = CameraBlendStyle::Cut;
};

}  // namespace engine
