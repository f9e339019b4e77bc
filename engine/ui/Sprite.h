#pragma once
// Textures and sprites. PNG files under assets/ load through stb_image into RGBA pixels that
// the renderer uploads; a missing or corrupt file is logged and gives a plain white texture,
// so a screen with a broken picture still lays out and draws. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace engine::ui {

struct Texture2D {
    std::string name;
    int width = 1;
    int height = 1;
    std::vector<uint8_t> pixels{255, 255, 255, 255};  // RGBA, rows bottom-up as drawn
    // False for the white stand-in of a file that could not be read.
    bool loaded = false;

    static std::shared_ptr<Texture2D> White();
};

struct Sprite {
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect rect;                  // pixels of the texture
    Vector2 pivot{0.5f, 0.5f};  // normalised in rect
    float pixelsPerUnit = 100;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          const Vector2& pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
    // A 1x1 white sprite.
    static std::shared_ptr<Sprite> White();
};

class Textures {
public:
    // A PNG under the assets directory ("ui/icon_coin.png"; ".png" is added when missing).
    // Cached by name. Never null: failures give the white texture with a logged error.
    static std::shared_ptr<Texture2D> Load(std::string_view name);
    // Any PNG file (screenshots, tests). Not cached.
    static std::shared_ptr<Texture2D> LoadFile(const std::string& path);
    // Decodes PNG (or any stb_image format) bytes.
    static std::shared_ptr<Texture2D> Decode(const uint8_t* data, size_t size, std::string name);
    // Writes RGBA pixels as PNG; false (logged) on failure.
    static bool SavePng(const Texture2D& texture, const std::string& path);
    static void ClearCache();
};

class Sprites {
public:
    // The whole texture as a sprite, cached by name; a failed load gives the white sprite.
    static std::shared_ptr<Sprite> Load(std::string_view name);
};

}  // namespace engine::ui
