#pragma once
// Render data: a polyline drawn as a ribbon facing the camera (beams, tracers). The material's
// texture tiling and offset map the texture along the line.

#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

enum class LineTextureMode : uint8_t {
    Stretch,  // the texture spans the whole line once (times the material's tiling)
    Tile,     // repeats once per world unit along the line
};

// Drawn while enabled on an active object and holding at least two points.
class LineRenderer final : public Behaviour {
public:
    // Without a material the line gets an unlit, alpha-blended white one of its own.
    explicit LineRenderer(MaterialPtr material = nullptr);

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points repeat the last one (the origin on an empty line); negative reads as 0.
    void SetPositionCount(int count);
    // Out of range: ignored, with a warning.
    void SetPosition(int index, const Vector3& p);
    // Out of range: the origin, with a warning.
    Vector3 GetPosition(int index) const;
    // Replaces the points; the count becomes points.size(). No allocation when it shrinks or
    // stays within what the line has held before.
    void SetPositions(std::span<const Vector3> points);
    const std::vector<Vector3>& positions() const { return positions_; }

    float widthMultiplier() const { return widthMultiplier_; }
    void SetWidthMultiplier(float w) { widthMultiplier_ = std::max(w, 0.0f); }
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool useWorldSpace = true;  // false: points in the object's local space
    bool loop = false;
    LineTextureMode textureMode = LineTextureMode::Stretch;

    // Shared with every renderer given the same pointer (every copy of a beam template), and
    // copied for this line alone by material(), as a mesh renderer's; never null.
    const MaterialPtr& sharedMaterial() const { return material_.current(); }
    void SetSharedMaterial(MaterialPtr material);
    Material* material() { return material_.Own(); }
    void SetMaterial(MaterialPtr material);

    // World length of the polyline (closing segment included when looped).
    float Length() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class>
    friend class RenderList;
    std::vector<Vector3> positions_;
    float widthMultiplier_ = 1.0f;
    RendererMaterial material_;
    int renderIndex_ = -1;
};

}  // namespace engine
