// The SDL2 window with its GL 3.3 core context; F11, resizes, focus and minimise.
#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <array>
#include <cstdlib>
#include <epoxy/gl.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
SDL_Window* W(void* p) { return static_cast<SDL_Window*>(p); }

// SDL's video stays up once started: shutting it down unloads the GL driver, whose own
// allocations then read as leaks, and a later window would load it all again. It restarts only
// to switch between the off-screen driver and a real display.
bool g_videoUp = false;
bool g_videoOffscreen = false;

// Mesa's exit handler unloads the GL driver before leak checkers run, so its last allocations
// read as leaks from an unknown module. Pinning every library loaded with the context keeps the
// driver mapped until the process ends.
void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

void StopVideo() {
    if (g_videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoUp = false;
}

bool StartVideo(bool offscreen) {
    if (g_videoUp && g_videoOffscreen == offscreen) return true;
    if (g_videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoUp = false;
    const char* driver = nullptr;
    if (offscreen) driver = "offscreen";
    // Without a Wayland session, probing Wayland only prints a complaint of its own.
    else if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY")) driver = "x11,kmsdrm";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    g_videoUp = true;
    g_videoOffscreen = offscreen;
    return true;
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowDef& def, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::unique_ptr<Window>();
    };
    if (!StartVideo(def.offscreen))
        return fail(std::string(def.offscreen ? "no off-screen video: " : "no display: ") + SDL_GetError());
    std::unique_ptr<Window> w(new Window());
    const char* driver = SDL_GetCurrentVideoDriver();
    w->driver_ = driver ? driver : "";
    w->offscreen_ = w->driver_ == "offscreen";
    // SDL falls back to drivers that show nothing when no display exists.
    if (!def.offscreen && (w->offscreen_ || w->driver_ == "dummy")) {
        StopVideo();  // a headless run leaves SDL alone
        return fail("no display (video driver \"" + w->driver_ + "\")");
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (def.offscreen) flags |= SDL_WINDOW_HIDDEN;
    if (def.fullScreen && !def.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* sw = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      std::max(def.width, 1), std::max(def.height, 1), flags);
    if (!sw) {
        std::string why = std::string("cannot open a window: ") + SDL_GetError();
        StopVideo();
        return fail(why);
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(sw);
    if (!ctx) {
        std::string why = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        SDL_DestroyWindow(sw);
        return fail(why);
    }
    PinLoadedLibraries();
    w->window_ = sw;
    w->context_ = ctx;
    w->fullScreen_ = def.fullScreen && !def.offscreen;
    SDL_GL_MakeCurrent(sw, ctx);
    if (!w->offscreen_) SDL_GL_SetSwapInterval(def.vsync ? 1 : 0);
    w->Resized();
    if (Engine::TryCurrent()) RendererModule::Get().AttachContext(w.get());
    return w;
}

Window::~Window() {
    if (RendererModule* r = RendererModule::Find()) r->DetachContext(this);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(W(window_));
}

void Window::Resized() {
    SDL_GL_GetDrawableSize(W(window_), &width_, &height_);
    width_ = std::max(width_, 1);
    height_ = std::max(height_, 1);
    if (RenderWorld* rw = RenderWorld::Find()) rw->SetScreenSize(width_, height_);
    Screen::SetSize(width_, height_);
}

void Window::SetFullScreen(bool on) {
    if (offscreen_ || on == fullScreen_) return;
    if (SDL_SetWindowFullscreen(W(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullScreen_ = on;
    Screen::SetFullScreen(fullScreen_);
    Resized();
}

bool Window::relativeMouseMode() const { return !offscreen_ && SDL_GetRelativeMouseMode() == SDL_TRUE; }

void Window::SetRelativeMouseMode(bool on) {
    if (offscreen_) return;
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

bool Window::PollEvents() {
    SDL_PumpEvents();
    // Keys, mouse, pads and touches stay in the queue for the input module (its Input phase);
    // here they are only looked at: F11, F3, and the debug overlay's clicks and keys.
    std::array<SDL_Event, 64> seen;
    RendererModule* renderer = RendererModule::Find();
    for (auto [first, last] : {std::pair<Uint32, Uint32>{SDL_KEYDOWN, SDL_TEXTINPUT}, {SDL_MOUSEMOTION, SDL_MOUSEWHEEL}}) {
        int n = SDL_PeepEvents(seen.data(), static_cast<int>(seen.size()), SDL_PEEKEVENT, first, last);
        for (int i = 0; i < n; ++i) {
            const SDL_Event& ev = seen[static_cast<size_t>(i)];
            if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
                if (ev.key.keysym.sym == SDLK_F11) SetFullScreen(!fullScreen_);
                if (ev.key.keysym.sym == SDLK_F3) DebugOverlay::Toggle();
            }
            if (renderer) renderer->HandleWindowEvent(&ev);
        }
    }

    // Code may ask for full screen through Screen as well.
    if (Screen::fullScreen() != fullScreen_) SetFullScreen(Screen::fullScreen());

    Engine* engine = Engine::TryCurrent();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_SYSWMEVENT) > 0) {
        if (e.type == SDL_QUIT) {
            closeRequested_ = true;
            continue;
        }
        if (e.type != SDL_WINDOWEVENT) continue;
        switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: Resized(); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (engine) engine->SendApplicationFocus(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (engine) engine->SendApplicationFocus(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!minimised_ && engine) engine->SendApplicationPause(true);
                minimised_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (minimised_ && engine) engine->SendApplicationPause(false);
                minimised_ = false;
                break;
            case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
        }
    }
    // Nobody reads text, drop or device events; they would only pile up.
    SDL_FlushEvents(SDL_TEXTEDITING, SDL_TEXTEDITING);
    SDL_FlushEvents(SDL_TEXTINPUT, SDL_KEYMAPCHANGED);
    SDL_FlushEvents(SDL_TEXTEDITING_EXT, SDL_TEXTEDITING_EXT);
    SDL_FlushEvents(SDL_CLIPBOARDUPDATE, SDL_RENDER_DEVICE_RESET);
    return !closeRequested_;
}

void Window::Present() { SDL_GL_SwapWindow(W(window_)); }

}  // namespace engine
