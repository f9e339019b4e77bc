#pragma once
// Canvases, their scaler and canvas groups. A root canvas covers the screen (Screen::width()
// by height()); its scale factor maps canvas units to pixels, from the CanvasScaler on the same
// object when there is one. A nested canvas lays out like any rectangle; with overrideSorting
// it draws (and takes hits) in its own sorting order. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine::ui {

class Canvas final : public Behaviour {
public:
    int sortingOrder = 0;
    // Only nested canvases: sort by this canvas's own sortingOrder rather than the parent's.
    bool overrideSorting = false;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // Pixels per canvas unit of the root canvas.
    float scaleFactor() const;
    // The order this canvas draws in: its own when root or overriding, else its parent's.
    int EffectiveSortingOrder() const;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Enabled canvases on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& ActiveCanvases();
};

// Scales a root canvas with the screen so that a reference resolution fills it.
class CanvasScaler final : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920, 1080};
    // 0 matches the width, 1 the height, in between blends them logarithmically.
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.0f;  // ConstantPixelSize only

    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
};

// Opacity and interaction of a subtree; groups multiply and restrict down the hierarchy.
class CanvasGroup final : public Behaviour {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = Mathf::Clamp01(a); }
    bool interactable = true;
    bool blocksRaycasts = true;
    // Ignore the groups above this one.
    bool ignoreParentGroups = false;

    // Products and conjunctions over the groups on this object and above (enabled ones only).
    static float AlphaOf(const GameObject* go);
    static bool InteractableOf(const GameObject* go);
    static bool BlocksRaycastsOf(const GameObject* go);

private:
    float alpha_ = 1.0f;
};

}  // namespace engine::ui
