// The renderer module: draws the world into the window's context once a frame, reads frames
// back for screenshots.
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Window.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/internal/GLBackend.h"
#include "engine/render/internal/ImGuiOverlay.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace engine {

// Defined here rather than in the header because the unique_ptr members need GLBackend and
// ImGuiOverlay as complete types.
RendererModule::RendererModule() = default;
// OnShutdown may already have run; resetting empty pointers does nothing, so a second pass is
// harmless.
RendererModule::~RendererModule() { OnShutdown(); }

RendererModule& RendererModule::Get() { return Engine::Current().Module<RendererModule>(); }

RendererModule* RendererModule::Find() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindModule<RendererModule>() : nullptr;
}

// Whatever an earlier context left is dropped first. If the backend fails to start, window_ stays
// set while backend_ is null, so drawing code has to test backend_ and not the window alone.
void RendererModule::AttachContext(Window* window) {
    overlay_.reset();
    backend_.reset();
    window_ = window;
    // Held in a local until ok() passes, so a non-null backend_ means one that started;
    // hasContext() relies on this.
    auto backend = std::make_unique<GLBackend>();
    if (!backend->ok()) {
        Debug::LogError("[Renderer] the GL backend could not start; nothing will be drawn");
        return;
    }
    backend_ = std::move(backend);
    overlay_ = std::make_unique<ImGuiOverlay>(static_cast<SDL_Window*>(window->nativeWindow()), window->nativeContext());
    Debug::Log(std::string("[Renderer] drawing with ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", GL " +
               reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

// Only the attached window can detach: a call from another one leaves the current backend in
// place.
void RendererModule::DetachContext(Window* window) {
    if (window_ != window) return;
    overlay_.reset();
    backend_.reset();  // the context is still current: GL objects go with it
    window_ = nullptr;
}

void RendererModule::OnShutdown() {
    overlay_.reset();
    backend_.reset();
    window_ = nullptr;
}

void RendererModule::SetQualityLevel(int level) {
    RenderQuality q = RenderQuality::ForLevel(level);
    if (q.level != quality_.level) quality_ = q;
}

void RendererModule::OnRender() {
    if (enabled && backend_) RenderFrame();
}

bool RendererModule::RenderFrame() {
    if (!backend_ || !window_) return false;
    RenderWorld& world = RenderWorld::Get();
    world.SetScreenSize(window_->width(), window_->height());
    Camera* camera = Camera::main();
    if (!camera) {
        // The quads are dropped here too, or a UI that adds some each frame would pile them up
        // until a camera appears. frame_ does not advance on this path.
        screenQuads_.clear();
        worldQuads_.clear();
        glViewport(0, 0, window_->width(), window_->height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stats_ = {};
        return false;
    }
    backend_->Render(world, camera, quality_, worldQuads_, screenQuads_, window_->width(), window_->height(), wireframe, stats_, buildMs_,
                     submitMs_);
    screenQuads_.clear();
    worldQuads_.clear();
    ++frame_;
    if (overlay_) {
        // The mesh view stays on with the panel hidden, so the level can be seen through it.
        if (DebugOverlay::navMeshView() && DebugOverlay::navMeshSource()) {
            // The mesh changes rarely; read it twice a second. Edges lift a little off the ground.
            if (frame_ - navFetchedFrame_ >= 30) {
                // Counted in drawn frames, so 30 is half a second at 60 frames a second.
                // navFetchedFrame_ starts at -1000, so the first frame with the view on fetches at
                // once (1 + 1000 >= 30).
                navFetchedFrame_ = frame_;
                navTriangles_.clear();
                DebugOverlay::navMeshSource()(navTriangles_);
                navEdges_.clear();
                const Vector3 lift{0, 0.05f, 0};
                // Three points make a triangle and give three edges, six points in navEdges_; for
                // e = 2, (2 + 1) % 3 = 0 closes the loop. Leftover points short of a triangle are
                // skipped: with 7 points, i = 6 fails 8 < 7.
                for (size_t i = 0; i + 2 < navTriangles_.size(); i += 3)
                    for (int e = 0; e < 3; ++e) {
                        navEdges_.push_back(navTriangles_[i + static_cast<size_t>(e)] + lift);
                        navEdges_.push_back(navTriangles_[i + static_cast<size_t>((e + 1) % 3)] + lift);
                    }
            }
            backend_->DrawLines(navEdges_, {0.1f, 1.0f, 0.3f, 1}, stats_);
        }
        // Drawn last, so the panel lies over the world and the mesh lines.
        if (DebugOverlay::visible()) overlay_->Draw(*this);
    }
    return true;
}

double RendererModule::ReplayLastFrame() {
    if (!backend_) return -1;
    // Works on a copy, so stats() still describes the real frame after a replay.
    RenderStats s = stats_;
    auto t0 = std::chrono::steady_clock::now();
    backend_->ReplaySubmit(s);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void RendererModule::Finish() {
    if (backend_) glFinish();
}

bool RendererModule::HandleWindowEvent(const void* sdlEvent) {
    return overlay_ && DebugOverlay::visible() && overlay_->ProcessEvent(*static_cast<const SDL_Event*>(sdlEvent));
}

std::vector<uint8_t> RendererModule::ReadPixels(int& width, int& height) const {
    width = height = 0;
    if (!backend_ || !window_) return {};
    width = window_->width();
    height = window_->height();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows must be packed tightly to match the buffer. With an alignment of 8 left set elsewhere,
    // a 3 pixel row of 12 bytes would be padded to 16 and overrun it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; images top-down.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from both ends inward; with 5 rows, 0 and 4 then 1 and 3 change places, and row 2
    // stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
    return pixels;
}

bool RendererModule::SaveScreenshot(const std::string& path) const {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = ReadPixels(w, h);
    if (pixels.empty()) {
        Debug::LogError("[Renderer] no frame to save to " + path + ": nothing is drawn without a window");
        return false;
    }
    // Alpha is every fourth byte, from index 3. Values left in the framebuffer would otherwise
    // show up as transparency in the PNG.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the frame is opaque
    if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4)) {
        Debug::LogError("[Renderer] could not write the screenshot " + path);
        return false;
    }
    Debug::Log("[Renderer] screenshot written to " + path);
    return true;
}

}  // namespace engine
