#include "app/BattleScene.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/RectTransform.h"
#include "game/ai/EffectManager.h"
#include "game/ai/InteractiveForDeath.h"
#include "game/player/ControlsPanel.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerRig.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::TemplatePtr;
using engine::Vector3;

namespace {

// A short burst of sparks that goes back to its pool when the last one dies.
TemplatePtr Impact(const char* name, Color color, int count) {
    auto material = engine::Material::CreateUnlitTransparent(color);
    return std::make_shared<engine::Template>(name, [material, color, count](GameObject& g) {
        auto* ps = g.AddComponent<engine::ParticleSystem>();
        ps->main.duration = 0.1f;
        ps->main.loop = false;
        ps->main.startLifetime = 0.35f;
        ps->main.startSpeed = 3;
        ps->main.startSize = 0.06f;
        ps->main.startColor = color;
        ps->main.gravityModifier = 0.5f;
        ps->main.maxParticles = count;
        ps->main.stopAction = engine::ParticleSystemStopAction::Callback;
        ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
        ps->emission.rateOverTime = static_cast<float>(count) * 10;
        ps->shape.angle = 35;
        ps->shape.radius = 0.02f;
        ps->fadeOut = true;
        ps->material = material;
        g.AddComponent<game::ParticleSystemAutoRecycle>();
    });
}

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

GameObject* BuildEffects() {
    auto* go = GameObject::Create("EffectManager");
    go->SetActive(false);
    auto* fx = go->AddComponent<game::EffectManager>();
    fx->enemyImpact = Impact("ImpactEnemy", Color(0.55f, 0.05f, 0.05f), 16);
    fx->grassImpact = Impact("ImpactGrass", Color(0.3f, 0.6f, 0.2f), 12);
    fx->metalImpact = Impact("ImpactMetal", Color(1, 0.9f, 0.5f), 16);
    fx->mudImpact = Impact("ImpactMud", Color(0.35f, 0.25f, 0.15f), 12);
    fx->woodImpact = Impact("ImpactWood", Color(0.6f, 0.45f, 0.25f), 12);
    fx->damageEfx = DamageNumber();
    fx->healthBuff = Impact("HealthBuff", Color(0.3f, 1, 0.4f), 24);
    // Beam sets by number: 0 grow and ally spawn, 1 resurrection, 2 spare, 3 immortality and
    // vehicle spawn, 4 death and enemy spawn, 5 shrink.
    const Color colors[] = {{0.3f, 0.6f, 1}, {1, 1, 0.6f}, {1, 1, 1}, {1, 0.8f, 0.2f}, {0.8f, 0.1f, 0.1f}, {0.7f, 0.3f, 1}};
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i);
        fx->beanLines.push_back(Line("BeamLine" + n, colors[i]));
        fx->beanStarts.push_back(Flash("BeamStart" + n, colors[i]));
        fx->beanEnds.push_back(Flash("BeamEnd" + n, colors[i]));
    }
    go->SetActive(true);
    return go;
}

}  // namespace

void SetMouseCaptured(bool captured) { game::InputManager::mouseCaptured = captured; }

void UpdateMouseCapture(engine::Window& window) {
    // Input of the frame just stepped: the click that takes the mouse fires nothing, since
    // firing needs the capture already held.
    // Only where a player looks around: menus keep their cursor.
    const bool inBattle = static_cast<bool>(game::InputManager::instance);
    if (!inBattle && window.relativeMouseMode()) window.SetRelativeMouseMode(false);
    else if (inBattle && !window.relativeMouseMode() && engine::Input::GetMouseButtonDown(0))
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
    game::PlayerRig rig = game::BuildPlayerRig(def);
    parts.player = rig.root;
    // The weapon controller joins the player object here once weapons exist, with the hit
    // layers (without the player and the triggers), both cameras, the pivot and rig.weaponHolder.

    parts.hud = GameObject::Create("HUD");
    parts.hud->AddComponent<engine::ui::Canvas>();
    parts.hud->AddComponent<engine::ui::CanvasScaler>();  // laid out for 1920x1080
    auto* hudRect = GameObject::Create("HudRect", parts.hud->transform());
    engine::ui::RectTransform::Of(hudRect)->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    game::ControlsPanel panel = game::BuildControlsPanel(hudRect->transform());
    // Desktops steer with keys and mouse: the on-screen sticks would only cover the view.
    if (!touch && panel.joystick) panel.joystick->gameObject()->SetActive(false);

    parts.effects = BuildEffects();

    for (GameObject* zone : GameObject::FindGameObjectsWithTag("KillZone")) {
        if (!zone->GetComponent<game::InteractiveForDeath>()) zone->AddComponent<game::InteractiveForDeath>();
        ++parts.killZones;
    }
    return parts;
}

}  // namespace app
