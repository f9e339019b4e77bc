#pragma once
// Render data: a textured rectangle (a flat figure, a pickup icon), optionally turned to face
// the camera. Beyond the quality's figure draw distance it is not drawn (it fades out over the
// last tenth).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace engine {

enum class Billboard : uint8_t {
    None,      // the object's own rotation
    Full,      // parallel to the view plane
    Vertical,  // turned about world up only, so it stands upright
};

// Drawn while enabled on an active object.
class SpriteRenderer final : public Behaviour {
public:
    SpriteRenderer() = default;

    const SpritePtr& sprite() const { return sprite_; }
    void SetSprite(SpritePtr sprite) { sprite_ = std::move(sprite); }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool v) { flipX_ = v; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool v) { flipY_ = v; }
    Billboard billboard() const { return billboard_; }
    void SetBillboard(Billboard b) { billboard_ = b; }
    // World size before the transform's scale: the sprite's own unless set (non-zero).
    Vector2 size() const;
    void SetSize(Vector2 size) { size_ = size; }
    // Drawn into the sun's shadow map, its transparent texels cut out (off by default: icons
    // and signs cast nothing; a flat figure standing on the ground turns it on).
    bool castShadows = false;

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class>
    friend class RenderList;
    SpritePtr sprite_;
    Color color_ = Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
    Billboard billboard_ = Billboard::None;
    Vector2 size_{0, 0};
    int renderIndex_ = -1;
};

}  // namespace engine
