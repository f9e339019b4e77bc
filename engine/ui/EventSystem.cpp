// UI raycast and pointer event routing.
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

void Collect(GameObject* go, int order, int& seq, const Vector2& p, std::vector<RaycastResult>& out) {
    if (!go->activeInHierarchy()) return;
    if (auto* c = go->GetComponent<Canvas>(); c && c->isActiveAndEnabled() && !c->isRootCanvas() && c->overrideSorting)
        order = c->sortingOrder;
    for (auto& comp : go->components()) {
        auto* g = dynamic_cast<Graphic*>(comp.get());
        if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
        ++seq;
        if (g->rectTransform()->ContainsScreenPoint(p) && CanvasGroup::BlocksRaycastsOf(go))
            out.push_back({g, go, order, seq});
    }
    for (Transform* child : go->transform()->children()) Collect(child->gameObject(), order, seq, p, out);
}

}  // namespace

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& p) {
    std::vector<RaycastResult> out;
    auto canvases = Object::FindObjectsOfType<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    int seq = 0;
    for (Canvas* c : canvases) {
        if (!c->isRootCanvas() || !c->isActiveAndEnabled()) continue;
        Collect(c->gameObject(), c->sortingOrder, seq, p, out);
    }
    std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder > b.sortingOrder : a.depth > b.depth;
    });
    return out;
}

GameObject* EventSystem::RaycastTop(const Vector2& p) {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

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
        GameObject* dragOwner = nullptr;
        if (FindHandler<IDragHandler>(hit, &dragOwner) || FindHandler<IBeginDragHandler>(hit, &dragOwner))
            ptr->drag = dragOwner;
        return;
    }
    if (!ptr || !ptr->down) return;  // a move or release without a press we saw
    auto& d = ptr->data;
    d.delta = in.position - d.position;
    d.position = in.position;
    d.pointerPress = ptr->press.Get();
    d.pointerDrag = ptr->drag.Get();
    d.pointerPressRaycast = ptr->pressRaycast.Get();
    if (in.phase == PointerPhase::Moved || in.phase == PointerPhase::Stationary) {
        if (GameObject* drag = ptr->drag.Get()) {
            if (!d.dragging && glm::length(d.position - d.pressPosition) >= pixelDragThreshold) {
                d.dragging = true;
                if (auto* h = FindHandler<IBeginDragHandler>(drag)) h->OnBeginDrag(d);
            }
            if (d.dragging && (d.delta.x != 0 || d.delta.y != 0))
                if (auto* h = FindHandler<IDragHandler>(ptr->drag.Get())) h->OnDrag(d);
        }
        return;
    }
    // Ended or Canceled.
    GameObject* hit = RaycastTop(in.position);
    d.pointerCurrentRaycast = hit;
    ptr->down = false;
    if (GameObject* press = ptr->press.Get()) {
        if (auto* h = FindHandler<IPointerUpHandler>(press)) h->OnPointerUp(d);
        // A click needs the release over the object that took the press.
        GameObject* clickOwner = nullptr;
        auto* click = FindHandler<IPointerClickHandler>(hit, &clickOwner);
        if (in.phase == PointerPhase::Ended && click && clickOwner == ptr->press.Get()) click->OnPointerClick(d);
    }
    if (d.dragging)
        if (GameObject* drag = ptr->drag.Get())
            if (auto* h = FindHandler<IEndDragHandler>(drag)) h->OnEndDrag(d);
    d.dragging = false;
    std::erase_if(pointers_, [&](const Pointer& p) { return p.data.pointerId == in.pointerId; });
}

}  // namespace engine::ui
