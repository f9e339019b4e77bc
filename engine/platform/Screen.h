#pragma once
// The screen the game draws to: size in pixels, density, safe area and orientation. The window
// sets the size when it opens and on every resize; without a window (headless runs, tests) the
// size is a fixed 1280x720 that code can change. Main thread only.

#include "engine/core/Rect.h"

namespace engine {

enum class ScreenOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation,
};

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    static constexpr float kDefaultDpi = 96.0f;
    // sleepTimeout value that keeps the display awake.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    static int width();
    static int height();
    // Dots per inch of the display; 96 where the platform does not tell.
    static float dpi();
    // The part of the screen not covered by notches or rounded corners, in pixels (y up). The
    // whole screen unless set.
    static Rect safeArea();
    // A device that reports one (or a test) sets it; otherwise it follows the size: landscape
    // left when at least as wide as tall, else portrait.
    static ScreenOrientation orientation();

    // Called by the window on resize. Sizes below 1 pixel are refused (a minimised window
    // reports 0) and the previous size is kept.
    static void SetSize(int width, int height);
    static bool fullScreen();
    // The window applies it (F11 goes through here too).
    static void SetFullScreen(bool value);

    static void SetDpi(float dpi);
    // Clipped to the screen. ResetSafeArea goes back to the whole screen.
    static void SetSafeArea(const Rect& area);
    static void ResetSafeArea();
    // Unknown goes back to following the size.
    static void SetOrientation(ScreenOrientation orientation);

    // Which orientations a rotating device may turn to.
    static bool autorotateToLandscapeLeft();
    static void SetAutorotateToLandscapeLeft(bool value);
    static bool autorotateToLandscapeRight();
    static void SetAutorotateToLandscapeRight(bool value);
    static bool autorotateToPortrait();
    static void SetAutorotateToPortrait(bool value);
    static bool autorotateToPortraitUpsideDown();
    static void SetAutorotateToPortraitUpsideDown(bool value);

    // Seconds of inactivity before the display dims; kNeverSleep keeps it on.
    static int sleepTimeout();
    static void SetSleepTimeout(int value);

    // Render-resolution factor for the renderer (1 = full resolution). Values are clamped to
    // 0.1..1.
    static float resolutionScalingFixedDPIFactor();
    static void SetResolutionScalingFixedDPIFactor(float factor);

    // Back to the headless defaults; also done when an Engine shuts down.
    static void ResetToDefaults();
};

}  // namespace engine
