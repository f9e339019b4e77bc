// Show and hide status machine, off-screen positions, child cascade and the tween helpers.
#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/core/EventDispatcher.h"
#include "tests/game/ui/UITestScene.h"

namespace game {
namespace {

using S = UIAnimStatus;
using engine::Ref;

class UIAnimationTest : public test::UITest {
protected:
    // Every sound asked for on the bus, in order.
    std::vector<std::string> sounds;
    // Call this before the action under test, since sounds raised earlier are not recorded. The
    // callback writes to the fixture's own list, so it relies on the fixture being alive.
    void ListenForSounds() {
        EventDispatcher::Instance()->RegisterListener(EventID::OnUISound, EventCallback::From([this](const engine::Any& a) {
            // The pointer form of the cast gives null for a payload that is not a string, so such
            // events are skipped.
            if (const auto* name = engine::any_cast<std::string>(&a)) sounds.push_back(*name);
        }));
    }
};

TEST_F(UIAnimationTest, ShowAndHideRunThroughTheFourStatuses) {
    auto* a = MakeElement("Screen", NavigationType::Screen);
    Step();  // Start hides it
    EXPECT_FALSE(a->gameObject()->activeSelf());
    std::vector<S> seen;
    // Set after the Step, so the hide done at start is not part of the recorded statuses.
    a->OnStatusChanged = [&](S s) { seen.push_back(s); };
    int shown = 0, events = 0;
    // The component's event and the callback passed to Show are separate routes, and each must
    // fire once for one show.
    a->m_ShowCompletedEvent.AddListener([&] { ++events; });
    a->Show(nullptr, [&] { ++shown; }, false);
    EXPECT_EQ(a->Status(), S::IsAnimationShow);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    RunUntil([&] { return a->Status() == S::IsShow; });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(a->GetComponent<engine::ui::CanvasGroup>()->alpha(), 1);

    // Show on a shown element: nothing, no callback.
    a->Show(nullptr, [&] { ++shown; }, false);
    Run(30);
    EXPECT_EQ(shown, 1);

    a->Hide();
    RunUntil([&] { return a->Status() == S::IsHide; });
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(seen, (std::vector<S>{S::IsAnimationShow, S::IsShow, S::IsAnimationHide, S::IsHide}));
    int hidden = 0;
    // Hiding a hidden element drops the callback, just as showing a shown one does. Code that must
    // go on after a hide cannot rely on this callback unless it knows the element is shown.
    a->Hide([&] { ++hidden; });
    Run(30);
    EXPECT_EQ(hidden, 0);
}

TEST_F(UIAnimationTest, HideDuringAShowWaitsForItThenHides) {
    auto* a = MakeElement("Popup", NavigationType::Popup);
    Step();
    // Made long enough that the Hide one frame later falls in the middle of the show.
    a->timeAnimationIn = 0.5f;
    std::vector<std::string> order;
    a->Show(nullptr, [&] { order.push_back("shown"); }, false);
    Step();
    a->Hide([&] { order.push_back("hidden"); });
    // The waiting hide does not change the status; the show finishes, runs its own callback, and
    // then the hide begins.
    EXPECT_EQ(a->Status(), S::IsAnimationShow);
    RunUntil([&] { return order.size() == 2; });
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "hidden"}));
    EXPECT_EQ(a->Status(), S::IsHide);
}

TEST_F(UIAnimationTest, AShowWhileAnotherOfItsKindAnimatesInIsDroppedForScreensAndPopupsOnly) {
    for (NavigationType kind : {NavigationType::Popup, NavigationType::Screen, NavigationType::None, NavigationType::Menu,
                                NavigationType::Toast}) {
        auto* first = MakeElement("First", kind);
        auto* second = MakeElement("Second", kind);
        Step();
        first->Show();
        int secondShown = 0;
        second->Show(nullptr, [&] { ++secondShown; }, false);
        RunUntil([&] { return first->Status() == S::IsShow; });
        // If the second show was accepted, these 30 frames give it time to finish; if it was
        // dropped, they show that it does not start late.
        Run(30);
        // For popups and screens the second request is lost together with its callback. Elements
        // of the other three kinds may animate in side by side.
        bool dropped = kind == NavigationType::Popup || kind == NavigationType::Screen;
        EXPECT_EQ(second->Status(), dropped ? S::IsHide : S::IsShow) << static_cast<int>(kind);
        EXPECT_EQ(secondShown, dropped ? 0 : 1) << static_cast<int>(kind);
        // Both elements are removed before the next kind is tried, so neither can count as still
        // animating in.
        engine::Object::Destroy(first->gameObject());
        engine::Object::Destroy(second->gameObject());
        Step();
    }
}

TEST_F(UIAnimationTest, SlidesStartOffScreenAndEndAtTheRestPosition) {
    auto* a = MakeElement("Panel", NavigationType::Menu);
    a->animationIn = UIAnimation::Type::SlideIn;
    a->animationOut = UIAnimation::Type::SlideOut;
    a->startPos = UIAnimation::MovePosition::LeftScreenEdge;
    a->endPos = UIAnimation::MovePosition::TopScreenEdge;
    Step();
    struct Case {
        UIAnimation::MovePosition pos;
        engine::Vector2 expected;
    } cases[] = {
        {UIAnimation::MovePosition::LeftScreenEdge, {-1160, 0}}, {UIAnimation::MovePosition::RightScreenEdge, {1160, 0}},
        {UIAnimation::MovePosition::TopScreenEdge, {0, 690}},    {UIAnimation::MovePosition::BottomScreenEdge, {0, -690}},
        {UIAnimation::MovePosition::LocalPosition, {0, 0}},      {UIAnimation::MovePosition::ParentPosition, {0, 0}},
    };
    // The edge positions mirror each other around the rest position, and the last two choices both
    // give the rest position of this element.
    for (auto& c : cases) EXPECT_EQ(a->GetPosition(c.pos), c.expected) << static_cast<int>(c.pos);

    auto* rect = a->GetRectTransform();
    a->Show(false);
    // No frame has run yet: Show itself moves the panel to its start, so it is not seen at rest
    // before the slide.
    EXPECT_EQ(rect->anchoredPosition(), engine::Vector2(-1160, 0));
    RunUntil([&] { return a->Status() == S::IsShow; });
    EXPECT_EQ(rect->anchoredPosition(), engine::Vector2(0, 0));
    a->Hide();
    RunUntil([&] { return a->Status() == S::IsHide; });
    EXPECT_EQ(rect->anchoredPosition(), engine::Vector2(0, 690));  // a hide always goes to endPos

    // With true the show plays the hide backwards, so the panel comes back from the top, where it
    // left, and not from startPos on the left.
    a->Show(true);  // playback: in from endPos
    EXPECT_EQ(rect->anchoredPosition(), engine::Vector2(0, 690));
}

TEST_F(UIAnimationTest, ParentCompletesWithItsLastChildAndSkipsChildrenThatOptOut) {
    auto* parent = MakeElement("Parent", NavigationType::Screen);
    std::vector<UIAnimation*> kids;
    for (int i = 0; i < 3; ++i) {
        auto* k = MakeElement(("Child" + std::to_string(i)).c_str(), NavigationType::None, parent->transform());
        // The children take 0.1, 0.2 and 0.3 s, so the second is ready while the third is still
        // moving. That is the moment at which the parent must not yet be complete.
        k->timeAnimationIn = 0.1f * (i + 1);
        kids.push_back(k);
    }
    auto* loner = MakeElement("Loner", NavigationType::None, parent->transform());
    // Takes the child out of the cascade: the parent neither starts it nor waits for it, and it
    // stays hidden as its own start left it.
    loner->dontPlayWithParent = true;
    Step();
    bool done = false;
    parent->Show(nullptr, [&] { done = true; }, false);
    RunUntil([&] { return kids[1]->Status() == S::IsShow; });
    EXPECT_FALSE(done);
    EXPECT_EQ(parent->Status(), S::IsAnimationShow);
    RunUntil([&] { return done; });
    EXPECT_EQ(kids[2]->Status(), S::IsShow);
    EXPECT_EQ(loner->Status(), S::IsHide);
    EXPECT_FALSE(loner->gameObject()->activeSelf());
}

TEST_F(UIAnimationTest, TheHideCallbackGivenToShowRunsOnceAtTheNextHide) {
    auto* a = MakeElement("Popup", NavigationType::Popup);
    Step();
    int calls = 0;
    // The third argument belongs to the next hide, not to this show, so the count is still 0 once
    // the popup is up.
    a->Show(nullptr, nullptr, [&] { ++calls; }, false);
    RunUntil([&] { return a->Status() == S::IsShow; });
    EXPECT_EQ(calls, 0);
    a->Hide();
    RunUntil([&] { return a->Status() == S::IsHide; });
    // A second full round without a callback: the one given earlier was used up by the first hide,
    // so the count stays at 1.
    a->Show();
    RunUntil([&] { return a->Status() == S::IsShow; });
    a->Hide();
    RunUntil([&] { return a->Status() == S::IsHide; });
    EXPECT_EQ(calls, 1);
}

TEST_F(UIAnimationTest, AnElementWithoutAnAnimationSettlesInsteadOfBlocking) {
    auto* a = MakeElement("Plain", NavigationType::Menu);
    a->animationIn = UIAnimation::Type::None;
    a->animationOut = UIAnimation::Type::None;
    Step();
    a->Show();
    // Checked without running a frame: with no animation the status goes straight to its end
    // value. If it stayed in an animating state, later requests would be held up.
    EXPECT_EQ(a->Status(), S::IsShow);
    EXPECT_TRUE(log.Contains("[UIAnimaion] ParentPosition not implemented!"));
    a->Hide();
    EXPECT_EQ(a->Status(), S::IsHide);
}

TEST_F(UIAnimationTest, DoNumberLastsByItsEndValue) {
    struct Case {
        float end;
        float seconds;
    } cases[] = {{10, 0.25f}, {100, 1.0f}, {1000, 1.5f}, {30, 0.3f}};
    // The expected times match the end value times 0.01, kept between 0.25 and 1.5 s: 30 gives 0.3
    // and 100 gives 1.0, while 10 would give 0.1 and is raised, and 1000 would give 10 and is cut.
    for (auto& c : cases) EXPECT_FLOAT_EQ(UIAnimation::DoNumberDuration(c.end, 0.01f), c.seconds) << c.end;

    auto* label = engine::GameObject::Create("Score", root->transform())->AddComponent<engine::ui::Text>();
    ListenForSounds();
    bool done = false;
    UIAnimation::DoNumber(label, 0, 100, "x{0}", [&] { done = true; });
    // The start value is written at once and without the format, while the final text does use it.
    EXPECT_EQ(label->text(), "0");
    // Counts to 100, which lasts 1 s, so about 100 frames of 0.01 s are expected.
    int frames = RunUntil([&] { return done; }, 600, 0.01f);
    EXPECT_NEAR(frames * 0.01f, 1.0f, 0.03f);
    EXPECT_EQ(label->text(), "x100");
    EXPECT_EQ(sounds.back(), "sfx_score_stop");
    EXPECT_GT(std::count(sounds.begin(), sounds.end(), "sfx_score_loop"), 10);
}

TEST_F(UIAnimationTest, CountingLabelChangesOnlyAwayFromItsEndValueAndRestartsCleanly) {
    auto* go = engine::GameObject::Create("Coins", root->transform());
    auto* label = go->AddComponent<engine::ui::Text>();
    label->SetText("old");
    auto* counter = go->AddComponent<UITextNumber>();
    counter->soundCount = "tick";
    counter->soundCompleted = "done";
    ListenForSounds();
    counter->DOAnimation(0, 5, 0.5f, 0.1f, "{0} coins");
    // Five frames make 0.05 s, half of the 0.1 s delay.
    Run(5, 0.01f);
    EXPECT_EQ(label->text(), "old");  // not set to the start value, and still in its delay
    counter->DOAnimation(10, 20, 0.2f, 0, "+{0}");  // kills the first count without finishing it
    // Runs 0.3 s, past the new count's 0.2 s. The first count would have written its own format
    // over the label if it were still alive.
    Run(30, 0.01f);
    EXPECT_EQ(label->text(), "+20");
    EXPECT_EQ(sounds.back(), "done");
    // A single completion sound shows that the replaced count was dropped without its ending.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "done"), 1);
    EXPECT_GE(std::count(sounds.begin(), sounds.end(), "tick"), 5);
}

TEST_F(UIAnimationTest, ScaleWithoutReturnIgnoresTheDelayAndStaysScaled) {
    auto* t = engine::GameObject::Create("Badge", root->transform())->transform();
    // Ten frames are about 0.17 s, far short of the 5 s delay, yet the scale is reached: without
    // the return the delay is not used.
    UIAnimation::DoScale(t, 1.5f, 0.2f, 5.0f, false);
    Run(10);
    EXPECT_NEAR(t->localScale().x, 1.5f, 1e-4);
    UIAnimation::DoScale(t, 2.0f, 0.2f, 0.01f, true);
    Run(30);
    // The return goes to a scale of 1, not to the 1.5 the badge had when this call began.
    EXPECT_NEAR(t->localScale().x, 1.0f, 1e-4);
    UIAnimation::DoScale(nullptr);
    EXPECT_TRUE(log.Contains("[UIAnimation] DoScale:  NULL"));

    int done = 0;
    // Goes out to -100 and comes back: after 6 frames the badge is well away from 0, and after 26
    // it is home again.
    UIAnimation::DoMoveZ(t, 0, -100, 0.2f, 0.01f, true, [&] { ++done; });
    Run(6);
    EXPECT_LT(t->localPosition().z, -10);
    Run(20);
    EXPECT_NEAR(t->localPosition().z, 0, 1e-4);
    UIAnimation::DoRotateZ(t, 90, 0.2f, 0.01f, [&] { ++done; });
    Run(20);
    EXPECT_NEAR(t->localEulerAngles().z, 90, 1e-3);
    // One call from the move and one from the turn, each made when its whole animation had ended.
    EXPECT_EQ(done, 2);
}

TEST_F(UIAnimationTest, ANewRootRecordReplacesTheOldOne) {
    auto* first = engine::GameObject::Create("RootA")->AddComponent<UIAnimManager>();
    // Read without a Step, so the component must register itself while it is being added.
    EXPECT_EQ(UIAnimManager::instance.Get(), first);
    EXPECT_EQ(UIAnimManager::SafeAreaTransform.Get(), first->transform());
    // Ref turns false once its object is destroyed, so it can be tested afterwards where a plain
    // pointer could not.
    Ref<engine::GameObject> firstObject(first->gameObject());
    auto* second = engine::GameObject::Create("RootB")->AddComponent<UIAnimManager>();
    // Lets the destruction of the old root finish. The checks below make sure that its going away
    // does not clear the statics the new root has set.
    Step();
    EXPECT_FALSE(firstObject);
    EXPECT_EQ(UIAnimManager::instance.Get(), second);
    EXPECT_EQ(UIAnimManager::RootRectTransform.Get(), engine::ui::RectTransform::Of(second->gameObject()));
}

}  // namespace
}  // namespace game
