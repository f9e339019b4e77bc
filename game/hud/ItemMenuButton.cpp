// The item menu's HUD button and desktop keys.
#include "game/hud/ItemMenuButton.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

// Constructor and destructor are defined here because the header only forward-declares
// InputActionAsset, and unique_ptr needs the complete type to delete it.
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
    // If the asset or the action is missing, the key is skipped and Escape below still works.
    if (const auto* a = actions_ ? actions_->FindAction(kAction) : nullptr; a && a->WasPressedThisFrame()) {
        popup->Toggle();
        // Leaves before the Escape test, so a key bound to both can't open the menu and close it
        // again in the same frame.
        return;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && popup->IsOpen()) popup->Hide();
}

UIItemMenuButton* BuildItemMenuButton(engine::Transform* canvas, PopupItemsSelection* popup) {
    namespace ui = engine::ui;
    auto* go = engine::GameObject::Create("ItemMenu", canvas);
    // Kept inactive while it is put together, so the popup and the click listener are set before
    // the button goes live.
    go->SetActive(false);
    // Beside the kill-all button (-160, 980 from the bottom-right corner, 110 across).
    ui::RectTransform::Of(go)->Set({1, 0}, {1, 0}, {0.5f, 0.5f}, {-300, 980}, {110, 110});
    go->AddComponent<ui::Image>()->SetColor(engine::Color(0.08f, 0.09f, 0.1f, 0.45f));
    auto* caption = engine::GameObject::Create("Caption", go->transform());
    ui::RectTransform::Of(caption)->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* text = caption->AddComponent<ui::Text>();
    // The caption covers the whole button; taking no hits lets presses reach the image below it.
    text->raycastTarget = false;
    text->SetColor(engine::Color(1, 1, 1, 0.9f));
    text->SetFontSize(50);
    text->SetAlignment(ui::TextAnchor::MiddleCenter);
    text->SetText("\u2630");  // ☰
    auto* button = go->AddComponent<UIItemMenuButton>();
    button->popup = popup;
    // The listener holds a plain pointer to `button`, which sits on the same object as the
    // ui::Button that calls it.
    go->AddComponent<ui::Button>()->onClick.AddListener(ui::UIEvent<>::Listener::Bind<&UIItemMenuButton::Ins_OnClick>(button));
    go->SetActive(true);
    return button;
}

}  // namespace game
