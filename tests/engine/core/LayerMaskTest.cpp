/*
 * Checks the mapping between layer names and the numbers 0..31, the masks built from names, and
 * how out-of-range layers are turned away on both the name table and a game object.
 */
#include "engine/core/LayerMask.h"

#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

class LayerMaskTest : public EngineTest {};

TEST_F(LayerMaskTest, NamesMasksAndRangeChecks) {
    LayerMask::SetLayerName(8, "Player");
    LayerMask::SetLayerName(31, "Enemy");
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Player"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Nobody"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1) << "unnamed layers are not found by an empty name";
    EXPECT_EQ(LayerMask::LayerToName(31), "Enemy");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    // Sets bits 8 and 31. The unknown name adds nothing, and bit 0 staying clear shows that its -1
    // is not mistaken for a layer. Bit 31 is the sign bit of a 32-bit int, so this mask is
    // negative.
    int mask = LayerMask::GetMask({"Player", "Enemy", "Nobody"});
    EXPECT_TRUE(LayerMask(mask).Contains(8));
    EXPECT_TRUE(LayerMask(mask).Contains(31));
    EXPECT_FALSE(LayerMask(mask).Contains(0));
    LayerMask::SetLayerName(32, "Overflow");
    EXPECT_TRUE(log.Contains("Layer 32 is outside 0..31"));

    GameObject* go = GameObject::Create("g");
    // 40 is outside the range and is not stored.
    go->SetLayer(40);
    EXPECT_EQ(go->layer(), 0);
    go->SetLayer(8);
    EXPECT_EQ(LayerMask::LayerToName(go->layer()), "Player");
}

}  // namespace
}  // namespace engine::test
