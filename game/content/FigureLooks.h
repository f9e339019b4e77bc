#pragma once
// How each catalog figure looks, by item id (assets/figures/looks.json): a humanoid's bones and
// the primitive parts hung on them in its colours, or a nextbot's face picture on a flat
// figure. The figure templates build from it and tools/pictures draws the item thumbnails from
// the same reading, so the menu shows what the world spawns. Mirrored bones and parts come out
// as Left/Right pairs with the look's scale applied: what is read is what is built. A bad
// entry is logged with its key and left out; a bad value keeps its default. Main thread only.

#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace game {

enum class FigureKind { Humanoid, Billboard };
enum class FigureShape { Box, Sphere, Capsule };

struct FigureBone {
    std::string name;          // "Hips", "LeftUpperArm"
    std::string parent;        // empty for the root
    glm::vec3 position{0.0f};  // metres in the parent's space
    glm::vec3 rotation{0.0f};  // the rest turn, Euler degrees
};

// A unit shape scaled to `size` (full extents; a sphere's diameters; a capsule's
// [width, length, width] along the bone's Y), placed at `offset` and turned by `rotation` in
// its bone's space. A limb (`to` set) instead runs from its bone to the bone `to`, `size.x`
// wide, as the figure renderer builds limbs from a hierarchy.
struct FigurePartLook {
    std::string bone;
    FigureShape shape = FigureShape::Box;
    std::string to;
    glm::vec3 offset{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 size{0.2f};
    engine::Color color = engine::Color::White();
    bool glow = false;  // unlit: eyes that glow in the dark
};

struct FigureLook {
    std::string id;  // the catalog item's
    FigureKind kind = FigureKind::Humanoid;
    float scale = 1;  // already applied to the bones and parts
    std::vector<FigureBone> bones;  // parents before their children
    std::vector<FigurePartLook> parts;
    // Billboards: the face picture's address, the flat figure's size in metres and how far its
    // bottom edge floats above the ground.
    std::string face;
    float width = 2, height = 2, lift = 0;

    const FigureBone* Bone(std::string_view name) const;
};

class FigureLooks {
public:
    static constexpr std::string_view kAsset = "figures/looks";

    // Never null: a missing or malformed file gives no looks, logged.
    static std::shared_ptr<const FigureLooks> Load(std::string_view assetName = kAsset);
    // Null when no look has that id.
    const FigureLook* Find(std::string_view id) const;

    std::vector<FigureLook> looks;
};

}  // namespace game
