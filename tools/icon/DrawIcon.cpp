// grimfield-icon OUTDIR: draws the game's icon at each size the desktop asks for into
// OUTDIR/grimfield-<size>.png. The output is the same on every run (plain arithmetic, square
// roots only, stb's own PNG encoder), so the committed pictures can be checked against it.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/drawing/Drawing.h"

namespace {

using namespace drawing;

// One sample of the picture at (x, y) in [0, 1]², y down. `px` is one pixel in these units,
// so thin lines stay at least a pixel wide in the small sizes.
Rgba Sample(float x, float y, float px) {
    if (Box(x, y, 0.5f, 0.5f, 0.5f - 0.03f, 0.5f - 0.03f, 0.17f) > 0) return {0, 0, 0, 0};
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

Picture Draw(int size) {
    return Render(size, size, size <= 64 ? 8 : 4, Sample);  // samples per side of a pixel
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
        const std::string file = (dir / ("grimfield-" + std::to_string(size) + ".png")).string();
        if (!WritePng(Draw(size), file)) {
            std::fprintf(stderr, "grimfield-icon: cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    return 0;
}
