/*
 * Builds a UIToast in code and wires its parts, so that a test can drive it without a scene. The
 * component sits on the outer object, while text, icon and close button hang under one panel that
 * carries the canvas group and the layout, so a fade or a move of the panel takes them along. No
 * sprites or texts are set here.
 */
#pragma once
// A toast with every authored part under `parent`, for the tests that watch notices.

#include "engine/core/GameObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Toasts.h"

namespace game::test {

inline UIToast* BuildToast(engine::Transform* parent) {
    auto* go = engine::GameObject::Create("Toast", parent);
    auto* t = go->AddComponent<UIToast>();
    t->mainTransform = engine::ui::RectTransform::Of(go);
    auto* panel = engine::GameObject::Create("Panel", go->transform());
    t->contentTransform = engine::ui::RectTransform::Of(panel);
    t->contents = panel->AddComponent<engine::ui::CanvasGroup>();
    t->horizontalLayoutGroup = panel->AddComponent<engine::ui::HorizontalLayoutGroup>();
    t->message = engine::GameObject::Create("Message", panel->transform())->AddComponent<engine::ui::Text>();
    t->iconImage = engine::GameObject::Create("Icon", panel->transform())->AddComponent<engine::ui::Image>();
    t->closeButton = engine::GameObject::Create("Close", panel->transform())->AddComponent<engine::ui::Button>();
    // The overlay and the start marker are siblings of the panel, so its fade and slide leave them
    // alone.
    t->deActive = engine::GameObject::Create("Overlay", go->transform());
    t->contentStartPos = engine::ui::RectTransform::Of(engine::GameObject::Create("StartPos", go->transform()));
    return t;
}

}  // namespace game::test
