#pragma once
// The screens of a running battle: UIInGame, the in-play screen (the pause button over the
// battle HUD, the level, score and combo), which shows and hides the battle's own HUD with it;
// UIPause, the pause screen with home and resume; UIScore, the score and combo counters with the
// one-time high-score message. On desktop Escape pauses from Play and resumes from the pause
// screen; pause is only ever asked for from Play. Main thread only.

#include <cstdint>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameState.h"
#include "game/core/Singletons.h"
#include "game/ui/UIAnimation.h"

namespace game {

class UIPerfectToast;

class UIInGame : public Singleton<UIInGame> {
public:
    // The screen's animation; the one on the same object when not set.
    UIAnimation* anim = nullptr;
    engine::ui::Button* pauseButton = nullptr;
    engine::ui::Button* resumeButton = nullptr;
    engine::ui::Button* playButton = nullptr;
    engine::ui::Button* backButton = nullptr;
    // Put away while a popup is open (the item menu lies under this screen's canvas).
    engine::GameObject* content = nullptr;

    void Show();
    void Hide();
    UIAnimStatus Status() const { return anim ? anim->Status() : UIAnimStatus::IsHide; }

    // The loaded battle's HUD (bars, weapon slots, crosshair, on-screen controls): faded in and
    // out with this screen, and closed to touches while hidden. Handed over when a battle is built.
    void SetBattleHud(engine::ui::CanvasGroup* group) { battleHud_ = group; }
    engine::ui::CanvasGroup* BattleHud() const { return battleHud_.Get(); }

    // Button actions: pause only from Play, resume only from Pause, back (home) only while paused.
    void BtnPause();
    void BtnResume();
    void BtnBack();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnStateChanged(GameState current, GameState last, const engine::Any& data);
    void FadeBattleHud(bool shown);
    static void SetShown(engine::ui::Button* b, bool shown);
    engine::Ref<engine::ui::CanvasGroup> battleHud_;
};

class UIPause : public Singleton<UIPause> {
public:
    UIAnimation* anim = nullptr;
    // The frame whose Escape press was used (by the pause or the resume).
    static inline int escapeFrame = -1;

    void Show();
    void Hide();
    UIAnimStatus Status() const { return anim ? anim->Status() : UIAnimStatus::IsHide; }

    // Home: only while paused; asks for the "Pause_Home" interstitial and goes home at once.
    void backButtonOnClick();
    // Only while paused: back to Play.
    void resumeButtonOnClick();

    void Awake() override;
    void Update() override;

private:
    int shownFrame_ = -1;
    static inline engine::ResetHook reset_{[] { escapeFrame = -1; }};
};

class UIScore : public Singleton<UIScore> {
public:
    static constexpr int32_t kHighScore = 50;
    static constexpr float kComboDelay = 0.025f;

    engine::ui::Text* scoreTxt = nullptr;
    engine::Transform* scoreTxtTransform = nullptr;
    engine::ui::Text* comboTxt = nullptr;
    engine::Transform* comboTxtTransform = nullptr;
    UIPerfectToast* perfectToast = nullptr;
    UIAnimType type = UIAnimType::Scale;
    int combo = 0;
    bool isShowHighScore = false;

    // Listens from creation to the statistics' score and perfect changes.
    void Awake() override;
    void OnDestroy() override;

    void OnScoreChanged(int32_t value);
    void OnPerfectChanged(int32_t value);

private:
    void ShowCombo(int32_t value);
};

// The zombies of the battle's opening wave still standing, on the in-play screen; its pill is
// hidden in a sandbox battle (no wave) and before the wave comes.
class UIWaveCounter : public engine::Behaviour {
public:
    engine::GameObject* pill = nullptr;
    engine::ui::Text* countTxt = nullptr;

    void Update() override;

private:
    int shown_ = -2;  // what the text says; -1: the pill hidden
};

}  // namespace game
