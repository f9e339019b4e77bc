// Vehicle templates from primitives: a car, a truck and a buggy for the catalog, a motorbike, a
// helicopter, a boat and a hover car for the home area.
#include "app/VehicleTemplates.h"

#include <functional>
#include <map>
#include <memory>

#include "engine/assets/Addressables.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/vehicles/VehicleBehaviour.h"
#include "game/world/CameraInHome.h"
#include "game/world/VehicleController.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::MaterialPtr;
using engine::PrimitiveType;
using engine::Transform;
using engine::Vector3;
using engine::VehicleKind;
using game::VehicleControlType;

namespace {

// The materials one vehicle's parts share. The template keeps its Paint, so every instance built
// from it uses the same ones, and changing a material at run time changes them all.
struct Paint {
    MaterialPtr body, accent, glass, tyre, light, glow;
};

MaterialPtr Solid(Color c, Color emission = Color::Black()) {
    auto m = engine::Material::Create(c);
    m->emission = emission;
    return m;
}

// Only the body and accent colours differ between vehicles. The list is positional and must follow
// the order of Paint's fields; the last two, light and glow, also emit.
Paint MakePaint(Color body, Color accent) {
    return {Solid(body), Solid(accent), Solid({0.16f, 0.22f, 0.28f}), Solid({0.08f, 0.08f, 0.09f}),
            Solid({1, 0.95f, 0.8f}, {0.9f, 0.85f, 0.6f}), Solid({0.3f, 0.9f, 1}, {0.2f, 0.8f, 1})};
}

// Position, angles and scale are local to the parent. A part gets a renderer and no collider, so
// the shapes are for show and the ball and zone made in Build do the physical work.
GameObject* Part(const char* name, Transform* parent, PrimitiveType shape, const MaterialPtr& m, Vector3 position,
                 Vector3 scale, Vector3 euler = {0, 0, 0}) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalEulerAngles(euler);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<engine::MeshRenderer>(shape, m);
    return go;
}

// A wheel across the vehicle (a cylinder on its side).
void Wheel(Transform* model, const Paint& p, Vector3 at, float diameter, float width) {
    // The turn of 90 degrees about z lays the cylinder's axis across the vehicle. The y scale is
    // half the width, 0.14 for a width of 0.28, which suits a cylinder two units tall at scale 1.
    Part("Wheel", model, PrimitiveType::Cylinder, p.tyre, at, {diameter, width / 2, diameter}, {0, 0, 90});
}

// Models stand with the ground at y = 0 and the front towards +z. The wheels show it: centres at
// 0.4 with a diameter of 0.8 just touch the ground.
void Jeep(Transform* m, const Paint& p) {
    Part("Chassis", m, PrimitiveType::Box, p.body, {0, 0.75f, 0}, {1.9f, 0.6f, 4.0f});
    // The boxes are stacked by their half heights: the chassis ends at 0.75 + 0.3 = 1.05, and the
    // cabin starts at 1.38 - 0.325 = 1.055. Changing one height means moving the parts above it.
    Part("Cabin", m, PrimitiveType::Box, p.glass, {0, 1.38f, -0.35f}, {1.75f, 0.65f, 2.0f});
    Part("Roof", m, PrimitiveType::Box, p.body, {0, 1.74f, -0.35f}, {1.8f, 0.08f, 2.05f});
    Part("Bumper", m, PrimitiveType::Box, p.accent, {0, 0.55f, 2.05f}, {1.95f, 0.2f, 0.2f});
    Part("Bumper", m, PrimitiveType::Box, p.accent, {0, 0.55f, -2.05f}, {1.95f, 0.2f, 0.2f});
    Part("Spare", m, PrimitiveType::Cylinder, p.tyre, {0, 1.0f, -2.15f}, {0.7f, 0.06f, 0.7f}, {90, 0, 0});
    // The chassis ends at z = 2.0 and the lamps reach 2.035, so they stand just proud of it. Set
    // flush, they would be hidden or flicker against its face.
    for (float x : {-0.6f, 0.6f}) Part("Headlight", m, PrimitiveType::Box, p.light, {x, 0.85f, 2.01f}, {0.3f, 0.15f, 0.05f});
    for (float x : {-0.98f, 0.98f})
        for (float z : {-1.3f, 1.3f}) Wheel(m, p, {x, 0.4f, z}, 0.8f, 0.28f);
}

void Truck(Transform* m, const Paint& p) {
    Part("Chassis", m, PrimitiveType::Box, p.accent, {0, 0.75f, 0}, {2.1f, 0.35f, 6.0f});
    Part("Cab", m, PrimitiveType::Box, p.body, {0, 1.6f, 2.1f}, {2.2f, 1.5f, 1.7f});
    Part("Windscreen", m, PrimitiveType::Box, p.glass, {0, 1.85f, 2.96f}, {1.9f, 0.7f, 0.05f});
    // The cargo box runs from z = -3 to 1 and the cab starts at 1.25, which leaves a gap of 0.25
    // between them.
    Part("Cargo", m, PrimitiveType::Box, p.accent, {0, 1.9f, -1.0f}, {2.3f, 1.9f, 4.0f});
    for (float x : {-0.7f, 0.7f}) Part("Headlight", m, PrimitiveType::Box, p.light, {x, 1.0f, 2.96f}, {0.35f, 0.2f, 0.05f});
    // Three axles: one under the cab at 2.1 and two under the cargo box.
    for (float x : {-1.05f, 1.05f})
        for (float z : {2.1f, -0.6f, -2.2f}) Wheel(m, p, {x, 0.48f, z}, 0.95f, 0.35f);
}

void Buggy(Transform* m, const Paint& p) {
    Part("Body", m, PrimitiveType::Box, p.body, {0, 0.55f, 0}, {1.5f, 0.35f, 3.0f});
    Part("Nose", m, PrimitiveType::Box, p.body, {0, 0.68f, 1.25f}, {1.3f, 0.25f, 0.6f}, {-12, 0, 0});
    for (float x : {-0.65f, 0.65f}) {
        Part("Bar", m, PrimitiveType::Box, p.accent, {x, 1.15f, 0.4f}, {0.07f, 0.9f, 0.07f}, {-20, 0, 0});
        Part("Bar", m, PrimitiveType::Box, p.accent, {x, 1.15f, -0.8f}, {0.07f, 0.9f, 0.07f});
        Part("Bar", m, PrimitiveType::Box, p.accent, {x, 1.6f, -0.25f}, {0.07f, 0.07f, 1.2f});
    }
    // Joins the two side rails: they are 1.3 apart between centres, and one bar thickness of 0.07
    // makes 1.37, flush with their outer faces.
    Part("Bar", m, PrimitiveType::Box, p.accent, {0, 1.6f, -0.8f}, {1.37f, 0.07f, 0.07f});
    Part("Engine", m, PrimitiveType::Box, p.tyre, {0, 0.9f, -1.25f}, {0.8f, 0.4f, 0.5f});
    for (float x : {-0.4f, 0.4f}) Part("Headlight", m, PrimitiveType::Box, p.light, {x, 0.75f, 1.56f}, {0.2f, 0.12f, 0.05f});
    for (float x : {-0.9f, 0.9f})
        for (float z : {-1.1f, 1.1f}) Wheel(m, p, {x, 0.45f, z}, 0.9f, 0.36f);
}

void Motorbike(Transform* m, const Paint& p) {
    Part("Frame", m, PrimitiveType::Box, p.accent, {0, 0.7f, 0}, {0.28f, 0.32f, 1.25f});
    Part("Tank", m, PrimitiveType::Box, p.body, {0, 0.95f, 0.3f}, {0.36f, 0.25f, 0.5f});
    Part("Saddle", m, PrimitiveType::Box, p.tyre, {0, 0.92f, -0.28f}, {0.3f, 0.1f, 0.6f});
    Part("Fork", m, PrimitiveType::Box, p.accent, {0, 0.78f, 0.68f}, {0.08f, 0.8f, 0.08f}, {-25, 0, 0});
    Part("Handlebar", m, PrimitiveType::Box, p.accent, {0, 1.15f, 0.55f}, {0.75f, 0.05f, 0.05f});
    Part("Headlight", m, PrimitiveType::Box, p.light, {0, 1.0f, 0.85f}, {0.16f, 0.16f, 0.05f});
    // Both wheels lie on the centre line. With a radius of 0.35 they reach z = 1.13 in front and
    // -1.07 behind, just inside the extents set for the motorbike.
    for (float z : {-0.72f, 0.78f}) Wheel(m, p, {0, 0.35f, z}, 0.7f, 0.14f);
}

void Helicopter(Transform* m, const Paint& p, Transform*& rotor) {
    Part("Cabin", m, PrimitiveType::Sphere, p.body, {0, 1.5f, 0.3f}, {2.0f, 1.9f, 3.4f});
    Part("Canopy", m, PrimitiveType::Sphere, p.glass, {0, 1.75f, 1.45f}, {1.7f, 1.3f, 1.4f});
    Part("Tail", m, PrimitiveType::Box, p.body, {0, 1.8f, -3.2f}, {0.35f, 0.35f, 4.0f});
    Part("Fin", m, PrimitiveType::Box, p.accent, {0, 2.3f, -5.1f}, {0.08f, 1.0f, 0.6f});
    for (float x : {-0.9f, 0.9f}) {
        Part("Skid", m, PrimitiveType::Box, p.accent, {x, 0.06f, 0.2f}, {0.12f, 0.12f, 3.2f});
        for (float z : {-0.6f, 1.0f}) Part("Strut", m, PrimitiveType::Box, p.accent, {x * 0.8f, 0.4f, z}, {0.08f, 0.7f, 0.08f});
    }
    Part("Mast", m, PrimitiveType::Cylinder, p.accent, {0, 2.6f, 0.2f}, {0.15f, 0.3f, 0.15f});
    // The blades hang on an unscaled object at the hub, so turning that one transform spins both
    // while the mast stays still. It goes back through the reference parameter for Build to hand
    // to the kit.
    GameObject* r = GameObject::Create("Rotor", m);
    r->transform()->SetLocalPosition({0, 2.95f, 0.2f});
    Part("Blade", r->transform(), PrimitiveType::Box, p.tyre, {0, 0, 0}, {9, 0.05f, 0.3f});
    Part("Blade", r->transform(), PrimitiveType::Box, p.tyre, {0, 0, 0}, {0.3f, 0.05f, 9});
    rotor = r->transform();
}

void Boat(Transform* m, const Paint& p) {
    Part("Hull", m, PrimitiveType::Box, p.body, {0, 0.85f, -0.2f}, {1.9f, 0.9f, 3.6f});
    // A square box turned by 45 degrees makes the pointed bow. Its diagonal, 1.34 x 1.414 = 1.895,
    // nearly equals the hull's width of 1.9, and its centre lies on the hull's front edge at -0.2
    // + 1.8 = 1.6. Change the hull's width or length and this must follow.
    Part("Bow", m, PrimitiveType::Box, p.body, {0, 0.85f, 1.6f}, {1.34f, 0.9f, 1.34f}, {0, 45, 0});
    Part("Deck", m, PrimitiveType::Box, p.accent, {0, 1.31f, -0.2f}, {1.7f, 0.05f, 3.4f});
    Part("Windscreen", m, PrimitiveType::Box, p.glass, {0, 1.55f, 0.6f}, {1.5f, 0.45f, 0.06f}, {-20, 0, 0});
    Part("Motor", m, PrimitiveType::Box, p.tyre, {0, 1.2f, -2.15f}, {0.4f, 0.6f, 0.4f});
}

void HoverCar(Transform* m, const Paint& p) {
    Part("Body", m, PrimitiveType::Box, p.body, {0, 0.45f, 0}, {1.8f, 0.45f, 3.8f});
    Part("Canopy", m, PrimitiveType::Sphere, p.glass, {0, 0.8f, -0.1f}, {1.3f, 0.6f, 1.8f});
    for (float x : {-0.95f, 0.95f}) Part("Fin", m, PrimitiveType::Box, p.accent, {x, 0.55f, -1.5f}, {0.1f, 0.5f, 0.8f});
    // The glowing pads take the place of wheels, just below the body's underside at 0.225.
    for (float x : {-0.7f, 0.7f})
        for (float z : {-1.2f, 1.2f}) Part("Pad", m, PrimitiveType::Cylinder, p.glow, {x, 0.18f, z}, {0.6f, 0.03f, 0.6f});
    for (float x : {-0.55f, 0.55f}) Part("Headlight", m, PrimitiveType::Box, p.light, {x, 0.5f, 1.91f}, {0.35f, 0.1f, 0.05f});
}

// Everything that sets one vehicle apart except its shape. Templates fills it by position, so a
// new or moved field means changing every entry there.
struct Spec {
    const char* name;
    VehicleKind kind;
    VehicleControlType vct;
    // Radius of the physics ball, also used to set the height of the interaction zone.
    float radius;
    Paint paint;
    // Changes the kind's standard settings in place; may be empty.
    std::function<void(engine::VehicleSettings&)> tune;
    Vector3 door;      // on the model, at the ground
    Vector3 seat;      // on the model: the driver's feet
    Vector3 zone;      // size of the interaction zone around the model
    Vector3 camera;    // the chase camera's offset behind the vehicle
};

// Creates no objects itself: it returns a template whose function fills a fresh root each time one
// is instantiated. That function outlives this call, so it captures by value. The driver's two
// materials are made once here and shared by the instances.
engine::TemplatePtr Build(Spec spec, std::function<void(Transform*, const Paint&, Transform*&)> model) {
    auto shirt = Solid({0.25f, 0.35f, 0.6f});
    auto skin = Solid({0.85f, 0.68f, 0.55f});
    return std::make_shared<engine::Template>(spec.name, [spec, model, shirt, skin](GameObject& g) {
        const float r = spec.radius;
        auto* controller = g.AddComponent<game::VehicleController>();
        controller->vct = spec.vct;

        // The collider and rigid body sit on a ball beside the kit, not above it in the hierarchy,
        // so the ball's rolling does not turn the model.
        GameObject* ball = GameObject::Create("Sphere", g.transform());
        ball->AddComponent<engine::SphereCollider>()->SetRadius(r);
        ball->AddComponent<engine::Rigidbody>();

        GameObject* kitGo = GameObject::Create("Vehicle", g.transform());
        GameObject* modelGo = GameObject::Create("Model", kitGo->transform());  // the kit's first child
        // Stays null unless the model function sets it, as the helicopter's does.
        Transform* rotor = nullptr;
        model(modelGo->transform(), spec.paint, rotor);

        // Door and seat hang under the model, so they follow it when it moves or leans against the
        // kit.
        GameObject* door = GameObject::Create("Door", modelGo->transform());
        door->transform()->SetLocalPosition(spec.door);
        GameObject* seat = GameObject::Create("Seat", modelGo->transform());
        seat->transform()->SetLocalPosition(spec.seat);
        // The player's body is hidden while driving; this one sits in its place.
        GameObject* driver = GameObject::Create("Driver", seat->transform());
        Part("Torso", driver->transform(), PrimitiveType::Box, shirt, {0, 0.45f, 0}, {0.42f, 0.55f, 0.26f});
        Part("Head", driver->transform(), PrimitiveType::Sphere, skin, {0, 0.92f, 0.02f}, {0.26f, 0.28f, 0.26f});
        // Hidden from the start; the controller gets the object below.
        driver->SetActive(false);

        GameObject* zone = GameObject::Create("Zone", kitGo->transform());
        zone->SetLayer(kVehicleZoneLayer);
        auto* box = zone->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize(spec.zone);
        // Puts the zone's bottom r below the kit's origin. For the jeep the centre is 3 / 2 - 0.55
        // = 0.95, so the box spans -0.55 to 2.45.
        box->SetCenter({0, spec.zone.y / 2 - r, 0});
        zone->AddComponent<game::VehicleInteract>()->vehicle = controller;

        auto* kit = kitGo->AddComponent<engine::VehicleBehaviour>();
        // Starts from the settings of the kind, so a tune function needs to name only what
        // differs. The changes go into a local copy, which is handed over once complete.
        engine::VehicleSettings s = engine::VehicleSettings::For(spec.kind);
        if (spec.tune) spec.tune(s);
        kit->SetSettings(s);
        kit->rotor = rotor;

        GameObject* camGo = GameObject::Create("Camera", g.transform());
        auto* cam = camGo->AddComponent<engine::VirtualCamera>();
        cam->followOffset = spec.camera;
        cam->offsetInTargetSpace = true;
        cam->lens.fieldOfView = 60;
        cam->SetPriority(30);  // above the player's cameras while it shows
        // The camera follows the kit, which carries the model, and not the root. Its object starts
        // inactive, so the high priority has no effect until it is switched on.
        camGo->AddComponent<game::VCamTargetAssigner>()->target = kitGo->transform();
        camGo->SetActive(false);

        controller->tfDoor = door->transform();
        controller->tfSit = seat->transform();
        controller->driver = driver;
        // Comes last, when the ball, kit, zone and camera exist and the door, seat and driver are
        // set.
        controller->Config();
    });
}

// Built on the first call and kept for the rest of the run, so the references handed out stay
// valid. The transparent std::less<> lets a string_view be looked up without making a string.
const std::map<std::string, engine::TemplatePtr, std::less<>>& Templates() {
    static const auto all = [] {
        using S = engine::VehicleSettings;
        std::map<std::string, engine::TemplatePtr, std::less<>> m;
        // Fits a model function without a rotor to the signature Build expects. It ignores the
        // third argument, so the rotor stays null.
        auto plain = [](std::function<void(Transform*, const Paint&)> f) {
            return [f](Transform* t, const Paint& p, Transform*&) { f(t, p); };
        };
        // The rear extent is the longer one because the spare wheel hangs behind the bumper,
        // centred at z = -2.15.
        m["Vehicles/Vehicle_Jeep"] = Build(
            {"Vehicle_Jeep", VehicleKind::Car, VehicleControlType::Car, 0.55f,
             MakePaint({0.42f, 0.5f, 0.3f}, {0.2f, 0.2f, 0.2f}),
             [](S& s) { s.frontExtent = 2.1f, s.rearExtent = 2.25f; }, {-1.8f, 0, 0.2f}, {-0.4f, 0.55f, -0.2f},
             {4.9f, 3, 7.2f}, {0, 2.6f, -7.5f}},
            plain(Jeep));
        m["Vehicles/Vehicle_Truck"] = Build(
            {"Vehicle_Truck", VehicleKind::Car, VehicleControlType::Car, 0.7f,
             MakePaint({0.75f, 0.22f, 0.18f}, {0.55f, 0.56f, 0.58f}),
             [](S& s) {
                 // Heavier and slower than the buggy in both normal and boosted driving. The
                 // extents follow the chassis, which is 6 long and so reaches 3.0 each way.
                 s.mass = 3500, s.maxSpeed = 13, s.boostSpeed = 19, s.acceleration = 5, s.boostAcceleration = 8;
                 s.turnRate = 70, s.reverseSpeed = 5, s.frontExtent = 3.0f, s.rearExtent = 3.05f;
             },
             {-2.0f, 0, 2.1f}, {-0.5f, 1.0f, 2.0f}, {5.3f, 4, 9}, {0, 3.6f, -10}},
            plain(Truck));
        m["Vehicles/Vehicle_Buggy"] = Build(
            {"Vehicle_Buggy", VehicleKind::Car, VehicleControlType::Car, 0.5f,
             MakePaint({0.95f, 0.6f, 0.1f}, {0.15f, 0.15f, 0.15f}),
             [](S& s) {
                 s.mass = 700, s.maxSpeed = 21, s.boostSpeed = 31, s.acceleration = 11, s.boostAcceleration = 17;
                 s.grip = 6, s.turnRate = 110, s.frontExtent = 1.6f, s.rearExtent = 1.6f;
             },
             {-1.6f, 0, -0.2f}, {-0.3f, 0.5f, -0.3f}, {4.5f, 3, 6}, {0, 2.4f, -7}},
            plain(Buggy));
        m["Vehicles/Motorbike"] = Build(
            {"Motorbike", VehicleKind::Motorbike, VehicleControlType::Moto, 0.45f,
             MakePaint({0.1f, 0.25f, 0.7f}, {0.3f, 0.3f, 0.32f}),
             [](S& s) { s.frontExtent = 1.15f, s.rearExtent = 1.1f; }, {-1.1f, 0, 0}, {0, 0.55f, -0.25f},
             {3.2f, 3, 4.2f}, {0, 2.0f, -5.5f}},
            plain(Motorbike));
        // The extents are far from equal: the canopy ends at 1.45 + 0.7 = 2.15 in front, while the
        // tail boom runs back to -5.2. The lambda passes the rotor on, which plain would drop.
        m["Vehicles/Helicopter"] = Build(
            {"Helicopter", VehicleKind::Helicopter, VehicleControlType::Helicopter, 0.9f,
             MakePaint({0.85f, 0.85f, 0.82f}, {0.25f, 0.27f, 0.3f}),
             [](S& s) { s.frontExtent = 2.2f, s.rearExtent = 5.3f; }, {-2.0f, 0, 0.5f}, {-0.45f, 0.9f, 0.6f},
             {5.5f, 4, 7}, {0, 5, -13}},
            [](Transform* t, const Paint& p, Transform*& rotor) { Helicopter(t, p, rotor); });
        // The extents follow the model: the bow's point lies near 2.55 and the motor ends at
        // -2.35.
        m["Vehicles/Boat"] = Build(
            {"Boat", VehicleKind::Boat, VehicleControlType::boat, 0.7f,
             MakePaint({0.92f, 0.92f, 0.9f}, {0.15f, 0.35f, 0.6f}),
             [](S& s) { s.frontExtent = 2.6f, s.rearExtent = 2.4f; }, {-2.2f, 0, 0}, {-0.4f, 1.0f, -0.3f},
             {5.6f, 4, 7}, {0, 2.8f, -8}},
            plain(Boat));
        m["Vehicles/HoverCar"] = Build(
            {"HoverCar", VehicleKind::HoverCar, VehicleControlType::HoverCar, 0.55f,
             MakePaint({0.6f, 0.15f, 0.65f}, {0.2f, 0.2f, 0.25f}),
             [](S& s) { s.frontExtent = 2.0f, s.rearExtent = 2.0f; }, {-1.7f, 0, 0}, {-0.3f, 0.4f, 0},
             {4.8f, 3, 6.8f}, {0, 2.4f, -7.5f}},
            plain(HoverCar));
        return m;
    }();
    return all;
}

}  // namespace

// Gives null for an address that is not in the table, so callers must test the result.
engine::TemplatePtr VehicleTemplate(std::string_view address) {
    const auto& all = Templates();
    auto it = all.find(address);
    return it == all.end() ? nullptr : it->second;
}

// Copied once from the map, so the addresses come sorted by name and not in the order they were
// added.
const std::vector<std::string>& VehicleAddresses() {
    static const std::vector<std::string> addresses = [] {
        std::vector<std::string> out;
        for (const auto& [address, t] : Templates()) out.push_back(address);
        return out;
    }();
    return addresses;
}

// Registers the same template objects that VehicleTemplate returns, so both routes build identical
// vehicles with shared materials.
void RegisterVehicleTemplates() {
    for (const auto& [address, t] : Templates()) engine::Addressables::RegisterTemplate(address, t);
}

}  // namespace app
