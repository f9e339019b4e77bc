// The battle scene's gameplay wiring on its level, and reading input timelines for scripted runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/BattleScene.h"
#include "app/CoreScene.h"
#include "app/LevelScene.h"
#include "app/ScriptedRun.h"
#include "engine/core/Scene.h"
#include "engine/ui/OnScreenControls.h"
#include "game/ai/EffectManager.h"
#include "game/ai/InteractiveForDeath.h"
#include "game/core/ObjectPool.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineTest.h"

namespace app {
namespace {

using engine::GameObject;

class BattleSceneTest : public engine::test::EngineTest {};

TEST_F(BattleSceneTest, PlayerEffectsAndKillZonesJoinTheLevel) {
    RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate(kCoreScene));
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate(kBattleScene, engine::LoadSceneMode::Additive));
    Step();

    auto* manager = engine::Object::FindObjectOfType<game::PlayerManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->player, nullptr);
    const auto starts = GameObject::FindGameObjectsWithTag("PlayerStart");
    ASSERT_FALSE(starts.empty());
    EXPECT_LT(glm::distance(manager->player->transform()->position(), starts[0]->transform()->position()), 0.5f);
    EXPECT_TRUE(game::InputManager::instance);

    game::EffectManager* fx = game::EffectManager::instance.Get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->beanLines.size(), 6u);
    EXPECT_EQ(game::ObjectPool::CountPooled(fx->woodImpact), 5);

    const auto zones = GameObject::FindGameObjectsWithTag("KillZone");
    ASSERT_FALSE(zones.empty());
    for (GameObject* z : zones) EXPECT_NE(z->GetComponent<game::InteractiveForDeath>(), nullptr);

    // A desktop run: the on-screen stick is hidden, the buttons stay.
    auto* stick = engine::Object::FindObjectOfType<engine::ui::OnScreenJoystick>(true);
    ASSERT_NE(stick, nullptr);
    EXPECT_FALSE(stick->gameObject()->activeInHierarchy());
    EXPECT_NE(engine::Object::FindObjectOfType<engine::ui::OnScreenButton>(), nullptr);

    // An impact on a wooden surface through the scene's manager recycles itself.
    game::EffectManager::SpawnImpact(13, {0, 1, 0}, {0, 1, 0});
    EXPECT_EQ(game::ObjectPool::CountSpawned(fx->woodImpact), 1);
    Run(60);
    EXPECT_EQ(game::ObjectPool::CountSpawned(fx->woodImpact), 0);

    const std::string line = ReportLine(7);
    EXPECT_EQ(line.rfind("{\"frame\":7,\"state\":", 0), 0u) << line;
    EXPECT_NE(line.find("\"slot\":null,\"magazine\":null,\"reserve\":null"), std::string::npos) << line;
}

TEST(ScriptedRunTest, BadTimelinesAreNamedByFileAndLine) {
    const auto dir = std::filesystem::temp_directory_path() / "grimfield-timelines";
    std::filesystem::create_directories(dir);
    const std::pair<const char*, const char*> cases[] = {
        {"[\n  {\"frame\": 0, \"key\": \"W\", \"down\": true},\n\n  {\"frame\": -1, \"key\": \"W\", \"down\": true}\n]",
         ":4: bad input timeline: entry 2"},
        {"[\n  {\"frame\": 0, \"key\": \"W\",\n", ":3: bad input timeline: not JSON"},
        {"{\"frame\": 0}", ": bad input timeline: a timeline is an array"},
    };
    int n = 0;
    for (auto [text, want] : cases) {
        const auto path = dir / ("t" + std::to_string(n++) + ".json");
        std::ofstream(path) << text;
        std::string error;
        EXPECT_FALSE(LoadTimeline(path, error));
        EXPECT_NE(error.find(path.string() + want), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(LoadTimeline(dir / "missing.json", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    // Strings with brackets and commas do not shift the entries.
    EXPECT_EQ(LineOfEntry("[{\"a\": \"[,{\"},\n {\"b\": 1},\n\n {}]", 3), 4);
    EXPECT_EQ(LineOfEntry("[{}]", 2), 0);
}

}  // namespace
}  // namespace app
