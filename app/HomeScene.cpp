// The home scene: player, cameras, vehicles and the HUD around driving.
#include "app/HomeScene.h"

#include <string>
#include <vector>

#include "app/BattleItems.h"
#include "app/VehicleTemplates.h"
#include "app/Wiring.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/ControlsPanel.h"
#include "game/hud/UIController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerRig.h"
#include "game/ui/Settings.h"
#include "game/world/CameraInHome.h"
#include "game/world/VehicleEntry.h"
#include "game/world/VehicleManagerInHome.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
namespace ui = engine::ui;

namespace {

// A figure to look at in third person: legs and body, head, arms.
GameObject* PlayerBody(engine::Transform* player) {
    // One material per colour, shared by the parts that wear it: both legs use the trousers, and
    // the torso and arms use the shirt.
    auto shirt = engine::Material::Create(Color(0.22f, 0.42f, 0.3f));
    auto trousers = engine::Material::Create(Color(0.2f, 0.22f, 0.3f));
    auto skin = engine::Material::Create(Color(0.85f, 0.68f, 0.55f));
    GameObject* body = GameObject::Create("Body", player);
    // Hangs each part under "Body", so moving the player carries the whole figure, and hiding that
    // one object hides it.
    auto part = [&](const char* name, engine::PrimitiveType shape, const engine::MaterialPtr& m, Vector3 at, Vector3 scale) {
        GameObject* go = GameObject::Create(name, body->transform());
        go->transform()->SetLocalPosition(at);
        go->transform()->SetLocalScale(scale);
        go->AddComponent<engine::MeshRenderer>(shape, m);
    };
    using engine::PrimitiveType;
    // A capsule is two units high before scaling, so these overlap slightly and leave no gaps. The
    // legs are 2 x 0.42 = 0.84 high around 0.42 and reach from 0 to 0.84; the torso runs from 0.77
    // to 1.53 and the head from 1.51 to 1.81. The soles are therefore at the player's own origin.
    for (float x : {-0.12f, 0.12f}) part("Leg", PrimitiveType::Capsule, trousers, {x, 0.42f, 0}, {0.18f, 0.42f, 0.18f});
    part("Torso", PrimitiveType::Capsule, shirt, {0, 1.15f, 0}, {0.46f, 0.38f, 0.3f});
    for (float x : {-0.3f, 0.3f}) part("Arm", PrimitiveType::Capsule, shirt, {x, 1.1f, 0}, {0.13f, 0.33f, 0.13f});
    part("Head", PrimitiveType::Sphere, skin, {0, 1.66f, 0}, {0.27f, 0.3f, 0.27f});
    return body;
}

GameObject* Rect(const char* name, engine::Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    // Both anchors are the same point, so the size is fixed and does not stretch with the parent;
    // `pos` places the centre relative to that point.
    ui::RectTransform::Of(go)->Set(anchor, anchor, {0.5f, 0.5f}, pos, size);
    return go;
}

ui::Text* Caption(GameObject* on, const std::string& text, int size) {
    GameObject* go = GameObject::Create("Caption", on->transform());
    // Anchored to the parent's corners with no extra size, so the text area covers the whole
    // control and follows its size.
    ui::RectTransform::Of(go)->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* t = go->AddComponent<ui::Text>();
    // The text lies over its control, so it has to let the pointer through for the control below
    // to receive the press.
    t->raycastTarget = false;
    t->SetColor(Color(1, 1, 1, 0.92f));
    t->SetFontSize(size);
    t->SetAlignment(ui::TextAnchor::MiddleCenter);
    t->SetText(text);
    return t;
}

const Color kControlColor(0.08f, 0.09f, 0.1f, 0.45f);

// A held button that posts its vehicle event each frame.
void VehicleButton(const char* name, engine::Transform* parent, Vector2 anchor, Vector2 pos, float size,
                   const char* symbol, game::EventID id) {
    GameObject* go = Rect(name, parent, anchor, pos, {size, size});
    go->AddComponent<ui::Image>()->SetColor(kControlColor);
    // The symbol takes 45 percent of the button's size, rounded down: a size of 190 gives 85 and
    // 230 gives 103.
    Caption(go, symbol, static_cast<int>(size * 0.45f));
    go->AddComponent<ui::OnScreenButton>();
    go->AddComponent<game::UIVehicleButton>()->eventID = id;
}

}  // namespace

// Builds in dependency order: the player rig and its cameras, the vehicles, the HUD, then the
// entry logic that needs the player and the prompt, and last the wiring between them. The player,
// vehicle and entry objects are switched off while they are being filled and switched on when
// their fields are set; a new component or field belongs inside that window.
HomeSceneParts BuildHomeScene(const LevelDef& level, bool touch) {
    HomeSceneParts parts;

    // The player, standing at the start as the marker faces.
    game::PlayerRigDef def;
    // Without a PlayerStart marker the rig keeps the position its definition comes with and faces
    // yaw 0.
    float startYaw = 0;
    if (const LevelMarker* start = level.FindMarker(MarkerKind::PlayerStart)) {
        def.position = start->position;
        // Only the turn about the vertical axis is taken, so a tilted marker does not tilt the
        // player.
        startYaw = start->rotation.y;
    }
    GameObject* holder = GameObject::Create("Player");
    holder->SetActive(false);
    game::PlayerRig rig = game::BuildPlayerRig(def, holder->transform());
    parts.player = rig.root;
    rig.player->transform()->SetRotation(engine::Quaternions::Euler(0, startYaw, 0));
    GameObject* body = PlayerBody(rig.player->transform());

    // Third person: an orbit around the player, looking at the chest.
    GameObject* lookAt = GameObject::Create("LookAt", rig.player->transform());
    // At 1.4 this lies within the figure's torso, which spans 0.77 to 1.53. Being a child of the
    // player, it moves along without further code.
    lookAt->transform()->SetLocalPosition({0, 1.4f, 0});
    GameObject* orbitGo = GameObject::Create("PlayerCamera3rd", rig.root->transform());
    auto* orbit = orbitGo->AddComponent<engine::FreeLookCamera>();
    orbit->SetFollow(rig.player->transform());
    orbit->SetLookAt(lookAt->transform());
    orbit->orbits[0] = {5.5f, 3.5f};
    orbit->orbits[1] = {2.6f, 4.6f};
    orbit->orbits[2] = {0.7f, 3.4f};
    // The same priority as the first-person camera, so neither outranks the other from the start;
    // CameraInHome receives both below.
    orbit->SetPriority(rig.virtualCamera->Priority());
    orbit->lens.fieldOfView = 60;
    auto* follow = orbitGo->AddComponent<game::OrbitFollow>();
    follow->player = rig.player->transform();
    follow->lookPivot = rig.cameraTarget->transform();

    auto* cameras = holder->AddComponent<game::CameraInHome>();
    // If several tagged objects carry a camera, the last one found is kept; if none does, the
    // field stays as it was. This is why the level, with its camera, has to be built first.
    for (GameObject* go : GameObject::FindGameObjectsWithTag("MainCamera"))
        if (auto* cam = go->GetComponent<engine::Camera>()) cameras->mainCamera = cam;
    cameras->tfCamera = orbitGo->transform();
    cameras->camPlayer3rd = orbit;
    cameras->camPlayer1st = rig.virtualCamera;
    parts.cameras = cameras;
    holder->SetActive(true);
    rig.manager->FindPlayerAndWeapon();
    BuildEnvironment();

    // The vehicles at their spots, under the manager that drives them.
    parts.vehicles = GameObject::Create("Vehicles");
    parts.vehicles->SetActive(false);
    parts.manager = parts.vehicles->AddComponent<game::VehicleManagerInHome>();
    for (const LevelMarker& m : level.markers) {
        // A vehicle spot that names no vehicle is passed over without a message, unlike one that
        // names an unknown template, which is logged below.
        if (m.kind != MarkerKind::VehicleSpot || m.vehicle.empty()) continue;
        engine::TemplatePtr t = VehicleTemplate(m.vehicle);
        if (!t) {
            engine::Debug::LogWarning("[Home] " + m.name + ": no vehicle template \"" + m.vehicle + "\"");
            continue;
        }
        GameObject* v = engine::Object::Instantiate(*t, parts.vehicles->transform(), m.position,
                                                    engine::Quaternions::Euler(m.rotation));
        // The marker's name keeps copies of one template apart: a template "Car" at marker "Gate"
        // becomes "Car (Gate)".
        v->SetName(t->name() + " (" + m.name + ")");
        // Counts the vehicles really created, so it can be lower than the number of vehicle spots.
        ++parts.vehicleCount;
    }
    // Runs once the vehicles are all children of the manager's object and before that object is
    // switched on. Vehicles added after this call are not covered by it.
    parts.manager->EditorConfig();
    parts.vehicles->SetActive(true);

    // The HUD: drawn in order, so the drag panel lies under every control.
    parts.hud = GameObject::Create("HUD");
    parts.hud->AddComponent<ui::Canvas>();
    parts.hud->AddComponent<ui::CanvasScaler>();  // laid out for 1920x1080
    GameObject* hudRect = GameObject::Create("HudRect", parts.hud->transform());
    ui::RectTransform::Of(hudRect)->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    GameObject* drag = GameObject::Create("DragPanel", hudRect->transform());
    ui::RectTransform::Of(drag)->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    drag->AddComponent<ui::Image>()->SetAlpha(0);  // invisible, but it takes the drags
    drag->AddComponent<game::HomeDragPanel>();

    game::ControlsPanel panel = game::BuildControlsPanel(hudRect->transform());
    // Nothing to shoot, reload or aim at home, and no health to show.
    game::UIController* c = panel.controller;
    // Entries may be null when the panel lacks a control, so the loop tests each one before hiding
    // it.
    const engine::Component* unused[] = {panel.fire, panel.reload, panel.killAll, panel.aim,
                                         c->sldHealth, c->sldShield, c->txtLow, c->txtOut};
    for (const engine::Component* u : unused)
        if (u) u->gameObject()->SetActive(false);
    // Filled only on touch. On desktops the controls are hidden and left out of the list, so the
    // wiring has nothing it could show again.
    std::vector<engine::Ref<GameObject>> onFoot;
    for (const engine::Component* u : std::initializer_list<const engine::Component*>{panel.joystick, panel.jump, panel.sprint})
        if (u) {
            // Keys and the pad walk on desktops.
            if (!touch) u->gameObject()->SetActive(false);
            else onFoot.emplace_back(u->gameObject());
        }

    GameObject* driving = GameObject::Create("VehicleControls", hudRect->transform());
    ui::RectTransform::Of(driving)->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Positions are the centres, measured from a bottom corner. Left covers 75 to 265 and Right
    // 295 to 485, a gap of 30. Brake and Accelerator count from the right edge: at a width of 1920
    // they cover 1405 to 1575 and 1615 to 1845, a gap of 40.
    VehicleButton("Left", driving->transform(), {0, 0}, {170, 170}, 190, "\u25C0", game::EventID::OnBtnVehicleLeft);
    VehicleButton("Right", driving->transform(), {0, 0}, {390, 170}, 190, "\u25B6", game::EventID::OnBtnVehicleRight);
    VehicleButton("Brake", driving->transform(), {1, 0}, {-430, 150}, 170, "\u25BC", game::EventID::OnBtnVehicleBrake);
    VehicleButton("Accelerator", driving->transform(), {1, 0}, {-190, 210}, 230, "\u25B2",
                  game::EventID::OnBtnVehicleAccelerator);
    // Starts hidden, as the player begins on foot. It is passed to the wiring only on touch.
    driving->SetActive(false);

    // The prompt: what the interact key (or a tap on it) does now.
    GameObject* prompt = Rect("VehiclePrompt", hudRect->transform(), {0.5f, 0}, {0, 330}, {460, 90});
    prompt->AddComponent<ui::Image>()->SetColor(Color(0.05f, 0.06f, 0.08f, 0.6f));
    ui::Text* promptText = Caption(prompt, game::VehicleEntry::kGetInText, 40);
    auto* promptButton = prompt->AddComponent<ui::Button>();
    prompt->SetActive(false);

    GameObject* entryGo = GameObject::Create("VehicleEntry");
    entryGo->SetActive(false);
    auto* entry = entryGo->AddComponent<game::VehicleEntry>();
    entry->player = rig.controller;
    entry->playerBody = body;
    entry->prompt = prompt;
    entry->promptText = promptText;
    if (touch) entry->keyHint.clear();  // a tap, not a key
    parts.entry = entry;
    // The button and the entry live on separate objects, so the listener keeps a checked
    // reference, not a bare pointer. A click after the entry is gone then does nothing.
    promptButton->onClick.AddListener([held = engine::Ref<game::VehicleEntry>(entry)] {
        if (game::VehicleEntry* e = held.Get()) e->Ins_OnInteract();
    });

    HomeWiring wiring;
    wiring.entry = entry;
    wiring.input = rig.input;
    wiring.panel = panel.controller;
    wiring.player = rig.manager;
    // The list is moved out here, so `onFoot` must not be read after this line.
    wiring.onFootControls = std::move(onFoot);
    if (touch) wiring.vehicleControls.emplace_back(driving);
    // Comes before the entry object is switched on, so its connections are in place when it starts
    // to run.
    WireHome(wiring);
    entryGo->SetActive(true);
    return parts;
}

}  // namespace app
