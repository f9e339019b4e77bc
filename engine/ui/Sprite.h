#pragma once
// Pictures for the UI from PNG files under assets/, decoded with stb_image into the renderer's
// textures and sprites (engine/render/Texture.h), so the GL backend draws them as they are. A
// missing or corrupt file is logged and gives the shared plain white stand-in, so a screen with
// a broken picture still lays out and draws. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/Texture.h"

namespace engine::ui {

class Textures {
public:
    // A PNG under the assets directory ("ui/icon_coin.png"; ".png" is added when missing).
    // Cached by name. Never null: failures give Missing() with a logged error.
    static TexturePtr Load(std::string_view name);
    // Any PNG file (screenshots). Not cached.
    static TexturePtr LoadFile(const std::string& path);
    // Decodes PNG bytes; `name` only serves the log.
    static TexturePtr Decode(const uint8_t* data, size_t size, const std::string& name);
    // Writes the pixels as PNG; false (logged) on failure.
    static bool SavePng(const Texture2D& texture, const std::string& path);
    // The white 1x1 stand-in for pictures that could not be read.
    static TexturePtr Missing();
    static bool IsMissing(const TexturePtr& t) { return t == Missing(); }
    static void ClearCache();
};

class Sprites {
public:
    // The whole picture as a sprite (pivot centre, 100 pixels per unit), cached by name.
    static SpritePtr Load(std::string_view name);
    // The picture at a sprite address as data files write them: "UI/Items/enemy_walker" is
    // assets/UI/Items/enemy_walker.png (".png" is added when the address has no extension).
    // Null when there is no such file, or it does not decode, or the address leaves the assets
    // folder: logged once per address, and the answer is cached either way, so callers can
    // fall back to a picture of their own.
    static SpritePtr Find(std::string_view address);
    // A 1x1 white sprite: what an image without a sprite draws.
    static SpritePtr White();
};

}  // namespace engine::ui
