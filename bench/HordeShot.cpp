// grimfield-horde: draws the benchmark's horde off screen and writes it as a PNG, for the
// README's picture of a crowd, seen from above the player's start (--eye: from its eye), and
// prints what the last frame drew:
//   grimfield-horde [--figures N] [--quality 0..3] [--lod FULL REDUCED] [--frames N] [--eye] [--overlay] PATH
// (--overlay shows the F3 debug overlay; --lod sets the quality's level-of-detail distances, in metres, to compare the levels.)
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "bench/HordeScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/runtime/StandardModules.h"

namespace {

// Returns the exit code as well as printing, so a caller can write return Usage(). A bad command
// line ends with 2, while a window or screenshot that fails ends with 1.
int Usage() {
    std::cerr << "usage: grimfield-horde [--figures N] [--quality 0..3] [--lod FULL REDUCED] [--frames N] [--eye] [--overlay] PATH.png\n";
    return 2;
}

// Takes the text only if all of it is one decimal number within lo and hi: "12x" stops strtol at
// the x, and empty text leaves end at the start, so both are refused. A number too big for long
// comes back clamped to the limit of long, which the ranges used here also refuse. On failure out
// keeps its old value.
bool ReadInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int figures = 200, quality = 2, frames = 30;
    bench::HordeView view = bench::HordeView::Overlook;
    // -1 means --lod was not given; ReadInt accepts nothing below 0 for it, so 0 stays a usable
    // distance.
    int lodFull = -1, lodReduced = -1;
    bool overlay = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that lacks its value matches no branch below and, as it starts with a dash, is
        // not taken for the path either, so it ends in Usage.
        const bool hasValue = i + 1 < argc;
        if (a == "--figures" && hasValue) {
            if (!ReadInt(argv[++i], 0, 5000, figures)) return Usage();
        } else if (a == "--quality" && hasValue) {
            if (!ReadInt(argv[++i], 0, 3, quality)) return Usage();
        } else if (a == "--frames" && hasValue) {
            if (!ReadInt(argv[++i], 1, 10000, frames)) return Usage();
        } else if (a == "--lod" && i + 2 < argc) {
            // The || runs left to right, so the first ++i reads FULL and the second REDUCED.
            if (!ReadInt(argv[++i], 0, 10000, lodFull) || !ReadInt(argv[++i], 0, 10000, lodReduced)) return Usage();
        } else if (a == "--overlay") {
            overlay = true;
        } else if (a == "--eye") {
            view = bench::HordeView::Eye;
        } else if (!a.empty() && a[0] != '-' && path.empty()) {
            path = a;
        } else {
            return Usage();
        }
    }
    if (path.empty()) return Usage();
    engine::Debug::SetConsoleEnabled(false);
    engine::Engine engine;
    engine::InstallStandardModules(engine);
    engine::WindowDef def;
    def.offscreen = true;
    std::string why;
    auto window = engine::Window::Open(def, &why);
    if (!window) {
        std::cerr << "grimfield-horde: cannot open an off-screen window: " << why << "\n";
        return 1;
    }
    engine::RendererModule::Get().SetQualityLevel(quality);
    // Changes a copy of the chosen level's settings, so everything but the two distances stays as
    // that level has it. The reduced distance is never below the full one: --lod 30 10 gives 30
    // and 30.
    if (lodFull >= 0) {
        engine::RenderQuality q = engine::RendererModule::Get().quality();
        q.fullDetailDistance = static_cast<float>(lodFull);
        q.reducedDetailDistance = static_cast<float>(std::max(lodFull, lodReduced));
        engine::RendererModule::Get().SetQuality(q);
    }
    bench::Horde horde = bench::BuildHorde(figures, view);
    engine::DebugOverlay::SetVisible(overlay);
    // Time comes from the frame number, not a clock, so the final pose depends only on --frames:
    // the default 30 ends at 29/60, about 0.48 s. Posing comes before the step so that the step
    // works with this frame's limbs.
    for (int i = 0; i < frames; ++i) {
        horde.Pose(static_cast<float>(i) / 60.0f);
        engine.Step(1.0f / 60);
    }
    engine::RendererModule& renderer = engine::RendererModule::Get();
    if (!renderer.SaveScreenshot(path)) return 1;
    const engine::RenderStats& s = renderer.stats();
    std::cout << path << ": " << s.drawCalls << " draw calls (" << s.shadowDrawCalls << " for shadows), " << s.triangles
              << " triangles; figures full " << s.figuresFull << ", reduced " << s.figuresReduced << ", impostor "
              << s.figuresImpostor << ", hidden " << s.figuresHidden << ", outside the view " << s.culled << "\n";
    return 0;
}
