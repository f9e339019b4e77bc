// The screen's state: size, density, safe area, orientation and display settings.
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Keeps one process-wide set of screen values that the static Screen methods read and write.
// Setters only store, some after a range check, and nothing here touches a window or display. The
// safe area and orientation are worked out against the current size when read, so they follow a
// resize without being set again. A reset assigns a freshly built struct, so a new field needs its
// default as an initialiser here.
struct ScreenState {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = Screen::kDefaultDpi;
    bool fullScreen = false;
    // Empty means the whole screen. The rectangle is kept as given and clipped on each read, so
    // growing the screen again brings back parts that a smaller size had cut off.
    std::optional<Rect> safeArea;
    ScreenOrientation orientation = ScreenOrientation::Unknown;
    bool rotateLandscapeLeft = true;
    bool rotateLandscapeRight = true;
    bool rotatePortrait = true;
    bool rotatePortraitUpsideDown = true;
    int sleepTimeout = Screen::kSystemSetting;
    float dpiFactor = 1.0f;
};

// A function-local static is built on first use, so the state is ready even when another file's
// static initialiser asks for it.
ScreenState& S() {
    static ScreenState state;
    return state;
}

ResetHook resetScreen{[] { Screen::ResetToDefaults(); }};

}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }

Rect Screen::safeArea() {
    const auto& s = S();
    Rect whole(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
    if (!s.safeArea) return whole;
    const Rect& a = *s.safeArea;
    float x0 = std::clamp(a.xMin(), 0.0f, whole.width), y0 = std::clamp(a.yMin(), 0.0f, whole.height);
    // The lower bound is x0 rather than 0, so the right edge never falls left of the left edge. On
    // a 1280 wide screen an area from x 1400 to 1500 becomes 1280 to 1280: zero width, not
    // negative.
    float x1 = std::clamp(a.xMax(), x0, whole.width), y1 = std::clamp(a.yMax(), y0, whole.height);
    return Rect::MinMax(x0, y0, x1, y1);
}

ScreenOrientation Screen::orientation() {
    const auto& s = S();
    if (s.orientation != ScreenOrientation::Unknown) return s.orientation;
    return s.width >= s.height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

void Screen::SetSize(int width, int height) {
    // One bad dimension refuses both, so width and height always change as a pair.
    if (width < 1 || height < 1) {
        Debug::LogWarning("[Screen] Ignored a screen size of " + std::to_string(width) + "x" + std::to_string(height) +
                          "; keeping " + std::to_string(S().width) + "x" + std::to_string(S().height) + ".");
        return;
    }
    S().width = width;
    S().height = height;
}

bool Screen::fullScreen() { return S().fullScreen; }
void Screen::SetFullScreen(bool value) { S().fullScreen = value; }

void Screen::SetDpi(float dpi) {
    // Written as a negated comparison because NaN fails dpi > 0 and is caught with zero and
    // negatives; infinity passes that test and needs the second one.
    if (!(dpi > 0) || !std::isfinite(dpi)) {
        Debug::LogWarning("[Screen] Ignored a screen density of " + std::to_string(dpi) + " dpi.");
        return;
    }
    S().dpi = dpi;
}

void Screen::SetSafeArea(const Rect& area) { S().safeArea = area; }
void Screen::ResetSafeArea() { S().safeArea.reset(); }
void Screen::SetOrientation(ScreenOrientation orientation) { S().orientation = orientation; }

bool Screen::autorotateToLandscapeLeft() { return S().rotateLandscapeLeft; }
void Screen::SetAutorotateToLandscapeLeft(bool value) { S().rotateLandscapeLeft = value; }
bool Screen::autorotateToLandscapeRight() { return S().rotateLandscapeRight; }
void Screen::SetAutorotateToLandscapeRight(bool value) { S().rotateLandscapeRight = value; }
bool Screen::autorotateToPortrait() { return S().rotatePortrait; }
void Screen::SetAutorotateToPortrait(bool value) { S().rotatePortrait = value; }
bool Screen::autorotateToPortraitUpsideDown() { return S().rotatePortraitUpsideDown; }
void Screen::SetAutorotateToPortraitUpsideDown(bool value) { S().rotatePortraitUpsideDown = value; }

int Screen::sleepTimeout() { return S().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { S().sleepTimeout = value; }

float Screen::resolutionScalingFixedDPIFactor() { return S().dpiFactor; }
void Screen::SetResolutionScalingFixedDPIFactor(float factor) {
    // std::clamp would let NaN through, so non-finite input becomes full resolution first. That
    // includes negative infinity, which gives 1 and not 0.1.
    if (!std::isfinite(factor)) factor = 1.0f;
    S().dpiFactor = std::clamp(factor, 0.1f, 1.0f);
}

void Screen::ResetToDefaults() { S() = ScreenState{}; }

}  // namespace engine
