#pragma once
// Builds the item menu under a HUD canvas: a dimmed backdrop (a tap on it closes the menu), a
// panel with the title, a close button, the five category tabs in a row and one scrolling page
// per tab whose rows sit in a grid as wide as the screen allows (six columns at 16:9, five at
// 4:3), and the row template: thumbnail, name, and the select button, selected mark or the
// watch-an-ad button. Sizes are canvas units of the 1920x1080 reference, large enough for a
// finger. Main thread only.

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace game {

class PopupItemsSelection;

// `canvas`: a full-screen rect under a root canvas. The popup starts hidden.
PopupItemsSelection* BuildItemMenu(engine::Transform* canvas);

// One row, as the popup's pool makes them.
engine::TemplatePtr ItemRowTemplate();

}  // namespace game
