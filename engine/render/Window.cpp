// The SDL2 window with its GL 3.3 core context; the one reader of SDL's events (F11, F3, resizes,
// focus and minimise here, the rest handed to the debug overlay and the input module).
#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <array>
#include <cstdlib>
#include <epoxy/gl.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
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
    Input::SetSdlQueueOwnedByWindow(true);
    return w;
}

Window::~Window() {
    Input::SetSdlQueueOwnedByWindow(false);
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
    // The one reader of SDL's queue: each event is taken once and handed to the window's own
    // handling, the debug overlay and the input module's next snapshot. Whatever arrives after
    // this read waits in the queue for the next one.
    RendererModule* renderer = RendererModule::Find();
    Engine* engine = Engine::TryCurrent();
    SDL_PumpEvents();
    // A captured mouse points at nothing on screen: then the game has every event, whatever the
    // overlay's hidden pointer happens to be over.
    const bool captured = relativeMouseMode();
    std::array<SDL_Event, 64> events;
    for (;;) {
        const int n =
            SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = 0; i < n; ++i) {
            const SDL_Event& e = events[static_cast<size_t>(i)];
            HandleEvent(e, engine);
            const bool overlayKeeps = renderer && renderer->HandleWindowEvent(&e) && !captured;
            if (!overlayKeeps) Input::HandleSdlEvent(e);
        }
        if (n < static_cast<int>(events.size())) break;
    }
    // Code may ask for full screen through Screen as well.
    if (Screen::fullScreen() != fullScreen_) SetFullScreen(Screen::fullScreen());
    return !closeRequested_;
}

void Window::HandleEvent(const SDL_Event& e, Engine* engine) {
    if (e.type == SDL_QUIT) {
        closeRequested_ = true;
        return;
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (e.key.keysym.sym == SDLK_F11) SetFullScreen(!fullScreen_);
        if (e.key.keysym.sym == SDLK_F3) DebugOverlay::Toggle();
        return;
    }
    if (e.type != SDL_WINDOWEVENT) return;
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

void Window::Present() { SDL_GL_SwapWindow(W(window_)); }

}  // namespace engine
