/*
 * Stores each node's pose as local position, rotation and scale, and works out world values only
 * when they are read. Setters write the local fields and mark the node and its descendants stale;
 * the next world read climbs the parent chain and refills the caches on the way back down.
 * World-space setters first convert their argument into the parent's space, then store it as
 * local. Hierarchy edits must also keep sibling lists, scene roots and activation plans in step
 * with parent_, which goes through EngineAccess.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/internal/EngineAccess.h"

namespace engine {

Transform::Transform() = default;

namespace {
// The same as normalising, without the square root for a rotation that is already of unit
// length (a spawn at the identity, a copied rotation).
Quaternion Unit(const Quaternion& q) { return glm::dot(q, q) == 1.0f ? q : glm::normalize(q); }
}  // namespace

// A clean node has only clean ancestors, because UpdateWorld refreshes the parent before it clears
// dirty_. Re-parenting has to call this too, or the moved nodes would keep values from the old
// chain.
void Transform::MarkDirty() {
    hasChanged_ = true;
    if (dirty_) return;  // a dirty node's descendants are dirty already
    dirty_ = true;
    for (Transform* c : children_.Items()) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    // Scale applies first, then rotation, then translation: a child at (1,0,0) under an unrotated
    // parent at (10,0,0) with scale 2 lands at (12,0,0).
    Matrix4x4 local = glm::translate(Matrix4x4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(Matrix4x4(1.0f), localScale_);
    if (parent_) {
        localToWorld_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = parent_->rotation() * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = Unit(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}
Vector3 Transform::localEulerAngles() const { return Quaternions::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(Quaternions::Euler(d)); }
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = Unit(q);
    MarkDirty();
}

Vector3 Transform::position() const {
    const Matrix4x4& m = localToWorldMatrix();
    return Vector3(m[3]);
}
void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}
void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left: under a parent
    // turned 90 degrees about y, a target of 120 about y is stored as 30.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
Vector3 Transform::eulerAngles() const { return Quaternions::ToEuler(rotation()); }
void Transform::SetEulerAngles(const Vector3& d) { SetRotation(Quaternions::Euler(d)); }
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    MarkDirty();
}

// Multiplies scales axis by axis and ignores rotation. A child turned 90 degrees about z under a
// parent scaled (2,1,1) is really stretched along its own y, yet this still gives (2,1,1).
Vector3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}
// Inverted again on each call, not cached, so a loop over many points does better to keep the
// result.
Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
// With w = 0 the translation column drops out; the point versions pass 1 to include it.
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0.0f)); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return Vector3(worldToLocalMatrix() * Vector4(v, 0.0f));
}

// In Self space the offset is turned but not scaled: (0,0,1) moves a node of scale 2 by one world
// unit along its forward axis.
void Transform::Translate(const Vector3& t, Space relativeTo) {
    if (relativeTo == Space::World)
        SetPosition(position() + t);
    else
        SetPosition(position() + TransformDirection(t));
}

// Multiplying on the right turns about the node's own axes, on the left about the world's. The
// Self case needs no parent, since parent * (local * e) equals (parent * local) * e.
void Transform::Rotate(const Vector3& euler, Space relativeTo) {
    Quaternion e = Quaternions::Euler(euler);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * e);
    else
        SetRotation(e * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * Quaternions::AngleAxis(degrees, axis));
    else
        SetRotation(Quaternions::AngleAxis(degrees, axis) * rotation());
}

// Turns the offset from the point and the orientation by the same rotation: (1,0,0) turned 180
// degrees about y around the origin goes to (-1,0,0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quaternions::AngleAxis(degrees, axis);
    Vector3 p = position();
    SetPositionAndRotation(point + q * (p - point), q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 d = worldPosition - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays as it was.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(Quaternions::LookRotation(d, worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Debug::LogError("Transform child out of bounds");
        return nullptr;
    }
    return children_.Items()[static_cast<size_t>(index)];
}

// Goes down one level per path part and takes the first child of that name, without backtracking:
// for "Arm/Hand" with two children called "Arm", only the first is searched for "Hand".
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : current->children_.Items())
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    // Still at the start only for an empty path, which finds nothing.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    auto* self = const_cast<Transform*>(this);
    if (parent_) return parent_->children_.IndexOf(self);
    return EngineAccess::SceneRoots(gameObject()->scene()).IndexOf(gameObject());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_) {
        parent_->children_.Move(this, index);
        // Activation plans list children in order, so a reorder makes those of the parent and
        // above stale.
        EngineAccess::TouchSubtree(parent_);
    } else {
        EngineAccess::SceneRoots(gameObject()->scene()).Move(gameObject(), index);
    }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::DetachChildren() {
    // A copy, because each SetParent takes its child out of children_ while the loop runs.
    auto copy = children_.Items();
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    GameObject* go = gameObject();
    // IsChildOf is true for the node itself, so this refuses self-parenting as well. A cycle would
    // make root() and UpdateWorld run forever.
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("Cannot make '" + go->name() + "' a child of its own descendant '" +
                        newParent->gameObject()->name() + "'.");
        return;
    }
    Vector3 wp{0}, ws{1};
    Quaternion wr{1, 0, 0, 0};
    // The world pose has to be read while parent_ still points to the old chain.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    EngineAccess::DetachFromParentOrScene(go);
    parent_ = newParent;
    if (newParent) {
        newParent->children_.Add(this);
        EngineAccess::TouchSubtree(newParent);
        if (newParent->gameObject()->scene() != go->scene())
            EngineAccess::SetSceneRecursive(go, newParent->gameObject()->scene());
    } else {
        EngineAccess::SceneRoots(go->scene()).Add(go);
    }
    if (worldPositionStays) {
        if (newParent) {
            localPosition_ = newParent->InverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(newParent->rotation()) * wr);
            Vector3 ps = newParent->lossyScale();
            // Keeps an axis finite when the parent's scale there is zero: 6 under 3 becomes 2, 6
            // under 0 becomes 0.
            auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
            localScale_ = Vector3(safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z));
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // The whole subtree now hangs from another chain: recompute it all.
    MarkDirty();
    // Comes last because activation can run OnEnable and OnDisable, which should find the new
    // parent and pose in place.
    EngineAccess::PropagateActivation(go);
}

}  // namespace engine
