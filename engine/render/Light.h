#pragma once
// Render data: the sun (a directional light along the object's forward) and point lights
// (muzzle flashes, effects).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType : uint8_t { Directional, Point, Spot };

// Lights the world while enabled on an active object.
class Light final : public Behaviour {
public:
    explicit Light(LightType type = LightType::Directional) : type_(type) {}

    LightType type() const { return type_; }
    void SetType(LightType t) { type_ = t; }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float intensity() const { return intensity_; }
    void SetIntensity(float v) { intensity_ = std::max(v, 0.0f); }
    // Point and spot lights: no light beyond this distance.
    float range() const { return range_; }
    void SetRange(float v) { range_ = std::max(v, 0.0f); }
    // Spot lights: full cone angle in degrees, 1..179.
    float spotAngle() const { return spotAngle_; }
    void SetSpotAngle(float v) { spotAngle_ = Mathf::Clamp(v, 1.0f, 179.0f); }

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class>
    friend class RenderList;
    LightType type_;
    Color color_ = Color::White();
    float intensity_ = 1.0f;
    float range_ = 10.0f;
    float spotAngle_ = 30.0f;
    int renderIndex_ = -1;
};

}  // namespace engine
