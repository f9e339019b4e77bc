// WeaponIdentification's ammunition set-up, animation and authoring command.

#include "game/weapons/WeaponIdentification.h"

#include "engine/core/GameObject.h"

namespace game {

void WeaponIdentification::InitAmmo() {
    if (!weapon) return;
    totalMagazines = weapon->totalMagazines;
    magazineSize = weapon->magazineSize;
    bulletsLeftInMagazine = magazineSize;
    totalBullets = weapon->limitedMagazines ? magazineSize * totalMagazines : magazineSize;
    if (auto* picture = spr.Get(); picture && assets && !weapon->iconPickup.empty())
        if (auto sprite = assets->Sprite(weapon->iconPickup)) picture->SetSprite(std::move(sprite));
    if (auto* label = tmp.Get()) label->SetText(weapon->_name.value_or(""));
}

void WeaponIdentification::PlayAnim(std::string_view state) {
    if (auto* animator = anim.Get()) animator->CrossFadeInFixedTime(state, kAnimFade);
}

void WeaponIdentification::Start() {
    if (!anim) anim = GetComponent<engine::Animator>();
    if (auto* animator = anim.Get()) animator->SetKeepAnimatorStateOnDisable(true);
}

namespace {

void CollectChildren(engine::Transform* t, WeaponIdentification& w) {
    for (engine::Transform* child : t->children()) {
        engine::GameObject* go = child->gameObject();
        if (go->name().find("FirePoint") != std::string::npos) w.FirePoint.emplace_back(child);
        if (!w.spr && go->name() == "Syringe")
            if (auto* s = go->GetComponent<engine::SpriteRenderer>()) w.spr = s;
        if (!w.tmp)
            if (auto* text = go->GetComponent<engine::TextMesh>()) w.tmp = text;
        CollectChildren(child, w);
    }
}

}  // namespace

void WeaponIdentification::EditorConfig() {
    FirePoint.clear();
    spr.Reset();
    tmp.Reset();
    anim = GetComponent<engine::Animator>();
    CollectChildren(transform(), *this);
}

}  // namespace game
