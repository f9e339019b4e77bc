// The camera: which one is main, and its matrices in the left-handed world.
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// Registers cameras with the render world, picks the main one and converts between world, viewport
// and screen coordinates. Enabling creates or fetches the world through Get, while other paths use
// Find and cope with there being none. The screen conversions scale the viewport ones by the pixel
// size, and both rest on the vertical field of view and the aspect, which is computed anew on each
// call.
void Camera::OnEnable() { RenderWorld::Get().Add(this); }
void Camera::OnDisable() {
    if (RenderWorld* w = RenderWorld::Find()) w->Remove(this);
}

void Camera::SetFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) return;
    fieldOfView_ = Mathf::Clamp(degrees, 1.0f, 179.0f);
}

void Camera::SetNearClipPlane(float d) {
    if (!std::isfinite(d)) return;
    nearClipPlane_ = std::max(d, 0.001f);
    // Raising the near plane past the far one pushes the far plane along: near 2000 with far 1000
    // gives far 2002. Lowering near again does not bring the old far value back.
    farClipPlane_ = std::max(farClipPlane_, nearClipPlane_ * 1.001f);
}

void Camera::SetFarClipPlane(float d) {
    if (!std::isfinite(d)) return;
    farClipPlane_ = std::max(d, nearClipPlane_ * 1.001f);
}

// The comparison is strict, so among tagged cameras of equal depth the first one listed wins.
Camera* Camera::main() {
    RenderWorld* w = RenderWorld::Find();
    if (!w) return nullptr;
    Camera* best = nullptr;
    // Only enabled cameras on active objects are listed.
    for (Camera* c : w->cameras().items())
        if (c->CompareTag("MainCamera") && (!best || c->depth_ > best->depth_)) best = c;
    return best;
}

int Camera::pixelWidth() const {
    RenderWorld* w = RenderWorld::Find();
    return w ? w->screenWidth() : 1280;
}

int Camera::pixelHeight() const {
    RenderWorld* w = RenderWorld::Find();
    return w ? w->screenHeight() : 720;
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(pixelHeight(), 1));
}

Matrix4x4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(fieldOfView_ * Mathf::Deg2Rad, aspect(), nearClipPlane_, farClipPlane_);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Only position and rotation enter the pose, so scale on the camera's transform does not
    // distort the view.
    Matrix4x4 pose = glm::translate(Matrix4x4(1.0f), transform()->position()) * glm::mat4_cast(transform()->rotation());
    return glm::inverse(pose);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 local = glm::inverse(transform()->rotation()) * (world - transform()->position());
    float halfH = std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
    float halfW = halfH * aspect();
    // Points behind the camera mirror through the centre, as a projection does.
    float z = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
    // The guarded z is only for the division; the returned z is the real one, negative behind the
    // camera. With a 60 degree field of view, a point 10 ahead and 5.77 up has halfH 0.577 and
    // lands at y = 1, the top edge.
    return {local.x / (z * halfW) * 0.5f + 0.5f, local.y / (z * halfH) * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    // The half extents grow with the distance, so at z = 0 every viewport point maps to the
    // camera's own position.
    float halfH = std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad) * viewport.z;
    float halfW = halfH * aspect();
    Vector3 local{(viewport.x * 2 - 1) * halfW, (viewport.y * 2 - 1) * halfH, viewport.z};
    return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint({screen.x / static_cast<float>(pixelWidth()),
                                 screen.y / static_cast<float>(std::max(pixelHeight(), 1)), screen.z});
}

}  // namespace engine
