// The in-play controls panel's widgets and their wiring.
#include "game/hud/ControlsPanel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/UIController.h"
#include "game/ui/Localization.h"
#include "game/ui/Settings.h"

namespace game {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

namespace {

GameObject* Rect(const char* name, engine::Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos,
                 Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    ui::RectTransform::Of(go)->Set(anchorMin, anchorMax, {0.5f, 0.5f}, pos, size);
    return go;
}

// A child covering all of `parent`.
GameObject* Cover(const char* name, engine::Transform* parent) {
    return Rect(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

// A picture or text that takes no pointer hits, so whatever lies under it does.
template <class G>
G* Display(GameObject* go) {
    auto* g = go->AddComponent<G>();
    g->raycastTarget = false;
    return g;
}

// The hurt flash: clear in the middle, red towards the edges, so a hit never hides what hits.
engine::SpritePtr HurtVignette() {
    constexpr int kSize = 64;
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
            const float d = std::min(std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0f), 1.0f);
            const float t = std::clamp((d - 0.35f) / 0.65f, 0.0f, 1.0f);
            rgba[(static_cast<size_t>(y) * kSize + x) * 4 + 3] = static_cast<uint8_t>(t * t * (3 - 2 * t) * 200);
        }
    return engine::Sprite::Create(engine::Texture2D::Create(kSize, kSize, std::move(rgba)));
}

ui::Text* Label(const char* name, engine::Transform* parent, float y, const char* text) {
    auto* t = Display<ui::Text>(Rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {600, 60}));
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

const engine::Color kControlColor(0.08f, 0.09f, 0.1f, 0.45f);

// A caption over a control.
ui::Text* Caption(GameObject* control, const char* text, int size) {
    auto* t = Display<ui::Text>(Cover("Caption", control->transform()));
    t->SetColor(engine::Color(1, 1, 1, 0.9f));
    t->SetFontSize(size);
    t->SetAlignment(ui::TextAnchor::MiddleCenter);
    t->SetText(text);
    return t;
}

// A square button in the bottom-right corner, offset from it in canvas units, marked with a symbol
// (symbols read in every language).
ui::OnScreenButton* Button(const char* name, engine::Transform* parent, Vector2 fromCorner, float size,
                           const char* symbol) {
    GameObject* go = Rect(name, parent, {1, 0}, {1, 0}, fromCorner, {size, size});
    go->AddComponent<ui::Image>()->SetColor(kControlColor);
    Caption(go, symbol, static_cast<int>(size * 0.45f));
    return go->AddComponent<ui::OnScreenButton>();
}

// A toggle with its localised name; a lit frame shows while it is on.
UIToggle* Toggle(const char* name, engine::Transform* parent, Vector2 fromCorner, const char* text, const char* key) {
    GameObject* go = Rect(name, parent, {1, 0}, {1, 0}, fromCorner, {140, 140});
    go->AddComponent<ui::Image>()->SetColor(kControlColor);
    GameObject* lit = Cover("On", go->transform());
    Display<ui::Image>(lit)->SetColor(engine::Color(1, 0.8f, 0.3f, 0.35f));
    ui::Text* caption = Caption(go, text, 30);
    Localized(caption, key);
    auto* t = go->AddComponent<UIToggle>();
    t->toggle = go->AddComponent<ui::Toggle>();
    t->toggle->graphic = lit;
    t->toggle->SetIsOnWithoutNotify(false);
    return t;
}

// A bar under the top-left corner: a dark track and a fill in `color` that follows the value.
UISlider* Bar(const char* name, engine::Transform* parent, float y, engine::Color color) {
    // 60 to 430 from the left: clear of the first weapon slot on a 4:3 screen too.
    GameObject* go = Rect(name, parent, {0, 1}, {0, 1}, {245, y}, {370, 24});
    Display<ui::Image>(go)->SetColor(engine::Color(0, 0, 0, 0.45f));  // the track: a display, not a control
    GameObject* fill = Cover("Fill", go->transform());
    Display<ui::Image>(fill)->SetColor(color);
    auto* s = go->AddComponent<UISlider>();
    s->slider = go->AddComponent<ui::Slider>();
    s->slider->fillRect = ui::RectTransform::Of(fill);
    s->slider->SetValueWithoutNotify(1);
    s->autoSaveLoad = false;  // bars are not remembered
    return s;
}

}  // namespace

ControlsPanel BuildControlsPanel(engine::Transform* canvas) {
    ControlsPanel p;
    p.root = Cover("Controls", canvas);
    p.root->SetActive(false);
    engine::Transform* t = p.root->transform();

    // Drawn first, so every control lies above it.
    auto* hurt = Display<ui::Image>(Cover("Hurt", t));
    hurt->SetSprite(HurtVignette());
    hurt->SetColor({1, 0, 0, 0});

    GameObject* stickArea = Rect("Joystick", t, {0, 0}, {0.4f, 0.6f}, {0, 0}, {0, 0});
    stickArea->AddComponent<ui::Image>()->SetAlpha(0);  // invisible, but it takes the touches
    p.joystick = stickArea->AddComponent<ui::OnScreenJoystick>();
    p.joystick->movementRange = 120;

    p.fire = Button("Fire", t, {-220, 260}, 220, "\u25CF");        // ●
    p.jump = Button("Jump", t, {-420, 140}, 160, "\u25B2");        // ▲
    p.reload = Button("Reload", t, {-160, 520}, 130, "\u21BB");    // ↻
    p.killAll = Button("KillAll", t, {-160, 980}, 110, "\u2620");  // ☠
    p.aim = Toggle("Aim", t, {-420, 380}, "Aim", "base_Aim");
    p.sprint = Toggle("Sprint", t, {-620, 140}, "Sprint", "base_Sprint");

    p.controller = p.root->AddComponent<UIController>();
    UIController* c = p.controller;
    c->tgAim = p.aim;
    c->tgSprint = p.sprint;
    c->imgHurt = hurt;
    c->sldHealth = Bar("Health", t, -40, engine::Color(0.85f, 0.2f, 0.2f, 0.9f));
    c->sldShield = Bar("Shield", t, -80, engine::Color(0.3f, 0.6f, 1, 0.9f));
    c->txtLow = Localized(Label("LowAmmo", t, -160, "Low ammo"), "hud_LowAmmo");
    c->txtOut = Localized(Label("OutOfAmmo", t, -160, "Out of ammo"), "hud_OutOfAmmo");
    // Above the ammo labels: a reload of the last rounds shows both.
    c->txtReload = Localized(Label("Reloading", t, -100, "Reloading"), "hud_Reloading");
    c->btnJump = p.jump;
    c->btnShoot = p.fire;
    c->btnReload = p.reload;

    p.joystick->onValueChanged.AddListener(ui::UIEvent<Vector2>::Listener::Bind<&UIController::Ins_OnMoveEvent>(c));
    p.killAll->onDown.AddListener(ui::UIEvent<>::Listener::Bind<&UIController::Ins_OnKillAll>(c));

    p.root->SetActive(true);
    return p;
}

}  // namespace game
