#pragma once
// The player's intent as one shared state: the on-screen controls panel and this component's
// own reading of touches (looking around) and of the desktop bindings write it; the player,
// weapon and camera effects read it every frame. Nothing is queued. Main thread only.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/core/Singletons.h"

namespace engine {
class InputActionAsset;
}

namespace game {

class PlayerController;
class IPlayerWeapon;
class UISlider;

class InputManager : public Singleton<InputManager> {
public:
    static inline bool shooting = false;
    static inline bool reloading = false;
    static inline bool aiming = false;
    static inline bool jumping = false;
    static inline bool sprinting = false;
    static inline engine::Vector2 move{0, 0};
    static inline float x = 0, y = 0;
    static inline engine::Vector2 look{0, 0};
    static inline float mouseX = 0, mouseY = 0;
    static inline float controllerX = 0, controllerY = 0;
    static inline float aimingSensitivityMultiplier = 0.5f;

    // Set by the window while it holds the mouse in relative mode: only then does the mouse
    // look, and only then does its button fire (keys and pads fire without it).
    static inline bool mouseCaptured = false;

    // Look values (`look`, `mouseX`, `mouseY`) are pixels moved this frame, as a finger drags.
    // A pixel turns as far as the sensitivity (degrees a second) does in this time: 0.5° at the
    // default 30. Being a distance, not a rate, it is never multiplied by the frame time.
    static constexpr float kLookPixelTime = 1.0f / 60;
    // Arrow keys and the right stick turn the view as if the finger moved this many pixels a
    // second at full deflection (300° a second at the defaults); this rate is multiplied by the
    // frame time once, here.
    static constexpr float kStickLookPixelsPerSecond = 600;

    // The mouse's own look speed in degrees per pixel (before the aiming factor), a player
    // setting stored under kMouseSensitivityKey. A drag keeps the finger's 0.5° per pixel.
    static constexpr const char* kMouseSensitivityKey = "mouseSensitivity";
    static constexpr float kDefaultMouseSensitivity = 0.08f;
    static constexpr float kMinMouseSensitivity = 0.01f;
    static constexpr float kMaxMouseSensitivity = 0.5f;
    // The stored value within the limits; the default when none is stored or it is not a number.
    static float MouseSensitivity();
    // Stores the value, held within the limits.
    static void SetMouseSensitivity(float degreesPerPixel);
    // Makes `slider` the settings control of the mouse sensitivity: it takes the limits and the
    // stored value, and each change it makes is stored.
    static void BindMouseSensitivitySlider(UISlider& slider);

    float sensitivityX = 30;
    float sensitivityY = 30;
    engine::GameObject* playerGo = nullptr;
    // The controls panel whose toggles the desktop aim and sprint keys turn (a component that
    // is a ControlsToggles); unset: the keys set the input state directly.
    engine::Ref<engine::Component> controlsPanel;
    PlayerController* player = nullptr;
    bool hasPlayer = false;
    bool hasWeapon = false;

    static void MoveInput(const engine::Vector2& v);
    // Looking comes from touches (and the desktop pass), not from the look zone.
    static void LookInput(const engine::Vector2&) {}
    // Adds a look delta in screen pixels for this frame (desktop mouse, arrows, right stick).
    static void LookDeltaInput(const engine::Vector2& pixels);
    static void JumpInput(bool v) { jumping = v; }
    static void SprintInput(bool v) { sprinting = v; }
    static void ShotInput(bool v) { shooting = v; }
    static void ReloadInput(bool v) { reloading = v; }
    static void AimInput(bool v) { aiming = v; }
    // Selects a weapon on the player's weapon controller; nothing before there is one.
    static void WeaponInput(int index);
    static float SensitivityX() { return instance ? instance->sensitivityX : 30.0f; }
    static float SensitivityY() { return instance ? instance->sensitivityY : 30.0f; }
    static bool IsPointerOverUIObject(const engine::Vector2& screenPoint);
    // A registered popup (the item menu) is shown or on its way in or out.
    static bool PopupOpen();

    // The weapon controller found on playerGo when enabled, or null.
    IPlayerWeapon* weapon() const;

    InputManager();
    ~InputManager() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void TouchLook();
    void DesktopPass();
    static void ZeroLook();

    engine::Ref<engine::Component> weapon_;
    std::unique_ptr<engine::InputActionAsset> actions_;
    bool desktopMoving_ = false;
    bool desktopFiring_ = false;
    bool desktopJumping_ = false;
    bool desktopReloading_ = false;
    // Mouse look too small for the look threshold, kept for the next frame instead of lost.
    engine::Vector2 mouseCarry_{0, 0};

    static inline engine::ResetHook reset_{[] {
        shooting = reloading = aiming = jumping = sprinting = false;
        move = look = {0, 0};
        x = y = mouseX = mouseY = controllerX = controllerY = 0;
        aimingSensitivityMultiplier = 0.5f;
        mouseCaptured = false;
    }};
};

}  // namespace game
