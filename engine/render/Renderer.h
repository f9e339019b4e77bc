#pragma once
// The GL renderer: draws what the render world lists, from Camera::main(), into the GL context
// of the open window (engine/render/Window.h). Without a window (headless runs, most tests) it
// draws nothing and costs nothing. Meshes and figure parts are drawn instanced, one call per
// shape and material (and level of detail); sprites, particles and lines are batched by
// texture and material; the sun's shadow map is one more pass, one call per shape. What the
// graphics quality asks for (RenderQuality) is set by whoever owns the setting. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Texture.h"

namespace engine {

class Window;
class GLBackend;
class ImGuiOverlay;

struct RenderStats {
    int drawCalls = 0;  // all passes
    int triangles = 0;  // all passes
    int instances = 0;  // meshes, figure parts, impostors, sprites and particles drawn
    int culled = 0;     // meshes, figures and flat figures outside the view
    // Figures in view by the level they are drawn at (one fading between two counts as the new).
    int figuresFull = 0;
    int figuresReduced = 0;
    int figuresImpostor = 0;
    int figuresHidden = 0;  // beyond the draw distance
    int impostorsBaked = 0;  // pictures drawn into the atlas this frame (their calls not counted above)
    // The sun's shadow pass (part of the totals above).
    int shadowDrawCalls = 0;
    int shadowTriangles = 0;
    int shadowCasters = 0;
};

// A textured rectangle in screen pixels (origin bottom-left), drawn over the world: the UI.
// With `shaped`, the four corners (a triangle repeats its last) and their uvs are drawn instead
// of the rectangle: a piece of a radial fill.
struct ScreenQuad {
    Vector2 min{0, 0};
    Vector2 max{0, 0};
    Vector2 uvMin{0, 0};
    Vector2 uvMax{1, 1};
    Color color = Color::White();
    TexturePtr texture;  // null: plain colour
    bool shaped = false;
    std::array<Vector2, 4> corners{};
    std::array<Vector2, 4> cornerUVs{};
};

// A textured rectangle in the world: the unit quad (1 x 1, facing -Z) through `model`, unlit,
// alpha blended and fogged, drawn after the sprites (3D text glyphs).
struct WorldQuad {
    Matrix4x4 model{1.0f};
    Vector2 uvMin{0, 0};
    Vector2 uvMax{1, 1};
    Color color = Color::White();
    TexturePtr texture;
};

class RendererModule final : public EngineModule {
public:
    static constexpr int kOrder = 1500;
    static constexpr HookMask kHooks = Hooks(EngineHook::Render);

    RendererModule();
    ~RendererModule() override;

    static RendererModule& Get();
    static RendererModule* Find();

    void OnRender() override;
    void OnShutdown() override;

    // A GL context is current and drawing happens.
    bool hasContext() const { return backend_ != nullptr; }
    // The frame is drawn on every Render hook; off, the hook does nothing (e.g. a paused
    // minimised window).
    bool enabled = true;
    // Draws triangle edges only (debug view).
    bool wireframe = false;

    // Levels of detail and shadows; a new engine starts at High.
    const RenderQuality& quality() const { return quality_; }
    // A graphics quality level, 0 Low .. 3 Ultra (RenderQuality::ForLevel); the same level
    // again keeps any settings given since.
    void SetQualityLevel(int level);
    void SetQuality(const RenderQuality& quality) { quality_ = quality; }

    // Rectangles to draw over this frame's world, in order (later ones on top); emptied after
    // each drawn frame. Whoever lays out the UI fills it before the Render hook reaches 1500.
    std::vector<ScreenQuad>& screenQuads() { return screenQuads_; }
    // The same for rectangles in the world.
    std::vector<WorldQuad>& worldQuads() { return worldQuads_; }

    // Draws one frame now into the current framebuffer (the hook calls this). False without a
    // context or a main camera (the frame is then cleared to black).
    bool RenderFrame();
    const RenderStats& stats() const { return stats_; }
    // Issues the last frame's GL calls again from its built lists (no world walk) and returns
    // their CPU time in ms: the bare cost a frame cannot go below. -1 without a context.
    double ReplayLastFrame();
    // Waits until the GPU (Mesa's software rasteriser) has drawn everything issued.
    void Finish();
    // CPU time of the last frame's build and submit, and of the GL calls alone, in ms.
    double lastBuildMilliseconds() const { return buildMs_; }
    double lastSubmitMilliseconds() const { return submitMs_; }

    // The last drawn frame, RGBA8, rows from the top. Empty without a context.
    std::vector<uint8_t> ReadPixels(int& width, int& height) const;
    // Writes the last drawn frame as a PNG; false (with a logged error) when it cannot.
    bool SaveScreenshot(const std::string& path) const;

    // Called by the window that owns the context.
    void AttachContext(Window* window);
    void DetachContext(Window* window);
    // An event (a `const SDL_Event*`) the window read, for the debug overlay while it shows.
    // True when the overlay keeps it (a click on its panel): the game should not see it.
    bool HandleWindowEvent(const void* sdlEvent);
    Window* window() const { return window_; }

private:
    std::unique_ptr<GLBackend> backend_;
    std::unique_ptr<ImGuiOverlay> overlay_;
    Window* window_ = nullptr;
    RenderStats stats_;
    RenderQuality quality_ = RenderQuality::ForLevel(2);
    std::vector<ScreenQuad> screenQuads_;
    std::vector<WorldQuad> worldQuads_;
    std::vector<Vector3> navTriangles_;
    std::vector<Vector3> navEdges_;
    int navFetchedFrame_ = -1000;
    int frame_ = 0;
    double buildMs_ = 0;
    double submitMs_ = 0;
};

}  // namespace engine
