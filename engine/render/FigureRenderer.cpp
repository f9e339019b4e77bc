// Articulated figures: parts built from a bone hierarchy, and their world matrices.
#include "engine/render/FigureRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderWorld.h"

namespace engine {

const char* ToString(FigureLod lod) {
    switch (lod) {
        case FigureLod::Full: return "full";
        case FigureLod::Reduced: return "reduced";
        case FigureLod::Impostor: return "impostor";
        case FigureLod::Hidden: return "hidden";
    }
    return "?";
}

FigureRenderer::FigureRenderer(MaterialPtr material) : material_(nullptr) { SetSharedMaterial(std::move(material)); }

void FigureRenderer::SetSharedMaterial(MaterialPtr material) {
    const bool own = !material;
    material_.Set(own ? Material::Create() : std::move(material), own);
}
void FigureRenderer::SetMaterial(MaterialPtr material) { material_.Set(material ? std::move(material) : Material::Create(), true); }

void FigureRenderer::OnEnable() { RenderWorld::Get().Add(this); }
void FigureRenderer::OnDisable() {
    if (RenderWorld* w = RenderWorld::Find()) w->Remove(this);
}

namespace {
void AddBone(FigureRenderer& f, Transform* bone, float thickness, float jointSize, PrimitiveType limbShape) {
    if (bone->childCount() == 0) {
        f.parts.push_back({Ref<Transform>(bone), PrimitiveType::Sphere, {0, 0, 0}, {1, 0, 0, 0}, Vector3(jointSize), nullptr});
        return;
    }
    const Quaternion inv = glm::inverse(bone->rotation());
    const Vector3 from = bone->position();
    // Parts are sized in the figure's own units: a figure built or grown to another size keeps
    // its parts joined (PartMatrix scales them back).
    const float scale = FigureRenderer::WorldScaleOf(*bone);
    for (Transform* child : bone->children()) {
        // The limb in the bone's space, so it follows the bone as it turns.
        Vector3 local = inv * (child->position() - from) / scale;
        float length = glm::length(local);
        if (length > 1e-4f) {
            // Unit shapes are 1 (box) or 2 (capsule, cylinder) tall along Y.
            float unitHeight = limbShape == PrimitiveType::Capsule || limbShape == PrimitiveType::Cylinder ? 2.0f : 1.0f;
            float along = limbShape == PrimitiveType::Capsule ? std::max(length + thickness, thickness) : length;
            f.parts.push_back({Ref<Transform>(bone), limbShape, local * 0.5f,
                               Quaternions::FromToRotation(Vectors::up, local / length),
                               {thickness, along / unitHeight, thickness}, nullptr});
        }
        AddBone(f, child, thickness, jointSize, limbShape);
    }
}
}  // namespace

void FigureRenderer::BuildFromHierarchy(float thickness, float jointSize, PrimitiveType limbShape) {
    // Clearing comes first, so parts added by hand are lost and a missing root leaves the figure
    // empty.
    parts.clear();
    if (Transform* r = root_.Get()) AddBone(*this, r, thickness, jointSize, limbShape);
}

float FigureRenderer::WorldScaleOf(const Transform& bone) {
    const float s = glm::length(Vector3(bone.localToWorldMatrix()[0]));
    return s > 1e-6f ? s : 1.0f;
}

Matrix4x4 FigureRenderer::PartMatrix(const FigurePart& part) {
    Transform* bone = part.bone.Get();
    if (!bone) return Matrix4x4(0.0f);
    Matrix4x4 m = glm::translate(Matrix4x4(1.0f), bone->position()) * glm::mat4_cast(bone->rotation());
    m = glm::scale(m, Vector3(WorldScaleOf(*bone)));
    m = glm::translate(m, part.offset) * glm::mat4_cast(part.rotation);
    return glm::scale(m, part.size);
}

}  // namespace engine
