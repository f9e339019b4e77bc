// Columns and grids of children, and the scroll view with its clip, on real frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "tests/support/EngineTest.h"

namespace engine::ui {
namespace {

// Sets up a 1920 x 1080 screen with one canvas. Expected rectangles are in screen coordinates with
// y growing upwards, so a child lower in a column has a smaller y.
class LayoutAndScrollTest : public test::EngineTest {
protected:
    LayoutAndScrollTest() {
        Screen::SetSize(1920, 1080);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // A rectangle centred on the screen (canvas units are pixels here).
    GameObject* Panel(const char* name, Vector2 size, Transform* parent = nullptr) {
        // Without a parent the panel goes straight under the canvas. Anchors and pivot all sit at
        // the middle, so a 400 x 600 panel spans 760..1160 by 240..840.
        GameObject* go = GameObject::Create(name, parent ? parent : canvas->transform());
        RectTransform::Of(go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
        return go;
    }
    // Returns the children in creation order, which is the order the expected rectangles are
    // listed in.
    std::vector<RectTransform*> Children(GameObject* parent, std::vector<Vector2> sizes) {
        std::vector<RectTransform*> out;
        for (size_t i = 0; i < sizes.size(); ++i) {
            GameObject* go = GameObject::Create("child" + std::to_string(i), parent->transform());
            go->AddComponent<Image>();
            auto* r = RectTransform::Of(go);
            // The off-centre pivot and the stray offset would shift the result if a layout placed
            // children by their pivot or kept their old position.
            r->Set({0, 1}, {0, 1}, {0.3f, 0.8f}, {7, -9}, sizes[i]);  // anchors the layout overrides
            out.push_back(r);
        }
        return out;
    }
    static void ExpectRects(const std::vector<RectTransform*>& children, const std::vector<Rect>& expected,
                            const std::string& what) {
        // Must be an ASSERT: the loop indexes both vectors by the same i, so a length mismatch has
        // to end the function first.
        ASSERT_EQ(children.size(), expected.size());
        for (size_t i = 0; i < children.size(); ++i) {
            const Rect r = children[i]->ScreenRect();
            EXPECT_NEAR(r.x, expected[i].x, 1e-3) << what << " child " << i;
            EXPECT_NEAR(r.y, expected[i].y, 1e-3) << what << " child " << i;
            EXPECT_NEAR(r.width, expected[i].width, 1e-3) << what << " child " << i;
            EXPECT_NEAR(r.height, expected[i].height, 1e-3) << what << " child " << i;
        }
    }
    // Submits one event and runs a frame, so its effects can be checked on return. Several calls
    // with one id make up one press, and each call costs a frame, which matters wherever speed is
    // measured.
    void Pointer(int id, Vector2 p, PointerPhase phase, Vector2 wheel = {0, 0}) {
        EventSystem::Current().Submit({id, p, phase, wheel});
        Step();
    }

    GameObject* canvas = nullptr;
};

TEST_F(LayoutAndScrollTest, AColumnPlacesItsChildrenByItsSettings) {
    // A 400 x 600 column in the middle of the screen: left 760, bottom 240, top 840; padding
    // 10 left, 20 right, 30 top, 40 bottom; spacing 5; children 100x50, 200x80, 150x60.
    struct Case {
        const char* what;
        // Runs after the children exist and before Rebuild, so each case changes just the settings
        // it names on top of the shared padding and spacing.
        std::function<void(VerticalLayoutGroup&, ContentSizeFitter&)> set;
        std::vector<Rect> expected;
    };
    // By default the first child's top is 840 - 30 = 810, so its y is 810 - 50 = 760; the next is
    // 760 - 5 - 80 = 675. Centred, the padded area has its middle at 955, 545 and the stack is 200
    // tall, so it starts at 645 and the first y is 595.
    const Case cases[] = {
        {"defaults: from the top left", [](VerticalLayoutGroup&, ContentSizeFitter&) {},
         {{770, 760, 100, 50}, {770, 675, 200, 80}, {770, 610, 150, 60}}},
        {"centred",
         [](VerticalLayoutGroup& g, ContentSizeFitter&) { g.childAlignment = TextAnchor::MiddleCenter; },
         {{905, 595, 100, 50}, {855, 510, 200, 80}, {880, 445, 150, 60}}},
        {"heights expanded, at the lower right",
         [](VerticalLayoutGroup& g, ContentSizeFitter&) {
             g.childAlignment = TextAnchor::LowerRight;
             // The padded height is 530 and the stack needs 200, so 330 is left over, 110 for each
             // child: heights 50, 80 and 60 become 160, 190 and 170. The right edge is 1160 - 20 =
             // 1140, which puts the 100 wide child at 1040.
             g.childForceExpandHeight = true;
         },
         {{1040, 650, 100, 160}, {940, 455, 200, 190}, {990, 280, 150, 170}}},
        {"spread out, not resized",
         [](VerticalLayoutGroup& g, ContentSizeFitter&) {
             g.childForceExpandHeight = true;
             // The slots are as tall as in the case above, but each child keeps its height and
             // sits at the top of its slot. The second slot spans 455..645, so the 80 tall child
             // has y 565.
             g.childControlHeight = false;
         },
         {{770, 760, 100, 50}, {770, 565, 200, 80}, {770, 390, 150, 60}}},
        {"widths filled",
         [](VerticalLayoutGroup& g, ContentSizeFitter&) {
             g.childControlWidth = true;
             // The width inside the padding is 400 - 10 - 20 = 370, and each child takes all of
             // it.
             g.childForceExpandWidth = true;
         },
         {{770, 760, 370, 50}, {770, 675, 370, 80}, {770, 610, 370, 60}}},
        {"reversed", [](VerticalLayoutGroup& g, ContentSizeFitter&) { g.reverseArrangement = true; },
         {{770, 610, 100, 50}, {770, 665, 200, 80}, {770, 750, 150, 60}}},
        {"the column fits its content",
         [](VerticalLayoutGroup&, ContentSizeFitter& f) { f.verticalFit = ContentSizeFitter::FitMode::PreferredSize; },
         {{770, 595, 100, 50}, {770, 510, 200, 80}, {770, 445, 150, 60}}},
    };
    // A new column per case keeps one case's settings out of the next. In the fitted case the
    // column shrinks to 270 about its centre at 540, so its top is 675 and the first child's y is
    // 675 - 30 - 50 = 595.
    for (const Case& c : cases) {
        GameObject* column = Panel("Column", {400, 600});
        auto* fitter = column->AddComponent<ContentSizeFitter>();
        auto* group = column->AddComponent<VerticalLayoutGroup>();
        group->padding = {10, 20, 30, 40};
        group->spacing = 5;
        auto children = Children(column, {{100, 50}, {200, 80}, {150, 60}});
        c.set(*group, *fitter);
        // Called directly, so the result can be read without running a frame.
        group->Rebuild();
        ExpectRects(children, c.expected, c.what);
        // The sum is the children, two gaps of 5 and the vertical padding 30 + 40, 270 in all. It
        // holds for the expanded cases too: the content height counts what the children ask for,
        // not the space they are given.
        EXPECT_FLOAT_EQ(group->contentHeight(), 50 + 80 + 60 + 10 + 70) << c.what;
        Object::DestroyImmediate(column);
    }

    // Rebuilt at the frame's end when the children change.
    GameObject* column = Panel("Column", {400, 600});
    // This group keeps its default settings, with no padding or spacing, so the second child's y
    // is the column's top less two heights of 50.
    auto* group = column->AddComponent<VerticalLayoutGroup>();
    auto children = Children(column, {{100, 50}, {100, 50}});
    Step();
    EXPECT_NEAR(children[1]->ScreenRect().y, 840 - 100, 1e-3);
    // No Rebuild call follows: switching a child off has to be enough for the next frame to close
    // the gap, moving the other child from 740 to 790.
    children[0]->gameObject()->SetActive(false);
    Step();
    EXPECT_NEAR(children[1]->ScreenRect().y, 840 - 50, 1e-3) << "the switched-off child leaves its place";
    EXPECT_FLOAT_EQ(group->contentHeight(), 50);
}

TEST_F(LayoutAndScrollTest, AGridFillsCellsFromItsCornerByItsConstraint) {
    // A 400 x 300 grid in the middle: left 760, top 690; cells 100x50, spacing 10 x 5, padding
    // 10 left and right, 20 top and bottom; five children.
    using G = GridLayoutGroup;
    struct Case {
        const char* what;
        std::function<void(G&, ContentSizeFitter&)> set;
        int columns, rows;
        std::vector<Vector2> corners;  // lower-left of each child
    };
    // Three cells take 3 * 100 + 2 * 10 = 320 of the 380 units inside the padding, and a fourth
    // would need 430, so five children make two rows. The first row's y is 690 - 20 - 50 = 620,
    // the second's 620 - 5 - 50 = 565.
    const Case cases[] = {
        {"as many columns as the width holds", [](G&, ContentSizeFitter&) {}, 3, 2,
         {{770, 620}, {880, 620}, {990, 620}, {770, 565}, {880, 565}}},
        {"two columns from the upper right",
         [](G& g, ContentSizeFitter&) {
             g.constraint = G::Constraint::FixedColumnCount;
             // The start corner changes the order within the block, not where the block sits. Two
             // columns still begin at 770, and the first child takes the right-hand one at 880.
             g.startCorner = G::Corner::UpperRight;
         },
         2, 3, {{880, 620}, {770, 620}, {880, 565}, {770, 565}, {880, 510}}},
        {"two rows, column by column, centred",
         [](G& g, ContentSizeFitter&) {
             g.constraint = G::Constraint::FixedRowCount;
             // Children run down a column before starting the next. The block is 320 x 105 about
             // the centre 960, 540, so it begins at x 800 with its top at 592.5, and the first
             // cell's y is 542.5.
             g.startAxis = G::Axis::Vertical;
             g.childAlignment = TextAnchor::MiddleCenter;
         },
         3, 2, {{800, 542.5f}, {800, 487.5f}, {910, 542.5f}, {910, 487.5f}, {1020, 542.5f}}},
        {"three columns from the lower left, the grid as tall as its rows",
         [](G& g, ContentSizeFitter& f) {
             g.constraint = G::Constraint::FixedColumnCount;
             g.constraintCount = 3;
             g.startCorner = G::Corner::LowerLeft;
             // The panel shrinks to two rows, one gap and the padding: 105 + 40 = 145. About the
             // centre at 540 its bottom is 467.5, so the first row, now the lower one, has y 467.5
             // + 20 = 487.5.
             f.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
         },
         3, 2, {{770, 487.5f}, {880, 487.5f}, {990, 487.5f}, {770, 542.5f}, {880, 542.5f}}},
    };
    for (const Case& c : cases) {
        GameObject* panel = Panel("Grid", {400, 300});
        auto* fitter = panel->AddComponent<ContentSizeFitter>();
        auto* grid = panel->AddComponent<G>();
        grid->cellSize = {100, 50};
        grid->spacing = {10, 5};
        grid->padding = {10, 10, 20, 20};
        // The children start at 30 x 30 and are expected at 100 x 50: the grid gives them the cell
        // size whatever they had.
        auto children = Children(panel, std::vector<Vector2>(5, {30, 30}));
        c.set(*grid, *fitter);
        grid->Rebuild();
        EXPECT_EQ(grid->columns(), c.columns) << c.what;
        EXPECT_EQ(grid->rows(), c.rows) << c.what;
        std::vector<Rect> expected;
        for (Vector2 p : c.corners) expected.emplace_back(p, Vector2(100, 50));
        ExpectRects(children, expected, c.what);
        Object::DestroyImmediate(panel);
    }
}

// A list of 20 rows of 100 units in a 400 x 300 viewport (left 760, bottom 390, top 690),
// clipped, each row a button.
class ScrollViewTest : public LayoutAndScrollTest {
protected:
    // Builds the viewport, the content and the rows, then connects the content to the scroll view.
    // Tests start from a list that is laid out and stands at its top.
    ScrollViewTest() {
        view = Panel("Viewport", {400, 300});
        view->AddComponent<Image>()->SetAlpha(0);
        view->AddComponent<RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        GameObject* list = GameObject::Create("Content", view->transform());
        content = RectTransform::Of(list);
        // Stretched along the viewport's top edge with the pivot at its own top: the content grows
        // downwards, and its anchored y is the distance scrolled, 0 at the top of the list.
        content->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
        auto* column = list->AddComponent<VerticalLayoutGroup>();
        // A column leaves widths alone unless told otherwise; with both flags each row takes the
        // content's width.
        column->childControlWidth = column->childForceExpandWidth = true;
        // Gives the content its height from the rows, 20 * 100 = 2000. Against the 300 tall
        // viewport that leaves 1700 units to scroll.
        list->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 20; ++i) {
            GameObject* row = GameObject::Create("row" + std::to_string(i), list->transform());
            row->AddComponent<Image>();
            RectTransform::Of(row)->SetSizeDelta({400, 100});
            // Captures i by value, so each row reports its own number; clicked then holds the rows
            // in the order they were clicked.
            row->AddComponent<Button>()->onClick.AddListener([this, i] { clicked.push_back(i); });
            rows.push_back(row);
        }
        scroll->content = content;
        scroll->horizontal = false;
        scroll->onValueChanged.AddListener([this](Vector2) { ++changes; });
        // The layout runs at the end of a frame. Without this step a test would start before the
        // content has its 2000 units of height.
        Step();
    }
    // Distance scrolled from the top: 0 shows row 0 first, 1700 shows the last row at the bottom
    // edge.
    float Y() const { return content->anchoredPosition().y; }
    // Presses just short of `at` and moves onto it, so the drag begins there; then moves by
    // `by` over `frames` frames.
    Vector2 Drag(Vector2 at, Vector2 by, int frames) {
        // `by` must not be zero, since its length is the divisor. For {0, -300} from the centre
        // the press lands at y 550, moves to 540, then to 440, 340 and 240 over three frames.
        const Vector2 dir = by / glm::length(by);
        Pointer(1, at - dir * 10.0f, PointerPhase::Began);
        Pointer(1, at, PointerPhase::Moved);
        for (int f = 1; f <= frames; ++f) Pointer(1, at + by * (static_cast<float>(f) / frames), PointerPhase::Moved);
        // The pointer is still down here. The caller passes this point to an Ended event, or goes
        // on moving to test the drag itself.
        return at + by;
    }

    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<GameObject*> rows;
    std::vector<int> clicked;
    // Counts events from the fixture's setup on, so a test that checks a number sets it to zero
    // first.
    int changes = 0;
    const Vector2 centre{960, 540};
};

TEST_F(ScrollViewTest, ClampedDragsStopAtTheEdgesAndTheNormalizedPositionFollows) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    EXPECT_NEAR(content->rect().height, 2000, 1e-3);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1) << "starts at the top";
    // The inner Drag runs first and returns the release point. The finger moves up by 5000, but
    // the content stops at its limit of 2000 - 300 = 1700.
    Pointer(1, Drag(centre, {0, 5000}, 10), PointerPhase::Ended);  // far past the bottom of the list
    EXPECT_NEAR(Y(), 1700, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5);
    Run(30);
    EXPECT_NEAR(Y(), 1700, 1e-3) << "no glide past the edge";
    // Released after a move back of 300 from the limit, which leaves the content at 1400 with
    // speed for the next check to cancel.
    const Vector2 end = Drag(centre, {0, -300}, 3);
    EXPECT_NEAR(Y(), 1400, 1e-3) << "the content follows the finger";
    Pointer(1, end, PointerPhase::Ended);

    // Normalized 1 is the top and 0 the bottom, so 0.5 means (1 - 0.5) * 1700 = 850.
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(Y(), 850, 1e-3);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0) << "set by code: the glide stops";
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.5f, 1e-5);
}

TEST_F(ScrollViewTest, ElasticPullsPastTheEdgeGiveWayAndSpringBack) {
    // The movement type is left at its default, which has to be the elastic one for this test to
    // pass.
    const Vector2 end = Drag(centre, {0, -200}, 4);  // pulling the top of the list down
    EXPECT_LT(Y(), -20);
    EXPECT_GT(Y(), -200) << "a rubber band: less than the finger moved";
    Pointer(1, end, PointerPhase::Ended);
    // The spring needs time to bring the content back; the speed must then be exactly zero, while
    // the position may be off by half a unit.
    Run(60);
    EXPECT_NEAR(Y(), 0, 0.5f);
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
}

TEST_F(ScrollViewTest, AFlickGlidesOnAndComesToRest) {
    // Starts at (1 - 0.8) * 1700 = 340, so the drag of 150 ends at 490, with 1210 units left to
    // glide before the bottom edge.
    scroll->SetVerticalNormalizedPosition(0.8f);
    Step();
    const float start = Y();
    const Vector2 end = Drag(centre, {0, 150}, 3);  // 50 units a frame
    EXPECT_NEAR(Y() - start, 150, 1e-3);
    Pointer(1, end, PointerPhase::Ended);
    // Read after the release frame, so the distance checked below is pure gliding.
    const float letGo = Y();
    EXPECT_GT(scroll->velocity().y, 1000) << "the finger's speed, smoothed";
    Run(5);
    EXPECT_GT(Y(), letGo + 50) << "still gliding";
    // Long enough for the glide to die out. The speed must reach exactly zero, or the position
    // would go on creeping and raising change events.
    Run(600);
    EXPECT_EQ(scroll->velocity().y, 0);
    const float rest = Y();
    changes = 0;
    Run(10);
    EXPECT_EQ(Y(), rest);
    EXPECT_EQ(changes, 0) << "no change events while it stands still";
}

TEST_F(ScrollViewTest, TheWheelScrollsWhereThePointerIs) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    changes = 0;
    // One notch of -1 moves the content by 40 units, and the single event raises a single change.
    Pointer(-1, centre, PointerPhase::Scroll, {0, -1});  // towards the user: further down the list
    EXPECT_NEAR(Y(), 40, 1e-3);
    EXPECT_EQ(changes, 1);
    // Three notches up would be 120 units from 40, which ends at -80; the clamp holds it at 0.
    Pointer(-1, centre, PointerPhase::Scroll, {0, 3});
    EXPECT_NEAR(Y(), 0, 1e-3) << "clamped at the top";
    // Scrolling down from the top would give 40 if the view took the event, so an unchanged 0
    // shows that it did not.
    Pointer(-1, {100, 100}, PointerPhase::Scroll, {0, -1});  // outside the view
    EXPECT_NEAR(Y(), 0, 1e-3);
}

TEST_F(ScrollViewTest, RowsOutsideTheViewportTakeNoHitsAndASwipeClicksNothing) {
    // Row 2 spans 490..390 on the screen, row 3 390..290: below the viewport's bottom edge.
    EXPECT_EQ(EventSystem::RaycastTop({960, 440}), rows[2]);
    EXPECT_EQ(EventSystem::RaycastTop({960, 340}), nullptr) << "row 3 lies outside the clip";
    // One unit below the viewport's bottom edge at 390, although row 3's own rectangle includes
    // this point.
    EXPECT_EQ(EventSystem::RaycastTop({960, 389}), nullptr);

    Pointer(1, {960, 640}, PointerPhase::Began);  // on row 0
    Pointer(1, {960, 640}, PointerPhase::Ended);
    EXPECT_EQ(clicked, std::vector<int>{0});
    // Pressed at 630 and moved up to 670, all within row 0's span of 590..690. A button that kept
    // the press would therefore see a release over itself and click.
    Drag({960, 640}, {0, 30}, 3);  // a swipe that starts and ends on row 0
    Pointer(1, {960, 640}, PointerPhase::Moved);
    EXPECT_TRUE(scroll->dragging());
    Pointer(1, {960, 640}, PointerPhase::Ended);
    // Still the one click from the tap above: once a drag begins, the press no longer belongs to
    // the row.
    EXPECT_EQ(clicked, std::vector<int>{0}) << "the scroll view took the pointer over";
    EXPECT_FALSE(scroll->dragging());
}

}  // namespace
}  // namespace engine::ui
