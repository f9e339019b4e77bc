/*
 * Keeps one number, `spread`, and turns it into the distance of the four arms from the centre.
 * Start looks up the player's components; while enabled, the crosshair listens on the event bus
 * for weapon changes, shots and hits. A weapon change replaces the rest size and the visible arms,
 * and a resize event pushes `spread` towards a requested size. Update then eases it towards a
 * target chosen from the player's movement, and LateUpdate places the arms from the result.
 */
#include "game/hud/Crosshair.h"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/MessageDamage.h"
#include "game/core/EventDispatcher.h"
#include "game/core/ObjectPool.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/weapons/WeaponController.h"

namespace game {

namespace {

// The share of the remaining distance to cover this frame. A speed of 3 at 0.02 s per frame gives
// 0.06; the clamp makes a very long frame land on the target instead of passing it.
float Step(float speed) { return std::clamp(speed * engine::Time::deltaTime(), 0.0f, 1.0f); }

}  // namespace

// One call moves only part of the way: from 10 towards 60 with a step of 0.06, `spread` becomes
// 13. Repeated shots therefore build the spread up.
void Crosshair::Resize(float size) { spread = engine::Mathf::Lerp(spread, size, Step(resizeSpeed)); }

void Crosshair::Start() {
    if (playerGO) {
        player_ = playerGO->GetComponent<PlayerController>();
        weapon_ = playerGO->GetComponent<WeaponController>();
    }
    spread = defaultSpread;
    if (hitMakerGO) ObjectPool::CreatePool(hitMakerGO, 0);
}

void Crosshair::OnEnable() {
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::OnWeaponChange, EventCallback::Bind<&Crosshair::OnWeaponChange>(this));
    bus->RegisterListener(EventID::OnCrosshairResize, EventCallback::Bind<&Crosshair::OnCrosshairResize>(this));
    bus->RegisterListener(EventID::OnHit, EventCallback::Bind<&Crosshair::OnHit>(this));
}

void Crosshair::OnDisable() {
    // Current() may return null, in which case there is nothing to unregister from.
    if (auto* bus = EventDispatcher::Current()) {
        bus->RemoveListener(EventID::OnWeaponChange, EventCallback::Bind<&Crosshair::OnWeaponChange>(this));
        bus->RemoveListener(EventID::OnCrosshairResize, EventCallback::Bind<&Crosshair::OnCrosshairResize>(this));
        bus->RemoveListener(EventID::OnHit, EventCallback::Bind<&Crosshair::OnHit>(this));
    }
}

void Crosshair::OnWeaponChange(const engine::Any& payload) {
    // The payload must hold exactly this shared_ptr type; a different type or a null pointer
    // leaves the crosshair as it was.
    const auto* so = engine::any_cast<std::shared_ptr<const WeaponSO>>(&payload);
    if (!so || !*so) return;
    const WeaponSO& w = **so;
    parts = w.crosshairParts;
    // Only the rest size changes here; `spread` keeps its value and is eased to the new size by
    // Update.
    defaultSpread = w.crosshairDefaultSize;
    engine::SpritePtr sprite = assets && !w.crosshairSprite.empty() ? assets->Sprite(w.crosshairSprite) : nullptr;
    const std::pair<engine::ui::Image*, bool> arms[] = {
        {rectTop, parts.topPart}, {rectBot, parts.downPart}, {rectLeft, parts.leftPart}, {rectRight, parts.rightPart}};
    for (auto [img, on] : arms) {
        if (!img) continue;
        img->gameObject()->SetActive(on);
        if (sprite) img->SetSprite(sprite);
    }
}

void Crosshair::OnCrosshairResize(const engine::Any& payload) {
    if (const auto* v = engine::any_cast<float>(&payload)) Resize(*v);
}

void Crosshair::OnHit(const engine::Any& payload) {
    const MessageDamage* m = AsMessageDamage(payload);
    // Hits without a world point carry a downward attack position.
    if (!m || !m->victim || !m->victim->CompareTag("Enemy") || m->attackPosition.y < 0 || !hitMakerGO) return;
    // From its pool: a marker that has done its time (AutoDestroy) goes back for the next hit.
    ObjectPool::Spawn(hitMakerGO, transform());
}

void Crosshair::Update() {
    // A slow pull back to the rest size, at a tenth of the normal speed. It also runs while
    // firing, when it is the only thing in Update that moves `spread`.
    if (spread != defaultSpread) spread = engine::Mathf::Lerp(spread, defaultSpread, Step(resizeSpeed / 10));
    // The cast relies on Start, which fills each reference from GetComponent of the matching type.
    auto* player = static_cast<PlayerController*>(player_.Get());
    auto* weapon = static_cast<WeaponController*>(weapon_.Get());
    const bool firing = InputManager::shooting && weapon && weapon->CanShoot();
    // While shots are being fired the movement target is skipped, so it doesn't undo the spread
    // that resize events add.
    if (firing || !player) return;
    float target = jumpSpread;
    if (player->Grounded) {
        const float speed = player->speed();
        // With MoveSpeed 4 and SprintSpeed 6, a speed of 3 gives the rest size, 4 gives walkSpread
        // and 6 gives runSpread.
        target = speed < player->MoveSpeed ? defaultSpread : speed < player->SprintSpeed ? walkSpread : runSpread;
    }
    spread = engine::Mathf::Lerp(spread, target, Step(resizeSpeed));
}

void Crosshair::LateUpdate() {
    auto* weapon = static_cast<WeaponController*>(weapon_.Get());
    // Without a weapon the crosshair stays visible. The weapon's data is read only after the
    // aiming test has passed.
    const bool hide = weapon && weapon->IsAimingWithDefinition() && weapon->WeaponSO()->removeCrosshairOnAiming;
    if (container) container->SetActive(!hide);
    const std::pair<engine::ui::Image*, engine::Vector2> arms[] = {
        {rectTop, {0, 1}}, {rectBot, {0, -1}}, {rectLeft, {-1, 0}}, {rectRight, {1, 0}}};
    for (auto [img, dir] : arms) {
        if (!img || !img->gameObject()->activeSelf()) continue;
        img->SetColor(defaultColor);
        // Each arm moves half of `spread` along its own direction, so a spread of 10 puts the top
        // arm at (0, 5) and leaves 10 units between opposite arms.
        if (auto* rt = engine::ui::RectTransform::Of(img->gameObject())) rt->SetAnchoredPosition(dir * spread * 0.5f);
    }
}

}  // namespace game
