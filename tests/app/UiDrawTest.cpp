// UI canvases drawn over the world, off screen, checked by pixels.
#include <gtest/gtest.h>

#include "app/UiDraw.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Offscreen.h"

namespace app {
namespace {

using namespace engine;
using ui::RectTransform;

// Off-screen window size in pixels. The sample points below are worked out from it: its middle is
// x = 100, y = 60, and changing either number moves the edges that the fixed coordinates test.
constexpr int kW = 200, kH = 120;

// Fixture for pixel tests. SetUp gives a test a window, a tagged camera and one canvas; the test
// adds objects, calls Frame to render and read back the picture, then looks at single pixels
// through At. Without a new Frame, At still shows the previous picture.
class UiDrawTest : public test::EngineTest {
protected:
    void SetUp() override {
        std::string why;
        window_ = engine::test::OpenOffscreen(kW, kH, why);
        // A skip in SetUp also keeps the test body from running, so the tests can take for granted
        // that the window, camera and canvas exist.
        if (!window_) GTEST_SKIP() << "off-screen GL is not available here: " << why;
        engine().Module<UiDrawModule>();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        // Black means that a pixel with light in it was drawn by the test's own objects, which the
        // counting loops below rely on.
        cam->AddComponent<Camera>()->SetBackgroundColor(Color::Black());
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<ui::Canvas>();
    }
    void TearDown() override { window_.reset(); }

    // One point serves as both anchors and the pivot, so that point of the image sits on the same
    // point of the parent. With {1, 1} and 50 x 30 on the 200 x 120 canvas it covers x 150..199
    // and y 0..29 from the top.
    ui::Image* MakeImage(GameObject* parent, Vector2 anchor, Vector2 size, Color color) {
        GameObject* go = GameObject::Create("Image", parent->transform());
        auto* img = go->AddComponent<ui::Image>();
        img->SetColor(color);
        RectTransform::Of(go)->Set(anchor, anchor, anchor, {0, 0}, size);
        return img;
    }
    // x, y from the top-left.
    std::array<int, 3> At(int x, int y) {
        // Rows are stored from the top, four bytes a pixel: At(1, 2) starts at byte (2 * 200 + 1)
        // * 4 = 1604. Nothing checks the range, so Frame must have run first and x, y must lie
        // inside the window.
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    void Frame() {
        Step();
        int w, h;
        pixels_ = RendererModule::Get().ReadPixels(w, h);
        // At multiplies by kW to find a row, so a picture of another width would be read askew.
        ASSERT_EQ(w, kW);
    }

    std::unique_ptr<Window> window_;
    GameObject* canvas_ = nullptr;
    std::vector<uint8_t> pixels_;
};

TEST_F(UiDrawTest, AnImageAnchoredTopRightCoversThatCorner) {
    ASSERT_EQ(Screen::width(), kW);
    MakeImage(canvas_, {1, 1}, {50, 30}, Color::Red());
    Frame();
    // The samples lie close to the edges on both sides: the image starts at x = 150, so 152 is red
    // and 147 black; it ends above y = 30, so 28 is red and 33 black.
    EXPECT_EQ(At(kW - 2, 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(At(kW - 48, 28), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(At(kW - 53, 1), (std::array<int, 3>{0, 0, 0}));   // left of it
    EXPECT_EQ(At(kW - 2, 33), (std::array<int, 3>{0, 0, 0}));   // below it
    EXPECT_EQ(At(1, kH - 2), (std::array<int, 3>{0, 0, 0}));    // the opposite corner
}

TEST_F(UiDrawTest, CanvasOrderSiblingOrderGroupAlphaAndFill) {
    // Two overlapping images in the centre: the later sibling draws on top.
    MakeImage(canvas_, {0.5f, 0.5f}, {40, 40}, Color::Red());
    MakeImage(canvas_, {0.5f, 0.5f}, {20, 20}, Color::Green());
    // A second canvas with a lower order is drawn first, so below.
    GameObject* under = GameObject::Create("Under");
    // This canvas is created after the first one, so the blue square staying underneath shows that
    // the order value decides, not the order of creation.
    under->AddComponent<ui::Canvas>()->sortingOrder = -1;
    MakeImage(under, {0.5f, 0.5f}, {80, 80}, Color::Blue());
    // A half-transparent group at the left, and a half-filled bar at the bottom.
    GameObject* faded = GameObject::Create("Faded", canvas_->transform());
    // The group has to span the canvas, so that the anchor {0, 0.5} of its child means the left
    // edge of the screen: x 0..19, y 50..69.
    RectTransform::Of(faded)->Stretch();
    faded->AddComponent<ui::CanvasGroup>()->SetAlpha(0.5f);
    MakeImage(faded, {0, 0.5f}, {20, 20}, Color::White());
    ui::Image* bar = MakeImage(canvas_, {0.5f, 0}, {100, 10}, Color::White());
    bar->type = ui::Image::Type::Filled;
    bar->SetFillAmount(0.5f);
    Frame();
    // The squares are nested: green x 90..109, red 80..119, blue 60..139. The samples at x = 100,
    // 85 and 70 therefore each meet a different top layer.
    EXPECT_EQ(At(kW / 2, kH / 2), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(At(kW / 2 - 15, kH / 2), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(At(kW / 2 - 30, kH / 2), (std::array<int, 3>{0, 0, 255}));
    auto grey = At(5, kH / 2);
    // White at alpha 0.5 over black gives 255 * 0.5 = 127.5; the tolerance takes up rounding.
    EXPECT_NEAR(grey[0], 128, 3);
    // The bar spans x 50..149 and its fill starts from the left, so half of it ends at x = 100: 60
    // is lit and 140 is not.
    EXPECT_EQ(At(kW / 2 - 40, kH - 3)[0], 255);  // the filled half
    EXPECT_EQ(At(kW / 2 + 40, kH - 3)[0], 0);    // the empty half
}

TEST_F(UiDrawTest, AClipCutsWhatLiesBelowItToItsRectangle) {
    // A 60 x 40 window in the middle (70..130 across, 40..80 down from the top) over a 120 x 100
    // picture whose left half is red and right half green, shifted up by 20.
    GameObject* window = GameObject::Create("Window", canvas_->transform());
    RectTransform::Of(window)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 40});
    window->AddComponent<ui::RectMask2D>();
    ui::Image* left = MakeImage(window, {0.5f, 0.5f}, {60, 100}, Color::Red());
    // Positions count from the window's centre with y up. The red half is centred on x = 70, y =
    // 40 of the screen and covers x 40..99 down to y = 89; the green one covers x 100..159.
    RectTransform::Of(left->gameObject())->SetAnchoredPosition({-30, 20});
    ui::Image* right = MakeImage(window, {0.5f, 0.5f}, {60, 100}, Color::Green());
    RectTransform::Of(right->gameObject())->SetAnchoredPosition({30, 20});
    Frame();
    EXPECT_EQ(At(100, 60), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(At(90, 78), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(At(90, 42), (std::array<int, 3>{255, 0, 0}));
    // The four black samples all lie inside one of the pictures, so it is the clip that makes them
    // black and not a gap in what is drawn.
    EXPECT_EQ(At(90, 35), (std::array<int, 3>{0, 0, 0})) << "above the window";
    EXPECT_EQ(At(90, 85), (std::array<int, 3>{0, 0, 0})) << "below it";
    EXPECT_EQ(At(65, 60), (std::array<int, 3>{0, 0, 0})) << "left of it";
    EXPECT_EQ(At(135, 60), (std::array<int, 3>{0, 0, 0})) << "right of it";
    EXPECT_EQ(At(128, 60), (std::array<int, 3>{0, 255, 0}));

    // Switched off, the pictures show whole.
    window->GetComponent<ui::RectMask2D>()->SetEnabled(false);
    Frame();
    EXPECT_EQ(At(90, 35), (std::array<int, 3>{255, 0, 0}));
}

// A radial 360 fill at a quarter lights a quarter of a disc picture, in the quarter its origin
// and direction give (from the bottom, clockwise: the lower left).
TEST_F(UiDrawTest, ARadialFillAtAQuarterLightsAQuarterOfItsDisc) {
    const int n = 64;
    // All zero, so the pixels outside the disc stay fully transparent and do not count as lit.
    std::vector<uint8_t> rgba(static_cast<size_t>(n * n * 4), 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The half pixel measures from pixel centres, which makes the disc symmetric: x = 0
            // gives -31.5 and x = 63 gives 31.5.
            const float dx = static_cast<float>(x) + 0.5f - n / 2.0f, dy = static_cast<float>(y) + 0.5f - n / 2.0f;
            if (dx * dx + dy * dy <= (n / 2.0f) * (n / 2.0f))
                for (int c = 0; c < 4; ++c) rgba[static_cast<size_t>((y * n + x) * 4 + c)] = 255;
        }
    auto disc = Texture2D::Create(n, n, std::move(rgba));
    // Point sampling keeps the disc's edge hard when 64 texels are stretched over 80 pixels, so
    // that counting lit pixels is a fair measure of area.
    disc->filterMode = FilterMode::Point;
    ui::Image* ring = MakeImage(canvas_, {0.5f, 0.5f}, {80, 80}, Color::White());
    ring->SetSprite(Sprite::Create(disc));
    // Returns the number of lit pixels and writes to its argument how many of them lie in the
    // lower left quarter. At counts y downwards, so the lower half is y >= kH / 2.
    auto lit = [&](int& lowerLeft) {
        int count = 0;
        lowerLeft = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (At(x, y)[0] > 128) {
                    ++count;
                    lowerLeft += x < kW / 2 && y >= kH / 2;
                }
        return count;
    };
    int ll = 0;
    Frame();
    const int whole = lit(ll);
    // The area of a disc of radius 40 is about 5027 pixels; 150 allows for its stepped edge.
    EXPECT_NEAR(whole, 3.14159 * 40 * 40, 150);
    ring->type = ui::Image::Type::Filled;
    ring->fillMethod = ui::Image::FillMethod::Radial360;
    ring->fillOrigin = ui::Image::Bottom360;
    ring->SetFillAmount(0.25f);
    Frame();
    const int quarter = lit(ll);
    EXPECT_NEAR(quarter, whole / 4.0, whole * 0.02);
    EXPECT_GT(ll, quarter * 0.97) << "the lower left quarter";
    ring->fillClockwise = false;
    Frame();
    // This call also refreshes ll, so it must come before the check on ll below.
    EXPECT_NEAR(lit(ll), whole / 4.0, whole * 0.02);
    EXPECT_LT(ll, quarter * 0.03) << "now the lower right";
    ring->SetFillAmount(0);
    Frame();
    EXPECT_EQ(lit(ll), 0);
}

// A picture twice as wide as tall keeps its proportions in a wider or a taller rectangle.
TEST_F(UiDrawTest, APreserveAspectImageKeepsItsProportions) {
    auto sprite = Sprite::Create(Texture2D::Solid(40, 20, Color::Red()));
    struct Case {
        Vector2 rect;
        bool preserve;
        int width, height;  // of the red area
    };
    // In 120 x 30 the height is the limit, so the 2:1 picture becomes 60 x 30; in 40 x 80 the
    // width is the limit, giving 40 x 20. Without preserving it fills the rectangle.
    for (Case c : {Case{{120, 30}, true, 60, 30}, Case{{120, 30}, false, 120, 30}, Case{{40, 80}, true, 40, 20}}) {
        SCOPED_TRACE(testing::Message() << c.rect.x << " x " << c.rect.y << (c.preserve ? " preserving" : ""));
        GameObject* holder = GameObject::Create("Holder", canvas_->transform());
        ui::Image* img = MakeImage(holder, {0.5f, 0.5f}, c.rect, Color::White());
        img->SetSprite(sprite);
        img->preserveAspect = c.preserve;
        Frame();
        // The bounds start inside out, so the first red pixel sets all four. With no red at all
        // the sizes come out negative and the checks fail.
        int minX = kW, maxX = -1, minY = kH, maxY = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (At(x, y)[0] > 200) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        EXPECT_EQ(maxX - minX + 1, c.width);
        EXPECT_EQ(maxY - minY + 1, c.height);
        // A centred area leaves equal margins: 60 wide covers 70..129, and 70 + 129 + 1 = 200.
        EXPECT_EQ(minX + maxX + 1, kW) << "centred";
        EXPECT_EQ(minY + maxY + 1, kH);
        Object::Destroy(holder);
        // A frame lets the destruction take effect, so this picture cannot widen the bounds
        // measured in the next case.
        Step();
    }
}

TEST_F(UiDrawTest, TextDrawsGlyphsInItsColour) {
    if (!ui::Font::Default().HasAnyFace()) GTEST_SKIP() << "no font file on this machine";
    GameObject* go = GameObject::Create("Label", canvas_->transform());
    auto* text = go->AddComponent<ui::Text>();
    RectTransform::Of(go)->Stretch();
    text->SetText("<color=#FF0000>MMMM</color>");
    text->SetFontSize(40);
    text->SetColor(Color::White());
    Frame();
    int red = 0, other = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            auto p = At(x, y);
            // Red glyphs on black keep green at 0 even on their soft edges. A green value above 40
            // would mean that the white base colour, or the tag itself, was drawn.
            if (p[0] > 200 && p[1] < 40) ++red;
            else if (p[1] > 40) ++other;
        }
    EXPECT_GT(red, 200);
    EXPECT_EQ(other, 0);
}

TEST_F(UiDrawTest, TextMeshDrawsInTheWorldInFrontOfTheCamera) {
    if (!ui::Font::Default().HasAnyFace()) GTEST_SKIP() << "no font file on this machine";
    GameObject* go = GameObject::Create("Damage");
    go->transform()->SetPosition({0, 0, 5});
    auto* t = go->AddComponent<TextMesh>();
    t->SetText("88");
    t->SetColor(Color::Green());
    t->SetCharacterSize(2);
    Frame();
    int green = 0, left = 0, right = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (At(x, y)[1] > 200) {
                ++green;
                (x < kW / 2 ? left : right)++;
            }
    EXPECT_GT(green, 100);
    // Anchored at its middle: both digits, either side of the centre.
    EXPECT_GT(left, green / 4);
    EXPECT_GT(right, green / 4);
    // Behind the camera: nothing.
    go->transform()->SetPosition({0, 0, -5});
    Frame();
    green = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) green += At(x, y)[1] > 200;
    EXPECT_EQ(green, 0);
}

// Laid out once for its text, a mesh still follows a new text and a new colour at once.
TEST_F(UiDrawTest, ATextMeshFollowsItsTextAndColourFrameByFrame) {
    if (!ui::Font::Default().HasAnyFace()) GTEST_SKIP() << "no font file on this machine";
    GameObject* go = GameObject::Create("Damage");
    go->transform()->SetPosition({0, 0, 5});
    auto* t = go->AddComponent<TextMesh>();
    t->SetText("1");
    t->SetColor(Color::Green());
    t->SetCharacterSize(2);
    auto count = [&](int channel) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += At(x, y)[channel] > 200;
        return n;
    };
    Frame();
    const int one = count(1);
    // The later checks compare with three times this count, so it must be clearly above zero to
    // mean anything.
    ASSERT_GT(one, 20);
    t->SetText("8888");
    Frame();
    EXPECT_GT(count(1), one * 3);
    t->SetColor(Color(1, 0, 0, 1));
    Frame();
    // No green may remain: a mesh kept from the earlier layout with its old colour would show up
    // here.
    EXPECT_EQ(count(1), 0);
    EXPECT_GT(count(0), one * 3);
}

}  // namespace
}  // namespace app
