// The simulated advertisement screen over the ad-network simulator, headless and drawn.
#include <gtest/gtest.h>

#include <array>

#include "app/SimulatedAdScreen.h"
#include "app/UiDraw.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdNetworkSimulator.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Offscreen.h"

namespace app {
namespace {

using engine::GameObject;
using game::AdNetworkSimulator;
using game::SimAdFormat;

// Every load here succeeds after 0.1 s, and every ad lasts 3 s and may be closed after 1 s, so the
// tests can predict each label from the time they step. The callbacks are counted rather than
// flagged, which exposes one that fires twice.
class SimulatedAdScreenTest : public engine::test::EngineTest {
protected:
    void SetUp() override {
        game::AdSimulatorSettings s;
        // Both formats get identical timing, so differences between the tests come from the format
        // itself.
        for (game::SimAdFormatSettings* f : {&s.interstitial, &s.rewarded}) {
            f->fillRate = 1;
            f->loadLatency = 0.1f;
            f->loadFailureRate = 0;
            f->loadTimeoutRate = 0;
            f->showFailureRate = 0;
            f->adLength = 3;
            f->skippableAfter = 1;
        }
        // Leaves the ending to the on-screen buttons, which the tests press themselves.
        s.playerChoice = game::SimPlayerChoice::Manual;
        // The simulator is created and configured before the screen that shows its ads, and the
        // step after both gives them a first frame.
        GameObject::Create("Sim")->AddComponent<AdNetworkSimulator>()->Configure(s);
        screen = SimulatedAdScreen::Create();
        Step();
    }
    AdNetworkSimulator& Sim() { return *AdNetworkSimulator::instance; }
    // Loads and starts an ad of `format`; the screen shows from the frame it covers the game.
    void StartAd(SimAdFormat format) {
        // No load callback is needed, as readiness is polled: the 0.2 s stepped next is twice the
        // load latency.
        ASSERT_TRUE(Sim().Load(format, {}));
        Seconds(0.2f);
        ASSERT_TRUE(Sim().IsReady(format));
        game::SimNetworkCallbacks cb;
        cb.onClicked = [this] { ++clicks; };
        cb.onRewarded = [this] { ++rewards; };
        cb.onClosed = [this] { ++closes; };
        ASSERT_TRUE(Sim().Show(format, cb));
        // A very short frame lets the screen pick up the ad while using almost none of its time,
        // so a 3 s ad still reads "Ends in 3 s".
        Step(0.01f);
        ASSERT_TRUE(Sim().CurrentAd());
    }
    void Seconds(float s) {
        // Rounds to whole steps of 0.1 s: 1.0 gives 10 and 3.2 gives 32, even if the float
        // quotient falls just below the integer.
        for (int i = 0; i < static_cast<int>(s / 0.1f + 0.5f); ++i) Step(0.1f);
    }

    SimulatedAdScreen* screen = nullptr;
    int clicks = 0, rewards = 0, closes = 0;
};

TEST_F(SimulatedAdScreenTest, HiddenUntilAnAdPlaysThenMarkedWithACountdown) {
    EXPECT_FALSE(screen->panel->activeSelf());
    StartAd(SimAdFormat::Interstitial);
    EXPECT_TRUE(screen->panel->activeSelf());
    EXPECT_EQ(screen->title->text(), "Simulated advertisement");
    EXPECT_EQ(screen->format->text(), "Interstitial");
    // About 2.99 s of the ad and 0.99 s of the wait remain, shown as 3 and 1, so the labels do not
    // truncate.
    EXPECT_EQ(screen->countdown->text(), "Ends in 3 s");
    EXPECT_EQ(screen->reward->text(), "");
    EXPECT_EQ(screen->closeLabel->text(), "Close in 1 s");
    EXPECT_FALSE(screen->closeButton->IsInteractable());

    // Pressing close too early does nothing; once allowed it ends the ad and the screen goes.
    screen->closeButton->Press();
    Step(0.01f);
    EXPECT_EQ(closes, 0);
    // Now about 1.02 s have passed: beyond the 1 s wait, with about 1.98 s left, shown as 2.
    Seconds(1.0f);
    EXPECT_EQ(screen->countdown->text(), "Ends in 2 s");
    EXPECT_EQ(screen->closeLabel->text(), "Close X");
    ASSERT_TRUE(screen->closeButton->IsInteractable());
    screen->closeButton->Press();
    // The press itself closes the ad and hides the panel, with no frame in between; the step that
    // follows checks that the panel does not come back.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(screen->panel->activeSelf());
    Step();
    EXPECT_FALSE(screen->panel->activeSelf());
}

TEST_F(SimulatedAdScreenTest, RewardedAdClickAndWatchToTheEnd) {
    StartAd(SimAdFormat::Rewarded);
    EXPECT_EQ(screen->format->text(), "Rewarded video");
    EXPECT_EQ(screen->reward->text(), "Watch to the end for the reward");
    screen->clickArea->Press();
    // A click is reported but does not end the ad, which plays on to its reward.
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(screen->clickLabel->text().find("would open"), std::string::npos);

    // With the on-screen buttons the ad stays up at its end until the player closes it.
    Seconds(3.2f);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(screen->countdown->text(), "Ad finished");
    EXPECT_EQ(screen->reward->text(), "Reward earned");
    screen->closeButton->Press();
    EXPECT_EQ(closes, 1);

    // The next ad starts unclicked.
    StartAd(SimAdFormat::Rewarded);
    // The screen object is reused, so the label changed by the earlier click has to be set back
    // when a new ad starts.
    EXPECT_NE(screen->clickLabel->text().find("Tap here"), std::string::npos);
}

TEST_F(SimulatedAdScreenTest, CoversTheScreenAboveTheGameAndTakesItsHits) {
    // A game button under the ad must not get the hits while the ad plays.
    GameObject* gameCanvas = GameObject::Create("GameCanvas");
    gameCanvas->AddComponent<engine::ui::Canvas>();
    GameObject* under = GameObject::Create("GameButton", gameCanvas->transform());
    under->AddComponent<engine::ui::Image>();
    // Stretched over its whole parent, so the button lies beneath all three points tested below.
    engine::ui::RectTransform::Of(under)->Stretch();
    StartAd(SimAdFormat::Interstitial);

    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    const engine::Rect full = engine::ui::RectTransform::Of(screen->panel)->ScreenRect();
    EXPECT_FLOAT_EQ(full.width, w);
    EXPECT_FLOAT_EQ(full.height, h);
    EXPECT_EQ(engine::ui::EventSystem::RaycastTop({w / 2, h * 0.3f}), screen->clickArea->gameObject());
    EXPECT_EQ(engine::ui::EventSystem::RaycastTop({w * 0.9f, h * 0.93f}), screen->closeButton->gameObject());
    // This point is beside the click area, where the backdrop itself must take the hit instead of
    // letting it through to the game button.
    EXPECT_EQ(engine::ui::EventSystem::RaycastTop({w * 0.05f, h * 0.3f}), screen->panel);
}

TEST_F(SimulatedAdScreenTest, DrawnOverTheWorldOffScreen) {
    std::string why;
    auto window = engine::test::OpenOffscreen(192, 108, why);
    // A machine without off-screen GL skips the test instead of failing it, and the reason is
    // printed.
    if (!window) GTEST_SKIP() << "off-screen GL is not available here: " << why;
    engine().Module<UiDrawModule>();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    // A black clear colour gives the frame before the ad an exact value to compare with.
    cam->AddComponent<engine::Camera>()->SetBackgroundColor(engine::Color::Black());

    auto pixel = [](const std::vector<uint8_t>& px, int x, int y) {  // from the top-left
        // Rows are 192 pixels of four bytes, so (96, 75) starts at byte (75 * 192 + 96) * 4 =
        // 57984. The fourth byte is ignored.
        const uint8_t* p = &px[(static_cast<size_t>(y) * 192 + static_cast<size_t>(x)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    int w = 0, h = 0;
    Step();
    auto before = engine::RendererModule::Get().ReadPixels(w, h);
    // The index arithmetic above is fixed to this width, so another size must stop the test here.
    ASSERT_EQ(w, 192);
    EXPECT_EQ(pixel(before, 96, 75), (std::array<int, 3>{0, 0, 0}));

    StartAd(SimAdFormat::Interstitial);
    Step(0.01f);
    auto during = engine::RendererModule::Get().ReadPixels(w, h);
    // The yellow banner across the top, the blue click area in the middle, the dark backdrop.
    auto banner = pixel(during, 4, 4);
    // The banner and click area are checked by range, which tolerates small colour differences;
    // the backdrop below must match exactly.
    EXPECT_GT(banner[0], 200);
    EXPECT_GT(banner[1], 150);
    EXPECT_LT(banner[2], 60);
    auto area = pixel(during, 96, 75);
    EXPECT_GT(area[2], 120);
    EXPECT_LT(area[0], 80);
    EXPECT_EQ(pixel(during, 4, 75), (std::array<int, 3>{20, 20, 26}));
    window.reset();
}

}  // namespace
}  // namespace app
