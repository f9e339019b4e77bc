// Render-data components: joining and leaving the render world, and their small helpers.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace engine {

MaterialPtr Material::Create(Color color) {
    auto m = std::make_shared<Material>();
    m->color = color;
    return m;
}

// Copies every field into a separate material. The suffix is added each time, so a clone of a
// clone ends in " (Instance) (Instance)".
MaterialPtr Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

MaterialPtr Material::CreateUnlitTransparent(Color color) {
    auto m = Create(color);
    m->lit = false;
    m->blend = BlendMode::Transparent;
    return m;
}

const char* ToString(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Box: return "box";
        case PrimitiveType::Sphere: return "sphere";
        case PrimitiveType::Capsule: return "capsule";
        case PrimitiveType::Cylinder: return "cylinder";
        case PrimitiveType::Plane: return "plane";
        case PrimitiveType::Quad: return "quad";
    }
    // Reached by a value that no case names; with no default, compilers can warn about an
    // enumerator left out.
    return "?";
}

// ---- MeshRenderer

MeshRenderer::MeshRenderer(PrimitiveType shape, MaterialPtr material) : shape_(shape), material_(nullptr) {
    // Taken first, because the call below moves from material. A null argument gives the renderer
    // a new material of its own, which material() then hands out without cloning.
    const bool own = !material;
    material_.Set(own ? Material::Create() : std::move(material), own);
}

void MeshRenderer::OnEnable() { RenderWorld::Get().Add(this); }
// Find may return null, in which case there is no world to leave.
void MeshRenderer::OnDisable() {
    if (RenderWorld* w = RenderWorld::Find()) w->Remove(this);
}

void MeshRenderer::SetShape(PrimitiveType shape) {
    if (shape == shape_) return;
    // A negative batch_ means there is no batch to leave: only the field changes, and a later
    // OnEnable adds the renderer with the new shape.
    RenderWorld* w = batch_ >= 0 ? RenderWorld::Find() : nullptr;
    // Remove has to run while shape_ still holds the value the renderer was added with.
    if (w) w->Remove(this);
    shape_ = shape;
    if (w) w->Add(this);
}

// The material counterpart of SetShape: leave the world under the old material, swap, then join
// again under the new one. The swap happens even when the renderer is in no batch.
void MeshRenderer::Rebatch(MaterialPtr material, bool own) {
    RenderWorld* w = batch_ >= 0 ? RenderWorld::Find() : nullptr;
    if (w) w->Remove(this);
    material_.Set(std::move(material), own);
    if (w) w->Add(this);
}

void MeshRenderer::SetSharedMaterial(MaterialPtr material) {
    // Only a material that is already current and shared is skipped. If it is current but owned,
    // the call goes on so that the ownership flag is cleared, and the next material() clones it.
    if (material && material == material_.current() && !material_.isOwn()) return;
    const bool own = !material;
    Rebatch(own ? Material::Create() : std::move(material), own);
}

void MeshRenderer::SetMaterial(MaterialPtr material) {
    // The same object stays in place, so no rebatching is needed and only the ownership flag
    // changes. It is not cloned: later edits through material() reach everyone else who holds it.
    if (material && material == material_.current()) {
        material_.Set(std::move(material), true);
        return;
    }
    Rebatch(material ? std::move(material) : Material::Create(), true);
}

Material* MeshRenderer::material() {
    // The first call on a shared material swaps in a clone, so editing the result leaves other
    // renderers that share the original unchanged; later calls return that same clone. The pointer
    // is borrowed: replacing the material may free it. Clone needs a current material, which holds
    // because the constructor and setters turn null into a new one.
    if (!material_.isOwn()) Rebatch(material_.current()->Clone(), true);
    return material_.current().get();
}

// ---- SpriteRenderer

void SpriteRenderer::OnEnable() { RenderWorld::Get().Add(this); }
void SpriteRenderer::OnDisable() {
    if (RenderWorld* w = RenderWorld::Find()) w->Remove(this);
}

Vector2 SpriteRenderer::size() const {
    // Both sides must be set: a size of {2, 0} is ignored and the sprite's own size is used, or 1
    // by 1 without a sprite.
    if (size_.x != 0 && size_.y != 0) return size_;
    return sprite_ ? sprite_->WorldSize() : Vector2{1, 1};
}

// ---- LineRenderer

LineRenderer::LineRenderer(MaterialPtr material) : material_(nullptr) { SetSharedMaterial(std::move(material)); }

void LineRenderer::OnEnable() { RenderWorld::Get().Add(this); }
void LineRenderer::OnDisable() {
    if (RenderWorld* w = RenderWorld::Find()) w->Remove(this);
}

void LineRenderer::SetPositionCount(int count) {
    count = std::max(count, 0);
    // Copied out before the resize. Growing repeats the last point: going from 3 points to 5 makes
    // points 3 and 4 equal to point 2, so the line keeps its length until they are set.
    Vector3 fill = positions_.empty() ? Vectors::zero : positions_.back();
    positions_.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index < 0 || index >= positionCount()) {
        Debug::LogWarning("LineRenderer.SetPosition: index " + std::to_string(index) + " is out of bounds (" +
                          std::to_string(positionCount()) + " points)");
        return;
    }
    positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Debug::LogWarning("LineRenderer.GetPosition: index " + std::to_string(index) + " is out of bounds (" +
                          std::to_string(positionCount()) + " points)");
        return Vectors::zero;
    }
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> points) { positions_.assign(points.begin(), points.end()); }

// Unlike MeshRenderer, the line swaps its material without leaving the render world. Null gives it
// an unlit transparent material of its own.
void LineRenderer::SetSharedMaterial(MaterialPtr material) {
    const bool own = !material;
    material_.Set(own ? Material::CreateUnlitTransparent() : std::move(material), own);
}
void LineRenderer::SetMaterial(MaterialPtr material) {
    material_.Set(material ? std::move(material) : Material::CreateUnlitTransparent(), true);
}

float LineRenderer::Length() const {
    if (positions_.size() < 2) return 0;
    // Local points are transformed before measuring, so the object's scale counts in the length.
    auto world = [&](size_t i) { return useWorldSpace ? positions_[i] : transform()->TransformPoint(positions_[i]); };
    float length = 0;
    for (size_t i = 1; i < positions_.size(); ++i) length += Vector::Distance(world(i - 1), world(i));
    // Four corners of a unit square measure 3 open and 4 looped. Two points 5 apart measure 10
    // when looped, there and back.
    if (loop) length += Vector::Distance(world(positions_.size() - 1), world(0));
    return length;
}

// ---- TextMesh, Light

void TextMesh::OnEnable() { RenderWorld::Get().Add(this); }
void TextMesh::OnDisable() {
    if (RenderWorld* w = RenderWorld::Find()) w->Remove(this);
}

void Light::OnEnable() { RenderWorld::Get().Add(this); }
void Light::OnDisable() {
    if (RenderWorld* w = RenderWorld::Find()) w->Remove(this);
}

}  // namespace engine
