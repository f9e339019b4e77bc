// Level scenes: primitives with materials and colliders, lights, markers and the navigation
// mesh from one level definition.
#include "app/LevelScene.h"

#include <string_view>

#include "app/BattleScene.h"
#include "app/HomeScene.h"
#include "engine/platform/Device.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/vehicles/WaterVolume.h"

namespace app {

using namespace engine;

namespace {

// Clamping comes before the cast because a value outside 0 to 1 would not fit a byte. A channel of
// 0.5 becomes 127.5 and rounds to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }

// Patterns are drawn in code, 64 x 64, in both of the material's colours (the material itself
// then stays white: a tint can only darken, and road markings are lighter than asphalt).
TexturePtr PatternTexture(const LevelMaterial& m) {
    // BuildLevel takes a null texture as the sign that the material keeps its own colour as the
    // tint.
    if (m.pattern.empty()) return nullptr;
    const int n = 64;
    std::vector<uint8_t> px(static_cast<size_t>(n * n * 4));
    auto put = [&](int x, int y, bool mark) {
        const Color& c = mark ? m.patternColor : m.color;
        uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
        p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b), p[3] = Byte(c.a);
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // A pattern name that no branch below knows leaves this false for each texel, which
            // gives a texture filled evenly with the material's colour.
            bool mark = false;
            // Four squares of 32 texels: (40, 10) sums to 1 and is marked, (40, 40) sums to 2 and
            // is not.
            if (m.pattern == "checker") mark = ((x / 32) + (y / 32)) % 2 == 1;
            else if (m.pattern == "grid") mark = x < 2 || y < 2;
            else if (m.pattern == "stripes") mark = std::abs(y - n / 2) < 2 && (x % 32) < 18;  // dashed line along U
            else if (m.pattern == "bricks") {
                // Courses are 16 texels high and bricks 32 long. Odd courses shift by half a
                // brick, so the upright joints start at x = 0 and 32 in course 0 and at x = 16 and
                // 48 in course 1.
                int row = y / 16;
                int off = (row % 2) * 16;
                mark = (y % 16) < 2 || ((x + off) % 32) < 2;
            } else if (m.pattern == "edge") mark = x < 6 || x >= n - 6;  // kerbs, platform rims
            put(x, y, mark);
        }
    auto t = Texture2D::Create(n, n, std::move(px));
    t->name = m.pattern;
    return t;
}

// Level files hold degrees, while glm's quaternion constructor takes radians. Objects, lights,
// markers and the sun all go through here, so their angles are read the same way.
Quaternion Euler(const Vector3& degrees) { return Quaternion(glm::radians(degrees)); }

// Sizes here are those of the unscaled shape, since the object's own scale is set separately. Keep
// them in step with UnitBox, or agents will plan around a different solid than the one physics
// uses.
void AddCollider(GameObject* go, PrimitiveType shape) {
    switch (shape) {
        case PrimitiveType::Box: go->AddComponent<BoxCollider>(); break;
        case PrimitiveType::Sphere: go->AddComponent<SphereCollider>(); break;
        case PrimitiveType::Capsule: go->AddComponent<CapsuleCollider>(); break;
        // A box stands in for the cylinder, so its corners reach about 0.71 from the axis where
        // the round side is at 0.5.
        case PrimitiveType::Cylinder: go->AddComponent<BoxCollider>()->SetSize({1, 2, 1}); break;
        case PrimitiveType::Plane: {
            auto* b = go->AddComponent<BoxCollider>();
            // The box is 0.02 thick and lowered by half of that, which puts its top face exactly
            // at local y = 0.
            b->SetSize({10, 0.02f, 10});
            b->SetCenter({0, -0.01f, 0});
            break;
        }
        case PrimitiveType::Quad: break;
    }
}

// The unit shape's box, for the navigation mesh's voxels.
Vector3 UnitBox(PrimitiveType shape) {
    // Round shapes are given by the box around them. Spheres and boxes share the default of one
    // unit a side, while capsules and cylinders are two units tall.
    switch (shape) {
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder: return {1, 2, 1};
        case PrimitiveType::Plane: return {10, 0.02f, 10};
        case PrimitiveType::Quad: return {1, 1, 0.02f};
        default: return {1, 1, 1};
    }
}

}  // namespace

// Works from scene-wide settings to materials, geometry, lights, camera and markers. The
// navigation mesh comes last because the geometry loop collects its input. All objects hang under
// one root, which the result hands back.
LevelBuildResult BuildLevel(const LevelDef& level) {
    LevelBuildResult result;
    // These settings are static and outlive a scene, so each one is written even when fog is off.
    // A skipped one would keep the value of the level before.
    RenderSettings::ambientLight = level.ambient;
    RenderSettings::fog = level.fog.enabled;
    RenderSettings::fogMode = level.fog.mode;
    RenderSettings::fogColor = level.fog.color;
    RenderSettings::fogStartDistance = level.fog.start;
    RenderSettings::fogEndDistance = level.fog.end;
    RenderSettings::fogDensity = level.fog.density;

    GameObject* root = GameObject::Create("Level " + level.name);
    result.root = root;

    // One material is made per name and shared by the objects that use it, so a later change to it
    // shows on all of them.
    std::map<std::string, MaterialPtr> materials;
    for (const auto& [name, def] : level.materials) {
        MaterialPtr m = Material::Create(def.color);
        m->name = name;
        m->emission = def.emission;
        m->lit = def.lit;
        m->mainTexture = PatternTexture(def);
        // The texture already contains def.color, alpha included. Keeping the tint would multiply
        // it in a second time, turning a channel of 0.5 into 0.25.
        if (m->mainTexture) m->color = Color::White();
        m->mainTextureScale = def.tiling;
        if (def.transparent) m->blend = BlendMode::Transparent;
        materials[name] = m;
    }

    std::vector<NavMeshBuildSource> navSources;
    GameObject* geometry = GameObject::Create("Geometry", root->transform());
    for (const LevelObject& o : level.objects) {
        GameObject* go = GameObject::Create(o.name, geometry->transform());
        Quaternion rot = Euler(o.rotation);
        go->transform()->SetPositionAndRotation(o.position, rot);
        go->transform()->SetLocalScale(o.scale);
        auto it = materials.find(o.material);
        go->AddComponent<MeshRenderer>(o.shape, it != materials.end() ? it->second : materials["default"]);
        // The layer comes from the definition the object names, with no fallback to "default": an
        // object with an unknown material name keeps the layer it was created with.
        if (auto def = level.materials.find(o.material); def != level.materials.end()) go->SetLayer(def->second.layer);
        ++result.renderers;
        // This flag also decides whether navigation sees the object. Scenery without a collider
        // neither blocks a path nor offers ground to walk on, whatever its walkable flag says.
        if (o.collider) {
            AddCollider(go, o.shape);
            ++result.colliders;
            NavMeshBuildSource src;
            src.shape = NavMeshSourceShape::Box;
            // The scale goes into the size and is left out of the transform below, so it counts
            // once. A plane scaled by (20, 1, 20) gives a box of 200 x 0.02 x 200.
            src.size = UnitBox(o.shape) * o.scale;
            src.transform = glm::translate(Matrix4x4(1.0f), o.position) * glm::mat4_cast(rot);
            src.obstacleOnly = !o.walkable;
            navSources.push_back(src);
        }
    }

    GameObject* sun = GameObject::Create("Sun", root->transform());
    // Only rotation, colour and intensity are taken from the sun's definition, as a directional
    // light has no place or reach.
    sun->transform()->SetRotation(Euler(level.sun.rotation));
    auto* sunLight = sun->AddComponent<Light>(LightType::Directional);
    sunLight->SetColor(level.sun.color);
    sunLight->SetIntensity(level.sun.intensity);
    for (const LevelLight& l : level.lights) {
        GameObject* go = GameObject::Create("Light", root->transform());
        go->transform()->SetPositionAndRotation(l.position, Euler(l.rotation));
        auto* light = go->AddComponent<Light>(l.type);
        light->SetColor(l.color);
        light->SetIntensity(l.intensity);
        light->SetRange(l.range);
    }

    // The view until a player camera (higher depth) takes over.
    GameObject* cam = GameObject::Create("Level Camera", root->transform());
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition(level.camera.position);
    // Must follow SetPosition, because the direction is worked out from where the camera stands at
    // that moment.
    cam->transform()->LookAt(level.camera.lookAt);
    auto* camera = cam->AddComponent<Camera>();
    camera->SetBackgroundColor(level.sky);
    camera->SetFieldOfView(level.camera.fieldOfView);
    camera->SetFarClipPlane(600);
    camera->SetDepth(-10);
    // The ears go where the view goes (the battle's camera brain moves this camera).
    cam->AddComponent<engine::AudioListener>();

    GameObject* markers = GameObject::Create("Markers", root->transform());
    for (const LevelMarker& m : level.markers) {
        GameObject* go = GameObject::Create(m.name, markers->transform());
        go->SetTag(ToTag(m.kind));
        go->transform()->SetPositionAndRotation(m.position, Euler(m.rotation));
        go->transform()->SetLocalScale(m.size);
        if (m.kind == MarkerKind::KillZone) {
            // A trigger reports what enters without stopping it. The box keeps its default size
            // and takes the marker's size from the scale set above.
            go->AddComponent<BoxCollider>()->SetIsTrigger(true);
            ++result.colliders;
        }
        // A unit box scaled to the marker's size.
        if (m.kind == MarkerKind::Water) go->AddComponent<WaterVolume>();
    }

    NavMeshBuildSettings nav;
    nav.agentRadius = level.navigation.agentRadius;
    nav.agentHeight = level.navigation.agentHeight;
    nav.agentClimb = level.navigation.agentMaxClimb;
    nav.agentSlope = level.navigation.agentMaxSlope;
    nav.cellSize = level.navigation.cellSize;
    nav.cellHeight = level.navigation.cellHeight;
    // With no solid objects the build is skipped and counts as failed. Either way the scene stays
    // usable and only a warning is logged.
    result.navMeshBuilt = !navSources.empty() && NavMesh::Build(navSources, nav);
    if (!result.navMeshBuilt) Debug::LogWarning("[Level] " + level.name + ": no navigation mesh could be built");
    return result;
}

// The function given to RegisterScene reads and builds the level when it runs, not at
// registration. It keeps only the name pointer, which is valid for the whole run because it points
// to a constant.
void RegisterLevelScenes() {
    for (const char* name : {kIdleScene, kBattleScene})
        SceneManager::RegisterScene(name, [name](Scene&) {
            const LevelDef level = LoadLevel(name);
            // Has to come before the battle or home scene is built, so that the tagged markers are
            // there to be found.
            BuildLevel(level);
            const auto platform = engine::Device::platform();
            const bool touch = TouchLayout() || platform == engine::RuntimePlatform::Android ||
                               platform == engine::RuntimePlatform::IPhonePlayer;
            // Compared as text, since two plain char pointers would be compared by address.
            if (std::string_view(name) == kBattleScene) BuildBattleScene(touch);
            else BuildHomeScene(level, touch);
        });
}

}  // namespace app
