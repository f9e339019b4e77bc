// PNG decoding and encoding through stb (static copies private to this file), texture cache.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "engine/ui/Sprite.h"

#include <filesystem>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"

namespace engine::ui {
namespace {

std::map<std::string, TexturePtr, std::less<>>& TextureCache() {
    static std::map<std::string, TexturePtr, std::less<>> cache;
    return cache;
}
// Built on first use, so it is ready even for callers that run during static initialization. The
// transparent comparison lets a string_view be looked up without making a string.
std::map<std::string, SpritePtr, std::less<>>& SpriteCache() {
    static std::map<std::string, SpritePtr, std::less<>> cache;
    return cache;
}
// Find's answers, misses (null) included.
std::map<std::string, SpritePtr, std::less<>>& FoundCache() {
    // Separate from SpriteCache because the two answer differently for a broken image: null here,
    // a white sprite there.
    static std::map<std::string, SpritePtr, std::less<>> cache;
    return cache;
}
ResetHook resetCaches{[] { Textures::ClearCache(); }};

// Asset names come from data files: keep them inside the assets directory.
bool SafeAssetName(std::string_view name) {
    // An absolute path would replace the assets directory when joined with operator/, and a NUL
    // would cut the name short in system calls.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    // Compares whole path parts: "ui/../x.png" is refused, while "ui/a..b.png" passes.
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

}  // namespace

TexturePtr Textures::Missing() {
    // One object for the whole run: ClearCache does not touch it, so textures handed out as
    // missing before and after a clear are the same.
    static TexturePtr white = [] {
        auto t = Texture2D::Solid(1, 1, Color::White());
        t->name = "missing";
        return t;
    }();
    return white;
}

SpritePtr Sprites::White() {
    // Made once and kept outside the caches, so ClearCache leaves it alone.
    static SpritePtr white = [] {
        auto s = Sprite::Create(Texture2D::Solid(1, 1, Color::White()));
        s->name = "white";
        return s;
    }();
    return white;
}

// Gives a texture in every case: undecodable data is logged and answered with Missing().
TexturePtr Textures::Decode(const uint8_t* data, size_t size, const std::string& name) {
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(1);  // rows bottom-up, as the renderer keeps them
    // The decoder takes its length as an int, hence the upper limit before the cast. The final 4
    // asks for RGBA whatever the file holds, so the buffer is w * h * 4 bytes; a 2 by 3 image
    // takes 24.
    unsigned char* pixels =
        size > 0 && size < (1u << 30) ? stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4) : nullptr;
    if (!pixels) {
        Debug::LogError("[Texture] Cannot decode image " + name + ": " +
                        (stbi_failure_reason() ? stbi_failure_reason() : "no data") + "; using a white texture");
        return Missing();
    }
    // Widening w first keeps the product out of int range limits. The pixels are copied into the
    // vector, so stb's buffer can be freed below.
    auto t = Texture2D::Create(w, h, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(w) * h * 4));
    t->name = name;
    stbi_image_free(pixels);
    return t;
}

TexturePtr Textures::LoadFile(const std::string& path) {
    // A regular file only, within the decoder's limit: the in-game screenshot lives in the data
    // directory, where a FIFO or a device under its name must not hang or flood the game.
    std::string bytes, error;
    if (!Files::ReadAll(path, bytes, error)) {
        Debug::LogError("[Texture] Missing image " + path + "; using a white texture");
        return Missing();
    }
    return Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
}

// The key is the name as asked, without the added extension, so "icon" and "icon.png" are two
// entries for one file.
TexturePtr Textures::Load(std::string_view name) {
    auto& cache = TextureCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::string file(name);
    if (std::filesystem::path(file).extension().empty()) file += ".png";
    TexturePtr t;
    if (!SafeAssetName(file)) {
        Debug::LogError("[Texture] Refused image name outside the assets folder: " + file + "; using a white texture");
        t = Missing();
    } else {
        t = LoadFile((Paths::AssetsDirectory() / file).string());
        // The white texture is shared by all failures and must keep its own name.
        if (!IsMissing(t)) t->name = std::string(name);
    }
    // Failures are stored too: a bad name is logged once, and the file is not tried again until
    // ClearCache.
    cache.emplace(std::string(name), t);
    return t;
}

bool Textures::SavePng(const Texture2D& texture, const std::string& path) {
    const auto& px = texture.pixels();
    // The encoder reads width * height * 4 bytes without knowing the vector's size, so a texture
    // whose pixels do not match is turned away first.
    if (px.size() != static_cast<size_t>(texture.width()) * texture.height() * 4) {
        Debug::LogError("[Texture] Cannot write " + path + ": no pixels");
        return false;
    }
    // Rows are kept bottom-up in memory and PNG stores the top row first.
    stbi_flip_vertically_on_write(1);
    std::string png;
    // stb takes a plain function pointer, so the lambda captures nothing and gets the string
    // through the context argument.
    auto append = [](void* out, void* data, int size) { static_cast<std::string*>(out)->append(static_cast<char*>(data), static_cast<size_t>(size)); };
    std::string error;
    // Encoded in memory, then replaced atomically like every file the game writes.
    if (!stbi_write_png_to_func(append, &png, texture.width(), texture.height(), 4, px.data(), texture.width() * 4) ||
        !Files::WriteAtomically(path, png, error)) {
        Debug::LogError("[Texture] Cannot write " + path);
        return false;
    }
    return true;
}

// Cleared together because the maps build on each other: a sprite left behind would keep its old
// texture while Textures::Load read the file anew.
void Textures::ClearCache() {
    TextureCache().clear();
    SpriteCache().clear();
    FoundCache().clear();
}

// An image that fails to load still gives a sprite, one on the white texture, and it is cached
// like the others.
SpritePtr Sprites::Load(std::string_view name) {
    auto& cache = SpriteCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto s = Sprite::Create(Textures::Load(name));
    s->name = std::string(name);
    cache.emplace(std::string(name), s);
    return s;
}

// For callers that need to know whether a picture exists. A null answer is remembered as well, so
// a file added later is found only after ClearCache.
SpritePtr Sprites::Find(std::string_view address) {
    auto& cache = FoundCache();
    if (auto it = cache.find(address); it != cache.end()) return it->second;
    std::string file(address);
    if (std::filesystem::path(file).extension().empty()) file += ".png";
    SpritePtr found;
    std::error_code ec;
    if (!SafeAssetName(file)) {
        Debug::LogError("[Texture] Refused picture address outside the assets folder: " + std::string(address));
    } else if (!std::filesystem::is_regular_file(Paths::AssetsDirectory() / file, ec)) {
        Debug::LogWarning("[Texture] No picture at " + std::string(address) + " (" + file + ")");
    } else if (auto sprite = Load(address); !Textures::IsMissing(sprite->texture)) {
        found = std::move(sprite);
    }
    cache.emplace(std::string(address), found);
    return found;
}

}  // namespace engine::ui
