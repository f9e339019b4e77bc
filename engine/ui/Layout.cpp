// Rows, columns and grids, content and aspect-ratio fitting, and immediate rebuilds.
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

// Where along an axis the alignment puts things: 0 at the start, 0.5 centred, 1 at the end;
// columns run left to right, rows top to bottom.
float AlongX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
float AlongYFromTop(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

// The group's rectangle in its own space (origin at the pivot) and its centre.
struct Area {
    Rect rect;
    Vector2 centre;
    RectTransform::Frame frame;
};
Area AreaOf(RectTransform* self) {
    RectTransform::Frame f = self->ComputeFrame();
    Rect r(-self->pivot().x * f.size.x, -self->pivot().y * f.size.y, f.size.x, f.size.y);
    return {r, r.center(), f};
}

// Children the layout places: active ones without an ignoring LayoutElement.
template <class F>
void ForEachLaidOut(Transform* parent, F&& fn) {
    for (Transform* t : parent->children()) {
        GameObject* go = t->gameObject();
        if (!go->activeSelf()) continue;
        auto* le = go->GetComponent<LayoutElement>();
        if (le && le->enabled() && le->ignoreLayout) continue;
        fn(go, le && le->enabled() ? le : nullptr);
    }
}

// Places a child by its rectangle in the group's space: its lower-left corner and size.
void Place(RectTransform* r, const Vector2& lowerLeft, const Vector2& size, const Vector2& centre) {
    r->SetAnchorMin({0.5f, 0.5f});
    r->SetAnchorMax({0.5f, 0.5f});
    if (r->sizeDelta() != size) r->SetSizeDelta(size);
    Vector2 target = lowerLeft + size * r->pivot() - centre;
    // Writing an unchanged position would still mark the transform changed.
    if (r->anchoredPosition() != target) r->SetAnchoredPosition(target);
}

// A fitter on the group's object takes the group's preferred size along its fitted axes.
void ApplyFitter(GameObject* go, RectTransform* self, const Vector2& preferred) {
    auto* fitter = go->GetComponent<ContentSizeFitter>();
    if (!fitter || !fitter->isActiveAndEnabled()) return;
    const ContentSizeFitter::FitMode fits[2] = {fitter->horizontalFit, fitter->verticalFit};
    for (int axis = 0; axis < 2; ++axis)
        if (fits[axis] == ContentSizeFitter::FitMode::PreferredSize && self->rect().size()[axis] != preferred[axis])
            self->SetSizeWithCurrentAnchors(axis, preferred[axis]);
}

}  // namespace

void ContentSizeFitter::Rebuild() {
    if (!isActiveAndEnabled()) return;
    // A layout group here fits the rectangle itself when it rebuilds.
    if (GetComponent<HorizontalOrVerticalLayoutGroup>() || GetComponent<GridLayoutGroup>()) return;
    if (auto* text = GetComponent<Text>()) ApplyFitter(gameObject(), RectTransform::Of(gameObject()), {text->preferredWidth(), text->preferredHeight()});
}

void HorizontalOrVerticalLayoutGroup::Rebuild() {
    if (!isActiveAndEnabled()) return;
    RectTransform* self = RectTransform::Of(gameObject());
    const int along = vertical_ ? 1 : 0, across = 1 - along;
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    const float pad[2] = {padding.left + padding.right, padding.top + padding.bottom};

    // Sizes first: the preferred size of the whole decides the group's own when a fitter asks.
    RectTransform::Frame selfFrame = self->ComputeFrame();
    entries_.clear();
    ForEachLaidOut(transform(), [&](GameObject* go, LayoutElement* le) {
        RectTransform* r = RectTransform::Of(go);
        Vector2 size = r->FrameIn(selfFrame).size;
        Text* text = nullptr;
        for (int axis = 0; axis < 2; ++axis) {
            if (!control[axis]) continue;
            const float preferred = le ? (axis == 0 ? le->preferredWidth : le->preferredHeight) : -1;
            if (preferred >= 0) {
                size[axis] = preferred;
            } else if (text || (text = go->GetComponent<Text>())) {
                size[axis] = axis == 0 ? text->preferredWidth() : text->preferredHeight();
            }
        }
        entries_.push_back({r, size});
    });
    if (reverseArrangement) std::reverse(entries_.begin(), entries_.end());
    float total = 0, widest = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        total += entries_[i].size[along] + (i == 0 ? 0 : spacing);
        widest = std::max(widest, entries_[i].size[across]);
    }
    content_[along] = total + pad[along];
    content_[across] = widest + pad[across];
    ApplyFitter(gameObject(), self, content_);

    const Area area = AreaOf(self);
    const Vector2 inner(area.rect.width - pad[0], area.rect.height - pad[1]);
    // Room left over along the axis: shared out by force-expand, else left to the alignment (a
    // run longer than the room overflows on both sides when centred).
    const float free = inner[along] - total;
    const float share = expand[along] && free > 0 && !entries_.empty() ? free / static_cast<float>(entries_.size()) : 0;
    const float alignAlong = vertical_ ? AlongYFromTop(childAlignment) : AlongX(childAlignment);
    const float alignAcross = vertical_ ? AlongX(childAlignment) : 1 - AlongYFromTop(childAlignment);
    const float lead = share > 0 ? 0 : free * alignAlong;
    // Along x from the left edge, along y from the top edge.
    float cursor = lead;
    for (const Entry& e : entries_) {
        Vector2 size = e.size;
        float slot = size[along];
        if (share > 0) {
            slot += share;
            if (control[along]) size[along] = slot;
        }
        if (expand[across] && control[across]) size[across] = inner[across];
        const float inSlot = cursor + (slot - size[along]) * alignAlong;
        Vector2 lowerLeft;
        if (vertical_) {
            lowerLeft.y = area.rect.yMax() - padding.top - inSlot - size.y;
            lowerLeft.x = area.rect.x + padding.left + (inner.x - size.x) * alignAcross;
        } else {
            lowerLeft.x = area.rect.x + padding.left + inSlot;
            lowerLeft.y = area.rect.y + padding.bottom + (inner.y - size.y) * alignAcross;
        }
        Place(e.rect, lowerLeft, size, area.centre);
        cursor += slot + spacing;
    }
}

void GridLayoutGroup::Rebuild() {
    if (!isActiveAndEnabled()) return;
    RectTransform* self = RectTransform::Of(gameObject());
    cells_.clear();
    ForEachLaidOut(transform(), [&](GameObject* go, LayoutElement*) { cells_.push_back(RectTransform::Of(go)); });
    const int n = static_cast<int>(cells_.size());
    const int fixed = std::max(1, constraintCount);
    const Vector2 step = cellSize + spacing;
    const float padX = padding.left + padding.right, padY = padding.top + padding.bottom;
    auto fits = [](float room, float pitch, float spacingAlong) {
        // As many cells as the room holds, at least one.
        if (pitch <= 0) return std::numeric_limits<int>::max();
        return std::max(1, static_cast<int>(std::floor((room + spacingAlong + 0.001f) / pitch)));
    };
    auto ceilDiv = [](int a, int b) { return b > 0 ? (a + b - 1) / b : 0; };

    // The preferred size: as many columns as asked for (or as the width holds), rows to match.
    Rect own = self->rect();
    int prefColumns, prefRows;
    if (constraint == Constraint::FixedColumnCount) {
        prefColumns = fixed;
        prefRows = ceilDiv(n, fixed);
    } else if (constraint == Constraint::FixedRowCount) {
        prefRows = fixed;
        prefColumns = ceilDiv(n, fixed);
    } else {
        prefColumns = std::min(n, fits(own.width - padX, step.x, spacing.x));
        prefRows = ceilDiv(n, std::max(1, prefColumns));
    }
    auto extent = [](int count, float cell, float gap) { return count > 0 ? count * cell + (count - 1) * gap : 0.0f; };
    content_ = {extent(prefColumns, cellSize.x, spacing.x) + padX, extent(prefRows, cellSize.y, spacing.y) + padY};
    ApplyFitter(gameObject(), self, content_);

    const Area area = AreaOf(self);
    int cellsX, cellsY;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = fixed;
        cellsY = ceilDiv(n, fixed);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = fixed;
        cellsX = ceilDiv(n, fixed);
    } else {
        cellsX = fits(area.rect.width - padX, step.x, spacing.x);
        cellsY = fits(area.rect.height - padY, step.y, spacing.y);
    }
    const int perLine = startAxis == Axis::Horizontal ? cellsX : cellsY;
    if (startAxis == Axis::Horizontal) {
        columns_ = std::clamp(cellsX, 1, std::max(1, n));
        rows_ = std::clamp(cellsY, 1, std::max(1, ceilDiv(n, perLine)));
    } else {
        rows_ = std::clamp(cellsY, 1, std::max(1, n));
        columns_ = std::clamp(cellsX, 1, std::max(1, ceilDiv(n, perLine)));
    }
    if (n == 0) columns_ = rows_ = 0;
    const Vector2 block(extent(columns_, cellSize.x, spacing.x), extent(rows_, cellSize.y, spacing.y));
    // The block's top-left corner inside the padding, by the alignment.
    const float left = padding.left + (area.rect.width - padX - block.x) * AlongX(childAlignment);
    const float top = padding.top + (area.rect.height - padY - block.y) * AlongYFromTop(childAlignment);
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int x = startAxis == Axis::Horizontal ? i % perLine : i / perLine;
        int y = startAxis == Axis::Horizontal ? i / perLine : i % perLine;
        if (fromRight) x = columns_ - 1 - x;
        if (fromBottom) y = rows_ - 1 - y;
        const Vector2 lowerLeft(area.rect.x + left + step.x * static_cast<float>(x),
                                area.rect.yMax() - top - step.y * static_cast<float>(y) - cellSize.y);
        Place(cells_[static_cast<size_t>(i)], lowerLeft, cellSize, area.centre);
    }
}

void AspectRatioFitter::Rebuild() {
    // The ratio test also refuses NaN and guards the divisions below.
    if (!isActiveAndEnabled() || aspectMode == AspectMode::None || !(aspectRatio > 0)) return;
    RectTransform* r = RectTransform::Of(gameObject());
    Vector2 parent = r->ParentSize();
    Rect own = r->rect();
    switch (aspectMode) {
        case AspectMode::WidthControlsHeight: r->SetSizeWithCurrentAnchors(1, own.width / aspectRatio); break;
        case AspectMode::HeightControlsWidth: r->SetSizeWithCurrentAnchors(0, own.height * aspectRatio); break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            // Starts from the parent's full width and switches to its full height when the mode
            // calls for it. For a 200 x 100 parent and ratio 1, h is 200, too tall: FitInParent
            // takes 100 x 100, EnvelopeParent keeps 200 x 200.
            float w = parent.x, h = parent.x / aspectRatio;
            bool tooTall = h > parent.y;
            if ((aspectMode == AspectMode::FitInParent) == tooTall) {
                h = parent.y;
                w = parent.y * aspectRatio;
            }
            r->SetAnchorMin({0, 0});
            r->SetAnchorMax({1, 1});
            r->SetAnchoredPosition({0, 0});
            // With stretched anchors the delta is the difference from the parent: 100 wide in 200
            // gives -100.
            r->SetSizeDelta({w - parent.x, h - parent.y});
            break;
        }
        case AspectMode::None: break;
    }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect) return;
    // Children first, so a row measures children that are already fitted.
    for (Transform* t : rect->transform()->children())
        if (auto* r = t->gameObject()->GetComponent<RectTransform>()) ForceRebuildLayoutImmediate(r);
    if (auto* f = rect->GetComponent<AspectRatioFitter>()) f->Rebuild();
    if (auto* f = rect->GetComponent<ContentSizeFitter>()) f->Rebuild();
    if (auto* g = rect->GetComponent<HorizontalOrVerticalLayoutGroup>()) g->Rebuild();
    if (auto* g = rect->GetComponent<GridLayoutGroup>()) g->Rebuild();
}

}  // namespace engine::ui
