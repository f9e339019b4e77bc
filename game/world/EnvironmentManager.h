#pragma once
// The level's player start points: every transform below the manager named exactly "StartPoint",
// collected when the level is put together, and the one in use. The player manager asks for them
// through EnvironmentStartPoints (a PlayerStartPoints) when a game gets ready or the map changes.
// The last manager created wins. Main thread only.

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/Singletons.h"
#include "game/player/StartPoints.h"

namespace game {

class EnvironmentManager : public Singleton<EnvironmentManager> {
public:
    static constexpr const char* kStartPointName = "StartPoint";

    std::vector<engine::Ref<engine::Transform>> startPoints;
    int currentIndex = 0;

    // With index >= 0 that point becomes the one in use; with a negative index any point but the
    // one in use, at random (the only one when there is one). The world position of the point in
    // use. Nothing, with a log line, without a manager, without start points, or for an index past
    // the last point or a point that is gone; the point in use is then left as it was.
    static std::optional<engine::Vector3> GetStartPoints(int index);

    // Collects every transform below this one named "StartPoint", in hierarchy order.
    void EditorConfig();
};

// The environment as the player side asks for it.
class EnvironmentStartPoints final : public PlayerStartPoints {
public:
    std::optional<engine::Vector3> GetStartPoint(int index) override { return EnvironmentManager::GetStartPoints(index); }
};

}  // namespace game
