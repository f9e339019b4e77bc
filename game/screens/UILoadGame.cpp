// The loading screen's progress, texts and tip.
#include "game/screens/UILoadGame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "game/screens/ScreenText.h"

namespace game {

void UILoadGame::Awake() {
    RegisterInstance();
    if (!anim) anim = GetComponent<UIAnimation>();
}

UIAnimStatus UILoadGame::Status() {
    UILoadGame* s = instance.Get();
    return s && s->anim ? s->anim->Status() : UIAnimStatus::IsHide;
}

std::string UILoadGame::NextTip() {
    // An empty list yields an empty tip, which also keeps the modulo below from dividing by zero.
    // With three keys the index runs 0, 1, 2 and then wraps to 0.
    if (tipKeys.empty()) return {};
    // In turn, so no two loads in a row show the same tip; the game's random numbers stay as they are.
    const std::string& key = tipKeys[tipIndex_++ % tipKeys.size()];
    return ScreenText(key, "");
}

// With no registered screen this returns at once and actionOnDone never runs; the same holds when
// the screen has no animation.
void UILoadGame::Init(bool show, UICallback actionOnDone) {
    UILoadGame* s = instance.Get();
    if (!s) return;
    if (!show) {
        if (s->anim) s->anim->Hide(std::move(actionOnDone));
        return;
    }
    engine::TransformTweens::DOScale(s->transform(), 1.0f, 0.25f)->SetUpdate(true);
    // Cleared before the show animation starts, so the values of the previous load are not seen
    // again.
    ResetView();
    if (s->tipLabel) s->tipLabel->SetText(s->NextTip());
    if (s->anim) s->anim->Show(nullptr, std::move(actionOnDone), true);
}

void UILoadGame::Apply(float value) {
    if (imageTimer) imageTimer->SetFillAmount(value);
    const int percent = static_cast<int>(std::floor(value * 100));
    if (percentLabel && percent <= 99) percentLabel->SetText(std::to_string(percent));
    if (processSlider) processSlider->SetValue(value);
}

// The two static progress values are updated even when no screen is registered; only the drawing
// needs one. With start 0.5, end 1 and process 0.5 the progress becomes 0.75 and the label reads
// 75. A process of exactly -1 ignores start and end.
void UILoadGame::Process(float start, float end, float process, const std::string& status) {
    UILoadGame* s = instance.Get();
    lastProcess = currentProcess;
    currentProcess = process == -1 ? currentProcess + 0.01f : start + (end - start) * process;
    if (currentProcess < 0 || !s) return;
    if (s->imageTimer) s->imageTimer->SetFillAmount(currentProcess);
    const int percent = static_cast<int>(std::floor(currentProcess * 100));
    if (s->percentLabel && percent <= 99) s->percentLabel->SetText(std::to_string(percent));
    // An empty status writes the default text, so a line set through SetStatus lasts only until
    // the next call here.
    if (s->statusLabel)
        s->statusLabel->SetText(status.empty() ? ScreenText("load_Processing", "Processing... please wait!") : status);
    if (s->processSlider) s->processSlider->SetValue(currentProcess);
}

void UILoadGame::Hide() {
    if (UILoadGame* s = instance.Get(); s && s->anim) s->anim->Hide();
}

void UILoadGame::SetStatus(const std::string& status) {
    if (UILoadGame* s = instance.Get(); s && s->statusLabel) s->statusLabel->SetText(status);
}

void UILoadGame::SetTip(const std::string& text) {
    UILoadGame* s = instance.Get();
    if (s && s->tipLabel) s->tipLabel->SetText(text.empty() ? s->NextTip() : text);
}

void UILoadGame::ResetView() {
    currentProcess = 0;
    lastProcess = 0;
    UILoadGame* s = instance.Get();
    if (!s) return;
    if (s->imageTimer) s->imageTimer->SetFillAmount(0);
    if (s->percentLabel) s->percentLabel->SetText("0");
    if (s->statusLabel) s->statusLabel->SetText("");
    if (s->processSlider) s->processSlider->SetValue(0);
}

// The callback and status are taken by value because the coroutine outlives the call that starts
// it. At a progress of 0 or less the loop is skipped without waiting a frame.
engine::Task<> UILoadGame::DoRollBack(UICallback actionOnDone, bool autoHide, std::string status) {
    while (currentProcess > 0) {
        // Each frame takes off a tenth, but at least 0.01: 0.5 drops to 0.45, while below 0.1 the
        // fixed step takes over. Without that minimum the value would shrink ever more slowly and
        // the loop would drag on.
        currentProcess -= std::max(currentProcess * 0.1f, 0.01f);
        // Looked up again each frame, since the screen may be destroyed while the coroutine waits.
        UILoadGame* s = instance.Get();
        if (s) {
            // The last step can overshoot: 0.005 becomes -0.005, and the label then shows the "!?"
            // text.
            if (currentProcess * 100 >= 0) {
                s->Apply(currentProcess);
                // Replaces the rounded-down percent Apply has just written with the nearest one:
                // 0.456 reads 46, not 45.
                if (s->percentLabel) s->percentLabel->SetText(std::to_string(static_cast<int>(std::lround(currentProcess * 100))));
                if (s->statusLabel && !status.empty()) s->statusLabel->SetText(status);
            } else if (s->percentLabel) {
                s->percentLabel->SetText("!?");
            }
        }
        co_await engine::NextFrame{};
    }
    UILoadGame* s = instance.Get();
    // Unlike in the loop, an empty status is written too and clears the line.
    if (s && s->statusLabel) s->statusLabel->SetText(status);
    if (autoHide && s && s->anim) s->anim->Hide(std::move(actionOnDone));
}

}  // namespace game
