// Font faces and metrics through stb_truetype (a static copy private to this file).
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "engine/ui/Font.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::ui {

// The stbtt_fontinfo refers to the bytes in data instead of copying them, so data must stay
// unchanged for as long as info is used.
struct Font::Loaded {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    float emScale = 0;  // per unit of size
    std::unordered_map<uint32_t, int> glyphs;
    // Result 0, the missing glyph, is cached as well, so a character this face lacks is looked up
    // in the font only once.
    int Glyph(uint32_t cp) {
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return it->second;
        int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        glyphs.emplace(cp, g);
        return g;
    }
};

namespace {
std::unique_ptr<Font>& DefaultFont() {
    static std::unique_ptr<Font> font;
    return font;
}
std::vector<FontFace>& FaceSetting() {
    static std::vector<FontFace> faces;
    return faces;
}
}  // namespace

std::vector<FontFace> Font::DefaultFaces() {
    // Faces given to SetFaces win, then the environment variable, then the built-in paths. Calling
    // SetFaces with an empty list therefore brings back the other two.
    if (!FaceSetting().empty()) return FaceSetting();
    std::vector<FontFace> faces;
    if (const char* env = std::getenv("GRIMFIELD_FONTS"); env && *env) {
        std::stringstream list(env);
        std::string item;
        while (std::getline(list, item, ':')) {
            if (item.empty()) continue;
            FontFace f;
            // Splits at the last '#': "a.ttc#2" gives path "a.ttc" and index 2. Without one, hash
            // is npos and substr takes the whole item, leaving index 0.
            auto hash = item.rfind('#');
            f.path = item.substr(0, hash);
            if (hash != std::string::npos) f.index = std::atoi(item.c_str() + hash + 1);
            faces.push_back(f);
        }
        // A list of nothing but separators yields no faces and falls through to the built-in
        // paths.
        if (!faces.empty()) return faces;
    }
    return {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
            {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0}};
}

void Font::SetFaces(std::vector<FontFace> faces) {
    FaceSetting() = std::move(faces);
    // The next Default() call builds a font from the new faces. A reference obtained earlier from
    // Default() ends here and must not be kept across this call.
    DefaultFont().reset();
}

Font& Font::Default() {
    auto& f = DefaultFont();
    // The constructor is private, so std::make_unique could not call it.
    if (!f) f.reset(new Font(DefaultFaces()));
    return *f;
}

Font::Font(std::vector<FontFace> faces)
    : faces_(std::move(faces)), loaded_(faces_.size(), nullptr), tried_(faces_.size(), false) {}

Font::~Font() {
    for (auto* l : loaded_) delete l;
}

Font::Loaded* Font::FaceAt(int i) {
    if (i < 0 || i >= static_cast<int>(faces_.size())) return nullptr;
    if (tried_[i]) return loaded_[i];
    // Marked before the attempt, so a face that fails is opened and logged once and later calls
    // return its null entry.
    tried_[i] = true;
    // Opening at the end makes tellg() return the file size; seekg(0) then goes back for the read.
    std::ifstream in(faces_[i].path, std::ios::binary | std::ios::ate);
    if (!in) {
        Debug::LogWarning("[Font] Missing font file " + faces_[i].path);
        return nullptr;
    }
    auto l = std::make_unique<Loaded>();
    auto size = static_cast<std::streamoff>(in.tellg());
    in.seekg(0);
    l->data.resize(size > 0 ? static_cast<size_t>(size) : 0);
    if (!l->data.empty()) in.read(reinterpret_cast<char*>(l->data.data()), size);
    // An index the file does not have gives a negative offset. Empty data skips the call, which
    // would read the font's header.
    int offset = l->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(l->data.data(), faces_[i].index);
    if (offset < 0 || !stbtt_InitFont(&l->info, l->data.data(), offset)) {
        Debug::LogWarning("[Font] Cannot read font " + faces_[i].path + " face " + std::to_string(faces_[i].index));
        return nullptr;
    }
    stbtt_GetFontVMetrics(&l->info, &l->ascent, &l->descent, &l->lineGap);
    // Scale for an em of one unit; callers multiply it by the size. With 2048 units per em, an
    // ascent of 1024 at size 32 comes to 16.
    l->emScale = stbtt_ScaleForMappingEmToPixels(&l->info, 1.0f);
    // Ownership passes to the raw pointer in loaded_, which the destructor deletes.
    loaded_[i] = l.release();
    return loaded_[i];
}

bool Font::HasAnyFace() {
    // Stops at the first face that loads, so later files stay unopened.
    for (int i = 0; i < static_cast<int>(faces_.size()); ++i)
        if (FaceAt(i)) return true;
    if (!warned_) {
        warned_ = true;
        Debug::LogWarning("[Font] No readable font; text is measured with fallback metrics");
    }
    return false;
}

int Font::FaceFor(uint32_t cp) {
    for (int i = 0; i < static_cast<int>(faces_.size()); ++i) {
        // The big CJK collection loads only when a character needs it.
        Loaded* l = FaceAt(i);
        // Glyph 0 means that the face lacks the character. Returning at the first match keeps
        // later faces unloaded, whereas a character that no face has makes every face load.
        if (l && l->Glyph(cp) != 0) return i;
    }
    return -1;
}

float Font::Ascent(float size) {
    // The value comes from the first face that loads, not from the face of a given character.
    // Descent and LineHeight choose the same way, so all three describe one face.
    Loaded* l = HasAnyFace() ? FaceAt(0) : nullptr;
    if (!l) {
        for (int i = 0; i < static_cast<int>(faces_.size()) && !l; ++i) l = FaceAt(i);
    }
    return l ? l->ascent * l->emScale * size : 0.8f * size;
}

float Font::Descent(float size) {
    Loaded* l = nullptr;
    for (int i = 0; i < static_cast<int>(faces_.size()) && !l; ++i) l = FaceAt(i);
    return l ? l->descent * l->emScale * size : -0.2f * size;
}

float Font::LineHeight(float size) {
    Loaded* l = nullptr;
    for (int i = 0; i < static_cast<int>(faces_.size()) && !l; ++i) l = FaceAt(i);
    if (!l) {
        // Called only for its one-time warning; the result is not needed here.
        HasAnyFace();
        return 1.15f * size;
    }
    // Descent is negative, so subtracting it adds its depth: 800, -200 and a gap of 100 make 1100
    // units, or 22 at size 20 with 1000 units per em.
    return (l->ascent - l->descent + l->lineGap) * l->emScale * size;
}

float Font::Advance(uint32_t cp, float size) {
    int face = FaceFor(cp);
    // When no face has the character, the first face is used with glyph 0, so the width is that of
    // its missing glyph.
    Loaded* l = FaceAt(face < 0 ? 0 : face);
    if (!l) {
        HasAnyFace();
        // Without a face, code points from 0x2E80 up advance a full em and the others 0.55 of it:
        // 20 against 11 at size 20.
        return (cp >= 0x2E80 ? 1.0f : 0.55f) * size;
    }
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&l->info, face < 0 ? 0 : l->Glyph(cp), &advance, &bearing);
    return advance * l->emScale * size;
}

bool Font::RasterizeGlyph(uint32_t cp, float size, GlyphBitmap& out) {
    out = GlyphBitmap{};
    int face = FaceFor(cp);
    Loaded* l = face < 0 ? nullptr : FaceAt(face);
    // Written as !(size > 0) so that NaN is refused along with zero and negative sizes. The result
    // was cleared above, so a refusal leaves it empty.
    if (!l || !(size > 0) || size > 1024) return false;
    float scale = l->emScale * size;
    int glyph = l->Glyph(cp);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&l->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    out.offsetX = x0;
    out.offsetY = y0;
    out.width = std::max(0, x1 - x0);
    out.height = std::max(0, y1 - y0);
    // A glyph with nothing to draw, such as a space, is a success with no coverage.
    if (out.width == 0 || out.height == 0) return true;
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    // The stride equals the width, so rows are packed without padding, matching the size of the
    // buffer above.
    stbtt_MakeGlyphBitmap(&l->info, out.coverage.data(), out.width, out.height, out.width, scale, scale, glyph);
    return true;
}

}  // namespace engine::ui
