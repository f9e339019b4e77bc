#pragma once
// The component on every weapon instance: its definition, the points its shots come from, and
// the ammunition of this instance. The weapon controller reads and spends the counts. Main
// thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/weapons/WeaponSO.h"

namespace game {

class WeaponIdentification : public engine::Behaviour {
public:
    std::shared_ptr<const WeaponSO> weapon;  // authored on the template
    // Where shots and effects come from; every weapon but a melee one has at least one.
    std::vector<engine::Ref<engine::Transform>> FirePoint;
    int32_t totalMagazines = 0;
    int32_t magazineSize = 0;
    int32_t bulletsLeftInMagazine = 0;
    int32_t totalBullets = 0;  // reserve

    // Copies the magazine figures from the definition and fills the magazine; the reserve is
    // magazineSize x totalMagazines with limited magazines, else one magazine. Nothing without
    // a definition.
    void InitAmmo();

    // Development command: FirePoint becomes every child transform (at any depth) whose name
    // contains "FirePoint", in hierarchy order.
    void EditorConfig();
};

}  // namespace game
