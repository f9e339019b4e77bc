#include "app/BattleScene.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/BattleItems.h"
#include "app/Wiring.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/assets/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Files.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/VirtualCamera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Window.h"
#include "engine/runtime/StandardModules.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/ai/BattleWave.h"
#include "game/ai/SpawnManagers.h"
#include "game/combat/EffectManager.h"
#include "game/combat/InteractiveForDeath.h"
#include "game/content/AssetReader.h"
#include "game/core/GameStateManager.h"
#include "game/core/ObjectPool.h"
#include "game/hud/ControlsPanel.h"
#include "game/player/InputManager.h"
#include "game/player/MotionEffects.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerRig.h"
#include "game/hud/UIController.h"
#include "game/hud/Crosshair.h"
#include "game/ui/Settings.h"
#include "game/ui/UIManager.h"
#include "game/hud/WeaponSlots.h"
#include "game/weapons/WeaponController.h"
#include "game/weapons/WeaponIdentification.h"
#include "game/content/WeaponSO.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::TemplatePtr;
using engine::Vector3;

namespace {

// A short burst of sparks that goes back to its pool when the last one dies.
TemplatePtr Impact(const char* name, Color color, int count) {
    // Made outside the closure and captured by pointer, so the copies of this burst share one
    // material instead of creating one per hit.
    auto material = engine::Material::CreateUnlitTransparent(color);
    return std::make_shared<engine::Template>(name, [material, color, count](GameObject& g) {
        auto* ps = g.AddComponent<engine::ParticleSystem>();
        ps->main.duration = 0.1f;
        // The burst has to end by itself: a looping system would keep emitting, and the stop
        // callback that recycling relies on would not come.
        ps->main.loop = false;
        ps->main.startLifetime = 0.35f;
        ps->main.startSpeed = 3;
        ps->main.startSize = 0.06f;
        ps->main.startColor = color;
        ps->main.gravityModifier = 0.5f;
        ps->main.maxParticles = count;
        ps->main.stopAction = engine::ParticleSystemStopAction::Callback;
        ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
        // Scaled so the burst emits its full count within the 0.1 s duration: 16 particles give
        // 160 per second, and 160 x 0.1 = 16, which is also the particle limit.
        ps->emission.rateOverTime = static_cast<float>(count) * 10;
        ps->shape.angle = 35;
        ps->shape.radius = 0.02f;
        ps->fadeOut = true;
        ps->material = material;
        g.AddComponent<game::ParticleSystemAutoRecycle>();
    });
}

// Builds a root, a pivot under it and the text under the pivot. EfxDamage on the root gets both
// the pivot and the text mesh, so the damage effect can work on them without searching its
// children.
TemplatePtr DamageNumber() {
    return std::make_shared<engine::Template>("DamageNumber", [](GameObject& g) {
        auto* pivot = GameObject::Create("Pivot", g.transform());
        auto* text = GameObject::Create("Text", pivot->transform());
        auto* mesh = text->AddComponent<engine::TextMesh>();
        mesh->SetCharacterSize(0.05f);
        mesh->SetFontSize(40);
        mesh->SetColor(Color(1, 0.85f, 0.2f, 1));
        auto* efx = g.AddComponent<game::EfxDamage>();
        efx->pivot = pivot->transform();
        efx->txtContent = mesh;
        efx->time = 0.8f;
        efx->height = 1.2f;
        // Pops past full size, then settles.
        efx->scaleCurve = engine::AnimationCurve({{0, 0}, {0.3f, 1.3f}, {1, 1}});
    });
}

// Glow for the two ends of a beam. Unlike Impact it sets neither looping nor a stop action and
// adds no recycling component, so it does not return itself to a pool. At 40 per second over 0.2 s
// it emits 8 particles, equal to its limit.
TemplatePtr Flash(const std::string& name, Color color) {
    auto material = engine::Material::CreateUnlitTransparent(color);
    return std::make_shared<engine::Template>(name, [material, color](GameObject& g) {
        auto* ps = g.AddComponent<engine::ParticleSystem>();
        ps->main.duration = 0.2f;
        ps->main.startLifetime = 0.2f;
        ps->main.startSpeed = 0;
        ps->main.startSize = 0.4f;
        ps->main.startColor = color;
        ps->main.maxParticles = 8;
        ps->emission.rateOverTime = 40;
        ps->shape.radius = 0.05f;
        ps->fadeOut = true;
        ps->material = material;
    });
}

// One scrolling line material per beam set: every copy of that line shares it.
TemplatePtr Line(const std::string& name, Color color) {
    auto material = engine::Material::CreateUnlitTransparent(color);
    material->emission = color;
    return std::make_shared<engine::Template>(name, [material](GameObject& g) {
        auto* lr = g.AddComponent<engine::LineRenderer>(material);
        lr->startWidth = 0.25f;
        lr->endWidth = 0.25f;
    });
}

// The battle's effects, made once a run: pools are kept by template for the whole run, so
// templates made afresh for every battle would leave a full set of pools behind each one.
struct EffectTemplates {
    TemplatePtr enemy = Impact("ImpactEnemy", Color(0.55f, 0.05f, 0.05f), 16);
    TemplatePtr grass = Impact("ImpactGrass", Color(0.3f, 0.6f, 0.2f), 12);
    TemplatePtr metal = Impact("ImpactMetal", Color(1, 0.9f, 0.5f), 16);
    TemplatePtr mud = Impact("ImpactMud", Color(0.35f, 0.25f, 0.15f), 12);
    TemplatePtr wood = Impact("ImpactWood", Color(0.6f, 0.45f, 0.25f), 12);
    TemplatePtr damage = DamageNumber();
    TemplatePtr health = Impact("HealthBuff", Color(0.3f, 1, 0.4f), 24);
    std::vector<TemplatePtr> lines, starts, ends;
    EffectTemplates() {
        // Beam sets by number: 0 grow and ally spawn, 1 resurrection, 2 spare, 3 immortality and
        // vehicle spawn, 4 death and enemy spawn, 5 shrink.
        const Color colors[] = {{0.3f, 0.6f, 1}, {1, 1, 0.6f}, {1, 1, 1}, {1, 0.8f, 0.2f}, {0.8f, 0.1f, 0.1f}, {0.7f, 0.3f, 1}};
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(i);
            lines.push_back(Line("BeamLine" + n, colors[i]));
            starts.push_back(Flash("BeamStart" + n, colors[i]));
            ends.push_back(Flash("BeamEnd" + n, colors[i]));
        }
    }
};

GameObject* BuildEffects() {
    static const EffectTemplates templates;
    auto* go = GameObject::Create("EffectManager");
    go->SetActive(false);
    auto* fx = go->AddComponent<game::EffectManager>();
    fx->enemyImpact = templates.enemy;
    fx->grassImpact = templates.grass;
    fx->metalImpact = templates.metal;
    fx->mudImpact = templates.mud;
    fx->woodImpact = templates.wood;
    fx->damageEfx = templates.damage;
    fx->healthBuff = templates.health;
    fx->beanLines = templates.lines;
    fx->beanStarts = templates.starts;
    fx->beanEnds = templates.ends;
    go->SetActive(true);
    return go;
}

// ---------------------------------------------------------------------------------------------
// Weapons: first-person models from primitives, their effects, and the HUD widgets.

std::string& TestWeaponPath() {
    // A function-local static is built on first use, and the returned reference lets SetTestWeapon
    // write the same string that AddWeaponController reads.
    static std::string path;
    return path;
}

// Position, angles and scale are local to the parent, so a part follows whatever moves the weapon.
// Shadows are off because these pieces belong to first-person models and small effects, not to
// solid things in the level.
GameObject* Part(const char* name, engine::Transform* parent, engine::PrimitiveType shape,
                 const engine::MaterialPtr& material, Vector3 position, Vector3 scale, Vector3 euler = {0, 0, 0}) {
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalEulerAngles(euler);
    go->transform()->SetLocalScale(scale);
    auto* mr = go->AddComponent<engine::MeshRenderer>(shape, material);
    mr->castShadows = false;
    return go;
}

// Describes one model to WeaponModel. A melee look needs no muzzles, and its length is not read;
// for the others length sets the proportions of the body and barrels, while the muzzles set where
// barrels and fire points go.
struct WeaponLook {
    Color body;
    Color accent;
    float length;                   // barrel length, metres
    std::vector<Vector3> muzzles;  // fire points, local to the weapon
    bool melee = false;
};

// The whole weapon sits right of and below the view; the holder's bob and the aiming pose move it.
TemplatePtr WeaponModel(const std::string& address, WeaponLook look) {
    // Materials and the animator controller are fetched once per template and captured by value,
    // so the closure stays valid after this function returns and copies of the weapon share them.
    auto body = engine::Material::Create(look.body);
    auto accent = engine::Material::Create(look.accent);
    auto controller = engine::AnimatorController::Load("animators/weapon");
    return std::make_shared<engine::Template>(address, [=](GameObject& g) {
        g.transform()->SetLocalPosition({0.2f, -0.2f, 0.55f});
        engine::Transform* t = g.transform();
        using engine::PrimitiveType;
        if (look.melee) {
            Part("Handle", t, PrimitiveType::Cylinder, accent, {0, 0, 0}, {0.04f, 0.12f, 0.04f}, {20, 0, 0});
            Part("Club", t, PrimitiveType::Cylinder, body, {0, 0.05f, 0.25f}, {0.07f, 0.22f, 0.07f}, {70, 0, 0});
        } else {
            // The body covers 0.8 of the length, centred at 0.3 of it. For the rifle at 0.6 that
            // is a 0.48 box centred at 0.18, running from -0.06 behind the weapon's origin to 0.42
            // in front.
            Part("Body", t, PrimitiveType::Box, body, {0, 0, look.length * 0.3f}, {0.07f, 0.1f, look.length * 0.8f});
            Part("Grip", t, PrimitiveType::Box, accent, {0, -0.09f, 0}, {0.05f, 0.14f, 0.06f}, {-15, 0, 0});
            // One barrel per muzzle, turned 90 degrees to lie along z and centred a fifth of the
            // length behind the fire point: the rifle's muzzle at 0.55 puts the centre at 0.55 -
            // 0.12 = 0.43.
            for (const Vector3& m : look.muzzles)
                Part("Barrel", t, PrimitiveType::Cylinder, accent, {m.x, m.y, m.z - look.length * 0.2f},
                     {0.035f, look.length * 0.2f, 0.035f}, {90, 0, 0});
        }
        auto* id = g.AddComponent<game::WeaponIdentification>();
        // Fire points keep the order of the muzzle list, so index i means the same muzzle in both.
        // The shotgun gets two, 0.04 apart; the bat gets none and its FirePoint list stays empty.
        for (size_t i = 0; i < look.muzzles.size(); ++i) {
            auto* fp = GameObject::Create("FirePoint" + std::to_string(i), t);
            fp->transform()->SetLocalPosition(look.muzzles[i]);
            id->FirePoint.push_back(fp->transform());
        }
        id->anim = g.AddComponent<engine::Animator>(controller);
        g.AddComponent<game::WeaponSway>();
    });
}

// A brief light and spark at the muzzle; gone with its last particle.
TemplatePtr MuzzleFlash(const std::string& address, Color color) {
    auto material = engine::Material::CreateUnlitTransparent(color);
    material->emission = color;
    return std::make_shared<engine::Template>(address, [material, color](GameObject& g) {
        auto* light = g.AddComponent<engine::Light>(engine::LightType::Point);
        light->SetColor(color);
        light->SetIntensity(2);
        light->SetRange(4);
        auto* ps = g.AddComponent<engine::ParticleSystem>();
        ps->main.duration = 0.05f;
        ps->main.loop = false;
        ps->main.startLifetime = 0.06f;
        ps->main.startSpeed = 0.5f;
        ps->main.startSize = 0.06f;
        ps->main.startColor = color;
        ps->main.maxParticles = 6;
        ps->main.stopAction = engine::ParticleSystemStopAction::Callback;
        // 120 per second for 0.05 s gives 6 particles, the limit set above. Raising the limit
        // alone would not make the flash denser.
        ps->emission.rateOverTime = 120;
        ps->shape.radius = 0.01f;
        ps->fadeOut = true;
        ps->material = material;
        g.AddComponent<game::ParticleSystemAutoRecycle>();
    });
}

// A spent case thrown clear of the view; it has no collider, so no shot or figure meets it.
TemplatePtr Shell() {
    auto brass = engine::Material::Create(Color(0.85f, 0.65f, 0.2f));
    return std::make_shared<engine::Template>("Effects/Shell", [brass](GameObject& g) {
        Part("Case", g.transform(), engine::PrimitiveType::Cylinder, brass, {0, 0, 0}, {0.012f, 0.02f, 0.012f});
        // A unit mass: the controller throws shells with fixed impulses of about 5.
        g.AddComponent<engine::Rigidbody>();
        g.AddComponent<game::AutoDestroy>()->timeToDestroy = 1.0f;
    });
}

// A flat dark mark on the surface hit, removed after a while.
TemplatePtr ImpactMark(const std::string& address, Color color) {
    auto material = engine::Material::Create(color);
    // The 0.005 offset lifts the quad just off the surface it marks; at zero the two would share a
    // plane and flicker against each other.
    return std::make_shared<engine::Template>(address, [material](GameObject& g) {
        // The mark looks along the surface normal; the quad faces back, so turn it to face out.
        Part("Mark", g.transform(), engine::PrimitiveType::Quad, material, {0, 0, 0.005f}, {0.08f, 0.08f, 1}, {0, 180, 0});
        g.AddComponent<game::AutoDestroy>()->timeToDestroy = 5.0f;
    });
}

// Maps each address to its template. The transparent comparator lets the resolver look up a
// string_view without building a string. The prefixes matter too: entries under "Effects/" get
// warmed pools in AddWeaponController, entries under "Weapons/" do not.
std::map<std::string, TemplatePtr, std::less<>> BuildWeaponTemplates() {
    std::map<std::string, TemplatePtr, std::less<>> m;
    const Color dark(0.15f, 0.15f, 0.17f), grey(0.35f, 0.35f, 0.38f), wood(0.45f, 0.3f, 0.15f);
    m["Weapons/Pistol"] = WeaponModel("Weapons/Pistol", {dark, grey, 0.22f, {{0, 0.02f, 0.22f}}});
    m["Weapons/Rifle"] = WeaponModel("Weapons/Rifle", {grey, dark, 0.6f, {{0, 0.02f, 0.55f}}});
    m["Weapons/Shotgun"] = WeaponModel("Weapons/Shotgun", {wood, dark, 0.55f, {{-0.02f, 0.02f, 0.5f}, {0.02f, 0.02f, 0.5f}}});
    m["Weapons/Bat"] = WeaponModel("Weapons/Bat", {wood, dark, 0, {}, true});
    m["Weapons/SpawnerGun"] = WeaponModel("Weapons/SpawnerGun", {Color(0.2f, 0.4f, 0.8f), grey, 0.35f, {{0, 0.02f, 0.35f}}});
    const std::pair<const char*, Color> boosters[] = {
        {"Death", {0.8f, 0.1f, 0.1f}},      {"Immortality", {1, 0.8f, 0.2f}}, {"MaxScale", {0.3f, 0.6f, 1}},
        {"MinScale", {0.7f, 0.3f, 1}},      {"Resurrection", {1, 1, 0.6f}}};
    // Each booster gives two entries in one colour: "Death" becomes Weapons/Booster_Death for the
    // model and Effects/Booster_Death for its flash.
    for (auto [name, color] : boosters) {
        const std::string n = name;
        m["Weapons/Booster_" + n] = WeaponModel("Weapons/Booster_" + n, {color, grey, 0.3f, {{0, 0.02f, 0.3f}}});
        m["Effects/Booster_" + n] = MuzzleFlash("Effects/Booster_" + n, color);
    }
    m["Effects/MuzzleFlash"] = MuzzleFlash("Effects/MuzzleFlash", Color(1, 0.8f, 0.4f));
    m["Effects/SpawnFlash"] = MuzzleFlash("Effects/SpawnFlash", Color(0.3f, 0.6f, 1));
    m["Effects/Shell"] = Shell();
    const std::pair<const char*, Color> marks[] = {
        {"Effects/Impact_Default", {0.1f, 0.1f, 0.1f}}, {"Effects/Impact_Ground", {0.2f, 0.17f, 0.12f}},
        {"Effects/Impact_Grass", {0.15f, 0.25f, 0.1f}}, {"Effects/Impact_Blood", {0.4f, 0.02f, 0.02f}},
        {"Effects/Impact_Metal", {0.3f, 0.3f, 0.32f}},  {"Effects/Impact_Mud", {0.25f, 0.18f, 0.1f}},
        {"Effects/Impact_Wood", {0.3f, 0.2f, 0.1f}}};
    for (auto [address, color] : marks) m[address] = ImpactMark(address, color);
    return m;
}

// A definition read from a file outside the catalog (scripted checks use their own weapons).
std::shared_ptr<game::WeaponSO> LoadWeaponFile(const std::string& path) {
    std::string text, error;
    if (!engine::Files::ReadAll(path, text, error, kMaxWeaponFileBytes)) {
        engine::Debug::LogError("[Battle] the weapon definition: " + error);
        return nullptr;
    }
    auto json = engine::ParseJson(text, error);
    if (!json || !json->is_object()) {
        engine::Debug::LogError("[Battle] " + path + ": not a JSON object " + error);
        return nullptr;
    }
    auto so = std::make_shared<game::WeaponSO>();
    game::AssetReader r(path, *json);
    so->Read(r);
    r.Finish();
    return so;
}

// Passing one anchor as both minimum and maximum pins the rectangle to a point of its parent, so
// it keeps the given size whatever the parent's size. The position is the offset of its centre
// from that point.
GameObject* HudRect(const char* name, engine::Transform* parent, engine::Vector2 anchor, engine::Vector2 pos,
                    engine::Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    engine::ui::RectTransform::Of(go)->Set(anchor, anchor, {0.5f, 0.5f}, pos, size);
    return go;
}

// Raycasts are turned off so a label does not take the click meant for the slot button it lies on.
engine::ui::Text* HudText(const char* name, engine::Transform* parent, engine::Vector2 pos, int size) {
    auto* t = HudRect(name, parent, {0.5f, 0.5f}, pos, {120, 40})->AddComponent<engine::ui::Text>();
    t->raycastTarget = false;
    t->SetFontSize(size);
    t->SetColor(Color::White());
    t->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    return t;
}

engine::SpritePtr Swatch(Color c) {
    return engine::Sprite::Create(engine::Texture2D::Solid(1, 1, c));
}

// The battle's weapon templates by address, and its pictures: the shipped picture at the
// address (assets/<address>.png); a slot icon without one is a swatch of the weapon's colour,
// so a weapon given by --weapon still shows in its slot. Other pictures without a file stay as
// authored.
class BattleAssets final : public game::WeaponAssets {
public:
    TemplatePtr Template(std::string_view address) const override {
        auto it = templates_.find(address);
        return it == templates_.end() ? nullptr : it->second;
    }
    engine::SpritePtr Sprite(std::string_view address) const override {
        if (auto picture = engine::ui::Sprites::Find(address)) return picture;
        if (address.rfind("UI/Weapons/", 0) != 0) return nullptr;
        if (auto it = icons_.find(address); it != icons_.end()) return it->second;
        static const std::map<std::string, Color, std::less<>> colors = {
            {"UI/Weapons/pistol", {0.75f, 0.75f, 0.8f}}, {"UI/Weapons/rifle", {0.55f, 0.7f, 0.45f}},
            {"UI/Weapons/shotgun", {0.8f, 0.55f, 0.3f}}, {"UI/Weapons/bat", {0.6f, 0.45f, 0.25f}}};
        auto c = colors.find(address);
        auto sprite = Swatch(c != colors.end() ? c->second : Color(0.4f, 0.6f, 0.9f));
        icons_.emplace(std::string(address), sprite);
        return sprite;
    }
    const std::map<std::string, TemplatePtr, std::less<>>& templates() const { return templates_; }

private:
    std::map<std::string, TemplatePtr, std::less<>> templates_ = BuildWeaponTemplates();
    mutable std::map<std::string, engine::SpritePtr, std::less<>> icons_;
};

const std::shared_ptr<const BattleAssets>& Assets() {
    static const auto assets = std::make_shared<const BattleAssets>();
    return assets;
}

}  // namespace

std::shared_ptr<const game::WeaponAssets> BattleWeaponAssets() { return Assets(); }

namespace {

// Four slots along the top of the screen: icon, magazine and reserve, selected look.
std::vector<game::IWeaponSlot*> BuildWeaponSlots(engine::Transform* hud) {
    std::vector<game::IWeaponSlot*> slots;
    auto on = Swatch(Color(0.95f, 0.7f, 0.2f, 0.7f));
    auto off = Swatch(Color(0, 0, 0, 0.45f));
    for (int i = 0; i < 4; ++i) {
        // A little right of the middle: at 4:3 the row then keeps clear of the bars on the left.
        auto* go = HudRect("WeaponSlot", hud, {0.5f, 1}, {30 - 315.0f + 210.0f * static_cast<float>(i), -70}, {200, 100});
        auto* slot = go->AddComponent<game::UIWeapon>();
        slot->imgBg = go->AddComponent<engine::ui::Image>();
        slot->imgBg->SetColor(Color::White());
        slot->imgBg->SetSprite(off);
        slot->sprOn = on;
        slot->sprOff = off;
        slot->imgIcon = HudRect("Icon", go->transform(), {0.5f, 0.5f}, {-50, 0}, {70, 70})->AddComponent<engine::ui::Image>();
        slot->imgIcon->preserveAspect = true;
        slot->imgIcon->raycastTarget = false;
        slot->tmpBullet = HudText("Bullet", go->transform(), {20, 0}, 34);
        slot->tmpMagazine = HudText("Magazine", go->transform(), {70, -10}, 22);
        go->AddComponent<engine::ui::Button>()->onClick.AddListener([slot] { slot->Ins_OnClick(); });
        slots.push_back(slot);
    }
    return slots;
}

game::Crosshair* BuildCrosshair(engine::Transform* hud, GameObject* player) {
    auto* go = HudRect("Crosshair", hud, {0.5f, 0.5f}, {0, 0}, {200, 200});
    go->SetActive(false);
    auto* container = HudRect("Container", go->transform(), {0.5f, 0.5f}, {0, 0}, {200, 200});
    auto* ch = go->AddComponent<game::Crosshair>();
    engine::ui::Image** arms[] = {&ch->rectTop, &ch->rectBot, &ch->rectLeft, &ch->rectRight};
    const engine::Vector2 sizes[] = {{4, 18}, {4, 18}, {18, 4}, {18, 4}};
    for (int i = 0; i < 4; ++i) {
        auto* img = HudRect("Arm", container->transform(), {0.5f, 0.5f}, {0, 0}, sizes[i])->AddComponent<engine::ui::Image>();
        img->raycastTarget = false;
        *arms[i] = img;
    }
    ch->playerGO = player;
    ch->container = container;
    ch->walkSpread = 20;
    ch->runSpread = 40;
    ch->jumpSpread = 50;
    ch->enemySpottedColor = Color(1, 0.2f, 0.2f);
    // Once a run, as the effects (its pool is kept by template).
    static const TemplatePtr hitmarker = std::make_shared<engine::Template>("Hitmarker", [](GameObject& g) {
        engine::ui::RectTransform::Of(&g)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40});
        auto* img = g.AddComponent<engine::ui::Image>();
        img->SetColor(Color(1, 0.25f, 0.25f, 0.9f));
        img->raycastTarget = false;
        g.AddComponent<game::Hitmarker>();
        g.AddComponent<game::AutoDestroy>()->timeToDestroy = 0.3f;
    });
    ch->hitMakerGO = hitmarker;
    go->SetActive(true);
    return ch;
}

game::WeaponController* AddWeaponController(const game::PlayerRig& rig, int extraIgnoredLayers) {
    using game::WeaponSO;
    // Every shot throws shells and flashes and leaves marks: their pools are warmed here so
    // firing makes no objects until it outruns them.
    for (const auto& [address, tmpl] : Assets()->templates())
        if (address.starts_with("Effects/")) game::ObjectPool::CreatePool(tmpl, 4);

    std::vector<std::shared_ptr<const WeaponSO>> all;
    for (const char* name : {"weapons/pistol", "weapons/rifle", "weapons/shotgun", "weapons/bat", "weapons/spawner",
                             "weapons/booster_death", "weapons/booster_immortality", "weapons/booster_maxscale",
                             "weapons/booster_minscale", "weapons/booster_resurrection"})
        if (auto so = WeaponSO::Load(name)) all.push_back(std::move(so));

    std::vector<std::shared_ptr<const WeaponSO>> initial;
    if (!TestWeaponPath().empty())
        if (auto so = LoadWeaponFile(TestWeaponPath())) initial.push_back(std::move(so));
    for (const auto& so : all) {
        if (initial.size() >= 4) break;
        if (so->shootStyle == game::ShootStyle::Hitscan || so->shootStyle == game::ShootStyle::Melee)
            initial.push_back(so);
    }

    GameObject* player = rig.player;
    auto* wc = player->AddComponent<game::WeaponController>();
    wc->allWeapons = std::move(all);
    wc->initialWeapons = std::move(initial);
    wc->mainCM = rig.virtualCamera;
    // The brain drives the level's main camera from the virtual one.
    for (GameObject* go : GameObject::FindGameObjectsWithTag("MainCamera"))
        if (auto* cam = go->GetComponent<engine::Camera>(); cam && (!wc->mainCamera || cam->depth() >= wc->mainCamera->depth()))
            wc->mainCamera = cam;
    wc->mainCMFollow = rig.cameraTarget->transform();
    wc->cameraPivot = rig.pivot->transform();
    wc->weaponHolder = rig.weaponHolder->transform();
    // Shots pass through the player's own body and the trigger volumes.
    wc->hitLayer = engine::Physics::DefaultRaycastLayers & ~(1 << player->layer()) & ~extraIgnoredLayers;
    return wc;
}

}  // namespace

void SetTestWeapon(std::string path) { TestWeaponPath() = std::move(path); }

namespace {
// Set from the options before any scene is loaded, and read back through TouchLayout.
bool touchLayout = false;
}
void SetTouchLayout(bool touch) { touchLayout = touch; }
bool TouchLayout() { return touchLayout; }

void SetMouseCaptured(bool captured) { game::InputManager::mouseCaptured = captured; }

void InstallUiPointers(engine::Engine& engine) {
    engine.Module<engine::ui::EventSystem>().SetPointerSource([](std::vector<engine::ui::PointerInput>& out) {
        engine::FeedUIPointers(out, !game::InputManager::mouseCaptured);
    });
}

void UpdateMouseCapture(engine::Window& window) {
    // Input of the frame just stepped: the click that takes the mouse fires nothing, since
    // firing needs the capture already held.
    // Only where a player looks around: a battle in play, the home area; menus, the pause and the
    // result screens keep their cursor (Escape pauses, and the mouse comes back with the pause
    // screen), and a click on a button of the home screen is the button's. An open popup (the
    // item menu) keeps the cursor too, and the click that closes it takes nothing (the popup is
    // still on its way out then).
    const game::GameState state = game::GameStateManager::CurrentState();
    const bool playing = static_cast<bool>(game::InputManager::instance) && !game::InputManager::PopupOpen() &&
                         (state == game::GameState::Play || state == game::GameState::Idle);
    if (!playing && window.relativeMouseMode()) window.SetRelativeMouseMode(false);
    else if (playing && !window.relativeMouseMode() && engine::Input::GetMouseButtonDown(0) &&
             !engine::ui::EventSystem::IsPointerOverUI(engine::Input::mousePosition()))
        window.SetRelativeMouseMode(true);
    else if (window.relativeMouseMode() && engine::Input::GetKeyDown(engine::KeyCode::Escape))
        window.SetRelativeMouseMode(false);
    SetMouseCaptured(window.relativeMouseMode());
}

BattleSceneParts BuildBattleScene(bool touch) {
    BattleSceneParts parts;

    game::PlayerRigDef def;
    auto starts = GameObject::FindGameObjectsWithTag("PlayerStart");
    if (!starts.empty()) def.position = starts.front()->transform()->position();
    // Built under an inactive holder so the player's components wake with the weapon controller
    // already on the player object.
    GameObject* holder = GameObject::Create("Player");
    holder->SetActive(false);
    game::PlayerRig rig = game::BuildPlayerRig(def, holder->transform());
    parts.player = rig.root;
    int triggerLayers = 0;
    for (GameObject* zone : GameObject::FindGameObjectsWithTag("KillZone"))
        if (zone->layer() != 0) triggerLayers |= 1 << zone->layer();
    game::WeaponController* weapon = AddWeaponController(rig, triggerLayers);
    holder->SetActive(true);
    rig.manager->FindPlayerAndWeapon();

    parts.hud = GameObject::Create("HUD");
    parts.hud->AddComponent<engine::ui::Canvas>();
    // Popups (the item menu) register with the UI manager, and input and the mouse capture stand
    // back while one is open. The core scene's screens have the game's one UI manager; a battle
    // built without them brings its own.
    if (!game::UIManager::instance) parts.hud->AddComponent<game::UIManager>();
    parts.hud->AddComponent<engine::ui::CanvasScaler>();  // laid out for 1920x1080
    // Faded with the in-play screen (it stays as built until that screen first shows or hides).
    auto* hudGroup = parts.hud->AddComponent<engine::ui::CanvasGroup>();
    auto* hudRect = GameObject::Create("HudRect", parts.hud->transform());
    engine::ui::RectTransform::Of(hudRect)->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    game::ControlsPanel panel = game::BuildControlsPanel(hudRect->transform());
    // Desktops steer, shoot and aim with keys and mouse: the on-screen controls would only cover
    // the view.
    if (!touch) {
        const engine::Component* controls[] = {panel.joystick, panel.jump, panel.fire,
                                               panel.reload,   panel.aim,  panel.sprint};
        for (const engine::Component* c : controls)
            if (c) c->gameObject()->SetActive(false);
    }
    // The slots are read when the panel's controller is enabled.
    panel.controller->SetEnabled(false);
    panel.controller->uiWeapons = BuildWeaponSlots(hudRect->transform());
    panel.controller->SetEnabled(true);
    game::Crosshair* crosshair = BuildCrosshair(hudRect->transform(), rig.player);

    parts.effects = BuildEffects();
    // The spawners and the lists the figures choose their targets from.
    GameObject::Create("EnemiesManager")->AddComponent<game::EnemiesManager>();
    // What the battle is won by: clearing the zombies that open it.
    GameObject::Create("BattleWave")->AddComponent<game::BattleWave>();
    GameObject::Create("AlliesManager")->AddComponent<game::AlliesManager>();
    GameObject::Create("VehiclesManager")->AddComponent<game::VehiclesManager>();

    for (GameObject* zone : GameObject::FindGameObjectsWithTag("KillZone")) {
        if (!zone->GetComponent<game::InteractiveForDeath>()) zone->AddComponent<game::InteractiveForDeath>();
        ++parts.killZones;
    }

    BattleItems items = BuildBattleItems(hudRect->transform());
    parts.itemMenu = items.itemMenu;
    parts.pickups = static_cast<int>(items.pickups.size());

    WireBattle({weapon, crosshair, rig.input, panel.controller, hudGroup, rig.manager, items.itemMenu, &items.pickups});
    if (items.pickupsRoot) items.pickupsRoot->SetActive(true);
    return parts;
}

}  // namespace app
