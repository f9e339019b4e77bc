// The battle's start points, weapon pickups and item menu, built from the level's markers.
#include "app/BattleItems.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/content/GameContent.h"
#include "game/hud/ItemMenuButton.h"
#include "game/world/EnvironmentManager.h"
#include "game/world/ItemController.h"
#include "game/world/ItemMenu.h"
#include "game/world/ItemMenuBuilder.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

// Pickups sit on the layer shots and sight lines skip, so a trigger never stops a bullet.
constexpr int kPickupLayer = 2;
static_assert(engine::Physics::IgnoreRaycastLayer == 1 << kPickupLayer);
constexpr float kPickupCircle = 1.6f;  // metres between a spot and its pickups
constexpr float kTriggerRadius = 0.8f;

Color WeaponColor(const std::string& name) {
    if (name == "weapons/pistol") return {0.75f, 0.78f, 0.85f, 1};
    if (name == "weapons/rifle") return {0.55f, 0.75f, 0.45f, 1};
    if (name == "weapons/shotgun") return {0.9f, 0.6f, 0.3f, 1};
    if (name == "weapons/bat") return {0.75f, 0.55f, 0.3f, 1};
    return {0.5f, 0.7f, 1, 1};
}

// A glowing disc on the ground, the weapon's picture standing over it, turning, and sparks
// rising from the disc; the trigger covers the player's body standing on the disc.
game::ItemController* Pickup(engine::Transform* parent, const char* weaponName) {
    auto weapon = game::GameContent::Weapon(weaponName);
    const Color color = WeaponColor(weaponName);
    GameObject* go = GameObject::Create(std::string("Pickup ") + weaponName, parent);
    go->SetLayer(kPickupLayer);
    auto* item = go->AddComponent<game::ItemController>();
    item->weaponSO = weapon;

    GameObject* pivot = GameObject::Create("Pivot", go->transform());
    pivot->SetLayer(kPickupLayer);
    GameObject* disc = GameObject::Create("Disc", pivot->transform());
    disc->transform()->SetLocalPosition({0, 0.03f, 0});
    disc->transform()->SetLocalScale({1.1f, 0.02f, 1.1f});
    auto glow = engine::Material::CreateUnlitTransparent(Color(color.r, color.g, color.b, 0.55f));
    glow->emission = color;
    disc->AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Cylinder, glow)->castShadows = false;
    GameObject* icon = GameObject::Create("Icon", pivot->transform());
    icon->transform()->SetLocalPosition({0, 1.1f, 0});
    auto* sprite = icon->AddComponent<engine::SpriteRenderer>();
    sprite->SetBillboard(engine::Billboard::Vertical);
    sprite->SetSize({1.0f, 1.0f});
    item->sprIcon = sprite;
    item->pivot = pivot;

    GameObject* sparks = GameObject::Create("Particle", go->transform());
    sparks->transform()->SetLocalEulerAngles({-90, 0, 0});  // the cone's forward points up
    auto* ps = sparks->AddComponent<engine::ParticleSystem>();
    ps->main.startLifetime = 1.2f;
    ps->main.startSpeed = 0.8f;
    ps->main.startSize = 0.07f;
    ps->main.startColor = color;
    ps->main.maxParticles = 24;
    ps->emission.rateOverTime = 14;
    ps->shape.angle = 8;
    ps->shape.radius = 0.45f;
    ps->fadeOut = true;
    ps->material = glow;
    item->particle = sparks;

    auto* col = go->AddComponent<engine::SphereCollider>();
    col->SetIsTrigger(true);
    col->SetRadius(kTriggerRadius);
    col->SetCenter({0, kTriggerRadius, 0});
    item->col = col;
    return item;
}

}  // namespace

const std::vector<const char*>& PickupWeapons(int spot) {
    static const std::vector<std::vector<const char*>> spots = {
        {"weapons/shotgun"},
        {"weapons/rifle", "weapons/shotgun", "weapons/bat"},
        {"weapons/pistol", "weapons/rifle"},
    };
    static const std::vector<const char*> other = {"weapons/rifle"};
    return spot >= 0 && spot < static_cast<int>(spots.size()) ? spots[static_cast<size_t>(spot)] : other;
}

game::EnvironmentManager* BuildEnvironment() {
    GameObject* environment = GameObject::Create("Environment");
    for (GameObject* start : GameObject::FindGameObjectsWithTag("PlayerStart")) {
        GameObject* point = GameObject::Create(game::EnvironmentManager::kStartPointName, environment->transform());
        point->transform()->SetPositionAndRotation(start->transform()->position(), start->transform()->rotation());
    }
    auto* manager = environment->AddComponent<game::EnvironmentManager>();
    manager->EditorConfig();
    return manager;
}

BattleItems BuildBattleItems(engine::Transform* hud) {
    BattleItems items;

    items.environment = BuildEnvironment();

    // Switched on once the battle is wired, so each pickup shows its picture from the start.
    GameObject* pickups = GameObject::Create("Pickups");
    pickups->SetActive(false);
    items.pickupsRoot = pickups;
    int spot = 0;
    for (GameObject* marker : GameObject::FindGameObjectsWithTag("WeaponPickup")) {
        GameObject* group = GameObject::Create("Pickup Spot " + marker->name(), pickups->transform());
        group->transform()->SetPosition(marker->transform()->position());
        for (const char* weapon : PickupWeapons(spot)) {
            game::ItemController* item = Pickup(group->transform(), weapon);
            if (item->weaponSO) items.pickups.push_back(item);
            else engine::Object::Destroy(item->gameObject());
        }
        auto* config = group->AddComponent<game::PickupConfig>();
        // A lone pickup stands on the spot itself.
        config->radius = group->transform()->childCount() > 1 ? kPickupCircle : 0;
        config->EditorConfig();
        ++spot;
    }

    items.itemMenu = game::BuildItemMenu(hud);
    items.itemMenuButton = game::BuildItemMenuButton(hud, items.itemMenu);
    // The menu lies over the button and the rest of the HUD.
    items.itemMenu->transform()->SetAsLastSibling();
    return items;
}

}  // namespace app
