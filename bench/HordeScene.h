#pragma once
// A horde for the renderer's benchmark and the README's horde picture: the battle level with
// posed figures (15 primitives each, soldiers and zombies alternating) standing in a block in
// front of the player's start, and a camera at the player's eye (or above it) looking at them.

#include <vector>

#include "engine/core/Transform.h"

namespace bench {

struct HordeFigure {
    engine::Transform* hips = nullptr;
    std::vector<engine::Transform*> swing;  // arms and legs
};

struct Horde {
    std::vector<HordeFigure> figures;
    // Swings the limbs as a walk would, `t` seconds in.
    void Pose(float t);
};

enum class HordeView {
    Eye,       // the player's eye at its start, 1.7 m up
    Overlook,  // from 7 m up behind the start, the whole horde in sight
};

// Builds the level, the figures and the camera into the running engine.
Horde BuildHorde(int count, HordeView view = HordeView::Eye);

}  // namespace bench
