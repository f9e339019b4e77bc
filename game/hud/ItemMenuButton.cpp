// The item menu's HUD button and desktop keys.
#include "game/hud/ItemMenuButton.h"

#include "engine/input/Input.h"
#include "engine/input/InputActions.h"

namespace game {

UIItemMenuButton::UIItemMenuButton() = default;
UIItemMenuButton::~UIItemMenuButton() = default;

void UIItemMenuButton::Ins_OnClick() {
    if (popup) popup->Toggle();
}

void UIItemMenuButton::Awake() {
    actions_ = std::make_unique<engine::InputActionAsset>(engine::InputActionAsset::Load("input/PlayerActions"));
}

void UIItemMenuButton::Update() {
    if (!popup) return;
    if (const auto* a = actions_ ? actions_->FindAction(kAction) : nullptr; a && a->WasPressedThisFrame()) {
        popup->Toggle();
        return;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && popup->IsOpen()) popup->Hide();
}

}  // namespace game
