#pragma once
// What a surface looks like: colour, texture with tiling and offset, emission. A material is
// shared: every renderer given the same MaterialPtr (all copies of a template that captured it)
// reads it through sharedMaterial(), so changing a field (a beam scrolling its texture offset)
// changes all of them, and the backend batches renderers by material. A renderer that asks
// for material() gets its own copy instead, made once from the shared one, as the platform's
// renderers do. Main thread only.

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
    // A copy of every field (the texture itself stays shared), named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;
};
using MaterialPtr = std::shared_ptr<Material>;

// A renderer's hold on its material: the shared one until the renderer asks for its own.
class RendererMaterial {
public:
    explicit RendererMaterial(MaterialPtr shared) : current_(std::move(shared)) {}
    const MaterialPtr& current() const { return current_; }
    bool isOwn() const { return own_; }
    // The renderer's own copy, made from the current material on the first call.
    Material* Own() {
        if (!own_) {
            current_ = current_->Clone();
            own_ = true;
        }
        return current_.get();
    }
    void Set(MaterialPtr material, bool own) {
        current_ = std::move(material);
        own_ = own;
    }

private:
    MaterialPtr current_;
    bool own_ = false;
};

}  // namespace engine
