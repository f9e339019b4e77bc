#pragma once
// Font metrics for text layout, from TrueType/OpenType files read with stb_truetype. One
// logical font is a chain of faces: each character takes the first face that has a glyph for
// it, so Latin, Cyrillic and Vietnamese come from DejaVu Sans and Japanese, Korean and both
// Chinese scripts from Noto Sans CJK. The files are a setting (system font paths by default,
// or $GRIMFIELD_FONTS as a ':'-separated list, "path#index" for a face of a collection); faces
// load on first need. Without any readable face, fixed fallback metrics keep layout working
// (logged once). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace engine::ui {

// One glyph as 8-bit coverage, rows top-down, for the renderer's glyph atlas.
struct GlyphBitmap {
    int width = 0, height = 0;
    int offsetX = 0;  // from the pen position to the bitmap's left edge, pixels
    int offsetY = 0;  // from the baseline to the bitmap's top edge, pixels, downwards
    std::vector<uint8_t> coverage;
};

struct FontFace {
    std::string path;
    int index = 0;  // face inside a .ttc collection
};

class Font {
public:
    // The faces of the default font, in fallback order.
    static std::vector<FontFace> DefaultFaces();
    static void SetFaces(std::vector<FontFace> faces);
    static Font& Default();

    // Pixel metrics for a font size (the em size in canvas units).
    float Ascent(float size);
    float Descent(float size);  // negative, below the baseline
    float LineHeight(float size);
    float Advance(uint32_t codepoint, float size);
    // Index of the face that draws the codepoint (0 = first); -1 when none has it (the
    // first face's missing glyph is drawn then).
    int FaceFor(uint32_t codepoint);
    bool HasAnyFace();
    // The glyph the layout measured (same face choice), at `size` pixels. False when no face
    // can draw it; `out` is then empty. Whitespace gives true with an empty bitmap.
    bool RasterizeGlyph(uint32_t codepoint, float size, GlyphBitmap& out);
    const std::vector<FontFace>& faces() const { return faces_; }

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    explicit Font(std::vector<FontFace> faces);
    struct Loaded;
    Loaded* FaceAt(int i);
    std::vector<FontFace> faces_;
    std::vector<Loaded*> loaded_;
    std::vector<bool> tried_;
    bool warned_ = false;
};

}  // namespace engine::ui
