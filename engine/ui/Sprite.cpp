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
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace engine::ui {
namespace {

std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>& TextureCache() {
    static std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> cache;
    return cache;
}
std::map<std::string, std::shared_ptr<Sprite>, std::less<>>& SpriteCache() {
    static std::map<std::string, std::shared_ptr<Sprite>, std::less<>> cache;
    return cache;
}
ResetHook resetCaches{[] { Textures::ClearCache(); }};

std::shared_ptr<Texture2D> WhiteNamed(std::string name) {
    auto t = std::make_shared<Texture2D>();
    t->name = std::move(name);
    return t;
}

// Asset names come from data files: keep them inside the assets directory.
bool SafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

}  // namespace

std::shared_ptr<Texture2D> Texture2D::White() {
    static auto white = [] {
        auto t = WhiteNamed("white");
        t->loaded = true;
        return t;
    }();
    return white;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->name = texture ? texture->name : "";
    s->texture = texture ? std::move(texture) : Texture2D::White();
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

std::shared_ptr<Sprite> Sprite::White() {
    static auto white = Create(Texture2D::White(), Rect(0, 0, 1, 1));
    return white;
}

std::shared_ptr<Texture2D> Textures::Decode(const uint8_t* data, size_t size, std::string name) {
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(1);
    unsigned char* pixels =
        size > 0 && size < (1u << 30) ? stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4) : nullptr;
    if (!pixels) {
        Debug::LogError("[Texture] Cannot decode image " + name + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "no data") +
                        "; using a white texture");
        return WhiteNamed(std::move(name));
    }
    auto t = std::make_shared<Texture2D>();
    t->name = std::move(name);
    t->width = w;
    t->height = h;
    t->pixels.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    t->loaded = true;
    stbi_image_free(pixels);
    return t;
}

std::shared_ptr<Texture2D> Textures::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("[Texture] Missing image " + path + "; using a white texture");
        return WhiteNamed(path);
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(bytes.data(), bytes.size(), path);
}

std::shared_ptr<Texture2D> Textures::Load(std::string_view name) {
    auto& cache = TextureCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::string file(name);
    if (std::filesystem::path(file).extension().empty()) file += ".png";
    std::shared_ptr<Texture2D> t;
    if (!SafeAssetName(file)) {
        Debug::LogError("[Texture] Refused image name outside the assets folder: " + file + "; using a white texture");
        t = WhiteNamed(file);
    } else {
        t = LoadFile((Paths::AssetsDirectory() / file).string());
    }
    cache.emplace(std::string(name), t);
    return t;
}

bool Textures::SavePng(const Texture2D& texture, const std::string& path) {
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.pixels.size() != static_cast<size_t>(texture.width) * texture.height * 4) {
        Debug::LogError("[Texture] Cannot write " + path + ": no pixels");
        return false;
    }
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), texture.width, texture.height, 4, texture.pixels.data(), texture.width * 4)) {
        Debug::LogError("[Texture] Cannot write " + path);
        return false;
    }
    return true;
}

void Textures::ClearCache() {
    TextureCache().clear();
    SpriteCache().clear();
}

std::shared_ptr<Sprite> Sprites::Load(std::string_view name) {
    auto& cache = SpriteCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto t = Textures::Load(name);
    auto s = Sprite::Create(t, Rect(0, 0, static_cast<float>(t->width), static_cast<float>(t->height)));
    s->name = std::string(name);
    cache.emplace(std::string(name), s);
    return s;
}

}  // namespace engine::ui
