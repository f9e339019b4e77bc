/*
 * Static accessors over shared state for the game clock, application flags and vertical sync.
 * Clock values are held as doubles and narrowed to float on return, so long sessions keep their
 * precision inside. Delta and game time switch to the fixed-step values while a fixed step runs.
 * Setters refuse or normalise out-of-range input, so readers need no checks of their own.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

Time::State Time::state_;
Application::State Application::state_;
int QualitySettings::vSyncCount_ = 1;

float Time::deltaTime() {
    return static_cast<float>(state_.inFixedStep ? state_.fixedDeltaTime : state_.deltaTime);
}
// Inside a fixed step this equals deltaTime(), whatever the time scale.
float Time::unscaledDeltaTime() {
    return static_cast<float>(state_.inFixedStep ? state_.fixedDeltaTime : state_.unscaledDeltaTime);
}
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return state_.inFixedStep ? state_.fixedTime : state_.time; }
float Time::unscaledTime() { return static_cast<float>(state_.unscaledTime); }
double Time::unscaledTimeAsDouble() { return state_.unscaledTime; }
// Subtracts as doubles before narrowing, so a short interval survives large totals. Unlike time(),
// it reads the frame clock even during a fixed step.
float Time::timeSinceLevelLoad() { return static_cast<float>(state_.time - state_.levelLoadTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(state_.realtime); }
double Time::realtimeSinceStartupAsDouble() { return state_.realtime; }
float Time::fixedTime() { return static_cast<float>(state_.fixedTime); }
bool Time::inFixedTimeStep() { return state_.inFixedStep; }
int Time::frameCount() { return state_.frameCount; }

float Time::timeScale() { return state_.timeScale; }
void Time::SetTimeScale(float scale) {
    // The negated test also catches NaN, which fails every ordered comparison; infinity needs its
    // own check.
    if (!(scale >= 0.0f) || std::isinf(scale)) {
        Debug::LogWarning("Time.timeScale must be a finite value of 0 or more; keeping the previous value.");
        return;
    }
    state_.timeScale = scale;
}
float Time::fixedDeltaTime() { return state_.fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    if (!(seconds >= 0.0001f) || std::isinf(seconds)) {
        Debug::LogWarning("Time.fixedDeltaTime must be at least 0.0001 s; keeping the previous value.");
        return;
    }
    state_.fixedDeltaTime = seconds;
}
float Time::maximumDeltaTime() { return state_.maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) {
        Debug::LogWarning("Time.maximumDeltaTime must be above 0; keeping the previous value.");
        return;
    }
    state_.maximumDeltaTime = seconds;
}

int Application::targetFrameRate() { return state_.targetFrameRate; }
// Zero and negatives collapse to -1, leaving one value for "no explicit rate".
void Application::SetTargetFrameRate(int fps) { state_.targetFrameRate = fps <= 0 ? -1 : fps; }
bool Application::isPlaying() { return state_.isPlaying; }
bool Application::isFocused() { return state_.isFocused; }
void Application::Quit() { state_.quitRequested = true; }
bool Application::quitRequested() { return state_.quitRequested; }
const char* Application::version() { return "0.1.0"; }

int QualitySettings::vSyncCount() { return vSyncCount_; }
// Clamps to 0..4: -2 becomes 0 and 7 becomes 4.
void QualitySettings::SetVSyncCount(int count) { vSyncCount_ = count < 0 ? 0 : (count > 4 ? 4 : count); }

}  // namespace engine
