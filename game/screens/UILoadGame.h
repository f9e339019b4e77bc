#pragma once
// The loading screen of a battle: a status line, the percent, a fill image and a slider that
// follow one progress value, and a tip. Every visual part is optional. Its progress only moves
// when the loading routine steps it; the percent never reads 100 (it keeps its last text from
// there). Main thread only.

#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/core/Singletons.h"
#include "game/ui/UIAnimation.h"

namespace game {

class UILoadGame : public Singleton<UILoadGame> {
public:
    engine::ui::Text* statusLabel = nullptr;
    engine::ui::Text* percentLabel = nullptr;
    engine::ui::Image* imageTimer = nullptr;
    engine::ui::Slider* processSlider = nullptr;
    UIAnimation* anim = nullptr;
    // A tip shown while loading, chosen from tipKeys (localisation keys) at each show.
    engine::ui::Text* tipLabel = nullptr;
    std::vector<std::string> tipKeys;

    static inline float currentProcess = 0;
    static inline float lastProcess = 0;

    // show: scale to 1 over 0.25 s, ResetView, then the show animation with actionOnDone at its
    // end; otherwise the hide animation with actionOnDone at its end.
    static void Init(bool show, UICallback actionOnDone = nullptr);
    // process -1 steps the progress by 0.01; otherwise it is start + (end - start) x process.
    static void Process(float start = 0, float end = 1, float process = -1, const std::string& status = "");
    static void Hide();
    static void SetStatus(const std::string& status);
    static void ResetView();
    // Shows a tip of the caller's (empty: a tip of tipKeys).
    static void SetTip(const std::string& text);
    // Runs the progress back to 0, then (autoHide) hides and runs actionOnDone.
    static engine::Task<> DoRollBack(UICallback actionOnDone, bool autoHide = true, std::string status = "");
    static UIAnimStatus Status();

    void Awake() override;

private:
    void Apply(float value);
    std::string NextTip();
    unsigned tipIndex_ = 0;
    static inline engine::ResetHook reset_{[] {
        currentProcess = 0;
        lastProcess = 0;
    }};
};

}  // namespace game
