#pragma once
// Levels: the static geometry, lighting and named markers of a content scene, read from JSON
// under assets/levels/. Every field starts at a documented default; a missing field keeps it.
// A level that cannot be read is logged with its path (and line, for a syntax error) and
// becomes a flat ground with one player start, so a scene always has somewhere to stand.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace app {

using engine::Color;
using engine::Vector3;

// A surface. `pattern` draws a texture in code: "" (plain), "checker", "grid", "bricks",
// "edge" (bands at both ends of U: rims), "stripes" (a dashed line along U, which runs
// along Z on the top of a box: a road's centre line).
struct LevelMaterial {
    Color color = Color::White();
    Color emission = Color::Black();
    std::string pattern;
    Color patternColor = {0.2f, 0.2f, 0.2f, 1};
    engine::Vector2 tiling{1, 1};
    bool lit = true;
    // Alpha blended (water, glass): the colour's alpha shows what lies behind.
    bool transparent = false;
    // What shots meet: "surface" grass, metal, mud or wood puts the objects using the material on
    // the physics layer 10, 11, 12 or 13, which picks their impact marks; otherwise layer 0.
    int layer = 0;
};

// One static primitive. Rotation: Euler degrees (Z, X, Y order).
struct LevelObject {
    std::string name = "Block";
    engine::PrimitiveType shape = engine::PrimitiveType::Box;
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0};
    Vector3 scale{1, 1, 1};
    std::string material = "default";
    bool collider = true;  // solid for physics
    bool walkable = true;  // part of the navigation mesh's input
};

struct LevelLight {
    engine::LightType type = engine::LightType::Point;
    Vector3 position{0, 3, 0};
    Vector3 rotation{50, -30, 0};
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;
};

// What a marker stands for; the tag its object gets is the name in quotes.
enum class MarkerKind {
    PlayerStart,   // "PlayerStart"
    EnemySpawn,    // "EnemySpawn": an area (size) where zombies appear
    NextbotSpawn,  // "NextbotSpawn"
    AllySpot,      // "AllySpot"
    VehicleSpot,   // "VehicleSpot"
    WeaponPickup,  // "WeaponPickup"
    KillZone,      // "KillZone": a volume (size) that kills what enters it
    Water,         // "Water": a volume (size) boats float on, its top the surface
};
const char* ToTag(MarkerKind kind);
std::optional<MarkerKind> MarkerKindFromString(const std::string& s);

struct LevelMarker {
    std::string name;
    MarkerKind kind = MarkerKind::PlayerStart;
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0};
    Vector3 size{1, 1, 1};  // areas and volumes; points keep 1 x 1 x 1
    // VehicleSpot: the address of the vehicle template standing there ("" for none).
    std::string vehicle;
};

// Input of the navigation mesh build: the agent the mesh is made for and its voxel grid.
struct LevelNavigation {
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.45f;
    float agentMaxSlope = 45.0f;  // degrees
    float cellSize = 0.25f;
    float cellHeight = 0.2f;
};

struct LevelFog {
    bool enabled = true;
    engine::FogMode mode = engine::FogMode::Linear;
    Color color{0.62f, 0.68f, 0.75f, 1};
    float start = 40.0f;
    float end = 220.0f;
    float density = 0.01f;
};

// Where the view starts when nothing else (a player) drives the camera.
struct LevelCamera {
    Vector3 position{0, 12, -30};
    Vector3 lookAt{0, 0, 0};
    float fieldOfView = 60.0f;
};

struct LevelDef {
    std::string name = "Flat";
    Color sky{0.53f, 0.69f, 0.86f, 1};
    Color ambient{0.38f, 0.40f, 0.45f, 1};
    LevelFog fog;
    LevelLight sun{engine::LightType::Directional, {0, 0, 0}, {50, -30, 0}, {1, 0.96f, 0.88f, 1}, 1.0f, 0};
    LevelCamera camera;
    LevelNavigation navigation;
    std::map<std::string, LevelMaterial> materials;
    std::vector<LevelObject> objects;
    std::vector<LevelLight> lights;
    std::vector<LevelMarker> markers;

    // The level that stands in for a broken one: a 200 x 200 ground and one player start.
    static LevelDef FlatGround();
    const LevelMarker* FindMarker(MarkerKind kind) const;
};

// Parses a level from JSON text; `path` names it in log lines. Never throws: a syntax error
// or a wrong top-level type logs "[Level] <path>:<line>: ..." and gives FlatGround(); a bad
// field logs "[Level] <path>: <key> ..." and keeps that field's default. Navigation settings
// outside what a build accepts, or that would make the build too large for the level's size,
// log "[Level] <path>: navigation.<key> ...; the level is refused" and give FlatGround().
LevelDef ParseLevel(const std::string& text, const std::string& path);
// Reads assets/levels/<name>.json.
LevelDef LoadLevel(const std::string& name);

}  // namespace app
