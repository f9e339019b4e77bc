#pragma once
// The game's physics layers and tags, named in one place. Surfaces 10..13 pick their impact
// effects and marks; figures live on "Figure" while alive and on "DeadBody" once dead. Figure
// colliders collide with nothing (the crowd keeps figures apart and the ground never needs
// them): they answer only the queries that ask for their layer, the shots. Main thread only.

#include <string_view>

namespace game {

struct GameLayers {
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;  // the physics queries' default masks leave it out
    static constexpr int kPlayer = 8;
    static constexpr int kFigure = 9;
    static constexpr int kGrass = 10;
    static constexpr int kMetal = 11;
    static constexpr int kMud = 12;
    static constexpr int kWood = 13;
    static constexpr int kDeadBody = 14;

    static constexpr std::string_view kFigureName = "Figure";
    static constexpr std::string_view kDeadBodyName = "DeadBody";

    // Tags: the enemy side (zombies, nextbots) and the player.
    static constexpr std::string_view kEnemyTag = "Enemy";
    static constexpr std::string_view kPlayerTag = "Player";

    // Names the layers and sets the collision matrix for the running engine (the engine's reset
    // clears both); the app calls it when it builds the core scene, tests when they need it.
    static void Install();
};

}  // namespace game
