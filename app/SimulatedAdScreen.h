#pragma once
// The full-screen placeholder shown while the ad-network simulator plays an ad: clearly marked
// as a simulated advertisement, with the ad's format, a countdown, a close button that opens
// once the ad may be closed, and a click area standing for the advertiser's link. It covers
// the game (and takes its pointer hits) only while an ad plays; the UI draw module draws it.
// Main thread only.

#include "engine/core/Component.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace app {

class SimulatedAdScreen : public engine::Behaviour {
public:
    static constexpr const char* kTitle = "Simulated advertisement";
    static constexpr int kSortingOrder = 30000;  // above every game canvas

    // Builds the screen on its own root object.
    static SimulatedAdScreen* Create();

    // The parts, for tests and the draw module.
    engine::GameObject* panel = nullptr;
    engine::ui::Text* title = nullptr;
    engine::ui::Text* format = nullptr;
    engine::ui::Text* countdown = nullptr;
    engine::ui::Text* reward = nullptr;
    engine::ui::Button* closeButton = nullptr;
    engine::ui::Text* closeLabel = nullptr;
    engine::ui::Button* clickArea = nullptr;
    engine::ui::Text* clickLabel = nullptr;

    void Awake() override;
    void LateUpdate() override;

private:
    void Build();
    void Refresh();
    void OnClose();
    void OnClick();

    bool showing_ = false;
    bool clicked_ = false;
};

}  // namespace app
