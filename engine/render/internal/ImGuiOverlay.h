#pragma once
// The overlay's ImGui context and SDL/GL3 backends, made while the window's context is current.

#include <SDL2/SDL.h>

#include <deque>
#include <mutex>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;

class ImGuiOverlay {
public:
    ImGuiOverlay(SDL_Window* window, void* context);
    ~ImGuiOverlay();
    // True when the overlay keeps the event for itself: a press, wheel or motion over its panel,
    // a key or text while one of its fields has the keyboard.
    bool ProcessEvent(const SDL_Event& e);
    // Draws the overlay into the current framebuffer.
    void Draw(RendererModule& renderer);

private:
    void UpdateFreeCamera(float dt);
    void SetFreeCamera(bool on);

    int logListener_ = 0;
    std::mutex logMutex_;
    std::deque<std::string> log_;
    float frameMs_[240] = {};
    int frameAt_ = 0;
    int objectCount_ = 0;
    int framesSinceCount_ = 1000;
    bool freeCamera_ = false;
    Ref<Camera> freeCam_;
    Vector3 freePos_{0, 0, 0};
    float yaw_ = 0, pitch_ = 0;
};

}  // namespace engine
