// The figures' looks: every catalog figure has one that builds, mirrored pairs and the look's
// scale come out as the templates build them, and bad entries are logged and left out.
#include "game/content/FigureLooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/platform/Paths.h"
#include "engine/ui/Sprite.h"
#include "game/content/GameContent.h"
#include "tests/engine/platform/TempDir.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::LogType;

// Gives each test its own temporary assets folder and a way to load looks from text written in the
// test.
class FigureLooksTest : public engine::test::EngineTest {
protected:
    // Takes the inside of the "looks" array, without the brackets, and can be called repeatedly,
    // since each call overwrites the file. The stream is a temporary that closes at the end of its
    // statement, so the text is on disk before Load reads it. The assets directory is reset before
    // returning, so the shipped content stays reachable.
    std::shared_ptr<const FigureLooks> LoadText(const std::string& looksArray) {
        std::filesystem::create_directories(assets.path() / "figures");
        std::ofstream(assets.path() / "figures" / "looks.json") << R"({"looks": [)" + looksArray + "]}";
        engine::Paths::SetAssetsDirectory(assets.path());
        auto looks = FigureLooks::Load();
        engine::Paths::ResetAssetsDirectory();
        return looks;
    }
    engine::test::TempDir assets{"grimfield-looks"};
};

// The bones the animator poses and the ragdoll hangs on.
const char* const kHumanoidBones[] = {"Hips", "Spine", "Chest", "Neck", "Head",
                                      "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand",
                                      "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};

TEST_F(FigureLooksTest, EveryCatalogFigureHasALookThatBuilds) {
    auto looks = GameContent::Looks();
    std::vector<std::vector<std::pair<float, float>>> palettes;
    for (const auto& item : GameContent::Items()->list) {
        // Only these three kinds are shown as figures; tools and vehicles need no look.
        if (item->category != ItemCategory::Enemy && item->category != ItemCategory::Ally && item->category != ItemCategory::Nextbot)
            continue;
        SCOPED_TRACE(*item->id);
        const FigureLook* look = looks->Find(*item->id);
        ASSERT_NE(look, nullptr);
        // A nextbot is a flat picture, so it needs a face that exists and a size, and the bone and
        // part checks are skipped for it.
        if (item->category == ItemCategory::Nextbot) {
            ASSERT_EQ(look->kind, FigureKind::Billboard);
            EXPECT_NE(engine::ui::Sprites::Find(look->face), nullptr);
            EXPECT_GT(look->width, 1.0f);
            EXPECT_GT(look->height, 1.0f);
            continue;
        }
        ASSERT_EQ(look->kind, FigureKind::Humanoid);
        for (const char* name : kHumanoidBones) {
            // Besides existing, each bone has to lead back to the hips through its parents.
            const FigureBone* bone = look->Bone(name);
            ASSERT_NE(bone, nullptr) << name;
            // Every bone hangs from the hips.
            int depth = 0;
            while (bone->name != "Hips" && ++depth < 20) bone = look->Bone(bone->parent);
            // The walk gives up after 20 steps, so bones that are each other's parents fail here
            // instead of looping for ever.
            EXPECT_LT(depth, 20) << name;
        }
        EXPECT_TRUE(look->Bone("Hips")->parent.empty());
        // Standing on the ground: the feet's soles near zero, the head well above.
        EXPECT_NEAR(look->Bone("Hips")->position.y, 0.9f * look->scale, 0.15f);
        std::set<std::string> covered;
        std::vector<std::pair<float, float>> palette;
        for (const FigurePartLook& part : look->parts) {
            EXPECT_NE(look->Bone(part.bone), nullptr) << part.bone;
            // Only a part that stretches between two bones has a "to"; when it is given it must
            // name a bone of the same look.
            if (!part.to.empty()) {
                EXPECT_NE(look->Bone(part.to), nullptr) << part.to;
            }
            EXPECT_GT(part.size.x, 0.0f);
            // A part counts for the bone it is attached to, not for the one it reaches towards, so
            // every listed bone needs a part of its own.
            covered.insert(part.bone);
            // Folds the colour into a pair of floats, which the containers can compare directly.
            // Pure red becomes (3, 0) and pure green (1, 0).
            palette.emplace_back(part.color.r * 3 + part.color.g, part.color.b);
        }
        for (const char* name : kHumanoidBones) EXPECT_TRUE(covered.count(name)) << name << " has no part";
        palettes.push_back(palette);
    }
    // Only enemies and allies reach this list, since nextbots left the loop earlier. Checking the
    // number keeps the comparison below from passing on an empty list.
    EXPECT_EQ(palettes.size(), 5u);
    // Compares each pair once. Palettes are compared part by part in order, so two figures differ
    // as soon as one part has another colour or one has more parts.
    for (size_t i = 0; i < palettes.size(); ++i)
        for (size_t j = i + 1; j < palettes.size(); ++j) EXPECT_NE(palettes[i], palettes[j]) << i << " and " << j << " look alike";
    EXPECT_TRUE(log.Messages(LogType::Warning).empty()) << log.Messages(LogType::Warning).front();
}

TEST_F(FigureLooksTest, MirroredPairsAndTheScaleComeOutAsBuilt) {
    // The scale is 2, so every length below comes out doubled. Arm and Hand are written once with
    // "mirror" and stand for a left and a right bone.
    auto looks = LoadText(R"({"id": "a", "kind": "humanoid", "scale": 2, "colors": {"skin": "#ff8000"},
        "bones": [{"name": "Hips", "position": [0, 1, 0]},
                  {"name": "Arm", "parent": "Hips", "mirror": true, "position": [0.2, 0, 0], "rotation": [10, 20, 30]},
                  {"name": "Hand", "parent": "Arm", "mirror": true, "position": [0, -0.3, 0]}],
        "parts": [{"bone": "Arm", "shape": "Capsule", "to": "Hand", "width": 0.1, "color": "skin", "mirror": true},
                  {"bone": "Hips", "shape": "Sphere", "mirror": true, "offset": [0.1, 0.05, 0], "rotation": [0, 15, 0],
                   "size": [0.1, 0.2, 0.3], "color": "#00FF00", "glow": true}]},
        {"id": "b", "kind": "billboard", "face": "figures/faces/b", "width": 3, "height": 2.5, "lift": 0.4})");
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    ASSERT_EQ(looks->looks.size(), 2u);
    const FigureLook& a = looks->looks[0];
    // Three written bones become five: Hips once, Arm and Hand twice each.
    ASSERT_EQ(a.bones.size(), 5u);
    struct BoneCase {
        const char* name;
        const char* parent;
        glm::vec3 position, rotation;
    };
    // The written values belong to the right side. For the left one the x position changes sign,
    // and so do the y and z rotations, while the rotation about x stays: (10, 20, 30) becomes (10,
    // -20, -30). A mirrored child hangs on the parent of its own side, so LeftHand is under
    // LeftArm although the text says "Arm".
    const BoneCase bones[] = {{"Hips", "", {0, 2, 0}, {0, 0, 0}},
                              {"LeftArm", "Hips", {-0.4f, 0, 0}, {10, -20, -30}},
                              {"RightArm", "Hips", {0.4f, 0, 0}, {10, 20, 30}},
                              {"LeftHand", "LeftArm", {0, -0.6f, 0}, {0, 0, 0}},
                              {"RightHand", "RightArm", {0, -0.6f, 0}, {0, 0, 0}}};
    for (const auto& c : bones) {
        const FigureBone* b = a.Bone(c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->parent, c.parent) << c.name;
        // Positions went through the scale and may be rounded, hence the tolerance. Rotations are
        // not scaled, only negated, and can be compared exactly.
        EXPECT_NEAR(glm::distance(b->position, c.position), 0, 1e-6f) << c.name;
        EXPECT_EQ(b->rotation, c.rotation) << c.name;
    }
    // Two mirrored parts give four, each pair with its left one first.
    ASSERT_EQ(a.parts.size(), 4u);
    // "skin" is looked up in the look's own colours. In #ff8000 the middle byte is 0x80, or 128,
    // hence 128 / 255.
    const engine::Color skin(1, 128 / 255.0f, 0);
    EXPECT_EQ(a.parts[0].bone, "LeftArm");
    // The far end of a limb is mirrored along with its near end, so a left arm does not reach for
    // the right hand.
    EXPECT_EQ(a.parts[0].to, "LeftHand");
    EXPECT_EQ(a.parts[1].bone, "RightArm");
    EXPECT_EQ(a.parts[1].to, "RightHand");
    for (int i : {0, 1}) {
        EXPECT_EQ(a.parts[i].shape, FigureShape::Capsule);
        EXPECT_FLOAT_EQ(a.parts[i].size.x, 0.2f) << "the width, scaled";
        EXPECT_EQ(a.parts[i].color, skin);
        EXPECT_FALSE(a.parts[i].glow);
    }
    // A mirrored part on a middle bone is placed twice, the left one mirrored.
    EXPECT_EQ(a.parts[2].bone, "Hips");
    EXPECT_EQ(a.parts[3].bone, "Hips");
    EXPECT_NEAR(glm::distance(a.parts[2].offset, glm::vec3(-0.2f, 0.1f, 0)), 0, 1e-6f);
    EXPECT_NEAR(glm::distance(a.parts[3].offset, glm::vec3(0.2f, 0.1f, 0)), 0, 1e-6f);
    EXPECT_EQ(a.parts[2].rotation, glm::vec3(0, -15, 0));
    EXPECT_EQ(a.parts[3].rotation, glm::vec3(0, 15, 0));
    // Sizes are scaled on all three axes but not mirrored, since a negative extent would mean
    // nothing.
    EXPECT_NEAR(glm::distance(a.parts[3].size, glm::vec3(0.2f, 0.4f, 0.6f)), 0, 1e-6f);
    // This colour is written straight into the part and not through a name, and its hex digits are
    // upper case; both forms are accepted.
    EXPECT_EQ(a.parts[3].color, engine::Color(0, 1, 0));
    EXPECT_TRUE(a.parts[3].glow);

    const FigureLook& b = looks->looks[1];
    EXPECT_EQ(b.kind, FigureKind::Billboard);
    EXPECT_EQ(b.face, "figures/faces/b");
    // The second look gives no scale, so its sizes come out as written; the scale of the first
    // does not carry over.
    EXPECT_FLOAT_EQ(b.width, 3);
    EXPECT_FLOAT_EQ(b.height, 2.5f);
    EXPECT_FLOAT_EQ(b.lift, 0.4f);
}

TEST_F(FigureLooksTest, BadEntriesAreLoggedWithTheirKeyAndLeftOut) {
    // Valid hips come first in every humanoid, so a case can hang further bones on them and its
    // one bad entry is the only thing to complain about.
    const std::string hips = R"({"name": "Hips", "position": [0, 1, 0]})";
    // The extra bones are appended straight after the hips and so have to bring their own leading
    // comma; the parts start a list of their own and do not.
    auto humanoid = [&](const std::string& bones, const std::string& parts, const std::string& colours = "{}") {
        return R"({"id": "h", "kind": "humanoid", "colors": )" + colours + R"(, "bones": [)" + hips + bones +
               R"(], "parts": [)" + parts + "]}";
    };
    // A fault costs as little as possible. Without a usable id, kind or face the whole look goes;
    // a bad bone or part goes alone; a bad colour or misspelt key removes nothing. With the bone
    // before its parent, Hand is dropped but Arm still loads, which leaves two bones. The bone and
    // part counts apply only where a humanoid remains.
    const struct {
        const char* what;
        std::string looks;
        size_t looksLeft, bonesLeft, partsLeft;
        std::string logged;
    } cases[] = {
        {"no id", R"({"kind": "billboard", "face": "f"})", 0, 0, 0, "[Content] figures/looks.looks[0]: 'id' is missing; left out"},
        {"an unknown kind", R"({"id": "x", "kind": "robot"})", 0, 0, 0,
         "[Content] figures/looks.looks[0]: 'kind' 'robot' is not humanoid or billboard; left out"},
        {"a taken id", R"({"id": "x", "kind": "billboard", "face": "f"}, {"id": "x", "kind": "billboard", "face": "g"})", 1, 0, 0,
         "[Content] figures/looks.looks[1]: 'id' 'x' is taken; left out"},
        {"a billboard without a face", R"({"id": "x", "kind": "billboard"})", 0, 0, 0,
         "[Content] figures/looks.looks[0]: 'face' is missing: the look; left out"},
        {"a bone before its parent", humanoid(R"(, {"name": "Hand", "parent": "Arm"}, {"name": "Arm", "parent": "Hips"})", ""), 1, 2, 0,
         "[Content] figures/looks.looks[0].bones[1]: 'parent' names no bone before it ('Arm'); left out"},
        {"a bone twice", humanoid(R"(, {"name": "Hips", "parent": "Hips"})", ""), 1, 1, 0,
         "[Content] figures/looks.looks[0].bones[1]: 'name' 'Hips' is taken; left out"},
        {"an unknown shape", humanoid("", R"({"bone": "Hips", "shape": "Cone", "color": "#000000"})"), 1, 1, 0,
         "[Content] figures/looks.looks[0].parts[0]: 'shape' 'Cone' is not Box, Sphere or Capsule; left out"},
        {"a part on no bone", humanoid("", R"({"bone": "Tail", "shape": "Box", "color": "#000000"})"), 1, 1, 0,
         "[Content] figures/looks.looks[0].parts[0]: 'bone' names no bone ('Tail'); left out"},
        {"a limb to no bone", humanoid("", R"({"bone": "Hips", "shape": "Capsule", "to": "Knee", "width": 0.1, "color": "#000000"})"), 1, 1, 0,
         "[Content] figures/looks.looks[0].parts[0]: 'to' names no bone ('Knee'); left out"},
        {"a bad colour", humanoid("", R"({"bone": "Hips", "shape": "Box", "color": "skin"})", R"({"skin": "#12"})"), 1, 1, 1,
         "[Content] figures/looks.looks[0].colors: 'skin' is not a colour #rrggbb; the default is kept"},
        {"a misspelt key", humanoid("", R"({"bone": "Hips", "shape": "Box", "colour": "#000000"})"), 1, 1, 1,
         "[Content] figures/looks.looks[0].parts[0]: unknown key 'colour' ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up over the loop, so without this an earlier case could satisfy the check
        // of a later one.
        log.Clear();
        auto looks = LoadText(c.looks);
        // Has to stop the test on a mismatch, because the next line indexes the first look.
        ASSERT_EQ(looks->looks.size(), c.looksLeft);
        if (c.looksLeft == 1 && looks->looks[0].kind == FigureKind::Humanoid) {
            EXPECT_EQ(looks->looks[0].bones.size(), c.bonesLeft);
            EXPECT_EQ(looks->looks[0].parts.size(), c.partsLeft);
        }
        // Looks for the expected message among whatever was logged. When the check fails with an
        // empty log, the text says so instead of calling front() on nothing.
        EXPECT_TRUE(log.Contains(c.logged)) << (log.Messages().empty() ? std::string("nothing logged") : log.Messages().front());
    }
    // A part whose colour does not read is drawn white rather than left out.
    auto looks = LoadText(humanoid("", R"({"bone": "Hips", "shape": "Box", "color": "#12345g"})"));
    ASSERT_EQ(looks->looks[0].parts.size(), 1u);
    // The text has the right length, but "g" is not a hex digit, so the length alone does not make
    // a colour.
    EXPECT_EQ(looks->looks[0].parts[0].color, engine::Color::White());
}

}  // namespace
}  // namespace game
