// Canvas scale factors, sorting and canvas-group inheritance.
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
// Keeps a list of enabled canvases and answers scale, sorting and group questions by walking up
// the transform parents. Nothing is cached, so a changed parent or setting shows in the next call.
// Scale comes from the topmost canvas, sorting order from the nearest one that decides its own,
// and group settings combine from the object upwards.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
// Objects freed without their calls at an engine's teardown must not linger here.
ResetHook resetRegistry{[] { Registry().clear(); }};
}  // namespace

void Canvas::Awake() { RectTransform::Of(gameObject()); }
void Canvas::OnEnable() { Registry().push_back(this); }
void Canvas::OnDisable() { std::erase(Registry(), this); }
// In order of enabling, not sorting. Enabling or disabling a canvas changes this vector, so don't
// do either while iterating it.
const std::vector<Canvas*>& Canvas::ActiveCanvases() { return Registry(); }

bool Canvas::isRootCanvas() const {
    Transform* p = transform()->parent();
    return !p || !p->gameObject()->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    // Keeps going after a match so the topmost canvas wins; with none above, the result is this
    // canvas, never null.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* up = t->gameObject()->GetComponent<Canvas>()) c = up;
    return const_cast<Canvas*>(c);
}

float Canvas::scaleFactor() const {
    Canvas* root = rootCanvas();
    // Only the root's scaler counts; one on a nested canvas has no effect here.
    if (auto* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ComputeScaleFactor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return 1.0f;
}

int Canvas::EffectiveSortingOrder() const {
    // An inherited order replaces the canvas's own: a nested canvas with order 5 and no override
    // under a root with order 2 sorts at 2.
    if (isRootCanvas() || overrideSorting) return sortingOrder;
    Transform* p = transform()->parent();
    Canvas* up = p ? p->gameObject()->GetComponentInParent<Canvas>(true) : nullptr;
    return up ? up->EffectiveSortingOrder() : sortingOrder;
}

float CanvasScaler::ComputeScaleFactor(float w, float h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
    // Blending logarithms makes opposite ratios cancel: width ratio 2 and height ratio 0.5 at
    // match 0.5 give logs 1 and -1, so a scale of 1, where a plain average would give 1.25.
    float logW = std::log2(w / referenceResolution.x);
    float logH = std::log2(h / referenceResolution.y);
    float weighted = logW + (logH - logW) * Mathf::Clamp01(matchWidthOrHeight);
    return std::exp2(weighted);
}

float CanvasGroup::AlphaOf(const GameObject* go) {
    float a = 1.0f;
    for (const GameObject* g = go; g;) {
        auto* group = g->GetComponent<CanvasGroup>();
        if (group && group->enabled()) {
            // Multiplied before the break, so a group that ignores its parents still applies its
            // own alpha. Disabled groups are skipped, their ignoreParentGroups included.
            a *= group->alpha();
            if (group->ignoreParentGroups) break;
        }
        Transform* p = g->transform()->parent();
        g = p ? p->gameObject() : nullptr;
    }
    return a;
}

bool CanvasGroup::InteractableOf(const GameObject* go) {
    for (const GameObject* g = go; g;) {
        auto* group = g->GetComponent<CanvasGroup>();
        if (group && group->enabled()) {
            // One enabled group saying no is enough, unless a group below it has already ended the
            // walk.
            if (!group->interactable) return false;
            if (group->ignoreParentGroups) break;
        }
        Transform* p = g->transform()->parent();
        g = p ? p->gameObject() : nullptr;
    }
    return true;
}

bool CanvasGroup::BlocksRaycastsOf(const GameObject* go) {
    for (const GameObject* g = go; g;) {
        auto* group = g->GetComponent<CanvasGroup>();
        if (group && group->enabled()) {
            if (!group->blocksRaycasts) return false;
            if (group->ignoreParentGroups) break;
        }
        Transform* p = g->transform()->parent();
        g = p ? p->gameObject() : nullptr;
    }
    // No enabled group objected, which also covers a null object or one without groups.
    return true;
}

}  // namespace engine::ui
