#pragma once
// Pointer events for the UI. Each frame the input side hands over pointer samples
// (ui::PointerInput: a finger or the mouse, its screen position in pixels with y up, and its
// phase); the event system raycasts the UI for the topmost raycast target under each press and
// sends down, up, click, begin drag, drag and end drag to the handlers on the hit object or the
// nearest parent that has one, and wheel steps (phase Scroll) to the nearest scroll handler
// under the pointer. When a drag begins on a begin-drag handler other than the object that took
// the press (a scroll view around a button), the press is let go: it gets its up, and no click.
//
// Feeding it: either call EventSystem::Submit(sample) before the Input hook of the frame (a
// test, a script), or install a source with SetPointerSource, which the module calls at the
// start of its Input hook (kOrder 20, after the input module's 10) to collect that frame's
// samples, e.g. from engine/input's touches and mouse.
//
// Raycast answers for any screen point at any time, so gameplay can ask whether a finger's
// start position was over the UI. Main thread only.

#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine::ui {

class Graphic;

enum class PointerPhase { Began, Moved, Stationary, Ended, Canceled, Scroll };

// One pointer sample. Mouse buttons use ids kMouseLeft.. (negative), fingers their touch id.
// A Scroll sample carries the wheel's steps (y > 0 away from the user) at the pointer.
struct PointerInput {
    static constexpr int kMouseLeft = -1;
    static constexpr int kMouseRight = -2;
    static constexpr int kMouseMiddle = -3;
    int pointerId = 0;
    Vector2 position{0, 0};
    PointerPhase phase = PointerPhase::Began;
    Vector2 scrollDelta{0, 0};
};

struct RaycastResult {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    int sortingOrder = 0;
    int depth = 0;  // draw order within the sorting order; higher is on top
};

struct PointerEventData {
    int pointerId = 0;
    Vector2 position{0, 0};
    Vector2 pressPosition{0, 0};
    Vector2 delta{0, 0};
    Vector2 scrollDelta{0, 0};  // wheel steps of a scroll event
    bool dragging = false;
    GameObject* pointerCurrentRaycast = nullptr;  // topmost hit at `position`, may be null
    GameObject* pointerPressRaycast = nullptr;    // topmost hit at the press
    GameObject* pointerPress = nullptr;           // object that took the down event
    GameObject* pointerDrag = nullptr;            // object that takes the drag events
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

class EventSystem : public EngineModule {
public:
    static constexpr int kOrder = 20;
    static constexpr HookMask kHooks = Hooks(EngineHook::Input, EngineHook::Shutdown);

    // Screen pixels a press must move before it becomes a drag.
    float pixelDragThreshold = 10.0f;

    static EventSystem& Current() { return Engine::Current().Module<EventSystem>(); }

    void Submit(const PointerInput& input) { queued_.push_back(input); }
    using PointerSource = std::function<void(std::vector<PointerInput>& out)>;
    void SetPointerSource(PointerSource source) { source_ = std::move(source); }

    // Every raycast target under the point, topmost first. Targets must be active and enabled
    // graphics with raycastTarget, under a canvas, with no canvas group above that stops
    // raycasts, and inside every RectMask2D above them.
    static std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint);
    static GameObject* RaycastTop(const Vector2& screenPoint);
    static bool IsPointerOverUI(const Vector2& screenPoint) { return RaycastTop(screenPoint) != nullptr; }

    // Whether a pointer is held and which object took its press.
    bool IsPointerDown(int pointerId) const;
    GameObject* PressedObject(int pointerId) const;

    // Processes the queued and sourced samples now (the Input hook does this every frame).
    void ProcessPointers();
    void OnInput() override { ProcessPointers(); }
    void OnShutdown() override;

    // The first component on `go` or its parents implementing handler H (active, enabled).
    template <class H>
    static H* FindHandler(GameObject* go, GameObject** owner = nullptr) {
        for (GameObject* g = go; g;) {
            if (H* h = HandlerOn<H>(g)) {
                if (owner) *owner = g;
                return h;
            }
            Transform* p = g->transform()->parent();
            g = p ? p->gameObject() : nullptr;
        }
        return nullptr;
    }
    // A component on `go` itself implementing handler H (active, enabled).
    template <class H>
    static H* HandlerOn(GameObject* go) {
        if (!go || !go->activeInHierarchy()) return nullptr;
        for (auto& c : go->components()) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<H*>(c.get())) return h;
        }
        return nullptr;
    }

private:
    struct Pointer {
        PointerEventData data;
        Ref<GameObject> press, drag, pressRaycast;
        bool down = false;
    };
    Pointer* Find(int id);
    void Handle(const PointerInput& in);

    std::vector<PointerInput> queued_;
    std::vector<PointerInput> scratch_;
    std::vector<Pointer> pointers_;
    PointerSource source_;
};

}  // namespace engine::ui
