// The UI manager: ratio table, orientation, registry, feedback mail, screenshots.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "game/ui/Settings.h"
#include "game/ui/Toasts.h"
#include "tests/game/ui/UITestScene.h"

namespace game {
namespace {

// Drives UIManager through its static calls and events on the fixture's root, which carries one
// manager and a 1920x1080 rectangle. Each test fills in the manager's fields, runs frames so it
// can start and notice the change, then reads the shared static state, the events or the captured
// log. What the manager picks up at start has to be set before the first frame. UI elements enter
// its registry by being shown or hidden, not by a call from the tests.
class UIManagerTest : public test::UITest {};

// The scale does not fall steadily with the ratio: it drops from 1.22 to 0.95 at 2.06, then is
// back at 1 from 2.07. The neighbouring pairs 1.78/1.79 and 2.06/2.07 pin the two sharp edges.
TEST_F(UIManagerTest, ScaleRatioFollowsTheScreenRatioTable) {
    struct Case {
        float ratio, scale;
    } cases[] = {{0.9f, 1.22f}, {1.0f, 1.22f}, {1.2f, 1.12f}, {1.5f, 1.02f}, {1.78f, 1.0f}, {1.79f, 0.96f},
                 {2.0f, 0.96f}, {2.06f, 0.95f}, {2.07f, 1.0f}};
    for (auto& c : cases) EXPECT_FLOAT_EQ(UIManager::ScaleRatioFor(c.ratio), c.scale) << c.ratio;

    // The authored rectangle drives the ratio and the listed transforms, once per change.
    auto* badge = engine::GameObject::Create("Badge", root->transform());
    manager->scaleRatioTransform = std::vector<engine::Transform*>{badge->transform()};
    // 2070 / 1000 gives 2.07, just past the last edge of the table, so the scale is 1. Three
    // frames on the same rectangle must still count as one change.
    manager->uiRect = engine::Rect(0, 0, 1000, 2070);
    int sizeEvents = 0;
    UIManager::OnSizeChanged.Add(engine::Delegate<>::From([&] { ++sizeEvents; }));
    Run(3);
    EXPECT_EQ(sizeEvents, 1);
    EXPECT_NEAR(UIManager::screenRatio, 2.07f, 1e-5);
    // A new transform may well have this scale already; it is the 0.96 below, from 2000 / 1000 =
    // 2.0, that shows the listed transforms are written.
    EXPECT_FLOAT_EQ(badge->transform()->localScale().x, 1.0f);
    manager->uiRect = engine::Rect(0, 0, 1000, 2000);
    Run(2);
    EXPECT_EQ(sizeEvents, 2);
    EXPECT_FLOAT_EQ(badge->transform()->localScale().y, 0.96f);
    EXPECT_FALSE(UIManager::firstPass);
}

TEST_F(UIManagerTest, OrientationIsTrackedAndAnnouncedOnlyOnChange) {
    std::vector<Orientation> events;
    UIManager::OnOrientationChanged.Add(engine::Delegate<Orientation>::From([&](Orientation o) { events.push_back(o); }));
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    Step();
    EXPECT_EQ(UIManager::currentOrientation, Orientation::Portrait);
    // Asking for the orientation already in force raises no event: the list at the end holds a
    // single Portrait.
    UIManager::ChangeOrientation(Orientation::Portrait);
    EXPECT_TRUE(log.Contains("OnOrientationChanged: Portrait Portrait"));
    // An orientation the UI does not know reads as landscape.
    engine::Screen::SetOrientation(engine::ScreenOrientation::AutoRotation);
    UIManager::CheckDeviceOrientation();
    EXPECT_EQ(UIManager::currentOrientation, Orientation::Landscape);
    EXPECT_EQ(events, (std::vector<Orientation>{Orientation::Portrait, Orientation::Landscape}));
}

TEST_F(UIManagerTest, LandscapeSupportFollowsItsToggleAndSaysSo) {
    UIToast::ShowNotice("x");
    EXPECT_TRUE(log.Contains("[UIToast]  instance NULL"));
    UIToast* toast = MakeToast();
    auto* toggleGo = engine::GameObject::Create("LandscapeToggle");
    // Inactive while it is wired, so the UIToggle already has its Toggle when the object wakes.
    toggleGo->SetActive(false);
    auto* toggle = toggleGo->AddComponent<UIToggle>();
    toggle->toggle = toggleGo->AddComponent<engine::ui::Toggle>();
    toggleGo->SetActive(true);
    EXPECT_FALSE(engine::Screen::autorotateToLandscapeLeft());  // switched off at creation
    toggle->SetIsOn(true);
    // The manager acts on the state of the toggle it is handed, so that state is set before the
    // call.
    manager->SupportLandScape(toggle);
    EXPECT_TRUE(engine::Screen::autorotateToLandscapeLeft());
    EXPECT_TRUE(engine::Screen::autorotateToLandscapeRight());
    EXPECT_EQ(UIManager::currentOrientation, Orientation::Landscape);
    EXPECT_EQ(toast->message->text(), "Support LandScape: LandscapeLeft");
    toggle->SetIsOn(false);
    manager->SupportLandScape(toggle);
    EXPECT_FALSE(engine::Screen::autorotateToLandscapeRight());
}

TEST_F(UIManagerTest, RegistryKeepsOneEntryPerElementAndTracksTheLastAnimated) {
    auto* a = MakeElement("A", NavigationType::Screen);
    auto* b = MakeElement("B", NavigationType::Screen);
    auto* p = MakeElement("P", NavigationType::Popup);
    Step();
    a->Show();
    RunUntil([&] { return a->Status() == UIAnimStatus::IsShow; });
    b->Show();
    RunUntil([&] { return b->Status() == UIAnimStatus::IsShow; });
    EXPECT_EQ(UIManager::CurScreen(), b);
    // "Current" means last animated, not visible: A becomes the current screen while it is on its
    // way out. Its second registration adds no entry, so the list stays at two.
    a->Hide();  // a hide registers too
    EXPECT_EQ(UIManager::CurScreen(), a);
    EXPECT_EQ(UIManager::listScreen.size(), 2u);
    p->Show();
    EXPECT_EQ(UIManager::CurPopup(), p);
    // Waits for a settled start to the reset: P and B shown, A hidden.
    RunUntil([&] { return p->Status() == UIAnimStatus::IsShow && a->Status() == UIAnimStatus::IsHide; });

    bool done = false;
    UIManager::ResetAllUIAnimaion([&] { done = true; });
    // The callback has run before the call returns, with no frame in between.
    EXPECT_TRUE(done);
    EXPECT_EQ(p->Status(), UIAnimStatus::IsAnimationHide);  // not waited for
    RunUntil([&] { return p->Status() == UIAnimStatus::IsHide && b->Status() == UIAnimStatus::IsHide; });
    // RunUntil gives up quietly after 600 frames, so the status needs a check of its own.
    EXPECT_EQ(b->Status(), UIAnimStatus::IsHide);
}

TEST_F(UIManagerTest, FeedbackMailEscapesSpacesAndAddsCopyOnlyWhenSet) {
    engine::Device::SetDeviceModel("Test Phone");
    engine::Device::SetSystemMemorySize(4096);
    engine::Device::SetGraphicsMemorySize(1024);
    manager->email = "help@grimfield.example";
    std::string url = UIManager::FeedbackUrl("a+b c");
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(url.rfind("mailto:help@grimfield.example?subject=Feedback%20from%20Grimfield&body=Please%20enter", 0), 0u) << url;
    EXPECT_EQ(url.find("cc="), std::string::npos);
    // Spaces must be %20 and a typed plus %2B, so "a+b c" becomes "a%2Bb%20c" and no bare plus is
    // left anywhere.
    EXPECT_EQ(url.find('+'), std::string::npos);
    EXPECT_NE(url.find("a%2Bb%20c"), std::string::npos);
    EXPECT_NE(url.find("Device%20Model%3A%20Test%20Phone%0ASystem%20Memory%3A%204096"), std::string::npos);
    manager->emailCC = "cc@grimfield.example";
    // The copy address goes first in the query, so the subject then follows "&" instead of "?".
    EXPECT_EQ(UIManager::FeedbackUrl("").rfind("mailto:help@grimfield.example?cc=cc@grimfield.example&subject=", 0), 0u);

    std::vector<std::string> opened;
    // Records each address instead of opening it; the mail comes first, so the store page is entry
    // 1.
    engine::Device::SetUrlLauncher([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    UIManager::Feedback("x");
    manager->OpenUrl(UIManager::urlAndroid());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "https://play.google.com/store/apps/details?id=com.grimfield.sandbox");
}

TEST_F(UIManagerTest, ScreenshotsReportFailureWithoutPixelsAndSaveWithThem) {
    // The debug button: hidden at start, shown by debug mode, and its click captures and shares.
    auto* shot = engine::GameObject::Create("Screenshot", root->transform())->AddComponent<engine::ui::Button>();
    // Assigned before the first frame, since the manager hides the button when it starts.
    manager->takeScreenshot = shot;
    Step();
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    UIManager::OnDebugModeChanged(true);
    EXPECT_TRUE(shot->gameObject()->activeSelf());
    std::vector<bool> results;
    UIManager::TakeScreenShot(0, false, [&](bool ok) { results.push_back(ok); });
    Run(3);
    EXPECT_TRUE(results.empty());  // without saving there is no callback
    UIManager::SaveScreenShot([&](bool ok) { results.push_back(ok); });
    Run(3);
    EXPECT_TRUE(results.empty());  // nothing captured: no callback
    // Saving is asked for but no capture source is set yet, so the callback reports false, once.
    UIManager::TakeScreenShot(0, true, [&](bool ok) { results.push_back(ok); });
    Run(3);
    EXPECT_EQ(results, std::vector<bool>{false});

    struct Pixels final : ScreenCapture {
        // 2 x 2 pixels of 4 bytes make the 16 bytes, all 200, that the loaded sprite is compared
        // with below.
        engine::TexturePtr Capture() override { return engine::Texture2D::Create(2, 2, std::vector<uint8_t>(16, 200)); }
    };
    manager->screenCapture = std::make_shared<Pixels>();
    // The 0.1 s delay has to run out within the ten frames; the result joins the earlier false.
    UIManager::TakeScreenShot(0.1f, true, [&](bool ok) { results.push_back(ok); });
    Run(10);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(UIManager::screenshotPath(), (dataDir().path() / "grimfield.png").string());
    EXPECT_TRUE(std::filesystem::exists(UIManager::screenshotPath()));
    EXPECT_TRUE(log.Contains("DOSaveScreenShot: " + UIManager::screenshotPath()));
    engine::SpritePtr loaded;
    // The sprite arrives during the call, so it can be checked without running a frame.
    UIManager::GetScreenShot([&](auto s) { loaded = s; });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->texture->pixels(), std::vector<uint8_t>(16, 200));
    shot->Press();  // the file exists: shared at once
    Run(3);
    EXPECT_EQ(log.Count("No sharing set up for this platform."), 1);
    UIManager::DelScreenShot();
    EXPECT_TRUE(std::filesystem::exists(UIManager::screenshotPath()));  // queued for the next frame
    Step();
    EXPECT_FALSE(std::filesystem::exists(UIManager::screenshotPath()));
    // Deleting drops the texture held in memory as well as the file.
    EXPECT_FALSE(UIManager::screenshotTexture);
}

}  // namespace
}  // namespace game
