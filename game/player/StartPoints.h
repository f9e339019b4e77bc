#pragma once
// Where the player may be put when a game gets ready or the map changes: the level's start
// points as the player side asks for them. The world's environment answers (handed to the player
// manager when the app builds the battle). Main thread only.

#include <optional>

#include "engine/core/Math.h"

namespace game {

class PlayerStartPoints {
public:
    virtual ~PlayerStartPoints() = default;
    // The world position of start point `index` (it becomes the one in use); a negative index
    // picks another one at random. Nothing when the level has no such point: the player stays.
    virtual std::optional<engine::Vector3> GetStartPoint(int index) = 0;
};

}  // namespace game
