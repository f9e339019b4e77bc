// The in-play controls panel's widgets and their wiring.
#include "game/player/ControlsPanel.h"

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/RectTransform.h"
#include "game/player/UIController.h"
#include "game/ui/Localization.h"
#include "game/ui/Settings.h"

namespace game {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

namespace {

// Builds the control widgets under one root stretched over the canvas, using the small factories
// here for buttons, toggles, bars and labels. BuildControlsPanel keeps the root inactive while it
// adds the widgets, hands them to one UIController and connects the joystick and kill-all events,
// and activates it last. Rect places every widget by its centre: equal anchors make a fixed-size
// box, and spread anchors with zero size fill that share of the parent.
GameObject* Rect(const char* name, engine::Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos,
                 Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    ui::RectTransform::Of(go)->Set(anchorMin, anchorMax, {0.5f, 0.5f}, pos, size);
    return go;
}

// A round-ish button in the bottom-right corner, offset from it in canvas units.
ui::OnScreenButton* Button(const char* name, engine::Transform* parent, Vector2 fromCorner, float size) {
    GameObject* go = Rect(name, parent, {1, 0}, {1, 0}, fromCorner, {size, size});
    go->AddComponent<ui::Image>()->SetAlpha(0.5f);
    return go->AddComponent<ui::OnScreenButton>();
}

UIToggle* Toggle(const char* name, engine::Transform* parent, Vector2 fromCorner) {
    GameObject* go = Rect(name, parent, {1, 0}, {1, 0}, fromCorner, {140, 140});
    go->AddComponent<ui::Image>()->SetAlpha(0.5f);
    auto* t = go->AddComponent<UIToggle>();
    t->toggle = go->AddComponent<ui::Toggle>();
    // Set without notifying, so building the panel does not count as a player's tap.
    t->toggle->SetIsOnWithoutNotify(false);
    return t;
}

UISlider* Bar(const char* name, engine::Transform* parent, float y) {
    // Hangs from the top-left corner. With y = -40 the bar spans 60 to 460 across and 28 to 52
    // below the top edge; the next one at -80 starts 16 units lower.
    GameObject* go = Rect(name, parent, {0, 1}, {0, 1}, {260, y}, {400, 24});
    auto* s = go->AddComponent<UISlider>();
    s->slider = go->AddComponent<ui::Slider>();
    s->slider->SetValueWithoutNotify(1);
    s->autoSaveLoad = false;  // bars are not remembered
    return s;
}

ui::Text* Label(const char* name, engine::Transform* parent, float y, const char* text) {
    GameObject* go = Rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {600, 60});
    auto* t = go->AddComponent<ui::Text>();
    // Text must not take the pointer: InputManager stops touch look for a finger over UI.
    t->raycastTarget = false;
    t->SetText(text);
    return t;
}

// The label follows the player's language; its text stays as written until a language loads.
ui::Text* Localized(ui::Text* label, const char* key) {
    auto* l = label->gameObject()->AddComponent<game::UILocalizedText>();
    l->uiText = label;
    l->SetKeyWithoutRefresh(key);
    return label;
}

}  // namespace

ControlsPanel BuildControlsPanel(engine::Transform* canvas) {
    ControlsPanel p;
    p.root = Rect("Controls", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    p.root->SetActive(false);
    engine::Transform* t = p.root->transform();

    // Drawn first, so every control lies above it; it takes no pointer hits.
    auto* hurt = Rect("Hurt", t, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<ui::Image>();
    hurt->SetColor({1, 0, 0, 0});
    // The image covers the whole screen, so taking hits would make every touch count as over UI
    // and end touch look.
    hurt->raycastTarget = false;

    // The lower-left 40% by 60% of the screen. A finger that starts here is over UI, so it steers
    // and does not also turn the view.
    GameObject* stickArea = Rect("Joystick", t, {0, 0}, {0.4f, 0.6f}, {0, 0}, {0, 0});
    stickArea->AddComponent<ui::Image>()->SetAlpha(0);  // invisible, but it takes the touches
    p.joystick = stickArea->AddComponent<ui::OnScreenJoystick>();
    p.joystick->movementRange = 120;

    p.fire = Button("Fire", t, {-220, 260}, 220);
    p.jump = Button("Jump", t, {-420, 140}, 160);
    p.reload = Button("Reload", t, {-160, 520}, 130);
    p.killAll = Button("KillAll", t, {-160, 980}, 110);
    p.aim = Toggle("Aim", t, {-420, 380});
    p.sprint = Toggle("Sprint", t, {-620, 140});

    p.controller = p.root->AddComponent<UIController>();
    UIController* c = p.controller;
    c->tgAim = p.aim;
    c->tgSprint = p.sprint;
    c->imgHurt = hurt;
    c->sldHealth = Bar("Health", t, -40);
    c->sldShield = Bar("Shield", t, -80);
    c->txtLow = Localized(Label("LowAmmo", t, -160, "Low ammo"), "hud_LowAmmo");
    c->txtOut = Localized(Label("OutOfAmmo", t, -160, "Out of ammo"), "hud_OutOfAmmo");
    c->btnJump = p.jump;
    c->btnShoot = p.fire;
    c->btnReload = p.reload;

    // These two report through listeners bound to the controller; the other controls were handed
    // to it as pointers above.
    p.joystick->onValueChanged.AddListener(ui::UIEvent<Vector2>::Listener::Bind<&UIController::Ins_OnMoveEvent>(c));
    p.killAll->onDown.AddListener(ui::UIEvent<>::Listener::Bind<&UIController::Ins_OnKillAll>(c));

    p.root->SetActive(true);
    return p;
}

}  // namespace game
