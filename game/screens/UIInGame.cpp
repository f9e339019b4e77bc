// The in-play screen, the pause screen and the score counters.
#include "game/screens/UIInGame.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UITweens.h"
#include "game/ads/AdsManager.h"
#include "game/ai/BattleWave.h"
#include "game/core/GameStateManager.h"
#include "game/persistence/GameStatisticsManager.h"
#include "game/screens/ScreenText.h"
#include "game/ui/Settings.h"
#include "game/ui/TextFormat.h"
#include "game/ui/Toasts.h"
#include "game/ui/UIManager.h"

namespace game {

using engine::ui::Button;

namespace {

// Drives what the player sees during a battle: the HUD with its buttons, the pause screen, the
// score and combo labels and the wave counter. Buttons and Escape ask GameStateManager for a new
// state, and the pause and back buttons of the HUD follow its OnStateChanged event. UIInGame and
// UIPause share `UIPause::escapeFrame`, so that one key press is taken by one of them. The score
// labels are driven by events of GameStatisticsManager, while the wave counter looks at the wave
// every frame.
bool PopupShowing() {
    UIAnimation* popup = UIManager::CurPopup();
    return popup && popup->Status() != UIAnimStatus::IsHide;
}

// One press of Escape is one action: the pause it makes is not resumed by the same press,
// nor the resume paused again.
bool TakeEscape() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) || PopupShowing()) return false;
    // GetKeyDown stays true for the whole frame. If one screen takes the key in frame 200, a
    // second call in frame 200 returns false, and from frame 201 a new press counts.
    if (engine::Time::frameCount() == UIPause::escapeFrame) return false;
    UIPause::escapeFrame = engine::Time::frameCount();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// UIInGame

void UIInGame::Awake() {
    RegisterInstance();
    if (!anim) anim = GetComponent<UIAnimation>();
}

void UIInGame::Start() {
    if (pauseButton) pauseButton->onClick.AddListener(engine::ui::UIEvent<>::Listener::Bind<&UIInGame::BtnPause>(this));
    if (resumeButton) resumeButton->onClick.AddListener(engine::ui::UIEvent<>::Listener::Bind<&UIInGame::BtnResume>(this));
    if (backButton) backButton->onClick.AddListener(engine::ui::UIEvent<>::Listener::Bind<&UIInGame::BtnBack>(this));
}

// Subscribed only while enabled. OnDisable removes the same binding, so enabling the screen again
// does not make it hear each change twice.
void UIInGame::OnEnable() { GameStateManager::OnStateChanged += StateDelegate::Bind<&UIInGame::OnStateChanged>(this); }
void UIInGame::OnDisable() { GameStateManager::OnStateChanged -= StateDelegate::Bind<&UIInGame::OnStateChanged>(this); }

void UIInGame::SetShown(Button* b, bool shown) {
    if (b) b->gameObject()->SetActive(shown);
}

// States not listed here leave the buttons as they are; Show sets them up when the screen comes
// in.
void UIInGame::OnStateChanged(GameState current, GameState, const engine::Any&) {
    switch (current) {
        case GameState::Pause:
            SetShown(playButton, false);
            SetShown(resumeButton, true);
            SetShown(backButton, true);
            break;
        case GameState::Play:
            SetShown(playButton, false);
            SetShown(resumeButton, false);
            SetShown(backButton, false);
            break;
        case GameState::GameOver:
            SetShown(resumeButton, false);
            SetShown(backButton, false);
            break;
        default: break;
    }
}

void UIInGame::FadeBattleHud(bool shown) {
    engine::ui::CanvasGroup* group = battleHud_.Get();
    if (!group) return;
    // Ends a fade still under way, or two tweens would pull the alpha in opposite directions.
    engine::Tweens::Kill(group, false);
    // Input switches at once while the alpha still fades, so a HUD on its way out takes no more
    // presses.
    group->interactable = shown;
    group->blocksRaycasts = shown;
    // Uses the screen's own animation times so that both move together, or 0.2 s when there is no
    // animation.
    const float time = anim ? (shown ? anim->timeAnimationIn : anim->timeAnimationOut) : 0.2f;
    engine::ui::UITweens::DOFade(group, shown ? 1.0f : 0.0f, time)->SetUpdate(true);
}

void UIInGame::Show() {
    FadeBattleHud(true);
    if (!anim) return;
    engine::Ref<UIInGame> self(this);
    anim->Show(
        [self] {
            if (!self) return;
            SetShown(self->resumeButton, false);
            SetShown(self->backButton, false);
            SetShown(self->playButton, false);
        },
        [self] {
            if (self) SetShown(self->playButton, true);
        },
        false);
}

void UIInGame::Hide() {
    FadeBattleHud(false);
    if (anim) anim->Hide();
}

void UIInGame::BtnPause() {
    // A press counts only in Play, so one that arrives after the battle has ended cannot pause it.
    if (GameStateManager::CurrentState() == GameState::Play) GameStateManager::Pause();
}

void UIInGame::BtnResume() {
    if (GameStateManager::CurrentState() == GameState::Pause) GameStateManager::Play();
}

void UIInGame::BtnBack() {
    if (GameStateManager::CurrentState() == GameState::Pause) GameStateManager::Idle();
}

void UIInGame::Update() {
    if (content) {
        const bool shown = !PopupShowing();
        // Calls SetActive only when the value changes, not every frame.
        if (content->activeSelf() != shown) content->SetActive(shown);
    }
    // Escape (the back button) pauses; a shown popup keeps it for itself.
    if (GameStateManager::CurrentState() == GameState::Play && TakeEscape()) BtnPause();
}

// ---------------------------------------------------------------------------------------------
// UIPause

void UIPause::Awake() {
    RegisterInstance();
    if (!anim) anim = GetComponent<UIAnimation>();
}

void UIPause::Show() {
    // Kept for Update, which ignores Escape during this frame.
    shownFrame_ = engine::Time::frameCount();
    if (anim) anim->Show();
}

void UIPause::Hide() {
    if (anim) anim->Hide();
}

void UIPause::backButtonOnClick() {
    if (GameStateManager::CurrentState() != GameState::Pause) return;
    // The callback is empty because going idle does not wait for the outcome of the ad.
    AdsManager::ShowInterstitial([](AdEvent, AdType) {}, "Pause_Home", "default", false);
    GameStateManager::Idle();
}

void UIPause::resumeButtonOnClick() {
    if (GameStateManager::CurrentState() == GameState::Pause) GameStateManager::Play();
}

void UIPause::Update() {
    // The Escape that paused is not the one that resumes.
    if (engine::Time::frameCount() == shownFrame_ || Status() != UIAnimStatus::IsShow) return;
    if (GameStateManager::CurrentState() == GameState::Pause && TakeEscape()) resumeButtonOnClick();
}

// ---------------------------------------------------------------------------------------------
// UIScore

void UIScore::Awake() {
    RegisterInstance();
    // Bound from Awake to OnDestroy and not by enabling, so the labels stay current while the
    // object is inactive. OnDestroy has to remove both, or the events would go on calling an
    // object that is gone.
    GameStatisticsManager::OnScoreChanged += engine::Delegate<int32_t>::Bind<&UIScore::OnScoreChanged>(this);
    GameStatisticsManager::OnPerfectChanged += engine::Delegate<int32_t>::Bind<&UIScore::OnPerfectChanged>(this);
}

void UIScore::OnDestroy() {
    GameStatisticsManager::OnScoreChanged -= engine::Delegate<int32_t>::Bind<&UIScore::OnScoreChanged>(this);
    GameStatisticsManager::OnPerfectChanged -= engine::Delegate<int32_t>::Bind<&UIScore::OnPerfectChanged>(this);
}

void UIScore::OnScoreChanged(int32_t value) {
    if (scoreTxt) scoreTxt->SetText(std::to_string(value));
    // The pulse is left out at quality 0; the number itself is still updated.
    if (QualityManager::QualityInt() > 0 && scoreTxtTransform) UIAnimation::DoScale(scoreTxtTransform, 1.15f, 0.25f, 0.01f);
    if (value > kHighScore && !isShowHighScore) {
        // Stays set, so the toast comes with the first score above kHighScore and not again with
        // each later one.
        isShowHighScore = true;
        if (perfectToast) perfectToast->Show(ToUpper(ScreenText("hud_HighScore", "high score")), 1.5f, true, engine::Color::Clear());
    }
}

void UIScore::OnPerfectChanged(int32_t value) {
    engine::Ref<UIScore> self(this);
    // The value is captured, so each delayed call shows the number it was raised with, even if
    // another change has come since.
    engine::Tweens::DelayedCall(kComboDelay, [self, value] {
        if (self) self->ShowCombo(value);
    })->SetLink(this);
}

// A value of zero or less hides the label; a higher one shows it with a pulse or a move in depth,
// as `type` says. In the Scale style `combo` counts the calls since the last reset, while the text
// shows `value`: after a reset, values 3 and 4 leave `combo` at 2 and the text at 4.
void UIScore::ShowCombo(int32_t value) {
    if (!comboTxt) return;
    engine::GameObject* label = comboTxt->gameObject();
    if (type == UIAnimType::Scale) {
        if (value <= 0) {
            combo = 0;
            label->SetActive(false);
            comboTxt->SetText("1");
            return;
        }
        ++combo;
        label->SetActive(true);
        comboTxt->SetText(std::to_string(value));
        UIAnimation::DoScale(comboTxtTransform, 1.5f, 0.25f);
    } else {
        if (value <= 0) {
            label->SetActive(false);
            comboTxt->SetText("-");
            return;
        }
        label->SetActive(true);
        comboTxt->SetText(std::to_string(value));
        if (comboTxtTransform) {
            engine::Vector3 p = comboTxtTransform->localPosition();
            // Only the depth changes here; x and y stay where the layout put them.
            comboTxtTransform->SetLocalPosition({p.x, p.y, -150});
        }
        UIAnimation::DoMoveZ(comboTxtTransform, -150, 0, 0.25f);
    }
}

// ---- UIWaveCounter --------------------------------------------------------------------------

void UIWaveCounter::Update() {
    const BattleWave* wave = BattleWave::instance.Get();
    // -1 means there is no wave to show, which keeps it apart from a started wave with 0
    // remaining, where the pill stays up and reads 0.
    const int now = wave && wave->started() && wave->total() > 0 ? wave->remaining() : -1;
    // The pill and the text are touched only when the number changes.
    if (now == shown_) return;
    shown_ = now;
    if (pill) pill->SetActive(now >= 0);
    if (countTxt && now >= 0) countTxt->SetText(std::to_string(now));
}

}  // namespace game
