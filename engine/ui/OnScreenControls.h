#pragma once
// Ready-made touch controls: a joystick, a hold button and a look zone. Each follows the
// pointer that pressed it and ignores other fingers. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class RectTransform;

// A stick: value is the finger's offset from the press point over movementRange (canvas
// units), each axis in -1..1 and length at most 1; zero once released.
class OnScreenJoystick final : public Behaviour,
                               public IPointerDownHandler,
                               public IDragHandler,
                               public IPointerUpHandler {
public:
    float movementRange = 100;
    // true: centred where the finger went down; false: centred on the control's pivot.
    bool floating = true;
    RectTransform* handle = nullptr;  // optional knob moved with the value
    // Raised whenever the value changes, with (0, 0) on release; scenes bind move handlers here.
    UIEvent<Vector2> onValueChanged;

    const Vector2& value() const { return value_; }
    bool isPressed() const { return pointerId_ != kNone; }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override { Release(); }

private:
    static constexpr int kNone = -1000;
    void Update(const Vector2& screen);
    void Release();
    void Set(const Vector2& v);
    int pointerId_ = kNone;
    Vector2 origin_{0, 0};  // local point of the centre
    Vector2 value_{0, 0};
};

// A button that reports being held.
class OnScreenButton final : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    UIEvent<> onDown;
    UIEvent<> onUp;
    // true on press, false on release: the held state for handlers that take a bool.
    UIEvent<bool> onHeldChanged;
    bool isHeld() const { return held_; }
    // Held this frame but not the last one is up to the reader; these count presses.
    int pressCount() const { return presses_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;

private:
    bool held_ = false;
    int presses_ = 0;
    int pointerId_ = 0;
};

// An area that turns drags into a look delta (screen pixels moved since the last read).
class LookZone final : public Behaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    // Raised with each drag's delta in pixels.
    UIEvent<Vector2> onLook;
    bool isPressed() const { return pressed_; }
    int pointerId() const { return pointerId_; }
    // Pixels moved since the previous call; reading clears it.
    Vector2 ConsumeDelta();
    const Vector2& pendingDelta() const { return delta_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;

private:
    bool pressed_ = false;
    int pointerId_ = 0;
    Vector2 delta_{0, 0};
};

}  // namespace engine::ui
