#pragma once
// Automatic layout: a horizontal row of children and an aspect-ratio fitter. Both lay out at
// the end of every frame while enabled (LateUpdate) and at once through Rebuild /
// LayoutRebuilder::ForceRebuildLayoutImmediate; a disabled group leaves its children alone.
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace engine::ui {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Marks a child the layout must skip, or gives it a preferred width.
class LayoutElement final : public Behaviour {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1;  // -1: from the content
};

class HorizontalLayoutGroup final : public Behaviour {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::MiddleLeft;
    // Widths come from the children (Text: its preferred width) unless false: then each keeps
    // its own width and is only placed.
    bool childControlWidth = true;

    void Rebuild();
    // Total width of the children placed in the last rebuild, with padding and spacing.
    float contentWidth() const { return contentWidth_; }
    void OnEnable() override { Rebuild(); }
    void LateUpdate() override { Rebuild(); }

private:
    struct Entry {
        RectTransform* rect;
        float width, height;
    };
    std::vector<Entry> entries_;  // reused: a steady frame allocates nothing
    float contentWidth_ = 0;
};

class AspectRatioFitter final : public Behaviour {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;  // width / height

    void Rebuild();
    void OnEnable() override { Rebuild(); }
    void LateUpdate() override { Rebuild(); }
};

class LayoutRebuilder {
public:
    // Lays out the layout groups and fitters on `rect` and below now (enabled ones only).
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
};

}  // namespace engine::ui
