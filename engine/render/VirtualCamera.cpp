// Virtual cameras and the camera brain: poses from follow and look-at targets, the seeded
// shake, picking the live camera and blending the main camera between them.
#include "engine/render/VirtualCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {
// Phases from (seed, axis, wave), so a profile shakes the same way every run.
float Phase(uint32_t seed, uint32_t axis, uint32_t wave) {
    // Unsigned overflow wraps by definition, so equal inputs hash alike on every run. The shifts
    // and multiplications spread neighbouring axes and waves to unrelated phases.
    uint32_t x = seed * 0x9E3779B9u + axis * 0x85EBCA6Bu + wave * 0xC2B2AE35u + 0x27D4EB2Fu;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    // The low 24 bits fit a float exactly; dividing by 2^24 gives 0 up to but not including 1,
    // then radians. 0x800000 gives 0.5, a phase of pi.
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0x1000000) * 2.0f * Mathf::PI;
}

// A wave's place in the list feeds its phase, so reordering waves changes the shake. An empty list
// gives 0.
float Sum(const std::vector<NoiseProfile::Wave>& waves, float t, uint32_t seed, uint32_t axis) {
    float v = 0;
    for (size_t i = 0; i < waves.size(); ++i)
        v += waves[i].amplitude *
             std::sin(2.0f * Mathf::PI * waves[i].frequency * t + Phase(seed, axis, static_cast<uint32_t>(i)));
    return v;
}

float Ease(CameraBlendStyle style, float t) {
    t = Mathf::Clamp01(t);
    switch (style) {
        case CameraBlendStyle::Cut: return 1.0f;
        case CameraBlendStyle::Linear: return t;
        // Starts and ends with zero speed: t = 0.25 gives 0.156, t = 0.5 gives 0.5.
        case CameraBlendStyle::EaseInOut: return t * t * (3.0f - 2.0f * t);
    }
    return t;
}
}  // namespace

NoiseProfilePtr NoiseProfile::Handheld() {
    // Built on the first call and shared by all callers. The position waves stay empty, so this
    // profile only turns the camera.
    static const NoiseProfilePtr profile = [] {
        auto p = std::make_shared<NoiseProfile>();
        p->rotation[0] = {{0.4f, 0.6f}, {1.3f, 0.25f}, {3.1f, 0.08f}};
        p->rotation[1] = {{0.3f, 0.5f}, {1.1f, 0.2f}, {2.7f, 0.07f}};
        p->rotation[2] = {{0.5f, 0.2f}, {1.7f, 0.08f}};
        return p;
    }();
    return profile;
}

void NoiseProfile::Evaluate(float t, Vector3& positionOffset, Vector3& rotationOffsetDegrees) const {
    for (uint32_t a = 0; a < 3; ++a) {
        positionOffset[static_cast<int>(a)] = Sum(position[a], t, seed, a);
        // Rotation takes axis numbers 3 to 5, so pitch does not share its phases with movement
        // along x.
        rotationOffsetDegrees[static_cast<int>(a)] = Sum(rotation[a], t, seed, a + 3);
    }
}

// ---- VirtualCamera

void VirtualCamera::OnEnable() {
    // Gives the pose getters a sensible value before the first UpdateState.
    statePosition_ = transform()->position();
    stateRotation_ = transform()->rotation();
    CameraBrain::Get().Add(this);
}

void VirtualCamera::OnDisable() {
    // Find rather than Get, because the engine or the brain may already be gone when the camera is
    // disabled.
    if (CameraBrain* brain = CameraBrain::Find()) brain->Remove(this);
}

bool VirtualCamera::isLive() const {
    CameraBrain* brain = CameraBrain::Find();
    return brain && brain->activeVirtualCamera() == this;
}

// Starts from the camera's own pose and replaces only the parts that a present target and the
// chosen modes supply. Position comes first because the aim direction is measured from it. With
// Follow at (5, 0, 0) and offset (0, 0, -10) in world space, the camera lands at (5, 0, -10).
void VirtualCamera::UpdateState(float dt) {
    Transform* self = transform();
    Transform* target = follow_.Get();
    Transform* aimAt = lookAt_.Get();
    Vector3 pos = self->position();
    Quaternion rot = self->rotation();
    if (target) {
        if (body == CameraBody::Transposer)
            pos = target->position() + (offsetInTargetSpace ? target->rotation() * followOffset : followOffset);
        else if (body == CameraBody::HardLockToTarget)
            pos = target->position();
        if (aim == CameraAim::SameAsFollowTarget) rot = target->rotation();
    }
    if (aimAt && aim == CameraAim::HardLookAt) {
        Vector3 dir = aimAt->position() - pos;
        // Within 0.0001 units of the target there is no usable direction, so the rotation chosen
        // so far stays.
        if (Vector::SqrMagnitude(dir) > 1e-8f) rot = Quaternions::LookRotation(dir, Vectors::up);
    }
    SetState(pos, rot);
    // Shake is kept apart from the pose. Written into the transform, it would be read back as the
    // base next frame and build up.
    UpdateNoise(dt);
}

void VirtualCamera::SetState(const Vector3& position, const Quaternion& rotation) {
    statePosition_ = position;
    stateRotation_ = rotation;
    // Its own transform carries the pose, so what starts at the camera (shots) starts here.
    Transform* self = transform();
    if (self->position() != position || self->rotation() != rotation) self->SetPositionAndRotation(position, rotation);
}

void VirtualCamera::UpdateNoise(float dt) {
    if (!noise.profile || noise.amplitudeGain == 0 || !std::isfinite(noise.amplitudeGain)) {
        noisePosition_ = Vectors::zero;
        noiseRotation_ = Vectors::zero;
        return;
    }
    // Time is accumulated already scaled, so changing the gain alters the speed without a jump.
    // Multiplying total time instead would leap from 10 to 20 when the gain goes from 1 to 2.
    if (std::isfinite(noise.frequencyGain)) noiseTime_ += dt * noise.frequencyGain;
    noise.profile->Evaluate(noiseTime_, noisePosition_, noiseRotation_);
    noisePosition_ *= noise.amplitudeGain;
    noiseRotation_ *= noise.amplitudeGain;
}

// ---- FreeLookCamera

float AxisState::Effective() const {
    if (!std::isfinite(value)) return Mathf::Clamp(0.0f, minValue, maxValue);
    // In -180..180, a value of 190 becomes -180 + 10 = -170. An empty range falls through to the
    // clamp.
    if (wrap && maxValue > minValue) return minValue + Mathf::Repeat(value - minValue, maxValue - minValue);
    return Mathf::Clamp(value, minValue, maxValue);
}

// With a Follow target, body, aim and followOffset are not consulted: the orbits set the position
// and the camera looks at LookAt or the target.
void FreeLookCamera::UpdateState(float dt) {
    Transform* target = Follow();
    if (!target) {
        VirtualCamera::UpdateState(dt);
        return;
    }
    // Kept in range where they are stored, so a drag that starts from the current value
    // never has to win back ground lost beyond the ends.
    m_XAxis.value = m_XAxis.Effective();
    m_YAxis.value = m_YAxis.Effective();
    // y: 0 bottom, 0.5 middle, 1 top, linear between neighbouring orbits.
    float y = Mathf::Clamp01(m_YAxis.value);
    // Picks the two orbits around y. At y = 0.25 that is bottom and middle with t = 0.5: height
    // 1.45 and radius 2.15 with the default orbits. Both halves meet at the middle orbit, so
    // crossing 0.5 does not jump.
    const Orbit& lo = y < 0.5f ? orbits[2] : orbits[1];
    const Orbit& hi = y < 0.5f ? orbits[1] : orbits[0];
    float t = y < 0.5f ? y * 2 : (y - 0.5f) * 2;
    float height = Mathf::LerpUnclamped(lo.height, hi.height, t);
    float radius = Mathf::LerpUnclamped(lo.radius, hi.radius, t);
    Quaternion heading = Quaternions::AngleAxis(m_XAxis.value, Vectors::up);
    // The heading turns about world up, so the target's own rotation does not swing the camera.
    Vector3 pos = target->position() + heading * Vector3(0, height, -radius);
    Transform* aimAt = LookAt() ? LookAt() : target;
    Vector3 dir = aimAt->position() - pos;
    Quaternion rot = Vector::SqrMagnitude(dir) > 1e-8f ? Quaternions::LookRotation(dir, Vectors::up) : heading;
    SetState(pos, rot);
    UpdateNoise(dt);
}

// ---- CameraBrain

CameraBrain& CameraBrain::Get() { return Engine::Current().Module<CameraBrain>(); }

CameraBrain* CameraBrain::Find() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindModule<CameraBrain>() : nullptr;
}

void CameraBrain::Add(VirtualCamera* v) {
    // Stamped even if the camera is already listed, so adding it again wins ties; the index check
    // below prevents a second entry.
    v->activation_ = ++activationCounter_;
    if (v->brainIndex_ >= 0) return;
    v->brainIndex_ = static_cast<int>(cameras_.size());
    cameras_.push_back(v);
}

void CameraBrain::Remove(VirtualCamera* v) {
    int i = v->brainIndex_;
    // The slot must really hold this camera, so removing one twice or one never added does
    // nothing.
    if (i < 0 || static_cast<size_t>(i) >= cameras_.size() || cameras_[static_cast<size_t>(i)] != v) return;
    // The last entry fills the gap: removing B from A, B, C leaves A, C with C at index 1. When v
    // is itself last, it briefly gets its old index back, so -1 has to be written at the end.
    cameras_[static_cast<size_t>(i)] = cameras_.back();
    cameras_[static_cast<size_t>(i)]->brainIndex_ = i;
    cameras_.pop_back();
    v->brainIndex_ = -1;
}

// Activation numbers differ between cameras, so the result does not depend on list order, which
// Remove shuffles.
VirtualCamera* CameraBrain::PickLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : cameras_)
        if (!best || v->priority_ > best->priority_ ||
            (v->priority_ == best->priority_ && v->activation_ > best->activation_))
            best = v;
    return best;
}

void CameraBrain::OnRender() { UpdateCameras(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void CameraBrain::UpdateCameras(float dt) {
    // Bad time steps count as 0: poses are still updated, but shake and blends stand still.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // Poses only move transforms: no user code runs, so the list stays as it is.
    for (VirtualCamera* v : cameras_) v->UpdateState(dt);

    // Picked after all poses are updated, so a camera that has just become live already has this
    // frame's pose.
    VirtualCamera* live = PickLive();
    Camera* cam = Camera::main();
    if (!live || !cam) {
        // Nothing drives the camera now; whatever comes next cuts in.
        live_.Reset();
        driven_.Reset();
        blendDuration_ = 0;
        return;
    }
    if (live != live_.Get() || cam != driven_.Get()) {
        // Blends only if this same main camera was being driven before; the first live camera and
        // a changed main camera both cut.
        bool blend = driven_.Get() == cam && defaultBlend.style != CameraBlendStyle::Cut && defaultBlend.time > 0;
        if (blend) {
            // From what the camera shows now, so a blend cut short by another switch stays smooth.
            fromPosition_ = cam->transform()->position();
            fromRotation_ = cam->transform()->rotation();
            fromFov_ = cam->fieldOfView();
            // No time is added on the switching frame, so the blend begins exactly at the pose
            // shown before it.
            blendElapsed_ = 0;
            blendDuration_ = defaultBlend.time;
            blendStyle_ = defaultBlend.style;
        } else {
            blendDuration_ = 0;
        }
        live_ = live;
        driven_ = cam;
    } else if (isBlending()) {
        blendElapsed_ += dt;
    }

    // The offset is turned by the pose, so it shakes along the camera's own axes; multiplying the
    // noise rotation on the right does the same for angles.
    Vector3 pos = live->statePosition_ + live->stateRotation_ * live->noisePosition_;
    Quaternion rot = live->stateRotation_ * Quaternions::Euler(live->noiseRotation_);
    float fov =
        std::isfinite(live->lens.fieldOfView) ? Mathf::Clamp(live->lens.fieldOfView, 1.0f, 179.0f) : cam->fieldOfView();
    if (isBlending()) {
        // isBlending() ensures a duration above 0 for this division. The end point is the live
        // camera's current pose, so a moving camera is tracked during the blend. After 0.5 s of a
        // 2 s EaseInOut, t is about 0.156.
        float t = Ease(blendStyle_, blendElapsed_ / blendDuration_);
        pos = glm::mix(fromPosition_, pos, t);
        rot = Quaternions::Slerp(fromRotation_, rot, t);
        fov = Mathf::LerpUnclamped(fromFov_, fov, t);
    } else {
        blendDuration_ = 0;
    }
    cam->transform()->SetPositionAndRotation(pos, rot);
    cam->SetFieldOfView(fov);
    // The clip planes are not blended; they switch at once with the live camera.
    cam->SetNearClipPlane(live->lens.nearClipPlane);
    cam->SetFarClipPlane(live->lens.farClipPlane);
}

}  // namespace engine
