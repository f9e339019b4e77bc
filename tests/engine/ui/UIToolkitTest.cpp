// The UI toolkit headless: layout, raycasts over canvases, pointer routing, controls, text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UITweens.h"
#include "tests/support/EngineTest.h"

namespace engine::ui {
namespace {

// Most tests build a small tree of canvases and images, feed pointer events through Press and read
// the controls back. Screen coordinates start at the bottom left, and positions given to MakeImage
// count from the parent's centre.
class UIToolkitTest : public test::EngineTest {
protected:
    // With this size and no scaler one canvas unit is one pixel, and the centre is 960, 540. The
    // pointer positions in the tests are worked out from that.
    UIToolkitTest() { Screen::SetSize(1920, 1080); }

    GameObject* MakeCanvas(const char* name, int order = 0, Transform* parent = nullptr) {
        auto* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
        auto* c = go->AddComponent<Canvas>();
        c->sortingOrder = order;
        if (parent) {
            // Makes a nested canvas sort by its own order instead of with its parent; the stretch
            // lets positions inside it be counted from the screen's centre as well.
            c->overrideSorting = true;
            RectTransform::Of(go)->Stretch();
        }
        return go;
    }
    // A rectangle with an image; centre (x, y) from the parent's centre, size w x h.
    GameObject* MakeImage(const char* name, Transform* parent, float x, float y, float w, float h) {
        auto* go = GameObject::Create(name, parent);
        go->AddComponent<Image>();
        RectTransform::Of(go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {w, h});
        return go;
    }
    // Runs one frame per event, so controls have reacted when it returns. The id stands for one
    // finger: events with the same id form one press from Began to Ended.
    void Press(int id, Vector2 p, PointerPhase phase) {
        EventSystem::Current().Submit({id, p, phase});
        Step();
    }
};

TEST_F(UIToolkitTest, CanvasScalerMatchesWidthOrHeight) {
    auto& s = *GameObject::Create("Canvas")->AddComponent<CanvasScaler>();
    s.referenceResolution = {1920, 1080};
    struct Case {
        float w, h, match, factor;
    } cases[] = {{1280, 720, 0.5f, 2.0f / 3}, {2400, 1080, 0, 1.25f}, {2400, 1080, 1, 1.0f}, {2400, 1080, 0.5f, std::sqrt(1.25f)}};
    // The two ratios are w / 1920 and h / 1080. At 1280 x 720 both are 2/3, so the match does not
    // matter. At 2400 x 1080 they are 1.25 and 1: match 0 takes the width's, 1 the height's, and
    // 0.5 their geometric mean, 1.118, which the tolerance tells apart from the plain average
    // 1.125.
    for (auto& c : cases) {
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScaleFactor(c.w, c.h), c.factor, 1e-4) << c.w << "x" << c.h << " match " << c.match;
    }
}

TEST_F(UIToolkitTest, RectanglesLayOutThroughAnchorsPivotsScaleAndTheCanvasScale) {
    // Half the reference size, so the scale is 0.5 and the canvas still measures 1920 x 1080
    // units.
    Screen::SetSize(960, 540);
    auto* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1920, 1080};
    EXPECT_EQ(RectTransform::Of(canvas)->rect().size(), Vector2(1920, 1080));

    // A bar along the top edge, 100 units tall, inset 20 left and right.
    auto* bar = GameObject::Create("Bar", canvas->transform());
    auto* r = RectTransform::Of(bar);
    // The negative width is relative to the stretched anchors: 1920 - 40 = 1880. With the pivot at
    // the top middle the local rectangle runs from -940 to 940 and 100 down. On screen that halves
    // to 940 x 50, from x 10 and with its top at 540.
    r->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 100});
    EXPECT_EQ(r->rect(), Rect(-940, -100, 1880, 100));
    EXPECT_EQ(r->ScreenRect(), Rect(10, 490, 940, 50));

    // A child at the bar's right end, scaled 2x about its pivot.
    auto* icon = GameObject::Create("Icon", bar->transform());
    auto* ir = RectTransform::Of(icon);
    // Anchor and pivot are both the middle of the right edge. The bar ends at 950 on screen, and
    // 10 units at half scale are 5 pixels, so the icon's pivot lands on 945, 515.
    ir->Set({1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {50, 50});
    // Doubling and the canvas's 0.5 cancel out, so 50 units show as 50 pixels. The right edge
    // stays at 945 because scaling works about the pivot, which gives x 895.
    icon->transform()->SetLocalScale({2, 2, 1});
    EXPECT_EQ(ir->ScreenRect(), Rect(895, 490, 50, 50));
    EXPECT_TRUE(ir->ContainsScreenPoint({900, 500}));
    // The pivot's own screen point maps to local 0, through both the icon's scale and the
    // canvas's.
    EXPECT_NEAR(ir->ScreenToLocal({945, 515}).x, 0, 1e-4);
}

TEST_F(UIToolkitTest, RaycastOverNestedCanvasesPicksTheTopmostTarget) {
    auto* low = MakeCanvas("Low", 0);
    auto* back = MakeImage("Back", low->transform(), 0, 0, 800, 800);
    auto* front = MakeImage("Front", low->transform(), 0, 0, 200, 200);  // later sibling draws on top
    // The popup spans 1160..1360, over the right part of Back, which reaches from 560 to 1360. A
    // wrong canvas order would return Back instead.
    auto* high = MakeCanvas("High", 5);
    auto* popup = MakeImage("Popup", high->transform(), 300, 0, 200, 200);
    // A nested canvas sorting above everything, inside the low canvas.
    auto* nested = MakeCanvas("Nested", 10, low->transform());
    auto* badge = MakeImage("Badge", nested->transform(), -300, 0, 100, 100);
    auto* label = MakeImage("Label", back->transform(), 0, 300, 100, 100);
    // Lies over Back's upper part and is drawn above it, so a raycast there shows whether the flag
    // lets the hit through.
    label->GetComponent<Image>()->raycastTarget = false;

    const Vector2 centre(960, 540);
    EXPECT_EQ(EventSystem::RaycastTop(centre), front);
    EXPECT_EQ(EventSystem::RaycastTop(centre + Vector2(300, 0)), popup);
    EXPECT_EQ(EventSystem::RaycastTop(centre - Vector2(300, 0)), badge);
    EXPECT_EQ(EventSystem::RaycastTop(centre + Vector2(0, 300)), back);  // not the label
    EXPECT_EQ(EventSystem::RaycastTop({10, 10}), nullptr);
    auto all = EventSystem::RaycastAll(centre);
    // Hits come topmost first. Two is the whole count: the stretched nested canvas covers this
    // point too, but has no image here to hit.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].gameObject, back);

    // A group that stops raycasts hides its subtree; an inactive object takes no hits.
    high->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    // The popup still covers this point; the ray passes through it to Back in the lower canvas.
    EXPECT_EQ(EventSystem::RaycastTop(centre + Vector2(300, 0)), back);
    front->SetActive(false);
    EXPECT_EQ(EventSystem::RaycastTop(centre), back);
}

TEST_F(UIToolkitTest, ButtonClicksOnlyWhenReleasedOverItAndInteractable) {
    auto* canvas = MakeCanvas("Canvas");
    auto* go = MakeImage("Button", canvas->transform(), 0, 0, 200, 100);
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    // The returned handle is kept because RemoveListener needs it further down.
    auto listener = button->onClick.AddListener([&] { ++clicks; });
    const Vector2 on(960, 540), off(100, 100);

    Press(1, on, PointerPhase::Began);
    EXPECT_EQ(EventSystem::Current().PressedObject(1), go);
    Press(1, on, PointerPhase::Ended);
    EXPECT_EQ(clicks, 1);

    // Slides off before release: no click, and the press position still reads as over the UI.
    Press(2, on, PointerPhase::Began);
    Press(2, off, PointerPhase::Moved);
    // Asks about positions, not about the finger: the slide away changes neither answer.
    EXPECT_TRUE(EventSystem::IsPointerOverUI(on));
    EXPECT_FALSE(EventSystem::IsPointerOverUI(off));
    Press(2, off, PointerPhase::Ended);
    EXPECT_EQ(clicks, 1);

    // Press 3 tests the button's own switch. The group is then switched off before the button is
    // switched on again, so press 4 can be refused by the group alone. The count still being 1
    // covers both.
    button->SetInteractable(false);
    Press(3, on, PointerPhase::Began);
    Press(3, on, PointerPhase::Ended);
    go->AddComponent<CanvasGroup>()->interactable = false;
    button->SetInteractable(true);
    Press(4, on, PointerPhase::Began);
    Press(4, on, PointerPhase::Ended);
    EXPECT_EQ(clicks, 1);

    go->GetComponent<CanvasGroup>()->interactable = true;
    // Inside a pressable panel (a look zone) the button still takes its own clicks.
    auto* panel = MakeImage("Panel", canvas->transform(), 0, 0, 1000, 1000);
    panel->AddComponent<LookZone>();
    // Passing false keeps the local placement, and as the panel has the same centre as the canvas,
    // the button stays at 960, 540. As the panel's child it is drawn above the panel, which was
    // created later and would otherwise cover it.
    go->transform()->SetParent(panel->transform(), false);
    Press(5, on, PointerPhase::Began);
    Press(5, on, PointerPhase::Ended);
    EXPECT_EQ(clicks, 2);
    // The press stops at the button and does not travel on to the zone that contains it.
    EXPECT_FALSE(panel->GetComponent<LookZone>()->isPressed());

    // Removes one listener by its handle. The Press below then reaches just the new one, without
    // any pointer event: clicks stays at 2 and other becomes 1.
    button->onClick.RemoveListener(listener);
    int other = 0;
    button->onClick.AddListener([&] { ++other; });
    button->Press();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(other, 1);
    button->onClick.RemoveAllListeners();
    button->Press();
    EXPECT_EQ(other, 1);
}

TEST_F(UIToolkitTest, TouchesAndTheMouseFromTheInputSnapshotReachTheUI) {
    auto* canvas = MakeCanvas("Canvas");
    auto* button = MakeImage("Button", canvas->transform(), 0, 0, 200, 100)->AddComponent<Button>();
    auto* stick = MakeImage("Stick", canvas->transform(), -600, 0, 400, 400)->AddComponent<OnScreenJoystick>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The first number of each call is the frame it happens in, counted from the start of
    // playback. The events go through Input instead of straight to the event system, which tests
    // the route real devices take.
    InputScript script;
    script.Touch(0, 0, TouchPhase::Began, {960, 540})
        .TouchEnd(1, 0)
        .Touch(2, 1, TouchPhase::Began, {360, 540})
        .Touch(3, 1, TouchPhase::Moved, {360 + 200, 540})
        .Pointer(4, {950, 530})
        .MouseButton(5, 0, true)
        .MouseButton(6, 0, false);
    Input::PlayScript(script);
    // Plays frames 0 to 3: finger 0 taps the button, then finger 1 presses the stick's centre at
    // 360 and moves 200 to the right, which pushes the stick to its full value of 1.
    Run(4);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(stick->value().x, 1.0f, 1e-4);
    // Plays frames 4 to 6: the mouse moves over the button, presses and releases. Finger 1 is
    // still down on the stick, and the second click must get through regardless.
    Run(3);
    EXPECT_EQ(clicks, 2);
}

TEST_F(UIToolkitTest, ToggleAndSliderRaiseChangesOnlyWhenTheValueChanges) {
    auto* canvas = MakeCanvas("Canvas");
    auto* toggle = MakeImage("Toggle", canvas->transform(), 0, 0, 50, 50)->AddComponent<Toggle>();
    std::vector<bool> toggles;
    toggle->onValueChanged.AddListener([&](bool v) { toggles.push_back(v); });
    // A new toggle starts switched on, so this call changes nothing and must raise no event.
    toggle->SetIsOn(true);  // already on
    toggle->SetIsOn(false);
    Press(1, {960, 540}, PointerPhase::Began);
    Press(1, {960, 540}, PointerPhase::Ended);
    // One event from SetIsOn(false) and one from the click that switches it back on.
    EXPECT_EQ(toggles, (std::vector<bool>{false, true}));

    auto* sliderGo = MakeImage("Slider", canvas->transform(), 0, -300, 400, 40);
    auto* slider = sliderGo->AddComponent<Slider>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // Range and rounding are set before any value. The current value of 0 fits both, so neither
    // call adds an entry to values.
    slider->SetMaxValue(3);
    slider->SetWholeNumbers(true);
    slider->SetValue(1.6f);  // 2
    slider->SetValue(2.2f);  // still 2
    slider->SetValue(9);     // 3
    slider->SetValue(-1);    // 0
    // Values are rounded and clamped before they are compared with the old one: 1.6 becomes 2, 2.2
    // is 2 again and raises nothing, 9 becomes 3 and -1 becomes 0.
    EXPECT_EQ(values, (std::vector<float>{2, 3, 0}));
    // Pressing three quarters along sets the value there.
    Press(2, {960 - 200 + 300, 240}, PointerPhase::Began);
    // The slider starts at x 760 and is 400 wide, so 1060 is 300 / 400 = 0.75 along. 0.75 * 3 =
    // 2.25 rounds to 2.
    EXPECT_EQ(slider->value(), 2);
    // The right end is exactly 1, which gives 3. The slider follows the finger while it is held.
    Press(2, {960 + 200, 240}, PointerPhase::Moved);
    EXPECT_EQ(slider->value(), 3);
    Press(2, {960 + 200, 240}, PointerPhase::Ended);
}

TEST_F(UIToolkitTest, JoystickValueStaysInsideTheUnitCircleAndZeroesOnRelease) {
    auto* canvas = MakeCanvas("Canvas");
    auto* stick = MakeImage("Stick", canvas->transform(), 0, 0, 400, 400)->AddComponent<OnScreenJoystick>();
    // Distance from the centre that counts as full deflection: 50 pixels read as 0.5.
    stick->movementRange = 100;
    std::vector<Vector2> moves;
    stick->onValueChanged.AddListener([&](Vector2 v) { moves.push_back(v); });
    Press(7, {960, 540}, PointerPhase::Began);
    Press(7, {960 + 50, 540}, PointerPhase::Moved);
    EXPECT_NEAR(stick->value().x, 0.5f, 1e-4);
    // The offset is 150 both ways, about 212 pixels long. It is shortened along its direction, so
    // each part is sqrt(0.5), about 0.707, and not 1.
    Press(7, {960 + 150, 540 + 150}, PointerPhase::Moved);
    EXPECT_NEAR(glm::length(stick->value()), 1.0f, 1e-4);
    EXPECT_NEAR(stick->value().x, std::sqrt(0.5f), 1e-4);
    // Another finger does not steer it.
    Press(8, {960 - 100, 540}, PointerPhase::Began);
    // Finger 8 pressed at the left would give x = -1 if the stick followed it.
    EXPECT_GT(stick->value().x, 0);
    Press(7, {960 + 150, 540 + 150}, PointerPhase::Ended);
    EXPECT_EQ(stick->value(), Vector2(0, 0));
    EXPECT_FALSE(stick->isPressed());
    // The three are the half deflection, the clamped diagonal and the return to zero on release;
    // finger 8 adds none.
    ASSERT_EQ(moves.size(), 3u);  // the press at the centre changes nothing
    EXPECT_EQ(moves.back(), Vector2(0, 0));
}

TEST_F(UIToolkitTest, HoldButtonAndLookZoneFollowTheirFinger) {
    auto* canvas = MakeCanvas("Canvas");
    auto* zone = MakeImage("Look", canvas->transform(), 0, 0, 1920, 1080)->AddComponent<LookZone>();
    // Created after the zone that fills the screen, so it lies on top and gets the presses around
    // its centre at 1760, 140.
    auto* fire = MakeImage("Fire", canvas->transform(), 800, -400, 200, 200)->AddComponent<OnScreenButton>();
    std::vector<bool> held;
    fire->onHeldChanged.AddListener([&](bool h) { held.push_back(h); });
    // Adds up what the events report, as a second record beside the delta the zone stores for
    // ConsumeDelta.
    Vector2 looked(0, 0);
    zone->onLook.AddListener([&](Vector2 d) { looked += d; });
    Press(1, {1760, 140}, PointerPhase::Began);
    EXPECT_TRUE(fire->isHeld());
    Press(2, {500, 500}, PointerPhase::Began);
    Press(2, {530, 480}, PointerPhase::Moved);
    Press(2, {560, 470}, PointerPhase::Moved);
    // The moves are 30, -20 and 30, -10. The zone gathers them until someone asks, and asking
    // empties it, so the next call returns zero.
    EXPECT_EQ(zone->ConsumeDelta(), Vector2(60, -30));
    EXPECT_EQ(zone->ConsumeDelta(), Vector2(0, 0));
    EXPECT_EQ(looked, Vector2(60, -30));
    Press(1, {1760, 140}, PointerPhase::Ended);
    EXPECT_FALSE(fire->isHeld());
    EXPECT_EQ(held, (std::vector<bool>{true, false}));
    // Each control is tied to its own finger: lifting finger 1 from the button leaves finger 2 on
    // the zone.
    EXPECT_TRUE(zone->isPressed());
    // The zone has to be free before the next part, or its pressed state there would come from
    // finger 2.
    Press(2, {560, 470}, PointerPhase::Ended);

    // A finger that starts on the button and slides onto open screen does not look around.
    Press(3, {1760, 140}, PointerPhase::Began);
    Press(3, {1200, 400}, PointerPhase::Moved);
    Press(3, {900, 500}, PointerPhase::Moved);
    EXPECT_EQ(zone->ConsumeDelta(), Vector2(0, 0));
    EXPECT_FALSE(zone->isPressed());
    // The press stays with the control it began on, wherever the finger goes, until it is lifted.
    EXPECT_TRUE(fire->isHeld());
    EXPECT_EQ(EventSystem::RaycastTop({1760, 140}), fire->gameObject());
    // Released over open screen: the button still lets go.
    Press(3, {900, 500}, PointerPhase::Ended);
    EXPECT_EQ(held, (std::vector<bool>{true, false, true, false}));
}

TEST_F(UIToolkitTest, HorizontalLayoutPlacesChildrenOnlyWhileEnabled) {
    auto* canvas = MakeCanvas("Canvas");
    auto* row = GameObject::Create("Row", canvas->transform());
    RectTransform::Of(row)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 100});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    // The row's left edge is 960 - 250 = 710. A starts at 715, and B at 715 + 100 + 10 = 825.
    group->padding.left = 5;
    auto* a = MakeImage("A", row->transform(), 0, 0, 100, 50);
    auto* b = MakeImage("B", row->transform(), 0, 0, 60, 50);
    group->Rebuild();
    EXPECT_EQ(RectTransform::Of(a)->ScreenRect().x, 960 - 250 + 5);
    EXPECT_EQ(RectTransform::Of(b)->ScreenRect().x, 960 - 250 + 5 + 100 + 10);
    // Counts the padding, both widths and the one gap, 175, and not the row's own width of 500.
    EXPECT_EQ(group->contentWidth(), 5 + 100 + 10 + 60);

    // The step below would rebuild an enabled group after the size change; switched off, it leaves
    // B at 825 although A is now 200 wide.
    group->SetEnabled(false);
    RectTransform::Of(a)->SetSizeDelta({200, 50});
    Step();
    EXPECT_EQ(RectTransform::Of(b)->ScreenRect().x, 960 - 250 + 115);
    // Switching the group on places the children at once, with no frame in between: B moves to 710
    // + 5 + 200 + 10 = 925.
    group->SetEnabled(true);
    EXPECT_EQ(RectTransform::Of(b)->ScreenRect().x, 960 - 250 + 215);
}

TEST_F(UIToolkitTest, AspectRatioFitterFitsOrEnvelopesTheParent) {
    auto* canvas = MakeCanvas("Canvas");
    auto* go = GameObject::Create("Picture", canvas->transform());
    auto* fitter = go->AddComponent<AspectRatioFitter>();
    // A square in the 1920 x 1080 canvas: fitting inside takes the shorter side, 1080, and
    // covering it takes the longer, 1920.
    fitter->aspectRatio = 1;
    fitter->aspectMode = AspectRatioFitter::AspectMode::FitInParent;
    fitter->Rebuild();
    EXPECT_EQ(RectTransform::Of(go)->rect().size(), Vector2(1080, 1080));
    fitter->aspectMode = AspectRatioFitter::AspectMode::EnvelopeParent;
    fitter->Rebuild();
    EXPECT_EQ(RectTransform::Of(go)->rect().size(), Vector2(1920, 1920));
}

TEST_F(UIToolkitTest, TextBreaksAlignsAndReadsRichTags) {
    TextSettings st;
    st.fontSize = 20;
    st.color = Color::Black();
    TextLayout one = LayoutText("Hello world", st, 1000, 100);
    ASSERT_EQ(one.lines.size(), 1u);
    // Uses the wider of the two words, so that either one fits on a line of its own in the next
    // layout whatever the font's letter widths are.
    float wordWidth = std::max(LayoutText("Hello", st, 1000, 100).width, LayoutText("world", st, 1000, 100).width);
    EXPECT_GT(wordWidth, 0);
    // Too narrow for both words: breaks at the space, the second line starts with "w".
    TextLayout two = LayoutText("Hello world", st, wordWidth + 1, 100);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.glyphs[two.lines[1].firstGlyph].codepoint, static_cast<uint32_t>('w'));
    // The space at the break is left out of the second line, so "w" stands right at the left edge.
    EXPECT_EQ(two.glyphs[two.lines[1].firstGlyph].x, 0);

    st.alignment = TextAnchor::MiddleRight;
    TextLayout right = LayoutText("Hello", st, 300, 100);
    // For a line aligned to the right, the first glyph's x and the line's width add up to the
    // box's width.
    EXPECT_NEAR(right.lines[0].width + right.glyphs[0].x, 300, 1e-3);

    TextLayout rich = LayoutText("a<size=40>b</size><color=#FF000080>c</color><bogus>", st, 1000, 100);
    // Three letters, and the seven characters of the tag that was not understood. Known tags leave
    // no glyphs behind.
    ASSERT_EQ(rich.glyphs.size(), 3u + 7u);  // the unknown tag stays as text
    EXPECT_EQ(rich.glyphs[1].size, 40);
    EXPECT_EQ(rich.glyphs[2].color.r, 1);
    // The last two hex digits are the alpha: 80 is 128 of 255, about 0.502.
    EXPECT_NEAR(rich.glyphs[2].color.a, 128 / 255.0f, 1e-3);
    // A tag applies between its opening and its end; the letter before it keeps the colour from
    // the settings.
    EXPECT_EQ(rich.glyphs[0].color, Color::Black());
    EXPECT_EQ(StripRichText("<color=red>High</color> <size=30>score</size>"), "High score");

    // From here the size is searched for between minSize and maxSize, and fontSize no longer
    // decides it.
    st.bestFit = true;
    st.minSize = 10;
    st.maxSize = 60;
    st.alignment = TextAnchor::UpperLeft;
    TextLayout fit = LayoutText("A fairly long caption for a small box", st, 200, 60);
    EXPECT_TRUE(fit.fits);
    EXPECT_LT(fit.fontSize, 60);
    // Strictly between the limits, so the size comes from the search and not from falling back on
    // either end.
    EXPECT_GT(fit.fontSize, 10);
    TextLayout bigger = LayoutText("A fairly long caption for a small box", st, 400, 120);
    // The second box is twice as wide and twice as high, so the same text must get a larger size.
    EXPECT_GT(bigger.fontSize, fit.fontSize);
}

TEST_F(UIToolkitTest, TextMetricsCoverEveryLanguageWhenTheSystemFontsExist) {
    Font& font = Font::Default();
    // Fonts differ between machines. The last face in the list is looked up on disk, and without
    // its file the test is skipped.
    if (!std::filesystem::exists(font.faces().back().path)) GTEST_SKIP() << "system fonts not installed";
    // Latin, Cyrillic and Vietnamese from the first face; CJK and Hangul from the second.
    for (uint32_t cp : {U'A', U'Ж', U'ế', U'ñ'}) EXPECT_EQ(font.FaceFor(cp), 0) << cp;
    for (uint32_t cp : {U'日', U'한', U'國', U'国', U'の'}) EXPECT_EQ(font.FaceFor(cp), 1) << cp;
    TextSettings st;
    st.fontSize = 20;
    // CJK text wraps between characters, with no spaces.
    TextLayout l = LayoutText("日本語のテキスト", st, 50, 200);
    // Eight characters about 20 wide each, two to a line of 50, make about four lines. Breaking at
    // spaces alone would leave a single line.
    EXPECT_GT(l.lines.size(), 2u);
    // The renderer's glyphs come from the same faces: ink for letters, none for a space.
    for (uint32_t cp : {U'A', U'한'}) {
        GlyphBitmap g;
        ASSERT_TRUE(font.RasterizeGlyph(cp, 32, g)) << cp;
        EXPECT_GT(g.width, 5);
        EXPECT_LT(g.offsetY, 0);  // rises above the baseline
        // The strongest coverage has to be near full, which rules out a bitmap with nothing but
        // faint edges.
        EXPECT_GT(*std::max_element(g.coverage.begin(), g.coverage.end()), 200);
    }
    GlyphBitmap space;
    // Having no ink is not a failure: the call succeeds and the empty coverage says that there is
    // nothing to draw.
    EXPECT_TRUE(font.RasterizeGlyph(' ', 32, space));
    EXPECT_TRUE(space.coverage.empty());
}

TEST_F(UIToolkitTest, MissingOrCorruptPicturesGiveAWhiteSprite) {
    test::TempDir assets("grimfield-ui-assets");
    // The directory is shared by all loading, so it is pointed at the temporary folder before the
    // first load and reset at the end of the test.
    Paths::SetAssetsDirectory(assets.path());
    {
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before anything reads it.
        std::ofstream(assets.path() / "broken.png") << "not a png";
    }
    // Two rows, so a flipped image would show.
    Texture2D picture(1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
    ASSERT_TRUE(Textures::SavePng(picture, (assets.path() / "red.png").string()));

    // The name has no extension; the load finds red.png for it.
    auto ok = Sprites::Load("red");
    EXPECT_FALSE(Textures::IsMissing(ok->texture));
    EXPECT_EQ(ok->texture->pixels(), picture.pixels());
    // One by two pixels at 100 pixels to a world unit.
    EXPECT_EQ(ok->WorldSize(), Vector2(0.01f, 0.02f));
    // Three ways to fail: no such file, a file that is no picture, and a path that leaves the
    // assets directory. Each still gives a usable sprite with a single white pixel.
    for (const char* name : {"missing.png", "broken.png", "../outside.png"}) {
        auto s = Sprites::Load(name);
        EXPECT_TRUE(Textures::IsMissing(s->texture)) << name;
        EXPECT_EQ(s->texture->pixels(), (std::vector<uint8_t>{255, 255, 255, 255})) << name;
    }
    // One error for each failed name; the picture that loaded adds none.
    EXPECT_EQ(log.Messages(LogType::Error).size(), 3u);
    Paths::ResetAssetsDirectory();
}

// Data files name pictures by address; a caller with a picture of its own needs to know when
// there is none, rather than get the white stand-in.
TEST_F(UIToolkitTest, PicturesAreFoundByAddressOrNotAtAll) {
    test::TempDir assets("grimfield-ui-addresses");
    Paths::SetAssetsDirectory(assets.path());
    std::filesystem::create_directories(assets.path() / "UI/Items");
    // The two pixels differ in each channel, so a swapped order or a lost alpha would show in the
    // comparison.
    Texture2D picture(2, 1, {10, 20, 30, 255, 40, 50, 60, 128});
    ASSERT_TRUE(Textures::SavePng(picture, (assets.path() / "UI/Items/walker.png").string()));
    std::ofstream(assets.path() / "UI/Items/broken.png") << "not a png";
    // A folder with a picture's name: the path exists, but there is no file to read.
    std::filesystem::create_directories(assets.path() / "UI/Items/folder.png");

    auto walker = Sprites::Find("UI/Items/walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->texture->pixels(), picture.pixels());
    EXPECT_EQ(walker->texture->name, "UI/Items/walker");
    // Compares the pointers: the second call hands out the same sprite, not an equal copy.
    EXPECT_EQ(Sprites::Find("UI/Items/walker"), walker) << "cached";
    EXPECT_EQ(Sprites::Find("UI/Items/walker.png")->texture->pixels(), picture.pixels()) << "an extension as it stands";

    // A warning means that nothing lies at the address, and this includes one that differs in
    // upper and lower case. An error means a file that cannot be read or an address of a form that
    // is refused: one that climbs out, starts at the root, or holds backslashes or a null
    // character. The length 17 keeps the null and the x behind it; without it the string would end
    // at "walker" and be found.
    const struct {
        std::string address;
        LogType logged;
    } misses[] = {
        {"UI/Items/runner", LogType::Warning},          {"ui/items/walker", LogType::Warning},
        {"UI/Items/folder", LogType::Warning},          {"UI/Items/walker.jpg", LogType::Warning},
        {"", LogType::Warning},                         {"UI/Items/broken", LogType::Error},
        {"../UI/Items/walker", LogType::Error},         {"/UI/Items/walker", LogType::Error},
        {"UI\\Items\\walker", LogType::Error},          {std::string("UI/Items/walker\0x", 17), LogType::Error},
    };
    for (const auto& miss : misses) {
        // Starts each address with an empty log, so the counts below belong to it alone.
        log.Clear();
        EXPECT_EQ(Sprites::Find(miss.address), nullptr) << miss.address;
        EXPECT_EQ(log.Messages(miss.logged).size(), 1u) << miss.address;
        // Asks again to show that a miss is remembered too: the answer is still null, and the
        // total over both levels stays at one message.
        EXPECT_EQ(Sprites::Find(miss.address), nullptr) << miss.address;
        EXPECT_EQ(log.Messages(LogType::Warning).size() + log.Messages(LogType::Error).size(), 1u)
            << miss.address << ": logged once";
    }
    Paths::ResetAssetsDirectory();
}

TEST_F(UIToolkitTest, UITweensAnimateAndDieWithTheirObject) {
    auto* canvas = MakeCanvas("Canvas");
    auto* go = MakeImage("Panel", canvas->transform(), 0, 0, 100, 100);
    auto* group = go->AddComponent<CanvasGroup>();
    UITweens::DOAnchorPos(RectTransform::Of(go), {100, 50}, 0.1f)->SetEase(Ease::Linear);
    UITweens::DOFade(group, 0, 0.1f)->SetEase(Ease::Linear);
    // The frames have to add up to more than the 0.1 s both tweens take. The end values are then
    // compared exactly, so a tween must finish on its target and not just near it.
    Run(12);
    EXPECT_EQ(RectTransform::Of(go)->anchoredPosition(), Vector2(100, 50));
    EXPECT_EQ(group->alpha(), 0);
    // Lasts 1 s, so it is still running when its object is destroyed on the next line.
    UITweens::DOFade(go->GetComponent<Image>(), 0, 1);
    Object::Destroy(go);
    Run(3);  // no access to the destroyed image
    // The tween is gone from the list of running ones, not merely idle with a dead target.
    EXPECT_EQ(Tweens::TotalPlaying(), 0);
}

}  // namespace
}  // namespace engine::ui
