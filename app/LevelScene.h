#pragma once
// Turns a level into scene objects: render components, colliders, the navigation mesh, the
// sun, a view camera, and one tagged object per marker (its tag is the marker kind, its scale
// the marker's size) that gameplay finds with GameObject::FindGameObjectsWithTag.

#include <string>

#include "app/Level.h"

namespace engine {
class GameObject;
}

namespace app {

inline constexpr const char* kIdleScene = "2_Idle";
inline constexpr const char* kBattleScene = "3_Battle_Sandbox";

struct LevelBuildResult {
    engine::GameObject* root = nullptr;
    int renderers = 0;
    int colliders = 0;
    bool navMeshBuilt = false;
};

// Builds into the active scene and sets the scene-wide lighting.
LevelBuildResult BuildLevel(const LevelDef& level);

// Registers "2_Idle" and "3_Battle_Sandbox", each built from assets/levels/<name>.json.
void RegisterLevelScenes();

}  // namespace app
