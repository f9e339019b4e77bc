// The level's start points and the pick of one.
#include "game/world/EnvironmentManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace game {

namespace {

// Walks depth first and adds a match before looking below it, so the list follows hierarchy order
// and points nested under other points count too. The transform passed in is never tested itself,
// and `out` is only appended to.
void Collect(engine::Transform* t, std::vector<engine::Ref<engine::Transform>>& out) {
    for (engine::Transform* child : t->children()) {
        if (child->gameObject()->name() == EnvironmentManager::kStartPointName) out.emplace_back(child);
        Collect(child, out);
    }
}

}  // namespace

std::optional<engine::Vector3> EnvironmentManager::GetStartPoints(int index) {
    EnvironmentManager* self = instance.Get();
    if (!self) {
        engine::Debug::LogWarning("[EnvironmentManager] no environment in the level; the player stays where it is");
        return std::nullopt;
    }
    const int count = static_cast<int>(self->startPoints.size());
    if (count == 0) {
        engine::Debug::LogWarning(std::string("[EnvironmentManager] the level has no \"") + kStartPointName +
                                  "\"; the player stays where it is");
        return std::nullopt;
    }
    int pick = index;
    if (pick < 0) {
        // Any point but the one in use: draw among the others and step over the current one.
        const int current = self->currentIndex;
        // `startPoints` can be collected again without `currentIndex` being reset, so the old
        // index may lie outside the new list; the draw then covers all the points.
        const bool currentValid = current >= 0 && current < count;
        if (count == 1) pick = 0;
        else if (!currentValid) pick = engine::Random::Range(0, count);
        else {
            // The upper bound is exclusive. With 4 points and point 1 in use the draw gives 0, 1
            // or 2; 0 stays, while 1 and 2 move up to 2 and 3, so each other point is equally
            // likely.
            pick = engine::Random::Range(0, count - 1);
            if (pick >= current) ++pick;
        }
    }
    // Catches an index passed in as well as a drawn one whose transform is gone; a draw is not
    // repeated.
    if (pick >= count || !self->startPoints[static_cast<size_t>(pick)]) {
        engine::Debug::LogWarning("[EnvironmentManager] no start point " + std::to_string(pick) + " of " +
                                  std::to_string(count) + "; the player stays where it is");
        return std::nullopt;
    }
    self->currentIndex = pick;
    return self->startPoints[static_cast<size_t>(pick)]->position();
}

void EnvironmentManager::EditorConfig() {
    // Emptied first because Collect only appends; a second call would otherwise list every point
    // twice.
    startPoints.clear();
    Collect(transform(), startPoints);
}

}  // namespace game
