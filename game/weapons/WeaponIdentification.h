#pragma once
// The component on every weapon instance: its definition, the points its shots come from, the
// ammunition of this instance, and its optional animator, pickup picture and name label. The
// weapon controller reads and spends the counts. Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/content/WeaponSO.h"
#include "game/weapons/WeaponAssets.h"

namespace game {

class WeaponIdentification : public engine::Behaviour {
public:
    // Cross-fade time of PlayAnim, in fixed seconds.
    static constexpr float kAnimFade = 0.1f;

    std::shared_ptr<const WeaponSO> weapon;  // authored on the template
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::SpriteRenderer> spr;  // pickup picture
    engine::Ref<engine::TextMesh> tmp;        // name label
    // Where shots and effects come from; every weapon but a melee one has at least one.
    std::vector<engine::Ref<engine::Transform>> FirePoint;
    int32_t totalMagazines = 0;
    int32_t magazineSize = 0;
    int32_t bulletsLeftInMagazine = 0;
    int32_t totalBullets = 0;  // reserve

    // Pictures by asset address, for the pickup picture: set by whoever makes the instance
    // (the weapon controller hands on its own). Without them the picture is left as authored.
    std::shared_ptr<const WeaponAssets> assets;

    // Copies the magazine figures from the definition and fills the magazine; the reserve is
    // magazineSize x totalMagazines with limited magazines, else one magazine. The picture
    // shows the definition's iconPickup and the label its _name. Nothing without a definition.
    void InitAmmo();
    // Adds rounds to the reserve, which stops at the largest count rather than wrapping.
    void AddReserve(int64_t rounds);
    // Cross-fades the animator to `state` ("Unholster", "Shot", "Reload"); nothing without one.
    void PlayAnim(std::string_view state);

    // Takes the assigned animator or the one on this object, and keeps its state while the
    // weapon is put away (disabled).
    void Start() override;

    // Development command: FirePoint becomes every child transform (at any depth) whose name
    // contains "FirePoint", in hierarchy order; anim this object's animator, spr the first child
    // sprite renderer named "Syringe", tmp the first child text label.
    void EditorConfig();
};

}  // namespace game
