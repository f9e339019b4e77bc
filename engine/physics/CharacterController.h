#pragma once
// A capsule moved by code, not by forces: Move sweeps it through the world and slides it along
// what it meets, climbs steps up to stepOffset and refuses slopes steeper than slopeLimit. It is
// a collider, so triggers see it and rigid bodies bump into it; a body never moves it (it stops
// a Move like a wall does), and it moves a body only where a script does so from
// OnControllerColliderHit. Main thread only.

#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

class Rigidbody;
class Transform;
class GameObject;

// Where the capsule touched during a Move. Below: ground it may stand on (a surface under the
// capsule no steeper than slopeLimit, or what the downward part of the move landed on). Sides:
// anything that blocked the move across: walls, steps higher than stepOffset, slopes too steep.
// Above: a ceiling or overhang met by the upper end of the capsule.
enum class CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

class CharacterController;

// One collider the capsule touched during a Move, handed to OnControllerColliderHit on the
// controller's object at the end of that Move (once per collider per Move). Valid during the call.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, or null when static
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;  // the body's transform, else the collider's
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};         // of the surface touched, pointing toward the capsule
    // The direction of the part of the move that touched (down for the ground) and how far
    // that part had carried the capsule when it touched.
    Vector3 moveDirection{0, 0, 0};
    float moveLength = 0.0f;
};

class CharacterController final : public Collider {
public:
    float height() const { return height_; }
    void SetHeight(float h) { height_ = h, Changed(); }
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r, Changed(); }
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c) { center_ = c, Changed(); }
    // The capsule keeps this far from what it touches.
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float s) { skinWidth_ = s < 0.0001f ? 0.0001f : s; }
    // Degrees from horizontal that still count as ground.
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees) { slopeLimit_ = Mathf::Clamp(degrees, 0.0f, 180.0f); }
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float s) { stepOffset_ = s < 0 ? 0 : s; }

    // Moves by `motion` (world units, this frame) and returns where it touched.
    CollisionFlags Move(const Vector3& motion);
    // Touched ground during the last Move.
    bool isGrounded() const { return HasFlag(collisionFlags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return collisionFlags_; }
    // Distance actually moved by the last Move over the frame time.
    Vector3 velocity() const { return velocity_; }

private:
    friend struct PhysicsWorld;
    float height_ = 2.0f;
    float radius_ = 0.5f;
    Vector3 center_{0, 0, 0};
    float skinWidth_ = 0.08f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    Vector3 velocity_{0, 0, 0};
};

}  // namespace engine
