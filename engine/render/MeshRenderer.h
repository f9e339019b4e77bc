#pragma once
// Render data: a primitive shape drawn with a material at its object's transform.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

// Unit shapes centred on the object: box 1 x 1 x 1; sphere diameter 1; capsule and cylinder
// diameter 1, height 2 along Y; plane 10 x 10 facing up (+Y); quad 1 x 1 facing back (-Z), so a
// camera looking forward at it sees its front.
enum class PrimitiveType : uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Quad };
inline constexpr int kPrimitiveTypeCount = 6;

const char* ToString(PrimitiveType type);

// Drawn while enabled on an active object.
class MeshRenderer final : public Behaviour {
public:
    // Without a material the renderer gets a white one of its own.
    explicit MeshRenderer(PrimitiveType shape = PrimitiveType::Box, MaterialPtr material = nullptr);

    PrimitiveType shape() const { return shape_; }
    void SetShape(PrimitiveType shape);
    // The material shared with every renderer given the same pointer; never null.
    const MaterialPtr& sharedMaterial() const { return material_.current(); }
    void SetSharedMaterial(MaterialPtr material);  // null: a white one of its own
    // This renderer's own material: a copy of the shared one made on the first call (the
    // renderer then batches on its own), so changes reach this renderer only.
    Material* material();
    // Makes `material` this renderer's own: material() returns it without copying.
    void SetMaterial(MaterialPtr material);

    // Drawn into the sun's shadow map (planes never are: they have nothing below to shade).
    bool castShadows = true;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;
    void Rebatch(MaterialPtr material, bool own);
    PrimitiveType shape_;
    RendererMaterial material_;
    int batch_ = -1;  // position in the render world's batches, -1 when not drawn
    int batchSlot_ = -1;
};

}  // namespace engine
