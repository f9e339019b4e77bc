// What the app hands the renderer each frame: the settings' quality level, and the debug
// overlay's outside counts while it shows.
#include <gtest/gtest.h>

#include "app/RenderFeed.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/ui/Settings.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Offscreen.h"

namespace app {
namespace {

using namespace engine;

class RenderFeedTest : public test::EngineTest {
protected:
    // The window has to open first, as the rest needs a renderer. A skip here keeps the test body
    // from running, but TearDown still does, where resetting an empty pointer is harmless.
    void SetUp() override {
        std::string why;
        window_ = engine::test::OpenOffscreen(64, 48, why);
        if (!window_) GTEST_SKIP() << "off-screen GL is not available here: " << why;
        engine().Module<RenderFeedModule>();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
    }
    // Closes the window here, while the engine owned by the base fixture still exists.
    void TearDown() override { window_.reset(); }
    std::unique_ptr<Window> window_;
};

TEST_F(RenderFeedTest, TheRendererFollowsTheSettingsQualityOnceOneIsSet) {
    RendererModule& renderer = RendererModule::Get();
    Step();
    EXPECT_EQ(renderer.quality().level, 2) << "no quality manager has started: the renderer's own";
    struct Case {
        game::Quality quality;
        int level;
        bool shadows;
    };
    // The order makes each case a change of level, from 2 to 0, 3, 1 and back to 2, so no case
    // passes on a value left by the one before.
    for (Case c : {Case{game::Quality::Low, 0, false}, Case{game::Quality::Ultra, 3, true}, Case{game::Quality::Normal, 1, false},
                   Case{game::Quality::High, 2, true}}) {
        game::QualityManager::SetQuality(c.quality);
        Step();
        EXPECT_EQ(renderer.quality().level, c.level);
        EXPECT_EQ(renderer.quality().shadows, c.shadows);
    }
    // A setting given for the same level (a test, a tool) is not undone every frame.
    RenderQuality custom = renderer.quality();
    // The level stays 2 and only the distance differs. If the feed set the quality each frame
    // instead of on a change of level, the next step would overwrite the 5.
    custom.shadowDistance = 5;
    renderer.SetQuality(custom);
    Step();
    EXPECT_EQ(renderer.quality().shadowDistance, 5);
}

TEST_F(RenderFeedTest, TheOverlaysCountsAreFilledWhileItShows) {
    GameObject* crate = GameObject::Create("Crate");
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    GameObject::Create("Wall")->AddComponent<BoxCollider>();
    Step();
    // The value -1 stands for not counted, which keeps it apart from a real count of 0.
    EXPECT_EQ(DebugOverlay::stats().physicsBodies, -1) << "not counted while hidden";
    DebugOverlay::SetVisible(true);
    Step();
    const DebugStats& s = DebugOverlay::stats();
    // The crate's collider and rigidbody count as one body, and the wall counts although it has no
    // rigidbody.
    EXPECT_EQ(s.physicsBodies, 2);  // the crate's body and the wall
    EXPECT_EQ(s.liveFigures, 0);
    EXPECT_EQ(s.pooledObjects, 0);
    EXPECT_EQ(s.navAgents, 0);
    // Visibility is static and would otherwise carry over into the next test.
    DebugOverlay::SetVisible(false);
}

}  // namespace
}  // namespace app
