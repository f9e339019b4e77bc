// Shared input state, touch look and the desktop pass.
#include "game/player/InputManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/EventSystem.h"
#include "game/core/EventDispatcher.h"
#include "game/player/PlayerController.h"
#include "game/player/ControlsToggles.h"
#include "game/player/WeaponLink.h"
#include "game/ui/Settings.h"
#include "game/ui/UIManager.h"

namespace game {

using engine::Input;
using engine::Touch;
using engine::Vector2;

InputManager::InputManager() = default;
InputManager::~InputManager() = default;

void InputManager::MoveInput(const Vector2& v) {
    move = v;
    x = v.x;
    y = v.y;
}

void InputManager::LookDeltaInput(const Vector2& pixels) {
    look += pixels;
    mouseX = look.x;
    mouseY = look.y;
}

void InputManager::WeaponInput(int index) {
    if (!instance || !instance->hasWeapon) return;
    if (auto* w = instance->weapon()) w->SelectWeapon(index);
}

namespace {
void StoreMouseSensitivity(float v) {
    InputManager::SetMouseSensitivity(v);
    engine::Preferences::Save();
}
}  // namespace

float InputManager::MouseSensitivity() {
    const float v = engine::Preferences::GetFloat(kMouseSensitivityKey, kDefaultMouseSensitivity);
    return std::isfinite(v) ? std::clamp(v, kMinMouseSensitivity, kMaxMouseSensitivity) : kDefaultMouseSensitivity;
}

void InputManager::SetMouseSensitivity(float degreesPerPixel) {
    if (!std::isfinite(degreesPerPixel)) return;
    engine::Preferences::SetFloat(kMouseSensitivityKey,
                                  std::clamp(degreesPerPixel, kMinMouseSensitivity, kMaxMouseSensitivity));
}

void InputManager::BindMouseSensitivitySlider(UISlider& slider) {
    // The store is written here, not under the slider's object name.
    slider.autoSaveLoad = false;
    slider.SetMinValue(kMinMouseSensitivity);
    slider.SetMaxValue(kMaxMouseSensitivity);
    slider.SetWholeNumbers(false);
    if (slider.slider) slider.slider->SetValueWithoutNotify(MouseSensitivity());
    slider.UpdateStatus();
    slider.OnChangedAction(engine::ui::UIEvent<float>::Listener::FromFunction<&StoreMouseSensitivity>());
}

bool InputManager::IsPointerOverUIObject(const Vector2& screenPoint) {
    return engine::ui::EventSystem::IsPointerOverUI(screenPoint);
}

IPlayerWeapon* InputManager::weapon() const { return dynamic_cast<IPlayerWeapon*>(weapon_.Get()); }

void InputManager::Awake() {
    RegisterInstance();
    shooting = false;
    actions_ = std::make_unique<engine::InputActionAsset>(engine::InputActionAsset::Load("input/PlayerActions"));
}

void InputManager::OnEnable() {
    player = playerGo ? playerGo->GetComponent<PlayerController>() : nullptr;
    hasPlayer = player != nullptr;
    weapon_ = playerGo ? dynamic_cast<engine::Component*>(playerGo->GetComponent<IPlayerWeapon>()) : nullptr;
    hasWeapon = static_cast<bool>(weapon_);
}

void InputManager::OnDisable() {
    hasPlayer = hasWeapon = false;
    player = nullptr;
    weapon_ = nullptr;
}

void InputManager::Update() {
    TouchLook();
    DesktopPass();
}

bool InputManager::PopupOpen() {
    const UIAnimation* popup = UIManager::CurPopup();
    return popup && popup->Status() != UIAnimStatus::IsHide;
}

void InputManager::ZeroLook() {
    look = {0, 0};
    mouseX = mouseY = 0;
}

void InputManager::TouchLook() {
    const Touch first = Input::GetTouchSlot(0);
    if (first.phase == engine::TouchPhase::None) return ZeroLook();
    Touch chosen = first;
    if (IsPointerOverUIObject(first.position)) {
        // The first finger is on a control; only a second one may look. Zero rather than last
        // frame's values, or a finger resting on a button would keep the view turning.
        chosen = Input::GetTouchSlot(1);
        if (chosen.phase == engine::TouchPhase::None) return ZeroLook();
    }
    if (!chosen.IsInProgress()) return ZeroLook();
    if (IsPointerOverUIObject(chosen.position) || IsPointerOverUIObject(chosen.startPosition)) return ZeroLook();
    look = chosen.deltaPosition;
    mouseX = look.x;
    mouseY = look.y;
}

// Keyboard, mouse and gamepad through the bindings, after the touches and only through the
// operations above. Each binding writes on its own edges (or while held), so it leaves the
// on-screen controls' values alone while it is idle.
void InputManager::DesktopPass() {
    if (!actions_) return;
    auto action = [&](const char* name) { return actions_->FindAction(name); };

    if (const auto* a = action("OnFoot/Movement")) {
        const Vector2 v = a->ReadVector2();
        const bool moving = v.x != 0 || v.y != 0;
        if (moving || desktopMoving_) MoveInput(v);
        desktopMoving_ = moving;
    }
    // An open popup (the item menu) has the pointer, the keys' look and the wheel: the view
    // stays, nothing fires and the wheel scrolls the popup instead of changing weapons.
    const bool popupOpen = PopupOpen();
    const Vector2 before = look;
    if (mouseCaptured && !popupOpen) {
        // Into a drag's pixels, so the mouse turns MouseSensitivity() degrees a pixel.
        const float perPixel = MouseSensitivity() / kLookPixelTime;
        const Vector2 d = Input::mouseDelta();
        const float sx = sensitivityX, sy = sensitivityY;
        const Vector2 pixels{sx > 0 ? d.x * perPixel / sx : 0.0f, sy > 0 ? d.y * perPixel / sy : 0.0f};
        LookDeltaInput(pixels + mouseCarry_);
    }
    mouseCarry_ = {0, 0};
    // A slow mouse at a low sensitivity moves less than the look threshold in a frame.
    if (mouseCaptured && !popupOpen && glm::dot(look, look) < PlayerController::kLookThreshold) mouseCarry_ = look - before;
    if (const auto* a = popupOpen ? nullptr : action("OnFoot/Look")) {
        const Vector2 v = a->ReadVector2();
        if (v.x != 0 || v.y != 0) LookDeltaInput(v * (kStickLookPixelsPerSecond * engine::Time::unscaledDeltaTime()));
    }
    auto* panel = dynamic_cast<ControlsToggles*>(controlsPanel.Get());
    if (const auto* a = action("OnFoot/Aiming")) {
        if (a->WasPressedThisFrame() && !(panel && panel->TurnAimToggle(true))) AimInput(true);
        if (a->WasReleasedThisFrame() && !(panel && panel->TurnAimToggle(false))) AimInput(false);
    }
    if (const auto* a = action("OnFoot/Sprinting")) {
        if (a->WasPressedThisFrame() && !(panel && panel->TurnSprintToggle(true))) SprintInput(true);
        if (a->WasReleasedThisFrame() && !(panel && panel->TurnSprintToggle(false))) SprintInput(false);
    }
    if (const auto* a = action("OnFoot/Firing")) {
        // The mouse button fires only while the game holds the mouse: the click that takes it
        // fires nothing (it was pressed before the capture). Keys and pads always fire; nothing
        // fires through a popup.
        using engine::InputDevices;
        const uint8_t devices = mouseCaptured ? InputDevices::All : InputDevices::All & ~InputDevices::Mouse;
        const bool allowed = !popupOpen;
        const bool held = allowed && a->IsPressed(devices) && (desktopFiring_ || a->WasPressedThisFrame(devices));
        if (held != desktopFiring_) ShotInput(held);
        desktopFiring_ = held;
    }
    if (const auto* a = action("OnFoot/Jumping")) {
        // Held: the player clears the flag in the air, so it is set again each frame.
        const bool held = a->IsPressed();
        if (held || desktopJumping_) JumpInput(held);
        desktopJumping_ = held;
    }
    if (const auto* a = action("OnFoot/Reloading")) {
        const bool held = a->IsPressed();
        if (held || desktopReloading_) ReloadInput(held);
        desktopReloading_ = held;
    }
    // The kill-all button's key; not through a popup.
    if (const auto* a = action("OnFoot/KillAll"); a && a->WasPressedThisFrame() && UIManager::CurPopup() == nullptr)
        EventDispatcherExtension::PostEvent(this, EventID::OnUIKillAll);
    static const char* const kWeapons[] = {"OnFoot/Weapon1", "OnFoot/Weapon2", "OnFoot/Weapon3", "OnFoot/Weapon4"};
    for (int i = 0; i < 4; ++i)
        if (const auto* a = action(kWeapons[i]); a && a->WasPressedThisFrame()) WeaponInput(i);
    const float wheel = Input::mouseScrollDelta().y;
    if (wheel != 0 && hasWeapon && !popupOpen) {
        if (auto* w = weapon(); w && w->WeaponCount() > 0) {
            const int n = w->WeaponCount();
            const int step = wheel > 0 ? -1 : 1;  // away from the user: the previous slot
            WeaponInput(((w->CurrentWeaponIndex() + step) % n + n) % n);
        }
    }
}

}  // namespace game
