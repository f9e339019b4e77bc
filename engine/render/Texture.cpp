// Textures and sprites as data.
#include "engine/render/Texture.h"

namespace engine {

// Keeps RGBA8 images in memory and measures sprites cut from them. The constructor forces each
// side to at least 1 and the buffer to exactly width * height * 4 bytes, and GetPixel and SetPixel
// index it on that guarantee. SetPixel changes the bytes but not the version, so a caller finishes
// a batch of writes with Apply.
Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), pixels_(std::move(rgba)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
}

TexturePtr Texture2D::Create(int width, int height, std::vector<uint8_t> rgba) {
    return std::make_shared<Texture2D>(width, height, std::move(rgba));
}

TexturePtr Texture2D::Solid(int width, int height, Color c) {
    auto t = Create(width, height);
    // Loops over the texture's own size, since the constructor may have raised the one asked for.
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) t->SetPixel(x, y, c);
    return t;
}

Color Texture2D::GetPixel(int x, int y) const {
    x = Mathf::Clamp(x, 0, width_ - 1);
    y = Mathf::Clamp(y, 0, height_ - 1);
    // Four bytes per pixel, row by row: in a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 +
    // 1) * 4 = 36.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    // Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1 gives 255.5, which truncates to 255 and
    // still fits.
    auto byte = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    p[0] = byte(c.r);
    p[1] = byte(c.g);
    p[2] = byte(c.b);
    p[3] = byte(c.a);
}

Vector2 Sprite::WorldSize() const {
    // Written as !(x > 0) so that NaN is caught along with zero and negatives.
    if (!texture || !(pixelsPerUnit > 0)) return {1, 1};
    // A full 200 x 100 texture at 100 pixels per unit measures 2 x 1.
    Vector2 pixels{(uvMax.x - uvMin.x) * static_cast<float>(texture->width()),
                   (uvMax.y - uvMin.y) * static_cast<float>(texture->height())};
    return pixels / pixelsPerUnit;
}

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

}  // namespace engine
