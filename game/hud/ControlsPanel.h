#pragma once
// Builds the in-play controls panel under a HUD canvas: a floating joystick over the left
// part of the screen, jump, fire, reload and kill-all buttons on the right, aim and sprint
// toggles, the hurt overlay, the health and shield bars and the two ammo labels, all wired to a
// UIController. The weapon slots come from the weapon selection widgets and are added to
// `uiWeapons` by whoever builds them. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::ui {
class Image;
class OnScreenButton;
class OnScreenJoystick;
class Text;
}  // namespace engine::ui

namespace game {

class UIController;
class UISlider;
class UIToggle;

struct ControlsPanel {
    engine::GameObject* root = nullptr;
    UIController* controller = nullptr;
    engine::ui::OnScreenJoystick* joystick = nullptr;
    engine::ui::OnScreenButton* jump = nullptr;
    engine::ui::OnScreenButton* fire = nullptr;
    engine::ui::OnScreenButton* reload = nullptr;
    engine::ui::OnScreenButton* killAll = nullptr;
    UIToggle* aim = nullptr;
    UIToggle* sprint = nullptr;
};

// `canvas`: a full-screen rect under a root canvas (1920x1080 reference).
ControlsPanel BuildControlsPanel(engine::Transform* canvas);

}  // namespace game
