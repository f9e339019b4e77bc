// Toast renewal and cross-fade, the loading overlay, the popup's back button, the large message.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/tween/Tween.h"
#include "game/ui/Toasts.h"
#include "tests/game/ui/UITestScene.h"

namespace game {
namespace {

using engine::GameObject;
using engine::ui::RectTransform;

class ToastsTest : public test::UITest {
protected:
    // Tests look at the sliding content's object, since that is the one switched on and off as the
    // toast comes and goes.
    GameObject* panel(UIToast* t) { return t->contentTransform->gameObject(); }
};

TEST_F(ToastsTest, WithoutAToastRequestsAreDroppedWithAWarning) {
    // MakeToast has not been called, so there is no instance to show the text; the request is
    // logged and not kept for later.
    UIToast::ShowNotice("hello");
    EXPECT_TRUE(log.Contains("[UIToast]  instance NULL"));
}

TEST_F(ToastsTest, ANoticeSlidesInStaysItsTimeAndTheSameTextRenewsIt) {
    UIToast* t = MakeToast();
    EXPECT_FALSE(panel(t)->activeSelf());
    // The surrounding spaces are trimmed before the text is shown, and the later request for
    // "Saved" counts as the same message.
    UIToast::ShowNotice("  Saved  ");
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsAnimationShow);
    // Checked before any frame has run: the panel is placed 300 above its rest position at once,
    // so it does not flash in place before sliding.
    EXPECT_EQ(t->contentTransform->anchoredPosition(), engine::Vector2(0, 300));
    RunUntil([] { return UIToast::Status == UIAnimStatus::IsShow; });
    EXPECT_EQ(t->message->text(), "Saved");
    EXPECT_EQ(t->contentTransform->anchoredPosition(), engine::Vector2(0, 0));
    EXPECT_TRUE(t->horizontalLayoutGroup->enabled());

    Run(120);  // 2 s of the 3 s
    // Renews the time-out without a new animation. After the next 120 frames 4 s have passed since
    // the panel arrived, past the first 3 s, but just 2 s since the renewal.
    UIToast::ShowNotice("Saved");
    EXPECT_TRUE(log.Contains("Sample mes... return"));
    Run(120);  // past the first time-out, inside the renewed one
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsShow);
    RunUntil([] { return UIToast::Status == UIAnimStatus::IsHide; });
    EXPECT_FALSE(panel(t)->activeSelf());
}

TEST_F(ToastsTest, ANewMessageCrossFadesInPlaceAndRestartsTheTimeOut) {
    UIToast* t = MakeToast();
    UIToast::ShowNotice("First");
    RunUntil([] { return UIToast::Status == UIAnimStatus::IsShow; });
    Run(100);
    UIToast::ShowError("Second");
    // The layout group is off while the texts are being swapped and is expected back on once the
    // new one has faded in.
    EXPECT_FALSE(t->horizontalLayoutGroup->enabled());
    Run(6);  // 0.1 s: fading out, old text
    EXPECT_EQ(t->message->text(), "First");
    EXPECT_LT(t->contents->alpha(), 1);
    // By now 26 frames, about 0.43 s, have passed since the request, enough for the fade out, the
    // change of text and the fade back in.
    Run(20);
    EXPECT_EQ(t->message->text(), "Second");
    EXPECT_EQ(t->contents->alpha(), 1);
    EXPECT_EQ(t->contentTransform->anchoredPosition(), engine::Vector2(0, 0));  // no slide
    EXPECT_EQ(t->iconImage->sprite(), t->iconError);
    EXPECT_TRUE(t->horizontalLayoutGroup->enabled());
    // In total 366 frames, about 6.1 s, have run since the first notice arrived. Its own 3 s
    // time-out would have hidden the panel long ago if the new message had not replaced it.
    Run(240);  // 4 s of the error's 5 s
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsShow);
}

TEST_F(ToastsTest, AMessageDuringTheSlideOutStopsItAndIsShown) {
    UIToast* t = MakeToast();
    // The repeated text matters: taking the "same message" path of renewing the time-out would not
    // be enough here, because the panel is already on its way out and has to be brought back.
    for (const char* second : {"Second", "First"}) {  // a new text, and the same one again
        UIToast::ShowNotice("First");
        RunUntil([] { return UIToast::Status == UIAnimStatus::IsShow; });
        // Past the 3 s time-out, two frames into the eighth of a second the panel takes to leave.
        RunUntil([t] { return t->contentTransform->anchoredPosition() != engine::Vector2(0, 0); });
        Run(2);
        // The status stays IsShow during the time-out's slide, so the position is what tells that
        // the panel is leaving. The ASSERT makes sure the second request really arrives in that
        // window.
        ASSERT_EQ(UIToast::Status, UIAnimStatus::IsShow) << "still leaving";
        UIToast::ShowNotice(second);
        Run(30);
        EXPECT_EQ(UIToast::Status, UIAnimStatus::IsShow) << second;
        EXPECT_TRUE(panel(t)->activeSelf()) << second;
        EXPECT_EQ(t->message->text(), second);
        EXPECT_EQ(t->contents->alpha(), 1);
        EXPECT_EQ(t->contentTransform->anchoredPosition(), engine::Vector2(0, 0)) << "back in place";
        Run(150);  // most of its own 3 s
        EXPECT_EQ(UIToast::Status, UIAnimStatus::IsShow) << second;
        // Lets the toast go fully, so the next pass starts from a hidden panel.
        RunUntil([] { return UIToast::Status == UIAnimStatus::IsHide; });
    }
}

TEST_F(ToastsTest, AnEmptyMessageShowsATransparentPanelWithoutLayout) {
    UIToast* t = MakeToast();
    UIToast::ShowNotice("");
    // The show still runs through to IsShow, so the status alone does not tell this toast from a
    // visible one; the alpha does.
    RunUntil([] { return UIToast::Status == UIAnimStatus::IsShow; });
    EXPECT_EQ(t->contents->alpha(), 0);
    EXPECT_FALSE(t->horizontalLayoutGroup->enabled());
}

TEST_F(ToastsTest, LoadingShowsTheOverlayAndOnlyHideEndsIt) {
    UIToast* t = MakeToast();
    UIToast::ShowLoading("Loading", 100);
    EXPECT_TRUE(t->deActive->activeSelf());
    Run(20);
    // Close has no effect on a loading toast. The 30 frames that follow would be enough for a
    // slide out to show up in the status.
    t->Close();
    Run(30);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsShow);
    UIToast::Hide();
    // The wait is limited to 60 frames, so the status is checked again afterwards in case the
    // limit ended it.
    RunUntil([] { return UIToast::Status == UIAnimStatus::IsHide; }, 60);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsHide);
    EXPECT_FALSE(t->deActive->activeSelf());
    // Another type replacing a loading toast switches the overlay off.
    UIToast::ShowLoading("Loading", 100);
    // No frame runs between this call and the check, so the overlay must go off at the request
    // itself and not when the new text has faded in.
    UIToast::ShowNotice("Done");
    EXPECT_FALSE(t->deActive->activeSelf());
}

// Builds a popup by hand and assigns the references its component works with. Each test opens it
// through the static PopupMes::Show and calls Settle after a request or press, because requests
// made during a slide are dropped.
class PopupTest : public test::UITest {
protected:
    PopupTest() {
        auto* go = GameObject::Create("Popup", root->transform());
        RectTransform::Of(go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
        popup = go->AddComponent<PopupMes>();
        popup->anim = go->AddComponent<UIAnimation>();
        popup->anim->navigation = NavigationType::Popup;
        popup->title = GameObject::Create("Title", go->transform())->AddComponent<engine::ui::Text>();
        popup->message = GameObject::Create("Message", go->transform())->AddComponent<engine::ui::Text>();
        popup->confirmButton = GameObject::Create("Confirm", go->transform())->AddComponent<engine::ui::Button>();
        // The button's caption sits on the same object as the button, so hiding the button hides
        // its caption too.
        popup->confirmButtonContent = popup->confirmButton->gameObject()->AddComponent<engine::ui::Text>();
        popup->cancelButton = GameObject::Create("Cancel", go->transform())->AddComponent<engine::ui::Button>();
        popup->cancelButtonContent = popup->cancelButton->gameObject()->AddComponent<engine::ui::Text>();
        // Gives the new components one frame to start before a test asks for the first show.
        Step();
    }
    // Plays a press and its release, one step for each, so Escape is up again afterwards and the
    // next call counts as a new press.
    void PressBack() {
        engine::Input::PlayScript(engine::InputScript().Key(0, engine::KeyCode::Escape, true).Key(1, engine::KeyCode::Escape, false));
        Step();
        Step();
    }
    // Serves both directions, since IsAnimation is true while the popup slides in and while it
    // slides out.
    void Settle() { RunUntil([] { return !PopupMes::IsAnimation(); }); }
    PopupMes* popup = nullptr;
};

TEST_F(PopupTest, ButtonsRunTheirCallbackAfterTheHide) {
    std::vector<std::string> calls;
    PopupMes::Show("Oops...!", "Broken", "Ok", [&] { calls.push_back("ok"); }, "Cancel", [&] { calls.push_back("cancel"); });
    EXPECT_EQ(popup->title->text(), "Oops...!");
    EXPECT_TRUE(popup->cancelButton->gameObject()->activeSelf());
    Settle();
    popup->cancelButton->Press();
    // The press starts the hide, and the callback waits until that is finished. A callback can
    // therefore open the popup again without being dropped as a request made during a slide.
    EXPECT_TRUE(calls.empty());
    Settle();
    EXPECT_EQ(calls, std::vector<std::string>{"cancel"});
    // No cancel label: no cancel button.
    PopupMes::Show("T", "M", "Ok", nullptr, "");
    EXPECT_FALSE(popup->cancelButton->gameObject()->activeSelf());
}

TEST_F(PopupTest, RequestsWhileSlidingAreIgnored) {
    PopupMes::Show("First", "m");
    int confirms = 0;
    PopupMes::Show("Second", "m", "Ok", [&] { ++confirms; });
    EXPECT_EQ(popup->title->text(), "First");
    Settle();
    // Confirms the first popup, which was given no callback. The count stays 0 because the dropped
    // request left neither its title nor its callback behind.
    popup->confirmButton->Press();
    Settle();
    EXPECT_EQ(confirms, 0);
}

TEST_F(PopupTest, BackHidesAShownPopupUnlessTheCallerForbidsIt) {
    int confirms = 0;
    // The last argument forbids the back button, so the player has to choose one of the two
    // buttons.
    PopupMes::Show("Update", "m", "Update", [&] { ++confirms; }, "Later", nullptr, false);
    Settle();
    PressBack();
    Settle();
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    // The popup must be closed by its button before the next Show, and this also shows that
    // forbidding back leaves the buttons working.
    popup->confirmButton->Press();
    Settle();
    EXPECT_EQ(confirms, 1);

    // Leaves out the last argument, so back is allowed by default.
    PopupMes::Show("Again", "m", "Ok", [&] { ++confirms; });
    PressBack();  // still sliding in: ignored
    Settle();
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    PressBack();
    Settle();
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
    EXPECT_EQ(confirms, 1);  // back runs no button's callback
}

class PerfectToastTest : public test::UITest {
protected:
    PerfectToastTest() {
        auto* go = GameObject::Create("Perfect", root->transform());
        auto* label = GameObject::Create("Text", go->transform());
        text = label->AddComponent<engine::ui::Text>();
        // A colour other than plain white, so a test can tell that showing a message keeps the red
        // and green set here.
        text->SetColor(engine::Color(1, 0.5f, 0, 1));
        RectTransform::Of(label)->SetAnchoredPosition({0, 40});
        // The component is added before its references are assigned, so a test must call Wake
        // before the first Show to have Awake read them.
        toast = go->AddComponent<UIPerfectToast>();
        toast->textMes = text;
        toast->textMesRectTransform = RectTransform::Of(label);
    }
    UIPerfectToast* Wake() {
        // The fields are authored before the component wakes in a real scene.
        toast->Awake();
        return toast;
    }
    engine::ui::Text* text = nullptr;
    UIPerfectToast* toast = nullptr;
};

TEST_F(PerfectToastTest, EntersHoldsAndLeavesInTheAuthoredColour) {
    Wake();
    EXPECT_EQ(text->text(), "");
    toast->Show("PERFECT");
    EXPECT_EQ(text->color().r, 1);
    EXPECT_EQ(text->color().g, 0.5f);
    // A short step for measuring: 0.375 s is 75 frames and 1.125 s is 225, so the tolerance of
    // 0.02 s allows about four frames either way.
    const float dt = 0.005f;
    // RunUntil returns the number of frames it ran. The text stops at an alpha of 0.95, not 1, and
    // the small margin allows for rounding.
    int entry = RunUntil([&] { return text->alpha() >= 0.95f - 1e-4f; }, 2000, dt);
    EXPECT_NEAR(entry * dt, 0.375f, 0.02f);
    // The limit lies just below the held 0.95, so rounding does not end the hold early and the
    // first real step of the fade does.
    int hold = RunUntil([&] { return text->alpha() < 0.949f; }, 2000, dt);
    EXPECT_NEAR(hold * dt, 1.125f, 0.02f);
    int exit = RunUntil([&] { return !UIPerfectToast::isAnimation; }, 2000, dt);
    EXPECT_NEAR(exit * dt, 0.375f, 0.02f);
    // The exit shrinks the text to nothing as well as fading it.
    EXPECT_NEAR(toast->textMesRectTransform->localScale().x, 0, 1e-4);
}

TEST_F(PerfectToastTest, AWaitedMessageIgnoresOthersAndAnUnwaitedOneRestartsSmaller) {
    Wake();
    // The third argument marks the message as awaited: until it has finished, another Show is
    // dropped and not queued.
    toast->Show("HIGH SCORE", 1.5f, true);
    Run(10);
    toast->Show("GOOD");
    EXPECT_EQ(text->text(), "HIGH SCORE");
    RunUntil([] { return !UIPerfectToast::isAnimation; });

    toast->Show("GOOD");
    Run(5);
    toast->Show("GREAT");  // mid-entry: restarts from the smaller scale
    EXPECT_EQ(text->text(), "GREAT");
    // Read before any frame runs, so this is the scale at which the restarted entry begins.
    EXPECT_NEAR(toast->textMesRectTransform->localScale().x, 0.55f, 1e-4);
    // The first message's exit does not cut the second short.
    Run(30);
    // Half a second after the restart, longer than the 0.375 s entry measured above, the text
    // should be in its hold. An exit left over from GOOD would have lowered the alpha or ended the
    // animation.
    EXPECT_TRUE(UIPerfectToast::isAnimation);
    EXPECT_GT(text->alpha(), 0.9f);
}

TEST_F(PerfectToastTest, AMissingLabelIsReported) {
    // Cleared before Wake, so Awake finds no label; it logs this and does not register the
    // component as the instance.
    toast->textMes = nullptr;
    Wake();
    EXPECT_TRUE(log.Contains("[PerfectToast] textMes NULL"));
    EXPECT_FALSE(UIPerfectToast::instance);
}

}  // namespace
}  // namespace game
