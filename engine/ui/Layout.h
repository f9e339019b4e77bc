#pragma once
// Automatic layout: rows, columns and grids of children, a content size fitter and an
// aspect-ratio fitter. They lay out at the end of every frame while enabled (LateUpdate), so a
// child added, removed or resized is placed by the next frame's end, and at once through Rebuild
// / LayoutRebuilder::ForceRebuildLayoutImmediate; a disabled group leaves its children alone.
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

// Marks a child the layout must skip, or gives it a preferred size.
class LayoutElement final : public Behaviour {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1;   // -1: from the content
    float preferredHeight = -1;  // -1: from the content
};

// Makes the rectangle on its object as large as its content wants along the fitted axes: the
// preferred size of the layout group there (padding, children and spacing), or of its Text.
class ContentSizeFitter final : public Behaviour {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Without a layout group on the object (a group applies the fit itself when it rebuilds).
    void Rebuild();
    void OnEnable() override { Rebuild(); }
    void LateUpdate() override { Rebuild(); }
};

// A row (horizontal) or a column (vertical) of the active children, in sibling order. Along the
// axis each child takes its size (with childControl..., its LayoutElement's preferred size or
// its Text's, else its own), then the spacing; childForceExpand... shares out the room left
// over (growing controlled children, spacing out the others); childAlignment places the whole
// run and each child across it. Children are placed from the group's centre, whatever their own
// anchors were.
class HorizontalOrVerticalLayoutGroup : public Behaviour {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    bool reverseArrangement = false;

    void Rebuild();
    // The size the children want with padding and spacing, as of the last rebuild.
    float contentWidth() const { return content_.x; }
    float contentHeight() const { return content_.y; }
    void OnEnable() override { Rebuild(); }
    void LateUpdate() override { Rebuild(); }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    struct Entry {
        RectTransform* rect;
        Vector2 size;
    };
    std::vector<Entry> entries_;  // reused: a steady frame allocates nothing
    Vector2 content_{0, 0};
    bool vertical_;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {
        childAlignment = TextAnchor::MiddleLeft;
        // Widths come from the children (Text: its preferred width) unless false: then each
        // keeps its own width and is only placed.
        childControlWidth = true;
    }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) { childControlHeight = true; }
};

// Children in cells of one size, row by row (or column by column) from a start corner. The
// number of columns follows the width (Flexible) or is fixed (FixedColumnCount), or the number
// of rows is (FixedRowCount); childAlignment places the block of cells inside the padding.
class GridLayoutGroup final : public Behaviour {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    RectOffset padding;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;  // below 1 counts as 1

    void Rebuild();
    // The size the cells want with padding and spacing, and the grid of the last rebuild.
    float contentWidth() const { return content_.x; }
    float contentHeight() const { return content_.y; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    void OnEnable() override { Rebuild(); }
    void LateUpdate() override { Rebuild(); }

private:
    std::vector<RectTransform*> cells_;  // reused
    Vector2 content_{0, 0};
    int columns_ = 0, rows_ = 0;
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
    // Lays out the layout groups and fitters on `rect` and below now (enabled ones only),
    // children first.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
};

}  // namespace engine::ui
