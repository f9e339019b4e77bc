// A remembered window opens where and as large as it was left, within the displays there are.
#include <gtest/gtest.h>

#include "engine/platform/Preferences.h"
#include "engine/render/Window.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using K = WindowGeometryKeys;

// Each test writes a geometry into the preference store, opens a window and reads the store back,
// so the store is both the input and the place where results show.
class WindowGeometryTest : public test::EngineTest {
protected:
    // An off-screen window (no display needed) that remembers like a real one.
    std::unique_ptr<Window> Open() {
        WindowDef def;
        def.width = 400;
        def.height = 300;
        def.offscreen = true;
        def.rememberGeometry = true;
        // A null window leaves the reason in why_, and the tests then skip instead of failing,
        // since off-screen rendering depends on the machine.
        return Window::Open(def, &why_);
    }
    // Writes position and size but not the full-screen key, so a test can tell from that key
    // whether SaveGeometry wrote anything.
    static void Remember(int x, int y, int width, int height) {
        Preferences::SetInt(K::kX, x);
        Preferences::SetInt(K::kY, y);
        Preferences::SetInt(K::kWidth, width);
        Preferences::SetInt(K::kHeight, height);
    }
    std::string why_;
};

TEST_F(WindowGeometryTest, SizeAndPositionComeBackAndAreKept) {
    struct Case {
        const char* what;
        int x, y, width, height;
        int wantX, wantY, wantWidth, wantHeight;  // wantX -1: centred
    };
    const Case cases[] = {
        {"as left", 30, 40, 500, 320, 30, 40, 500, 320},
        {"off every display", 90000, -90000, 500, 320, -1, -1, 500, 320},
        {"absurd position", 2000000000, 2000000000, 500, 320, -1, -1, 500, 320},
        {"too small", 30, 40, 10, -5, 30, 40, 400, 300},
    };
    // Remember overwrites all four values at the start of each pass, so what the previous case
    // saved does not leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Remember(c.x, c.y, c.width, c.height);
        auto window = Open();
        if (!window) GTEST_SKIP() << "off-screen GL is not available here: " << why_;
        // Saving straight after opening writes back the geometry the window really took. For "too
        // small", 10 x -5 goes in and the definition's 400 x 300 comes out, while the position 30,
        // 40 is kept.
        window->SaveGeometry();
        EXPECT_EQ(Preferences::GetInt(K::kWidth), c.wantWidth);
        EXPECT_EQ(Preferences::GetInt(K::kHeight), c.wantHeight);
        if (c.wantX >= 0) {
            EXPECT_EQ(Preferences::GetInt(K::kX), c.wantX);
            EXPECT_EQ(Preferences::GetInt(K::kY), c.wantY);
        } else {
            // The centred position depends on the display, so the test just checks that the huge
            // remembered coordinate is gone: 90000 and 2000000000 both lie far beyond 10000.
            EXPECT_LT(std::abs(Preferences::GetInt(K::kX)), 10000);
            EXPECT_LT(std::abs(Preferences::GetInt(K::kY)), 10000);
        }
        EXPECT_EQ(Preferences::GetInt(K::kFullScreen, -1), 0);
    }
}

TEST_F(WindowGeometryTest, AWindowThatDoesNotRememberLeavesTheStoreAlone) {
    Remember(30, 40, 500, 320);
    WindowDef def;
    def.offscreen = true;
    auto window = Window::Open(def, &why_);
    if (!window) GTEST_SKIP() << "off-screen GL is not available here: " << why_;
    EXPECT_EQ(window->width(), 1280);  // the definition's size, not the remembered one
    window->SaveGeometry();
    EXPECT_EQ(Preferences::GetInt(K::kWidth), 500);
    // The 500 above could also be an unchanged value saved again; the absent full-screen key shows
    // that nothing was written.
    EXPECT_FALSE(Preferences::HasKey(K::kFullScreen));
}

}  // namespace
}  // namespace engine
