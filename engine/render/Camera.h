#pragma once
// Render data: the camera the world is drawn from. When virtual cameras are active, the live
// one moves the main camera and sets its lens (engine/render/VirtualCamera.h).

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Registered while enabled on an active object.
class Camera final : public Behaviour {
public:
    Camera() = default;

    // Vertical, degrees, kept within 1..179; other values (and NaN) are refused.
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float d);  // at least 0.001
    float farClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float d);  // kept beyond the near plane
    // The clear colour: the sky.
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color c) { backgroundColor_ = c; }
    // Among several enabled cameras the higher depth draws later (on top).
    float depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }

    // The enabled camera on an active object tagged "MainCamera" (the highest depth among
    // several), else null.
    static Camera* main();

    // The drawing surface (the render world's screen size).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Left-handed: +Z looks forward; clip depth -1..1.
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;

    // Viewport: x, y in 0..1 from the bottom-left; screen: pixels from the bottom-left; z is
    // the distance in front of the camera in world units, both ways.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class>
    friend class RenderList;
    float fieldOfView_ = 60.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    Color backgroundColor_{0.53f, 0.69f, 0.86f, 1};
    float depth_ = 0;
    int renderIndex_ = -1;
};

}  // namespace engine
