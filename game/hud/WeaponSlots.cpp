/*
 * Writes weapon state into the HUD widgets and turns button clicks into callbacks or events.
 * FillData and the separate slot setters end in the same widget writes, which skip widgets that
 * are not set. The selection row sends its buttons through Choose, which moves one shared marker,
 * posts the weapon kind and then switches the crosshair that OnWeaponFire pulses while the row is
 * enabled.
 */
#include "game/hud/WeaponSlots.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/core/EventDispatcher.h"

namespace game {

void UIWeapon::FillData(int i, const engine::SpritePtr& icon, int bullet, int magazine, bool selected) {
    index = i;
    SetIcon(icon);
    SetAmmo(bullet, magazine);
    SetSelected(selected);
}

void UIWeapon::Ins_OnClick() {
    if (OnSelectedHandle) OnSelectedHandle(index);
}

void UIWeapon::SetSlot(int i, std::function<void()> onClick) {
    index = i;
    // The wrapper drops the index that Ins_OnClick passes; an empty onClick clears the handler, so
    // later clicks do nothing.
    if (onClick) OnSelectedHandle = [fn = std::move(onClick)](int) { fn(); };
    else OnSelectedHandle = nullptr;
}

void UIWeapon::SetIcon(const engine::SpritePtr& icon) {
    if (icon && imgIcon) imgIcon->SetSprite(icon);
}

void UIWeapon::SetAmmo(int bullets, int reserve) {
    if (tmpBullet) tmpBullet->SetText(std::to_string(bullets));
    if (tmpMagazine) tmpMagazine->SetText("/" + std::to_string(reserve));
}

void UIWeapon::SetSelected(bool inUse) {
    isSelected = inUse;
    if (imgBg) imgBg->SetSprite(inUse ? sprOn : sprOff);
}

void UIWeaponSelection::OnEnable() {
    // Enabling resets the row: WeaponType::None is posted and the crosshair hidden.
    OnClick_BtnWeapon_Normal();
    EventDispatcher::Instance()->RegisterListener(EventID::OnWeaponFire,
                                                  EventCallback::Bind<&UIWeaponSelection::OnWeaponFire>(this));
}

void UIWeaponSelection::OnDisable() {
    if (auto* bus = EventDispatcher::Current())
        bus->RemoveListener(EventID::OnWeaponFire, EventCallback::Bind<&UIWeaponSelection::OnWeaponFire>(this));
}

void UIWeaponSelection::Choose(engine::Transform* button, Choice c) {
    if (tfSelection && button) {
        tfSelection->SetParent(button, false);
        // Zeroed after reparenting, so the marker sits on the new button's origin.
        tfSelection->SetLocalPosition({0, 0, 0});
    }
    EventDispatcherExtension::PostEvent(this, EventID::OnBtnWeapon, c.type);
    if (goCrosshair) goCrosshair->SetActive(c.crosshair);
}

void UIWeaponSelection::OnWeaponFire(const engine::Any&) {
    if (!goCrosshair) return;
    engine::Transform* t = goCrosshair->transform();
    // Ends a pulse still running, so rapid shots restart from 1.25 instead of two tweens driving
    // one scale.
    engine::Tweens::Kill(t);
    t->SetLocalScale(engine::Vector3(kFirePunch));
    engine::TransformTweens::DOScale(t, 1.0f, kFirePunchTime);
}

}  // namespace game
