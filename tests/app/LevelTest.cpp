// Levels: reading with defaults, broken files, the shipped levels and the scenes built from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/App.h"
#include "app/CoreScene.h"
#include "app/Level.h"
#include "app/LevelScene.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Window.h"
#include "tests/support/EngineTest.h"

namespace app {
namespace {

using engine::LogType;

// Scans the captured entries for one of the given type whose message holds the part. Checking the
// type as well keeps a warning with the right words from passing where an error is expected.
bool HasLine(const engine::LogCapture& log, LogType type, const std::string& part) {
    for (const auto& e : log.Entries())
        if (e.type == type && e.message.find(part) != std::string::npos) return true;
    return false;
}

TEST(Level, SyntaxErrorsAreLoggedWithPathAndLineAndGiveAFlatGround) {
    struct Case {
        const char* text;
        const char* where;
    };
    for (Case c : {Case{"{\n  \"name\": \"x\",\n  \"objects\": [\n    {\"shape\": \"box\",}\n  ]\n}", "lv.json:4:"},
                   Case{"", "lv.json:1:"}, Case{"[1, 2]", "lv.json:1:"}, Case{"{\"a\": 1}\n\n  junk", "lv.json:3:"}}) {
        // A fresh capture for each case, so a line logged for an earlier text cannot satisfy the
        // check for this one.
        engine::LogCapture log;
        LevelDef d = ParseLevel(c.text, "lv.json");
        EXPECT_TRUE(HasLine(log, LogType::Error, std::string("[Level] ") + c.where)) << c.text;
        ASSERT_EQ(d.objects.size(), 1u) << c.text;
        EXPECT_EQ(d.objects[0].name, "Ground");
        ASSERT_NE(d.FindMarker(MarkerKind::PlayerStart), nullptr);
    }
}

TEST(Level, NavigationSettingsBeyondWhatABuildTakesRefuseTheLevelNamingTheKey) {
    struct Case {
        const char* navigation;
        const char* objects;
        const char* line;
    };
    const char* ground = R"([{"name": "Yard", "scale": [100, 1, 100]}])";
    // The first six cases put a single value outside its own range. The last three keep the value
    // in range and fail on what it makes together with the level's size. At 0.05 a 3000 m side is
    // 60000 cells and 879844 tiles is 938 a side; 300 m at 0.02 is 15000 layers before the extra
    // that brings it to 15092.
    const Case cases[] = {
        {R"({"agentRadius": 200, "cellSize": 0.05})", ground, "navigation.agentRadius 200 is outside 0..5"},
        {R"({"agentHeight": 0})", ground, "navigation.agentHeight 0 is outside 0..20"},
        {R"({"agentMaxClimb": -1})", ground, "navigation.agentMaxClimb -1 is outside 0..10"},
        {R"({"agentMaxSlope": 90})", ground, "navigation.agentMaxSlope 90 is outside 0..89.9"},
        {R"({"cellSize": 0.01})", ground, "navigation.cellSize 0.01 is outside 0.05..2"},
        {R"({"cellHeight": 5})", ground, "navigation.cellHeight 5 is outside 0.02..2"},
        {R"({"cellSize": 0.05})", R"([{"name": "Plain", "scale": [3000, 1, 3000]}])",
         "navigation.cellSize 0.05 cuts a 3000 x 3000 m level into 879844 tiles, more than 4096"},
        {R"({"cellSize": 0.3})", R"([{"name": "Plain", "scale": [1100, 1, 1100]}])",
         "navigation.cellSize 0.3 cuts a 1100 x 1100 m level into 18421264 cells, more than 16777216"},
        {R"({"cellHeight": 0.02})", R"([{"name": "Tower", "position": [0, 150, 0], "scale": [2, 300, 2]}])",
         "navigation.cellHeight 0.02 cuts a level 300 m high into 15092 layers, more than 8191"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine::LogCapture log;
        const std::string text =
            std::string(R"({"navigation": )") + c.navigation + R"(, "objects": )" + c.objects + "}";
        // The level text is put together from the two fragments, so each case states just the
        // navigation block and the objects that matter to it.
        LevelDef d = ParseLevel(text, "nav.json");
        // The whole message is compared, with key, value, limit and outcome, because a level
        // author has nothing else to tell which setting to change.
        EXPECT_TRUE(log.Contains(std::string("[Level] nav.json: ") + c.line +
                                 "; the level is refused, using a flat ground"))
            << (log.Messages().empty() ? "" : log.Messages().back());
        // Refusal drops the level's own objects too: the one object left is the fallback Ground,
        // not the Yard, Plain or Tower from the text.
        ASSERT_EQ(d.objects.size(), 1u);
        EXPECT_EQ(d.objects[0].name, "Ground");
    }
    // At the limits the level stands.
    engine::LogCapture log;
    // The radius sits on its upper limit and both cell sizes on their lower ones, so the ranges
    // include their ends. The yard is kept to 20 m, 400 cells a side at 0.05, so that the limits
    // on tiles and cells are not what decides here.
    LevelDef d = ParseLevel(R"({"navigation": {"agentRadius": 5, "cellSize": 0.05, "cellHeight": 0.02},
                                "objects": [{"name": "Yard", "scale": [20, 1, 20]}]})",
                            "nav.json");
    EXPECT_TRUE(log.Entries().empty());
    ASSERT_EQ(d.objects.size(), 1u);
    EXPECT_EQ(d.objects[0].name, "Yard");
}

// One text mixes good and bad fields to show that a bad one costs no more than itself: fog.end is
// still read although its neighbours start and mode are rejected.
TEST(Level, MissingOrBadFieldsKeepTheirDefaults) {
    engine::LogCapture log;
    LevelDef d = ParseLevel(R"({
      "sky": [0.1, 0.2],
      "fog": {"start": "near", "end": 90, "mode": "foggy"},
      "materials": {"red": {"color": [1, 0, 0], "surface": "wood"}, "hot": {"surface": "lava"}},
      "objects": [
        {"name": "A", "shape": "sphere", "position": [1, 2, 3], "material": "red"},
        {"name": "B", "shape": "pyramid", "material": "blue", "scale": [1, "x", 1]},
        "not an object"
      ],
      "markers": [{"kind": "KillZone", "size": [10, 2, 10]}, {"kind": "Treasure"}]
    })", "t.json");
    // Expected values come from a default-built LevelDef and not from literals, so changing a
    // default does not break these checks.
    const LevelDef def;
    EXPECT_EQ(d.sky, def.sky);
    EXPECT_FLOAT_EQ(d.fog.start, def.fog.start);
    EXPECT_FLOAT_EQ(d.fog.end, 90);
    EXPECT_EQ(d.fog.mode, def.fog.mode);
    // The plain string in the list is dropped, while the object with the unknown shape stays, so
    // two of the three entries remain.
    ASSERT_EQ(d.objects.size(), 2u);
    EXPECT_EQ(d.objects[0].shape, engine::PrimitiveType::Sphere);
    EXPECT_EQ(d.objects[0].position, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(d.objects[0].material, "red");
    EXPECT_EQ(d.materials.at("red").layer, 13);  // shots on it leave wood marks
    // An unknown surface does not remove the material: it stays in the map, on layer 0.
    EXPECT_EQ(d.materials.at("hot").layer, 0);
    EXPECT_TRUE(d.objects[0].collider);
    EXPECT_EQ(d.objects[1].shape, engine::PrimitiveType::Box);
    // "blue" is not among the level's materials, so the object falls back to the name "default"
    // instead of keeping a name that leads nowhere.
    EXPECT_EQ(d.objects[1].material, "default");
    EXPECT_EQ(d.objects[1].scale, (engine::Vector3{1, 1, 1}));
    // A marker has no default kind to fall back on, so the one with an unknown kind is left out.
    // The one that stays has no name in the text and takes its kind's.
    ASSERT_EQ(d.markers.size(), 1u);
    EXPECT_EQ(d.markers[0].kind, MarkerKind::KillZone);
    EXPECT_EQ(d.markers[0].name, "KillZone");
    // Each warning names the field by its path in the file, with zero-based indexes, so objects[2]
    // is the string that was dropped. All of these are warnings; the error list must stay empty,
    // since the level itself is usable.
    for (const char* key : {"sky", "fog.start", "fog.mode", "objects[1].shape", "objects[1].material", "objects[1].scale",
                            "materials.hot.surface",
                            "objects[2]", "markers[1].kind"})
        EXPECT_TRUE(HasLine(log, LogType::Warning, std::string("t.json: ") + key)) << key;
    EXPECT_TRUE(log.Messages(LogType::Error).empty());
}

TEST(Level, AMissingFileGivesAFlatGround) {
    engine::LogCapture log;
    // LoadLevel takes the bare level name; the folder and the extension seen in the message are
    // added by it.
    LevelDef d = LoadLevel("no_such_level");
    EXPECT_TRUE(HasLine(log, LogType::Error, "levels/no_such_level.json: cannot be read"));
    EXPECT_EQ(d.objects.size(), 1u);
}

TEST(Level, ShippedLevelsReadCleanlyAndHaveTheirMarkers) {
    struct Case {
        const char* name;
        std::vector<MarkerKind> needs;
    };
    // Each shipped level is listed with the marker kinds it has to contain. A new shipped level
    // needs its own entry here to be covered.
    for (const Case& c : {Case{kIdleScene, {MarkerKind::PlayerStart, MarkerKind::VehicleSpot, MarkerKind::Water}},
                          Case{kBattleScene,
                               {MarkerKind::PlayerStart, MarkerKind::EnemySpawn, MarkerKind::NextbotSpawn,
                                MarkerKind::AllySpot, MarkerKind::WeaponPickup, MarkerKind::KillZone}}}) {
        engine::LogCapture log;
        LevelDef d = LoadLevel(c.name);
        EXPECT_EQ(d.name, c.name);
        // The streamed text is evaluated only when the check fails, and then there is a message,
        // so front() is not called on an empty list.
        EXPECT_TRUE(log.Messages(LogType::Warning).empty()) << c.name << ": " << log.Messages().front();
        EXPECT_TRUE(log.Messages(LogType::Error).empty()) << c.name;
        EXPECT_GT(d.objects.size(), 20u) << c.name;
        for (MarkerKind k : c.needs) EXPECT_NE(d.FindMarker(k), nullptr) << c.name << " " << ToTag(k);
    }
}

class LevelSceneTest : public engine::test::EngineTest {};

// Adds up the straight pieces between neighbouring corners. The index starts at 1, so a path with
// no corner or a single one has length 0.
float PathLength(const engine::NavMeshPath& p) {
    float len = 0;
    for (size_t i = 1; i < p.corners.size(); ++i) len += glm::length(p.corners[i] - p.corners[i - 1]);
    return len;
}

TEST_F(LevelSceneTest, TheBattleSceneBuildsGeometryMarkersAndANavigationMesh) {
    // The scenes have to be registered before one can be loaded by name.
    RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate(kBattleScene));
    EXPECT_TRUE(engine::RenderSettings::fog);
    ASSERT_NE(engine::Camera::main(), nullptr);
    EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("EnemySpawn").size(), 4u);
    engine::GameObject* kill = engine::GameObject::FindWithTag("KillZone");
    ASSERT_NE(kill, nullptr);
    auto* trigger = kill->GetComponent<engine::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_GT(kill->transform()->lossyScale().x, 100);  // wider than the ground: nothing falls past it
    EXPECT_EQ(engine::GameObject::Find("Ground")->layer(), 10);  // the surface picks the impact marks

    ASSERT_TRUE(engine::NavMesh::isBuilt());
    // Straight through the long west wall is blocked: the path goes round it.
    const engine::Vector3 south{-18, 0, -14}, north{-18, 0, -6};
    engine::NavMeshPath path;
    ASSERT_TRUE(engine::NavMesh::CalculatePath(south, north, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
    EXPECT_GT(PathLength(path), 20.0f);
    // Up the ramp onto the raised platform.
    ASSERT_TRUE(engine::NavMesh::CalculatePath(engine::GameObject::FindWithTag("PlayerStart")->transform()->position(),
                                               {0, 3, 12}, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
    // The end height is checked as well as the status, so a path ending on the ground beneath the
    // platform would not pass; 0.4 leaves room for the mesh lying slightly off the real surface.
    EXPECT_NEAR(path.corners.back().y, 3.0f, 0.4f);
}

TEST_F(LevelSceneTest, ABrokenLevelStillGivesGroundToStandOn) {
    BuildLevel(ParseLevel("{ broken", "broken.json"));
    EXPECT_NE(engine::GameObject::FindWithTag("PlayerStart"), nullptr);
    EXPECT_NE(engine::GameObject::Find("Ground")->GetComponent<engine::BoxCollider>(), nullptr);
    EXPECT_TRUE(engine::NavMesh::isBuilt());
}

// The command a README screenshot is made with, end to end through RunGame.
TEST(AppScreenshot, ABattleSceneScreenshotShowsTheLevel) {
    {
        // Opens a tiny off-screen window just to learn whether GL works here. The block closes it
        // and destroys the engine before RunGame starts, and the skip leaves the whole test.
        engine::Engine probe;
        engine::WindowDef def;
        def.offscreen = true;
        def.width = def.height = 8;
        std::string why;
        if (!engine::Window::Open(def, &why)) GTEST_SKIP() << "off-screen GL is not available here: " << why;
    }
    engine::test::TempDir data("grimfield-shot");
    Options o;
    o.scene = kBattleScene;
    o.frames = 3;
    o.screenshot = (data.path() / "battle.png").string();
    o.dataDir = data.path().string();
    engine::LogCapture log;
    EXPECT_EQ(RunGame(o), 0);
    EXPECT_TRUE(log.Contains("[Renderer] screenshot written to " + o.screenshot));
    EXPECT_GT(std::filesystem::file_size(o.screenshot), 10000u);  // a picture, not a blank frame

    // A scene name that is not known ends the run with exit code 2, distinct from the 0 of a good
    // run.
    o.scene = "4_Moon";
    EXPECT_EQ(RunGame(o), 2);
}

}  // namespace
}  // namespace app
