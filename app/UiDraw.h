#pragma once
// Draws the UI canvases over the world, and the 3D texts in it. Every frame with a window it
// lays the enabled images and texts of each canvas (in canvas sorting order, then sibling
// order, with the canvas groups' alpha) into the renderer's screen quads, and each TextMesh
// into world quads. Texts draw from a glyph atlas filled on demand from the UI font, so every
// script the font covers draws. A TextMesh is laid out once for each text it shows (a damage
// number once, not every frame). It lives above both the UI toolkit and the renderer, which do
// not know each other. Headless it does nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {
class TextMesh;
}
namespace engine::ui {
class Canvas;
}

namespace app {

class UiDrawModule final : public engine::EngineModule {
public:
    static constexpr int kOrder = 1400;  // after the camera brain, before the GL renderer
    static constexpr engine::HookMask kHooks = engine::Hooks(engine::EngineHook::Render);

    void OnRender() override;

    static constexpr int kAtlasSize = 1024;

private:
    struct Glyph {
        float u0, v0, u1, v1;
        int width, height, offsetX, offsetY;
    };
    void DrawTree(engine::GameObject* go, bool isStart);
    void DrawTextMesh(const engine::TextMesh& text);
    const Glyph* GlyphFor(uint32_t codepoint, int pixelSize);

    // A TextMesh's last layout, kept while its text and alignment stay the same.
    struct TextLayoutCache {
        std::string text;
        int alignment = -1;
        engine::ui::TextLayout layout;
        int frame = 0;  // last drawn
    };
    std::unordered_map<const engine::TextMesh*, TextLayoutCache> textLayouts_;
    int frame_ = 0;
    std::vector<engine::ui::Canvas*> canvases_;
    engine::TexturePtr atlas_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool atlasDirty_ = false;
};

}  // namespace app
