// Horizontal layout, aspect-ratio fitting and immediate rebuilds.
#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Sizes and places children in a row, fits a rectangle to an aspect ratio, and runs both over a
// subtree on demand. The row is built in two passes: the first measures the children and sums
// their widths, since alignment needs the total, and the second writes anchors, sizes and
// positions. Results go straight into the RectTransforms, so a later rebuild starts from what the
// earlier one wrote.
void HorizontalLayoutGroup::Rebuild() {
    if (!isActiveAndEnabled()) return;
    RectTransform* self = RectTransform::Of(gameObject());
    RectTransform::Frame selfFrame = self->ComputeFrame();
    // The group's rectangle in its own space, with the pivot at zero and y upwards.
    Rect area(-self->pivot().x * selfFrame.size.x, -self->pivot().y * selfFrame.size.y, selfFrame.size.x, selfFrame.size.y);
    entries_.clear();
    float total = padding.left + padding.right;
    for (Transform* t : transform()->children()) {
        GameObject* go = t->gameObject();
        if (!go->activeSelf()) continue;
        auto* le = go->GetComponent<LayoutElement>();
        if (le && le->enabled() && le->ignoreLayout) continue;
        RectTransform* r = RectTransform::Of(go);
        // Reuses the group's frame instead of walking the parent chain again for each child.
        Vector2 size = r->FrameIn(selfFrame).size;
        float w = size.x;
        if (childControlWidth) {
            // An enabled LayoutElement's width wins, then a Text's preferred width, then the
            // current width.
            if (le && le->enabled() && le->preferredWidth >= 0)
                w = le->preferredWidth;
            else if (auto* text = go->GetComponent<Text>())
                w = text->preferredWidth();
        }
        total += w + (entries_.empty() ? 0 : spacing);
        entries_.push_back({r, w, size.y});
    }
    contentWidth_ = total;
    int a = static_cast<int>(childAlignment);
    int col = a % 3, row = a / 3;
    // total already includes the padding. With area.x -100, width 200, total 120 and no padding, a
    // centred row starts at -60.
    float x = area.x + padding.left + (col == 0 ? 0 : col == 1 ? (area.width - total) * 0.5f : area.width - total);
    float inner = area.height - padding.top - padding.bottom;
    Vector2 centre(area.x + area.width * 0.5f, area.y + area.height * 0.5f);
    for (const Entry& e : entries_) {
        RectTransform* r = e.rect;
        float w = e.width, h = e.height;
        // Children are placed from the group's centre, whatever their own anchors were.
        r->SetAnchorMin({0.5f, 0.5f});
        r->SetAnchorMax({0.5f, 0.5f});
        r->SetSizeDelta({w, h});
        float y = row == 0 ? area.yMax() - padding.top - h * (1 - r->pivot().y)
                  : row == 2 ? area.y + padding.bottom + h * r->pivot().y
                             : area.y + padding.bottom + inner * 0.5f + h * (r->pivot().y - 0.5f);
        // Anchored positions count from the anchor point, now the group's centre.
        Vector2 target = Vector2(x + w * r->pivot().x, y) - centre;
        // Writing an unchanged position would still mark the transform changed.
        if (r->anchoredPosition() != target) r->SetAnchoredPosition(target);
        x += w + spacing;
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
    // The fitter goes before the group, which reads the size it sets.
    if (auto* f = rect->GetComponent<AspectRatioFitter>()) f->Rebuild();
    if (auto* g = rect->GetComponent<HorizontalLayoutGroup>()) g->Rebuild();
}

}  // namespace engine::ui
