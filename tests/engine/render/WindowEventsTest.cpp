// The window as the one reader of SDL's events: each reaches the window, the debug overlay and
// the input snapshot once, whenever it arrives.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/Input.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Offscreen.h"

namespace engine {
namespace {

constexpr int kW = 640, kH = 480;

class WindowEventsTest : public test::EngineTest {
protected:
    void SetUp() override {
        std::string why;
        window_ = engine::test::OpenOffscreen(kW, kH, why);
        if (!window_) GTEST_SKIP() << "off-screen GL is not available here: " << why;
        if (!RendererModule::Get().hasContext()) GTEST_SKIP() << "the GL backend did not start";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        DebugOverlay::SetVisible(false);
        window_.reset();
    }
    static void Key(SDL_Keycode sym, SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
    }
    // One frame as the app runs it: the window reads, then the engine steps.
    void Frame() {
        window_->PollEvents();
        Step();
    }

    std::unique_ptr<Window> window_;
};

// F3 pressed after the window's read (while the loop waits for the frame's end) used to be
// taken by the input module at the step and never reached the window.
TEST_F(WindowEventsTest, AKeyArrivingBeforeTheStepStillReachesTheWindowAndTheSnapshot) {
    Frame();
    Key(SDLK_F3, SDL_SCANCODE_F3, true);  // after the read, before the step
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::F3)) << "taken before the window saw it";
    EXPECT_FALSE(DebugOverlay::visible());
    Frame();
    EXPECT_TRUE(DebugOverlay::visible());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F3));
    Key(SDLK_F3, SDL_SCANCODE_F3, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::F3));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::F3)) << "each event reaches the snapshot once";
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::F3));
    EXPECT_TRUE(DebugOverlay::visible()) << "one press toggles once";
}

}  // namespace
}  // namespace engine
