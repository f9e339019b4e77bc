// UI raycast and pointer event routing.
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Top-down over one canvas tree: each rectangle's frame comes from its parent's, and canvas
// groups that stop raycasts and clips are carried down, so every object is visited once. A
// failed type test costs a string comparison, so clips are looked for (kClips) only while any
// is enabled.
template <bool kClips>
void Collect(GameObject* go, const RectTransform::Frame* parentFrame, int order, bool blocked, const Rect* clip,
             int& seq, const Vector2& p, std::vector<RaycastResult>& out) {
    // An inactive object cuts off its whole subtree. Testing activeSelf is enough, because the
    // walk reaches a child only through parents that passed this same test.
    if (!go->activeSelf()) return;
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    RectMask2D* mask = nullptr;
    for (auto& comp : go->components()) {
        const std::type_info& type = typeid(*comp);
        if (type == typeid(RectTransform)) rect = static_cast<RectTransform*>(comp.get());
        else if (type == typeid(Canvas)) canvas = static_cast<Canvas*>(comp.get());
        else if (type == typeid(CanvasGroup)) group = static_cast<CanvasGroup*>(comp.get());
        else if (kClips && type == typeid(RectMask2D)) mask = static_cast<RectMask2D*>(comp.get());
    }
    // The root's order came in as an argument, so only a canvas with a parent frame may replace
    // it. The new order then goes down to the whole subtree through the recursion.
    if (canvas && canvas->isActiveAndEnabled() && canvas->overrideSorting && parentFrame) order = canvas->sortingOrder;
    // A group that ignores its parents restarts the state instead of adding to it: with blocked
    // already true, ignoreParentGroups and blocksRaycasts both set give false, and the subtree can
    // be hit again.
    if (group && group->enabled())
        blocked = group->ignoreParentGroups ? !group->blocksRaycasts : (blocked || !group->blocksRaycasts);
    RectTransform::Frame frame;
    if (rect) frame = parentFrame ? rect->FrameIn(*parentFrame) : rect->RootFrame();
    // An object without a rectangle is never hit itself, but its children are still walked, with a
    // null parent frame.
    bool inside = rect && frame.ScreenRect().Contains(p);
    // Below a clip, only what lies inside it can be hit.
    Rect clipped;
    // The object's own hit is tested before its own mask narrows the clip, so a mask applies to
    // what lies below it. The narrowed clip lives in this call's stack frame, and children hold a
    // pointer to it only while the recursion runs.
    if constexpr (kClips) {
        inside = inside && (!clip || clip->Contains(p));
        if (mask && rect && mask->isActiveAndEnabled()) {
            clipped = clip ? Intersect(*clip, frame.ScreenRect()) : frame.ScreenRect();
            clip = &clipped;
        }
    }
    // The exact type tests settle the common components cheaply; the dynamic_cast is left for
    // other classes that may derive from Graphic. An object with several graphics can give several
    // results.
    for (auto& comp : go->components()) {
        const std::type_info& type = typeid(*comp);
        Graphic* g = nullptr;
        if (type == typeid(Image)) g = static_cast<Image*>(comp.get());
        else if (type == typeid(Text)) g = static_cast<Text*>(comp.get());
        else if (type != typeid(RectTransform) && type != typeid(Canvas) && type != typeid(CanvasGroup) &&
                 type != typeid(Transform))
            g = dynamic_cast<Graphic*>(comp.get());
        if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
        // Counts live targets whether hit or not, in walk order: a parent before its children,
        // earlier siblings before later ones. A higher number therefore means drawn later, which
        // is what depth promises.
        ++seq;
        if (inside && !blocked) out.push_back({g, go, order, seq});
    }
    for (Transform* child : go->transform()->children())
        Collect<kClips>(child->gameObject(), rect ? &frame : nullptr, order, blocked, clip, seq, p, out);
}

}  // namespace

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& p) {
    std::vector<RaycastResult> out;
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::ActiveCanvases())
        if (c->isRootCanvas()) roots.push_back(c);
    // Stability matters: roots with equal sortingOrder stay in the order they were enabled, so the
    // later one gets higher seq numbers and ends up on top.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    int seq = 0;
    for (Canvas* c : roots) {
        // Groups above a root canvas still count.
        Transform* up = c->transform()->parent();
        bool blocked = up && !CanvasGroup::BlocksRaycastsOf(up->gameObject());
        if (RectMask2D::EnabledCount() > 0)
            Collect<true>(c->gameObject(), nullptr, c->sortingOrder, blocked, nullptr, seq, p, out);
        else
            Collect<false>(c->gameObject(), nullptr, c->sortingOrder, blocked, nullptr, seq, p, out);
    }
    // Sorting order outranks depth: a hit in an overriding canvas of order 5 with depth 2 comes
    // before a hit of order 0 with depth 9.
    std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder > b.sortingOrder : a.depth > b.depth;
    });
    return out;
}

GameObject* EventSystem::RaycastTop(const Vector2& p) {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

// The result points into pointers_, so adding or erasing a record can leave it dangling.
EventSystem::Pointer* EventSystem::Find(int id) {
    for (auto& ptr : pointers_)
        if (ptr.data.pointerId == id) return &ptr;
    return nullptr;
}

bool EventSystem::IsPointerDown(int id) const {
    for (auto& ptr : pointers_)
        if (ptr.data.pointerId == id) return ptr.down;
    return false;
}

GameObject* EventSystem::PressedObject(int id) const {
    for (auto& ptr : pointers_)
        if (ptr.data.pointerId == id) return ptr.press.Get();
    return nullptr;
}

void EventSystem::ProcessPointers() {
    scratch_.clear();
    // The swap empties queued_ before any handler runs. A sample submitted from inside a handler
    // waits for the next call instead of growing the vector being walked. Sourced samples come
    // after the queued ones.
    scratch_.swap(queued_);
    if (source_) source_(scratch_);
    for (const auto& in : scratch_) Handle(in);
    scratch_.clear();
}

void EventSystem::OnShutdown() {
    pointers_.clear();
    queued_.clear();
    source_ = nullptr;
}

void EventSystem::Handle(const PointerInput& in) {
    if (in.phase == PointerPhase::Scroll) {
        // The wheel reaches whatever scrolls under the pointer; it presses nothing.
        PointerEventData d;
        d.pointerId = in.pointerId;
        d.position = d.pressPosition = in.position;
        d.scrollDelta = in.scrollDelta;
        d.pointerCurrentRaycast = RaycastTop(in.position);
        if (auto* h = FindHandler<IScrollHandler>(d.pointerCurrentRaycast)) h->OnScroll(d);
        return;
    }
    Pointer* ptr = Find(in.pointerId);
    if (in.phase == PointerPhase::Began) {
        if (!ptr) {
            pointers_.push_back({});
            ptr = &pointers_.back();
        }
        *ptr = Pointer{};
        auto& d = ptr->data;
        d.pointerId = in.pointerId;
        d.position = d.pressPosition = in.position;
        GameObject* hit = RaycastTop(in.position);
        d.pointerCurrentRaycast = d.pointerPressRaycast = hit;
        ptr->pressRaycast = hit;
        ptr->down = true;
        // The press goes to the nearest object that takes a down or a click, as a button
        // inside a larger pressable panel keeps its own clicks.
        for (GameObject* g = hit; g;) {
            // An object that handles only clicks, such as Button, takes the press without a down
            // call. The press is recorded before OnPointerDown runs, so PressedObject already
            // answers for it inside the handler.
            auto* down = HandlerOn<IPointerDownHandler>(g);
            if (down || HandlerOn<IPointerClickHandler>(g)) {
                ptr->press = g;
                d.pointerPress = g;
                if (down) down->OnPointerDown(d);
                break;
            }
            Transform* p = g->transform()->parent();
            g = p ? p->gameObject() : nullptr;
        }
        // The drag target is looked up separately from the press, starting again at the hit
        // object. For a button inside a scroll view, the button can hold the press while the
        // scroll view holds the drag.
        GameObject* dragOwner = nullptr;
        if (FindHandler<IDragHandler>(hit, &dragOwner) || FindHandler<IBeginDragHandler>(hit, &dragOwner))
            ptr->drag = dragOwner;
        return;
    }
    if (!ptr || !ptr->down) return;  // a move or release without a press we saw
    auto& d = ptr->data;
    // The delta has to be taken before position is overwritten. The object pointers in the event
    // data are then refreshed from the stored refs, so handlers get the current answer of each
    // ref.
    d.delta = in.position - d.position;
    d.position = in.position;
    d.pointerPress = ptr->press.Get();
    d.pointerDrag = ptr->drag.Get();
    d.pointerPressRaycast = ptr->pressRaycast.Get();
    if (in.phase == PointerPhase::Moved || in.phase == PointerPhase::Stationary) {
        if (GameObject* drag = ptr->drag.Get()) {
            // Distance is measured from the press, not from the last sample, so slow movement adds
            // up: 6 pixels and then 5 more in the same direction make 11 and start the drag at a
            // threshold of 10.
            if (!d.dragging && glm::length(d.position - d.pressPosition) >= pixelDragThreshold) {
                d.dragging = true;
                GameObject* beginOwner = nullptr;
                IBeginDragHandler* begin = FindHandler<IBeginDragHandler>(drag, &beginOwner);
                // A scroll view takes the pointer over from the button the drag started on.
                if (begin && beginOwner == drag)
                    if (GameObject* press = ptr->press.Get(); press && press != drag) {
                        // Reset comes before the up call; with the press gone, the release branch
                        // sends neither a second up nor a click.
                        ptr->press.Reset();
                        d.pointerPress = nullptr;
                        if (auto* up = FindHandler<IPointerUpHandler>(press)) up->OnPointerUp(d);
                    }
                if (begin) begin->OnBeginDrag(d);
            }
            // The sample that crosses the threshold sends begin drag and then drag, with the delta
            // of that sample alone. A sample without movement sends no drag.
            if (d.dragging && (d.delta.x != 0 || d.delta.y != 0))
                if (auto* h = FindHandler<IDragHandler>(ptr->drag.Get())) h->OnDrag(d);
        }
        return;
    }
    // Ended or Canceled.
    GameObject* hit = RaycastTop(in.position);
    d.pointerCurrentRaycast = hit;
    // Cleared before the handlers run, so IsPointerDown is already false inside OnPointerUp, while
    // the record itself stays until the end.
    ptr->down = false;
    if (GameObject* press = ptr->press.Get()) {
        if (auto* h = FindHandler<IPointerUpHandler>(press)) h->OnPointerUp(d);
        // A click needs the release over the object that took the press.
        GameObject* clickOwner = nullptr;
        // The search climbs from whatever lies under the release, so letting go over a label
        // inside a button still finds the button. Canceled sends the up but no click.
        auto* click = FindHandler<IPointerClickHandler>(hit, &clickOwner);
        if (in.phase == PointerPhase::Ended && click && clickOwner == ptr->press.Get()) click->OnPointerClick(d);
    }
    // End drag comes after up and click, and dragging is still true during those two, so their
    // handlers can tell that a drag was going on.
    if (d.dragging)
        if (GameObject* drag = ptr->drag.Get())
            if (auto* h = FindHandler<IEndDragHandler>(drag)) h->OnEndDrag(d);
    d.dragging = false;
    // This must stay last, as ptr and d refer into the vector being shrunk.
    std::erase_if(pointers_, [&](const Pointer& p) { return p.data.pointerId == in.pointerId; });
}

}  // namespace engine::ui
