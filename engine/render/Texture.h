#pragma once
// Images as data: an RGBA8 texture kept on the CPU (the GL backend uploads it on first use and
// again when its version moves on) and sprites, regions of a texture with a world size. Image
// files are read elsewhere; here textures are made from pixels. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class FilterMode : uint8_t { Point, Bilinear };
enum class TextureWrapMode : uint8_t { Repeat, Clamp };

class Texture2D;
using TexturePtr = std::shared_ptr<Texture2D>;

class Texture2D {
public:
    // Sizes below 1 read as 1. Missing pixels are white; extra ones are dropped.
    Texture2D(int width, int height, std::vector<uint8_t> rgba = {});
    static TexturePtr Create(int width, int height, std::vector<uint8_t> rgba = {});
    static TexturePtr Solid(int width, int height, Color color);

    int width() const { return width_; }
    int height() const { return height_; }
    // Rows bottom-up, as GL samples them.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // (0, 0) is the bottom-left pixel; reads outside are clamped to the edge.
    Color GetPixel(int x, int y) const;
    // Writes outside the image are ignored.
    void SetPixel(int x, int y, Color c);
    // Marks the pixels changed so the GPU copy is refreshed.
    void Apply() { ++version_; }
    uint32_t version() const { return version_; }

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    std::string name;

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 1;
};

// A region of a texture with its size in world units.
struct Sprite {
    TexturePtr texture;
    Vector2 uvMin{0, 0};
    Vector2 uvMax{1, 1};
    float pixelsPerUnit = 100.0f;
    Vector2 pivot{0.5f, 0.5f};  // 0..1 within the rectangle
    std::string name;

    // World size from the region's pixels; 1 x 1 without a texture.
    Vector2 WorldSize() const;
    static std::shared_ptr<Sprite> Create(TexturePtr texture, float pixelsPerUnit = 100.0f);
};
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
