#pragma once
// What a surface looks like: colour, texture with tiling and offset, emission. Materials are
// shared: every renderer given the same MaterialPtr draws with it, so changing a field (a beam
// scrolling its texture) changes all of them, and the backend batches renderers by material.
// Give a renderer its own with Material::Create(). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

enum class BlendMode : uint8_t {
    Opaque,
    Cutout,       // alpha below alphaCutoff is not drawn; writes depth
    Transparent,  // alpha blended, drawn back to front, no depth write
};

struct Material {
    std::string name;
    Color color = Color::White();
    TexturePtr mainTexture;          // null: plain colour
    Vector2 mainTextureScale{1, 1};  // tiling
    Vector2 mainTextureOffset{0, 0};
    Color emission = Color::Black();  // added after lighting
    BlendMode blend = BlendMode::Opaque;
    float alphaCutoff = 0.5f;
    bool lit = true;  // false: colour x texture only (effects, lines)

    static std::shared_ptr<Material> Create(Color color = Color::White());
    // Unlit and alpha blended, as lines and particles are drawn by default.
    static std::shared_ptr<Material> CreateUnlitTransparent(Color color = Color::White());
};
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
