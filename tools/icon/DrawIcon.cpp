// grimfield-icon OUTDIR: draws the game's icon at each size the desktop asks for into
// OUTDIR/grimfield-<size>.png. The output is the same on every run (plain arithmetic, square
// roots only, stb's own PNG encoder), so the committed pictures can be checked against it.

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba Hex(unsigned v, float a = 1) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}

Rgba Mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Paints `top` over `base` where `inside` holds.
Rgba Over(Rgba base, Rgba top) {
    const float a = top.a + base.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto ch = [&](float t, float b) { return (t * top.a + b * base.a * (1 - top.a)) / a; };
    return {ch(top.r, base.r), ch(top.g, base.g), ch(top.b, base.b), a};
}

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Distance from (px, py) to the segment a-b.
float Segment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return Length(px - ax - dx * t, py - ay - dy * t);
}

// Signed distance to a rounded square filling [m, 1-m] with corner radius r.
float RoundedSquare(float x, float y, float m, float r) {
    const float qx = std::abs(x - 0.5f) - (0.5f - m - r), qy = std::abs(y - 0.5f) - (0.5f - m - r);
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// One sample of the picture at (x, y) in [0, 1]², y down. `px` is one pixel in these units,
// so thin lines stay at least a pixel wide in the small sizes.
Rgba Sample(float x, float y, float px) {
    if (RoundedSquare(x, y, 0.03f, 0.17f) > 0) return {0, 0, 0, 0};
    const float horizon = 0.64f;
    Rgba c = y < horizon ? Mix(Hex(0x2b1633), Hex(0xc4532a), y / horizon)
                         : Mix(Hex(0x24331b), Hex(0x0c1209), (y - horizon) / (1 - horizon));
    // A low moon behind the field.
    if (Length(x - 0.72f, y - 0.30f) < 0.12f) c = Hex(0xf2e2b0);
    // Furrows running to the horizon.
    if (y > horizon) {
        const float line = std::max(0.012f, 0.6f * px);
        for (int i = -3; i <= 3; ++i) {
            if (Segment(x, y, 0.5f + i * 0.07f, horizon, 0.5f + i * 0.45f, 1.05f) < line * (y - horizon) / (1 - horizon) + 0.002f)
                c = Over(c, Hex(0x060904, 0.8f));
        }
    }
    // A figure on the horizon, arms out.
    const Rgba figure = Hex(0x120b0c);
    if (Length(x - 0.5f, y - 0.43f) < 0.05f || Segment(x, y, 0.5f, 0.50f, 0.5f, 0.66f) < 0.05f ||
        Segment(x, y, 0.5f, 0.52f, 0.33f, 0.50f) < std::max(0.022f, 0.6f * px) ||
        Segment(x, y, 0.5f, 0.52f, 0.67f, 0.50f) < std::max(0.022f, 0.6f * px) ||
        Segment(x, y, 0.48f, 0.64f, 0.44f, 0.76f) < 0.025f || Segment(x, y, 0.52f, 0.64f, 0.57f, 0.76f) < 0.025f)
        c = figure;
    // The crosshair over it, with a dark edge so it reads on both sky and field.
    const float stroke = std::max(0.03f, 0.75f * px);
    const float ring = std::abs(Length(x - 0.5f, y - 0.5f) - 0.27f);
    float cross = 1e9f;
    cross = std::min(cross, Segment(x, y, 0.5f, 0.13f, 0.5f, 0.30f));
    cross = std::min(cross, Segment(x, y, 0.5f, 0.70f, 0.5f, 0.87f));
    cross = std::min(cross, Segment(x, y, 0.13f, 0.5f, 0.30f, 0.5f));
    cross = std::min(cross, Segment(x, y, 0.70f, 0.5f, 0.87f, 0.5f));
    const float d = std::min(ring, cross);
    if (d < stroke + std::max(0.012f, 0.5f * px)) c = Over(c, Hex(0x000000, 0.55f));
    if (d < stroke) c = Hex(0xf5efe4);
    return c;
}

std::vector<unsigned char> Draw(int size) {
    const int ss = size <= 64 ? 8 : 4;  // samples per side of a pixel
    const float px = 1.0f / size;
    std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4);
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sj = 0; sj < ss; ++sj) {
                for (int si = 0; si < ss; ++si) {
                    const Rgba s = Sample((i + (si + 0.5f) / ss) * px, (j + (sj + 0.5f) / ss) * px, px);
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            }
            unsigned char* p = &out[(static_cast<size_t>(j) * size + i) * 4];
            auto byte = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
            p[0] = a > 0 ? byte(r / a) : 0;
            p[1] = a > 0 ? byte(g / a) : 0;
            p[2] = a > 0 ? byte(b / a) : 0;
            p[3] = byte(a / (ss * ss));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: grimfield-icon OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const auto pixels = Draw(size);
        const std::string file = (dir / ("grimfield-" + std::to_string(size) + ".png")).string();
        if (!stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4)) {
            std::fprintf(stderr, "grimfield-icon: cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    return 0;
}
