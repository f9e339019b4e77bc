// What a filled image draws of its rectangle (headless), and the rectangle a sprite keeps its
// proportions in.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "tests/support/EngineTest.h"

namespace engine::ui {
namespace {

class ImageFillTest : public test::EngineTest {
protected:
    Image* image = GameObject::Create("Image")->AddComponent<Image>();
    ImageFill Filled(Image::FillMethod method, int origin, float amount, bool clockwise = true) {
        image->type = Image::Type::Filled;
        image->fillMethod = method;
        image->fillOrigin = origin;
        image->fillClockwise = clockwise;
        image->SetFillAmount(amount);
        return image->Fill();
    }
};

// Each case: where the fill starts, how much, and two points of the unit square (0..1 from the
// bottom-left): one the fill covers, one it leaves.
TEST_F(ImageFillTest, EachMethodFillsFromItsOriginInItsDirection) {
    using M = Image::FillMethod;
    struct Case {
        M method;
        int origin;
        bool clockwise;
        float amount;
        Vector2 in, out;
    };
    const Case cases[] = {
        {M::Horizontal, Image::Left, true, 0.3f, {0.2f, 0.5f}, {0.4f, 0.5f}},
        {M::Horizontal, Image::Right, true, 0.3f, {0.8f, 0.5f}, {0.6f, 0.5f}},
        {M::Vertical, Image::Bottom, true, 0.3f, {0.5f, 0.2f}, {0.5f, 0.4f}},
        {M::Vertical, Image::Top, true, 0.3f, {0.5f, 0.8f}, {0.5f, 0.6f}},
        // Radial 90 about a corner: clockwise from the edge it sweeps first.
        {M::Radial90, Image::BottomLeft, true, 0.25f, {0.1f, 0.9f}, {0.9f, 0.1f}},
        {M::Radial90, Image::BottomLeft, false, 0.25f, {0.9f, 0.1f}, {0.1f, 0.9f}},
        {M::Radial90, Image::TopRight, true, 0.25f, {0.9f, 0.1f}, {0.1f, 0.9f}},
        // Radial 180 about an edge's middle.
        {M::Radial180, Image::Bottom180, true, 0.25f, {0.1f, 0.2f}, {0.9f, 0.2f}},
        {M::Radial180, Image::Bottom180, false, 0.25f, {0.9f, 0.2f}, {0.1f, 0.2f}},
        {M::Radial180, Image::Left180, true, 0.5f, {0.5f, 0.9f}, {0.5f, 0.1f}},
        // Radial 360 about the centre, from the origin's ray.
        {M::Radial360, Image::Bottom360, true, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}},
        {M::Radial360, Image::Bottom360, false, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}},
        {M::Radial360, Image::Top360, true, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
        {M::Radial360, Image::Left360, true, 0.25f, {0.25f, 0.75f}, {0.25f, 0.25f}},
        {M::Radial360, Image::Right360, false, 0.75f, {0.25f, 0.75f}, {0.75f, 0.25f}},
    };
    for (const Case& c : cases) {
        const ImageFill f = Filled(c.method, c.origin, c.amount, c.clockwise);
        SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin
                                        << (c.clockwise ? " clockwise " : " counter-clockwise ") << c.amount);
        EXPECT_EQ(f.isRectangle, c.method == M::Horizontal || c.method == M::Vertical);
        EXPECT_TRUE(f.Contains(c.in));
        EXPECT_FALSE(f.Contains(c.out));
        // A linear or 360 fill covers its share of the square.
        if (f.isRectangle || c.method == M::Radial360) {
            EXPECT_NEAR(f.Area(), c.amount, 1e-4f);
        }
    }
}

TEST_F(ImageFillTest, RadialFillsGrowSmoothlyFromNothingToTheWholeRectangle) {
    using M = Image::FillMethod;
    for (M method : {M::Radial90, M::Radial180, M::Radial360})
        for (int origin = 0; origin < 4; ++origin)
            for (bool cw : {true, false}) {
                SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(method) << " origin " << origin << " cw " << cw);
                EXPECT_TRUE(Filled(method, origin, 0, cw).empty());
                float last = 0;
                for (int step = 1; step < 20; ++step) {
                    const float a = Filled(method, origin, static_cast<float>(step) / 20, cw).Area();
                    EXPECT_GT(a, last);
                    last = a;
                }
                EXPECT_GT(last, 0.9f);
                const ImageFill whole = Filled(method, origin, 1, cw);
                EXPECT_TRUE(whole.isRectangle);
                EXPECT_FLOAT_EQ(whole.Area(), 1);
            }
    // An origin a method does not have reads as its first; not filled draws whole.
    EXPECT_TRUE(Filled(M::Radial360, 9, 0.25f).Contains({0.25f, 0.25f}));
    image->type = Image::Type::Simple;
    EXPECT_FLOAT_EQ(image->Fill().Area(), 1);
}

TEST_F(ImageFillTest, PreserveAspectFitsTheSpriteAlongTheShortSideAndPlacesItByThePivot) {
    image->SetSprite(Sprite::Create(Texture2D::Solid(200, 100, Color::White())));  // 2:1
    const Rect wide{10, 20, 300, 50}, tall{0, 0, 40, 200};
    EXPECT_EQ(image->DrawnRect(wide, {0.5f, 0.5f}), wide) << "only when asked";
    image->preserveAspect = true;
    EXPECT_EQ(image->DrawnRect(wide, {0.5f, 0.5f}), Rect(110, 20, 100, 50));
    EXPECT_EQ(image->DrawnRect(wide, {0, 0}), Rect(10, 20, 100, 50));
    EXPECT_EQ(image->DrawnRect(tall, {0.5f, 0.5f}), Rect(0, 90, 40, 20));
    EXPECT_EQ(image->DrawnRect(tall, {0.5f, 1}), Rect(0, 180, 40, 20));
    image->type = Image::Type::Sliced;  // sliced and tiled images fill their rectangle
    EXPECT_EQ(image->DrawnRect(wide, {0.5f, 0.5f}), wide);
}

}  // namespace
}  // namespace engine::ui
