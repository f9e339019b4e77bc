#pragma once
// The game clock. Written by the frame loop (Engine::Step), read by everyone.

namespace engine {

class Time {
public:
    // Inside FixedUpdate these read the fixed step, as the platform does.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float timeSinceLevelLoad();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float fixedTime();
    static bool inFixedTimeStep();
    static int frameCount();

    static float timeScale();
    // Negative values are refused (kept at the previous value) with a warning.
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);

private:
    friend class Engine;
    friend struct EngineAccess;
    struct State {
        double deltaTime = 0;
        double unscaledDeltaTime = 0;
        double time = 0;
        double unscaledTime = 0;
        double levelLoadTime = 0;
        double realtime = 0;
        double fixedTime = 0;
        double fixedAccumulator = 0;
        bool inFixedStep = false;
        int frameCount = 0;
        float timeScale = 1.0f;
        float fixedDeltaTime = 0.02f;
        float maximumDeltaTime = 1.0f / 3.0f;
    };
    static State state_;
};

class Application {
public:
    // -1 means the platform default (no cap headless, display rate in a window).
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool isPlaying();
    static bool isFocused();
    // Asks the loop driver to stop after the current frame.
    static void Quit();
    static bool quitRequested();
    static const char* version();

private:
    friend class Engine;
    struct State {
        int targetFrameRate = -1;
        bool isPlaying = false;
        bool isFocused = true;
        bool quitRequested = false;
    };
    static State state_;
};

class QualitySettings {
public:
    static int vSyncCount();
    static void SetVSyncCount(int count);

private:
    friend class Engine;
    static int vSyncCount_;
};

}  // namespace engine
