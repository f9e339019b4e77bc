// WeaponIdentification's ammunition set-up and authoring command.

#include "game/weapons/WeaponIdentification.h"

#include "engine/core/GameObject.h"

namespace game {

void WeaponIdentification::InitAmmo() {
    if (!weapon) return;
    totalMagazines = weapon->totalMagazines;
    magazineSize = weapon->magazineSize;
    bulletsLeftInMagazine = magazineSize;
    totalBullets = weapon->limitedMagazines ? magazineSize * totalMagazines : magazineSize;
}

namespace {
void CollectFirePoints(engine::Transform* t, std::vector<engine::Ref<engine::Transform>>& out) {
    for (engine::Transform* child : t->children()) {
        if (child->gameObject()->name().find("FirePoint") != std::string::npos) out.emplace_back(child);
        CollectFirePoints(child, out);
    }
}
}  // namespace

void WeaponIdentification::EditorConfig() {
    FirePoint.clear();
    CollectFirePoints(transform(), FirePoint);
}

}  // namespace game
