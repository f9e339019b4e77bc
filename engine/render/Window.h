#pragma once
// The desktop window and its GL 3.3 context (SDL2). Opening it attaches the renderer of the
// running engine; closing it detaches it. An off-screen window (SDL's "offscreen" driver, Mesa's
// software GL) draws without any display, for screenshots and tests. Focus loss and minimising
// reach the engine as application focus and pause notifications. The window is the one reader
// of SDL's event queue while it is open: it hands each event once to the debug overlay and to
// the input module (Input::HandleSdlEvent). Main thread only.

#include <memory>
#include <string>

union SDL_Event;

namespace engine {

class Engine;

struct WindowDef {
    std::string title = "Grimfield";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool fullScreen = false;
    // Draw without a display (hidden window on the offscreen driver).
    bool offscreen = false;
    // A PNG shown as the window's icon; empty or unreadable (logged): SDL's default.
    std::string iconFile;
    // Open at the size, position and full-screen state kept in the preference store (values
    // that no longer fit a display are replaced by the ones above), and keep them there with
    // SaveGeometry.
    bool rememberGeometry = false;
    // The window's class (X11) and app id (Wayland), which desktops match to the desktop entry.
    std::string appId;
};

// The preference keys of a remembered window.
struct WindowGeometryKeys {
    static constexpr const char* kX = "window.x";
    static constexpr const char* kY = "window.y";
    static constexpr const char* kWidth = "window.width";
    static constexpr const char* kHeight = "window.height";
    static constexpr const char* kFullScreen = "window.fullScreen";
};

class Window {
public:
    // Null when no window can be opened; *error then says why (e.g. no display).
    static std::unique_ptr<Window> Open(const WindowDef& def, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Reads every pending event: handles the window's own (F11 full screen, F3 debug overlay,
    // resizes, focus, minimise, close) and hands each to the debug overlay and, unless the
    // overlay keeps it, to the input module's next snapshot. False once the window was asked to
    // close. Call once a frame, right before Engine::Step.
    bool PollEvents();
    // Shows the drawn frame.
    void Present();
    // With rememberGeometry: puts the window's size and position (as last seen out of full
    // screen) and its full-screen state into the preference store, which writes them when the
    // application quits. Call before the quit notification.
    void SaveGeometry();

    int width() const { return width_; }   // drawable pixels
    int height() const { return height_; }
    bool isOffscreen() const { return offscreen_; }
    bool isFullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on);
    bool closeRequested() const { return closeRequested_; }
    // Relative mouse mode: the cursor hides and stays put, motion arrives as deltas (mouse look).
    // Never on an offscreen window.
    bool relativeMouseMode() const;
    void SetRelativeMouseMode(bool on);
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    const std::string& videoDriver() const { return driver_; }
    // The SDL_Window* and SDL_GLContext, for the render module's own use.
    void* nativeWindow() const { return window_; }
    void* nativeContext() const { return context_; }

private:
    Window() = default;
    void Resized();
    void NoteWindowedGeometry();
    void HandleEvent(const SDL_Event& e, Engine* engine);

    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    int width_ = 0;
    int height_ = 0;
    bool offscreen_ = false;
    bool fullScreen_ = false;
    bool closeRequested_ = false;
    bool minimised_ = false;
    bool rememberGeometry_ = false;
    // Out of full screen: where the window was and how large (screen coordinates).
    int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
    std::string driver_;
};

}  // namespace engine
