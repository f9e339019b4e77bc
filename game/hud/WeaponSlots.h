#pragma once
// The weapon slot of the controls panel (icon, magazine and reserve, selected look, click) and
// the row of weapon-kind buttons with its selection marker and crosshair. Main thread only.

#include <functional>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "game/hud/UIController.h"
#include "game/core/WeaponType.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class UIWeapon : public engine::Behaviour, public IWeaponSlot {
public:
    engine::ui::Image* imgIcon = nullptr;
    engine::ui::Image* imgBg = nullptr;
    engine::ui::Text* tmpBullet = nullptr;
    engine::ui::Text* tmpMagazine = nullptr;
    engine::SpritePtr sprOn, sprOff;
    int index = 0;
    bool isSelected = false;
    std::function<void(int)> OnSelectedHandle;

    // A null icon keeps the picture shown.
    void FillData(int index, const engine::SpritePtr& icon, int bullet, int magazine, bool selected);
    int Index() const { return index; }
    void Ins_OnClick();

    // IWeaponSlot
    void SetSlot(int index, std::function<void()> onClick) override;
    void SetIcon(const engine::SpritePtr& icon) override;
    void SetAmmo(int bullets, int reserve) override;
    void SetSelected(bool inUse) override;
};

class UIWeaponSelection : public engine::Behaviour {
public:
    static constexpr float kFirePunch = 1.25f;
    static constexpr float kFirePunchTime = 0.25f;

    engine::Ref<engine::Transform> goBtnWeaponNormal, goBtnWeaponMelee, goBtnWeaponGun, goBtnWeaponRiffle,
        goBtnWeaponSword, goBtnWeaponRPG;
    engine::Ref<engine::Transform> tfSelection;
    engine::Ref<engine::GameObject> goCrosshair;

    // The kind each button posts and whether the crosshair shows with it. The button names do
    // not match the kinds; the table is what the HUD has always sent.
    struct Choice {
        WeaponType type;
        bool crosshair;
    };
    static constexpr Choice kNormal{WeaponType::None, false}, kMelee{WeaponType::Pistol, false},
        kGun{WeaponType::Fist, true}, kRiffle{WeaponType::Bat, true}, kSword{WeaponType::Rifle, false},
        kRPG{WeaponType::Sword, true};

    void OnClick_BtnWeapon_Normal() { Choose(goBtnWeaponNormal.Get(), kNormal); }
    void OnClick_BtnWeapon_Melee() { Choose(goBtnWeaponMelee.Get(), kMelee); }
    void OnClick_BtnWeapon_Gun() { Choose(goBtnWeaponGun.Get(), kGun); }
    void OnClick_BtnWeapon_Riffle() { Choose(goBtnWeaponRiffle.Get(), kRiffle); }
    void OnClick_BtnWeapon_Sword() { Choose(goBtnWeaponSword.Get(), kSword); }
    void OnClick_BtnWeapon_RPG() { Choose(goBtnWeaponRPG.Get(), kRPG); }

    void OnEnable() override;
    void OnDisable() override;

private:
    void Choose(engine::Transform* button, Choice c);
    void OnWeaponFire(const engine::Any&);
};

}  // namespace game
