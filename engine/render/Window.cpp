// The SDL2 window with its GL 3.3 core context, its icon and remembered geometry; the one reader
// of SDL's events (F11, F3, resizes, focus and minimise here, the rest handed to the debug overlay
// and the input module).
#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <epoxy/gl.h>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Preferences.h"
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
// A remembered window smaller than this is taken for a mistake.
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 180;
// Part of a remembered window that must lie on a display for its position to be kept.
constexpr int kMinVisible = 64;
// Positions beyond this are nonsense (and would overflow SDL's rectangle sums).
constexpr int kMaxCoordinate = 1 << 20;
constexpr int kUnknown = INT_MIN;

struct Geometry {
    int x = kUnknown, y = kUnknown;  // kUnknown: centred
    int width = 0, height = 0;
    bool fullScreen = false;
};

std::vector<SDL_Rect> UsableDisplays() {
    std::vector<SDL_Rect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) displays.push_back(r);
    }
    return displays;
}

// The geometry kept in the preference store, or the definition's where a value is missing or
// no longer fits the displays (a monitor unplugged, a hand-edited file).
Geometry RestoreGeometry(const WindowDef& def) {
    Geometry g;
    g.width = def.width;
    g.height = def.height;
    g.fullScreen = def.fullScreen;
    if (!def.rememberGeometry) return g;
    using K = WindowGeometryKeys;
    if (Preferences::HasKey(K::kFullScreen)) g.fullScreen = Preferences::GetInt(K::kFullScreen, 0) != 0;
    const std::vector<SDL_Rect> displays = UsableDisplays();
    int maxW = 0, maxH = 0;
    for (const SDL_Rect& d : displays) {
        maxW = std::max(maxW, d.w);
        maxH = std::max(maxH, d.h);
    }
    const int w = Preferences::GetInt(K::kWidth, 0), h = Preferences::GetInt(K::kHeight, 0);
    if (w >= kMinWidth && h >= kMinHeight) {
        g.width = maxW > 0 ? std::min(w, maxW) : w;
        g.height = maxH > 0 ? std::min(h, maxH) : h;
    } else if (Preferences::HasKey(K::kWidth) || Preferences::HasKey(K::kHeight)) {
        Debug::LogWarning("[Window] Remembered size " + std::to_string(w) + "x" + std::to_string(h) +
                          " is too small; using " + std::to_string(g.width) + "x" + std::to_string(g.height));
    }
    if (!Preferences::HasKey(K::kX) || !Preferences::HasKey(K::kY)) return g;
    const int x = Preferences::GetInt(K::kX, 0), y = Preferences::GetInt(K::kY, 0);
    bool visible = false;
    if (std::abs(x) < kMaxCoordinate && std::abs(y) < kMaxCoordinate) {
        const SDL_Rect window{x, y, g.width, g.height};
        for (const SDL_Rect& d : displays) {
            SDL_Rect seen;
            if (SDL_IntersectRect(&window, &d, &seen) && seen.w >= std::min(kMinVisible, g.width) &&
                seen.h >= std::min(kMinVisible, g.height))
                visible = true;
        }
    }
    if (visible) {
        g.x = x;
        g.y = y;
    } else {
        Debug::Log("[Window] Remembered position " + std::to_string(x) + ", " + std::to_string(y) +
                   " is off every display; centring the window");
    }
    return g;
}

// A missing or unreadable icon leaves SDL's default: the game runs the same without it.
void SetIcon(SDL_Window* window, const std::string& file) {
    // stb's flip is a global switch the sprite loader turns on for its textures.
    stbi_set_flip_vertically_on_load(0);
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        Debug::LogWarning("[Window] Cannot read the icon " + file + ": " +
                          (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason"));
        return;
    }
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
    stbi_image_free(pixels);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowDef& def, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::unique_ptr<Window>();
    };
    if (!def.appId.empty()) {
        // Read by SDL when it makes the window; a value the user set wins.
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", def.appId.c_str(), 0);
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", def.appId.c_str(), 0);
    }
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
    const Geometry g = RestoreGeometry(def);
    const bool fullScreen = g.fullScreen && !def.offscreen;
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* sw = SDL_CreateWindow(def.title.c_str(), g.x == kUnknown ? SDL_WINDOWPOS_CENTERED : g.x,
                                      g.y == kUnknown ? SDL_WINDOWPOS_CENTERED : g.y, std::max(g.width, 1),
                                      std::max(g.height, 1), flags);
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
    w->fullScreen_ = fullScreen;
    Screen::SetFullScreen(fullScreen);  // else the next PollEvents would take it back
    w->rememberGeometry_ = def.rememberGeometry;
    w->windowedX_ = g.x;
    w->windowedY_ = g.y;
    w->windowedWidth_ = g.width;
    w->windowedHeight_ = g.height;
    if (!fullScreen) w->NoteWindowedGeometry();
    if (!def.iconFile.empty()) SetIcon(sw, def.iconFile);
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

void Window::NoteWindowedGeometry() {
    // A minimised or full-screen window's size is not the one the player gave it.
    if (SDL_GetWindowFlags(W(window_)) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowPosition(W(window_), &windowedX_, &windowedY_);
    SDL_GetWindowSize(W(window_), &windowedWidth_, &windowedHeight_);
}

void Window::SaveGeometry() {
    if (!rememberGeometry_ || !window_) return;
    if (!fullScreen_) NoteWindowedGeometry();
    using K = WindowGeometryKeys;
    if (windowedWidth_ > 0 && windowedHeight_ > 0) {
        Preferences::SetInt(K::kWidth, windowedWidth_);
        Preferences::SetInt(K::kHeight, windowedHeight_);
    }
    // Opened in full screen and never left it: where it would go is not known yet.
    if (windowedX_ != kUnknown && windowedY_ != kUnknown) {
        Preferences::SetInt(K::kX, windowedX_);
        Preferences::SetInt(K::kY, windowedY_);
    }
    Preferences::SetInt(K::kFullScreen, fullScreen_ ? 1 : 0);
}

void Window::SetFullScreen(bool on) {
    if (offscreen_ || on == fullScreen_) return;
    if (on) NoteWindowedGeometry();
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
