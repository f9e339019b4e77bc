#pragma once
// Render data: a humanoid (soldier, zombie) drawn as articulated primitives, one per bone,
// posed from a hierarchy of bone Transforms (the animator's, or a ragdoll's bodies). There is
// no skinning: each part follows its bone's world pose every frame. Parts of all figures are
// batched with the meshes by shape and material, so a crowd costs no extra draw calls.
// Farther from the camera a figure is drawn with coarser parts, then as one camera-facing quad
// (an impostor: a picture of figures of its look and pose class, drawn on first need), then
// not at all; the distances come from the graphics quality (engine/render/RenderQuality.h).

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// One primitive attached to a bone: a unit shape scaled by size, placed at offset and turned
// by rotation in the bone's space. Offsets and sizes are in the figure's own units: the whole
// figure's scale (a grown or shrunk figure) applies to them, uniformly, taken from the bone's
// x axis; limbs do not stretch with a bone's own uneven scale.
struct FigurePart {
    Ref<Transform> bone;
    PrimitiveType shape = PrimitiveType::Box;
    Vector3 offset{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 size{0.2f, 0.2f, 0.2f};
    MaterialPtr material;  // null: the figure's material
};

enum class FigureLod : int8_t {
    Full,      // every part in full
    Reduced,   // every part with fewer triangles
    Impostor,  // one camera-facing quad
    Hidden,    // beyond the draw distance
};
const char* ToString(FigureLod lod);

// Drawn while enabled on an active object and holding a root bone.
class FigureRenderer final : public Behaviour {
public:
    // Without a material the figure gets a white one of its own.
    explicit FigureRenderer(MaterialPtr material = nullptr);

    Transform* root() const { return root_.Get(); }
    void SetRoot(Transform* root) { root_ = root; }

    // Shared like a mesh renderer's, and copied the same way by material(); never null.
    const MaterialPtr& sharedMaterial() const { return material_.current(); }
    void SetSharedMaterial(MaterialPtr material);
    Material* material() { return material_.Own(); }
    void SetMaterial(MaterialPtr material);

    std::vector<FigurePart> parts;

    // Rebuilds `parts` from the bones under root (root included): a limb of `limbShape`,
    // `thickness` wide, from each bone to each of its children, and a sphere of
    // `jointSize` at every bone without children (head, hands, feet).
    void BuildFromHierarchy(float thickness = 0.14f, float jointSize = 0.22f,
                            PrimitiveType limbShape = PrimitiveType::Capsule);

    // For culling: every part lies within this distance of the root's position.
    float boundingRadius = 2.0f;
    // Drawn into the sun's shadow map (with the reduced parts) while near enough.
    bool castShadows = true;

    // The level the figure was last drawn at (Full before it is first drawn).
    FigureLod lod() const { return lod_.level < 0 ? FigureLod::Full : static_cast<FigureLod>(lod_.level); }

    // The world matrix of one part (unit shape -> world).
    static Matrix4x4 PartMatrix(const FigurePart& part);
    // The uniform scale a bone's parts are drawn at: the length of its world x axis.
    static float WorldScaleOf(const Transform& bone);

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class>
    friend class RenderList;
    friend class GLBackend;
    // Kept by the GL backend between frames.
    struct LodState {
        int8_t level = -1;  // FigureLod; -1 before first drawn
        int8_t from = -1;   // the level fading out, -1 when none
        uint8_t poseClass = 0;
        float fadeStart = 0;     // unscaled time the fade began
        int drawnFrame = -100;   // the backend's last frame with the figure in view
        int measuredFrame = -100;
        uint64_t look = 0;  // parts' shapes and materials, and the figure's height
    } lod_;
    Ref<Transform> root_;
    RendererMaterial material_;
    int renderIndex_ = -1;
};

}  // namespace engine
