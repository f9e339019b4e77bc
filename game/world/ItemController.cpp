// Weapon pickups: shown, taken by the player into slot 1, back after a while; laid out on circles.
#include "game/world/ItemController.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/core/EventDispatcher.h"
#include "game/weapons/WeaponController.h"

namespace game {

void ItemController::OnEnable() {
    // Being enabled always shows the pickup at once, even if it was switched off halfway through
    // its hidden time.
    SetActive(true);
    if (auto* icon = sprIcon.Get(); icon && weaponSO && assets && !weaponSO->iconPickup.empty())
        if (auto sprite = assets->Sprite(weaponSO->iconPickup)) icon->SetSprite(std::move(sprite));
}

// The one place that changes `shown_`, so the model, effect and trigger stay in step with the flag
// that OnTriggerEnter and LateUpdate go by.
void ItemController::SetActive(bool active) {
    shown_ = active;
    if (pivot) pivot->SetActive(active);
    if (particle) particle->SetActive(active);
    if (col) col->SetEnabled(active);
    elapsed = 0;
}

void ItemController::OnTriggerEnter(engine::Collider& other) {
    if (!shown_ || !other.CompareTag("Player")) return;
    // Hidden before the event goes out, so listeners already find the pickup gone and a further
    // contact stops at the `shown_` test instead of handing out the weapon twice.
    SetActive(false);
    EventDispatcherExtension::PostEvent(this, EventID::OnWeaponPickup, WeaponPickup{1, weaponSO});
}

void ItemController::LateUpdate() {
    if (shown_) {
        if (pivot && spinSpeed != 0) pivot->transform()->Rotate({0, spinSpeed * engine::Time::deltaTime(), 0});
        return;
    }
    // Tested before this frame's time is added, so the pickup returns on the first LateUpdate
    // after the sum has reached the limit.
    if (elapsed >= timeToAutoActive) {
        SetActive(true);
        return;
    }
    elapsed += engine::Time::deltaTime();
}

void PickupConfig::EditorConfig() {
    const auto& children = transform()->children();
    const int n = static_cast<int>(children.size());
    for (int k = 0; k < n; ++k) {
        // With 4 children the angles are 0, 90, 180 and 270 degrees, which at radius 10 gives (10,
        // 0, 0), (0, 0, 10), (-10, 0, 0) and (0, 0, -10). The 360.0 keeps the division in floating
        // point for counts such as 7, and without children the loop never divides.
        const double theta = 360.0 / n * k * std::numbers::pi / 180.0;
        children[static_cast<size_t>(k)]->SetLocalPosition(
            {static_cast<float>(std::cos(theta)) * radius, 0, static_cast<float>(std::sin(theta)) * radius});
    }
}

}  // namespace game
