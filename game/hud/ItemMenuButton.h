#pragma once
// The battle HUD's way into the item menu: a button that opens the menu and closes it again, the
// desktop key bound to "OnFoot/ItemMenu" in the shipped bindings doing the same, and Escape closing
// an open menu. Main thread only.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/world/ItemMenu.h"

namespace engine {
class InputActionAsset;
}

namespace game {

class UIItemMenuButton : public engine::Behaviour {
public:
    static constexpr const char* kAction = "OnFoot/ItemMenu";

    engine::Ref<PopupItemsSelection> popup;

    void Ins_OnClick();

    UIItemMenuButton();
    ~UIItemMenuButton() override;
    void Awake() override;
    void Update() override;

private:
    std::unique_ptr<engine::InputActionAsset> actions_;
};

// The button beside the kill-all button near the top-right corner of a HUD laid out like the
// controls panel (`canvas`: a full-screen rect under a root canvas, 1920x1080 reference).
UIItemMenuButton* BuildItemMenuButton(engine::Transform* canvas, PopupItemsSelection* popup);

}  // namespace game
