#pragma once
// Position, rotation and scale of a GameObject, and the object hierarchy. World values are
// derived from the parent chain and cached until something up the chain changes.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SlotList.h"

namespace engine {

class Transform;
// Where a transform keeps its position among its siblings (or its scene's roots).
int& TransformListSlot(Transform* t);

enum class Space { World, Self };

class Transform final : public Component {
public:
    Transform();

    // Local space (relative to the parent).
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    // World space.
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    // Approximate world scale (exact without rotated non-uniform parents).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vectors::forward; }
    Vector3 right() const { return rotation() * Vectors::right; }
    Vector3 up() const { return rotation() * Vectors::up; }
    void SetForward(const Vector3& v) { SetRotation(Quaternions::LookRotation(v, Vectors::up)); }
    void SetUp(const Vector3& v) { SetRotation(Quaternions::FromToRotation(Vectors::up, v)); }
    void SetRight(const Vector3& v) { SetRotation(Quaternions::FromToRotation(Vectors::right, v)); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    // Between spaces: points get position, rotation and scale; directions only rotation;
    // vectors rotation and scale.
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vectors::up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vectors::up) {
        LookAt(target.position(), worldUp);
    }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // With worldPositionStays the world pose is kept; otherwise the local values are.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return children_.Count(); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_.Items(); }
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    bool hasChanged() const { return hasChanged_; }
    void SetHasChanged(bool v) { hasChanged_ = v; }

private:
    friend class Engine;
    friend class GameObject;
    friend struct EngineAccess;
    friend int& TransformListSlot(Transform* t);
    void MarkDirty();
    void UpdateWorld() const;

    // The hierarchy and the dirty flag first: activation and re-parenting walks read only these.
    Transform* parent_ = nullptr;
    uint32_t subtreeVersion_ = 0;  // moves on when the shape below changes (EngineAccess::TouchSubtree)
    int listSlot_ = -1;
    mutable bool dirty_ = true;
    bool hasChanged_ = true;
    SlotList<Transform, &TransformListSlot> children_;

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4x4 localToWorld_{1.0f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
};

inline int& TransformListSlot(Transform* t) { return t->listSlot_; }

}  // namespace engine
