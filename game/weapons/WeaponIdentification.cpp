// WeaponIdentification's ammunition set-up, animation and authoring command.

#include "game/weapons/WeaponIdentification.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/GameObject.h"

namespace game {

namespace {

// Bounds a 64-bit count to what the fields hold: 100000 magazines of 30000 rounds make 3000000000,
// which becomes 2147483647, and a negative count becomes 0.
int32_t Saturated(int64_t rounds) { return static_cast<int32_t>(std::clamp<int64_t>(rounds, 0, INT32_MAX)); }

}  // namespace

void WeaponIdentification::InitAmmo() {
    if (!weapon) return;
    // A definition made in code is not bounded by the reader: no count below zero, no product
    // past 32 bits.
    totalMagazines = std::max(0, weapon->totalMagazines);
    magazineSize = std::max(0, weapon->magazineSize);
    bulletsLeftInMagazine = magazineSize;
    // Without limited magazines one magazine in reserve is enough: WeaponController::Reloaded
    // never lowers it, and being above zero it keeps reloads allowed.
    totalBullets = weapon->limitedMagazines ? Saturated(static_cast<int64_t>(magazineSize) * totalMagazines) : magazineSize;
    if (auto* picture = spr.Get(); picture && assets && !weapon->iconPickup.empty())
        if (auto sprite = assets->Sprite(weapon->iconPickup)) picture->SetSprite(std::move(sprite));
    // A definition without a name clears the label.
    if (auto* label = tmp.Get()) label->SetText(weapon->_name.value_or(""));
}

void WeaponIdentification::AddReserve(int64_t rounds) { totalBullets = Saturated(totalBullets + std::max<int64_t>(0, rounds)); }

void WeaponIdentification::PlayAnim(std::string_view state) {
    if (auto* animator = anim.Get()) animator->CrossFadeInFixedTime(state, kAnimFade);
}

void WeaponIdentification::Start() {
    if (!anim) anim = GetComponent<engine::Animator>();
    if (auto* animator = anim.Get()) animator->SetKeepAnimatorStateOnDisable(true);
}

namespace {

// Visits each child before that child's own children, so the first match in hierarchy order wins
// for spr and tmp. Fire points match on part of the name, "Syringe" only on the whole.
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
    // CollectChildren appends fire points and keeps references already set, so without this
    // clearing a second run would double the points and hold on to old ones.
    FirePoint.clear();
    spr.Reset();
    tmp.Reset();
    anim = GetComponent<engine::Animator>();
    CollectChildren(transform(), *this);
}

}  // namespace game
