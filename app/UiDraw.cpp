// UI canvases into screen quads: images with their fills and aspect, texts from a glyph atlas.
#include "app/UiDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace app {

using engine::Color;
using engine::ScreenQuad;
using engine::Vector2;
namespace ui = engine::ui;

namespace {
// Cuts the quads from `first` on to the clip rectangle, their texture alike, and drops those
// outside it: the same as a scissor, and the renderer's batches stay as they are.
void Clip(std::vector<ScreenQuad>& quads, size_t first, const engine::Rect& clip) {
    size_t kept = first;
    for (size_t i = first; i < quads.size(); ++i) {
        ScreenQuad q = std::move(quads[i]);
        bool visible = true;
        for (int axis = 0; axis < 2; ++axis) {
            const float lo = axis == 0 ? clip.xMin() : clip.yMin(), hi = axis == 0 ? clip.xMax() : clip.yMax();
            const float size = q.max[axis] - q.min[axis];
            const float uvSize = q.uvMax[axis] - q.uvMin[axis];
            if (q.min[axis] >= hi || q.max[axis] <= lo || size <= 0) {
                visible = false;
                break;
            }
            if (q.min[axis] < lo) {
                q.uvMin[axis] += uvSize * (lo - q.min[axis]) / size;
                q.min[axis] = lo;
            }
            if (q.max[axis] > hi) {
                q.uvMax[axis] -= uvSize * (q.max[axis] - hi) / size;
                q.max[axis] = hi;
            }
        }
        if (visible) quads[kept++] = std::move(q);
    }
    quads.resize(kept);
}
}  // namespace

void UiDrawModule::OnRender() {
    engine::RendererModule* renderer = engine::RendererModule::Find();
    if (!renderer || !renderer->hasContext()) return;
    canvases_.clear();
    for (ui::Canvas* c : ui::Canvas::ActiveCanvases())
        if (c->isRootCanvas() || c->overrideSorting) canvases_.push_back(c);
    // Equal orders keep the order the canvases were enabled in.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](ui::Canvas* a, ui::Canvas* b) { return a->EffectiveSortingOrder() < b->EffectiveSortingOrder(); });
    for (ui::Canvas* c : canvases_) DrawTree(c->gameObject(), true);
    ++frame_;
    for (engine::TextMesh* t : engine::RenderWorld::Get().texts().items()) DrawTextMesh(*t);
    // Layouts of texts not drawn for a while go. A new mesh at a freed one's address keeps the
    // old layout only when it shows the same text, which lays out the same.
    if (textLayouts_.size() > 64 && frame_ % 300 == 0)
        std::erase_if(textLayouts_, [this](const auto& e) { return frame_ - e.second.frame > 300; });
    if (atlasDirty_) {
        atlas_->Apply();
        atlasDirty_ = false;
    }
}

void UiDrawModule::DrawTree(engine::GameObject* go, bool isStart) {
    if (!go->activeInHierarchy()) return;
    // A nested canvas that sorts on its own is drawn in its own turn.
    if (!isStart)
        if (auto* c = go->GetComponent<ui::Canvas>(); c && c->isActiveAndEnabled() && c->overrideSorting) return;
    std::vector<ScreenQuad>& out = engine::RendererModule::Get().screenQuads();
    const size_t first = out.size();

    if (auto* img = go->GetComponent<ui::Image>(); img && img->isActiveAndEnabled()) {
        ui::RectTransform* rt = img->rectTransform();
        const engine::Rect r = img->DrawnRect(rt->ScreenRect(), rt->pivot());
        engine::SpritePtr sprite = img->DrawnSprite();
        ScreenQuad q;
        q.uvMin = sprite->uvMin;
        q.uvMax = sprite->uvMax;
        q.texture = sprite->texture;
        q.color = img->color();
        q.color.a = img->EffectiveAlpha();
        // The fill in the unit square maps linearly onto the rectangle and the sprite's uvs.
        const Vector2 at = r.min(), size = r.size(), uv0 = q.uvMin, uvSize = q.uvMax - q.uvMin;
        auto place = [&](Vector2 u) { return at + u * size; };
        auto uvOf = [&](Vector2 u) { return uv0 + u * uvSize; };
        const ui::ImageFill fill = img->Fill();
        if (fill.isRectangle) {
            if (!fill.empty()) {
                q.min = place(fill.min);
                q.max = place(fill.max);
                q.uvMin = uvOf(fill.min);
                q.uvMax = uvOf(fill.max);
                out.push_back(q);
            }
        } else {
            // A radial fill: one triangle from the pivot per piece of the sweep.
            q.shaped = true;
            for (int i = 0; i + 1 < fill.pointCount; ++i) {
                const Vector2 pts[3] = {fill.pivot, fill.points[static_cast<size_t>(i)], fill.points[static_cast<size_t>(i + 1)]};
                for (int k = 0; k < 4; ++k) {
                    const Vector2 u = pts[std::min(k, 2)];
                    q.corners[static_cast<size_t>(k)] = place(u);
                    q.cornerUVs[static_cast<size_t>(k)] = uvOf(u);
                }
                out.push_back(q);
            }
        }
    }

    if (auto* text = go->GetComponent<ui::Text>(); text && text->isActiveAndEnabled()) {
        ui::RectTransform* rt = text->rectTransform();
        engine::Rect screen = rt->ScreenRect();
        engine::Rect local = rt->rect();
        const float scale = local.width > 0 ? screen.width / local.width : 1.0f;
        const float alpha = text->EffectiveAlpha() / std::max(text->alpha(), 1e-6f);  // groups only
        const ui::TextLayout& layout = text->Layout();
        for (const ui::TextGlyph& g : layout.glyphs) {
            const int px = std::max(1, static_cast<int>(std::lround(g.size * scale)));
            const Glyph* glyph = GlyphFor(g.codepoint, px);
            if (!glyph || glyph->width == 0) continue;
            const float left = screen.xMin() + g.x * scale + static_cast<float>(glyph->offsetX);
            const float top = screen.yMax() - g.y * scale - static_cast<float>(glyph->offsetY);
            ScreenQuad q;
            q.min = {left, top - static_cast<float>(glyph->height)};
            q.max = {left + static_cast<float>(glyph->width), top};
            q.uvMin = {glyph->u0, glyph->v0};
            q.uvMax = {glyph->u1, glyph->v1};
            q.texture = atlas_;
            q.color = g.color;
            q.color.a *= alpha;
            out.push_back(std::move(q));
        }
    }

    for (engine::Transform* child : go->transform()->children()) DrawTree(child->gameObject(), false);
    // A clip cuts what this object and everything below it drew.
    if (ui::RectMask2D::EnabledCount() > 0)
        if (auto* mask = go->GetComponent<ui::RectMask2D>(); mask && mask->isActiveAndEnabled())
            Clip(out, first, mask->ScreenRect());
}

void UiDrawModule::DrawTextMesh(const engine::TextMesh& t) {
    if (t.text().empty() || t.color().a <= 0) return;
    // Laid out at a fixed raster size, then scaled so one line is LineHeight() world units; once
    // for each text the mesh shows (measured, then aligned in the block it measured).
    constexpr int kRasterSize = 48;
    TextLayoutCache& cached = textLayouts_[&t];
    cached.frame = frame_;
    const int align = static_cast<int>(t.alignment());
    if (cached.alignment != align || cached.text != t.text()) {
        ui::TextSettings st;
        st.fontSize = kRasterSize;
        st.wrap = false;
        const ui::TextLayout measured = ui::LayoutText(t.text(), st, 1e6f, 1e6f);
        st.alignment = t.alignment() == engine::TextAlignment::Left     ? ui::TextAnchor::UpperLeft
                       : t.alignment() == engine::TextAlignment::Center ? ui::TextAnchor::UpperCenter
                                                                        : ui::TextAnchor::UpperRight;
        cached.layout = ui::LayoutText(t.text(), st, measured.width, measured.height);
        cached.text = t.text();
        cached.alignment = align;
    }
    const ui::TextLayout& layout = cached.layout;
    const float unit = t.LineHeight() / std::max(ui::Font::Default().LineHeight(static_cast<float>(kRasterSize)), 1e-3f);
    // The block's top-left from the anchor, in raster pixels (x right, y up from the origin).
    const int a = static_cast<int>(t.anchor());
    const float left = -layout.width * 0.5f * static_cast<float>(a % 3);
    const float top = layout.height * 0.5f * static_cast<float>(a / 3);
    const engine::Matrix4x4& toWorld = t.transform()->localToWorldMatrix();
    std::vector<engine::WorldQuad>& out = engine::RendererModule::Get().worldQuads();
    for (const ui::TextGlyph& g : layout.glyphs) {
        const Glyph* glyph = GlyphFor(g.codepoint, static_cast<int>(std::lround(g.size)));
        if (!glyph || glyph->width == 0) continue;
        const float x0 = left + g.x + static_cast<float>(glyph->offsetX);
        const float y1 = top - g.y - static_cast<float>(glyph->offsetY);
        const float w = static_cast<float>(glyph->width), h = static_cast<float>(glyph->height);
        engine::Matrix4x4 m = glm::translate(toWorld, engine::Vector3((x0 + w * 0.5f) * unit, (y1 - h * 0.5f) * unit, 0));
        m = glm::scale(m, engine::Vector3(w * unit, h * unit, 1));
        engine::WorldQuad q;
        q.model = m;
        q.uvMin = {glyph->u0, glyph->v0};
        q.uvMax = {glyph->u1, glyph->v1};
        q.color = t.color();  // one colour a mesh, read each frame: a number fades as it rises
        q.texture = atlas_;
        out.push_back(std::move(q));
    }
}

// Returns the cached glyph or rasterises it and packs it into the atlas, which is filled in rows
// called shelves. Null means the font gave no bitmap or the glyph is too large. Use the pointer
// before the next call, because a full atlas clears the cache it points into.
const UiDrawModule::Glyph* UiDrawModule::GlyphFor(uint32_t codepoint, int pixelSize) {
    // The size takes the low 16 bits and is capped to fit them, so it can't spill into the code
    // point. Code point 65 at 48 pixels gives 65 * 65536 + 48 = 4259888.
    const uint64_t key = (static_cast<uint64_t>(codepoint) << 16) | static_cast<uint64_t>(std::min(pixelSize, 0xffff));
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    ui::GlyphBitmap bmp;
    if (!ui::Font::Default().RasterizeGlyph(codepoint, static_cast<float>(pixelSize), bmp)) return nullptr;
    // There are two ways to be full: the current shelf, grown to this glyph's height, would pass
    // the edge, or the glyph needs a new shelf and no height is left for one. The cache must be
    // emptied along with the atlas, since its entries hold coordinates in the old texture.
    if (shelfY_ + std::max(shelfHeight_, bmp.height) + 2 > kAtlasSize || (shelfX_ + bmp.width + 1 > kAtlasSize &&
                                                                          shelfY_ + shelfHeight_ + bmp.height + 3 > kAtlasSize)) {
        // Full: a fresh atlas; quads already made this frame keep the old one alive.
        glyphs_.clear();
        atlas_ = nullptr;
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    if (!atlas_) {
        // White, its alpha the glyph coverage, so the text colour tints it.
        atlas_ = engine::Texture2D::Create(kAtlasSize, kAtlasSize, std::vector<uint8_t>(kAtlasSize * kAtlasSize * 4, 0));
        atlas_->wrapMode = engine::TextureWrapMode::Clamp;
        atlas_->name = "glyph atlas";
    }
    if (bmp.width > kAtlasSize - 2 || bmp.height > kAtlasSize - 2) return nullptr;
    // The glyph doesn't fit in the rest of this shelf, so a new one starts above the tallest glyph
    // of the old one, plus a texel of spacing.
    if (shelfX_ + bmp.width + 1 > kAtlasSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    // The offset of 1 leaves an empty texel between neighbours, so filtering doesn't pick up the
    // next glyph's edge. On a fresh shelf a glyph 20 wide covers columns 1 to 20, and the next one
    // starts at 22.
    const int x0 = shelfX_ + 1, y0 = shelfY_ + 1;
    for (int row = 0; row < bmp.height; ++row)
        for (int col = 0; col < bmp.width; ++col) {
            // Bitmap rows run top-down, texture rows bottom-up.
            uint8_t a = bmp.coverage[static_cast<size_t>(row * bmp.width + col)];
            // For a glyph 10 high at y0 = 1, bitmap row 0 goes to texture row 10 and row 9 to
            // texture row 1.
            atlas_->SetPixel(x0 + col, y0 + bmp.height - 1 - row, Color(1, 1, 1, static_cast<float>(a) / 255.0f));
        }
    shelfX_ += bmp.width + 1;
    shelfHeight_ = std::max(shelfHeight_, bmp.height);
    // The pixels are only marked as changed here; OnRender applies them after all text has been
    // laid out.
    atlasDirty_ = true;
    const float n = static_cast<float>(kAtlasSize);
    // Texel positions are divided by the atlas size to give texture coordinates, with v0 at the
    // glyph's bottom edge. Width, height and offsets stay in pixels for placing the quad.
    Glyph g{static_cast<float>(x0) / n, static_cast<float>(y0) / n, static_cast<float>(x0 + bmp.width) / n,
            static_cast<float>(y0 + bmp.height) / n, bmp.width, bmp.height, bmp.offsetX, bmp.offsetY};
    return &glyphs_.emplace(key, g).first->second;
}

}  // namespace app
