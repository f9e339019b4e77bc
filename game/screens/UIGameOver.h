#pragma once
// The result screen of a battle, won (Complete) or lost (GameOver): the level and the coins
// earned, the win or lose panel with its confetti, the payout when the player moves on (six
// times the earnings after the rewarded x5 offer), restart and home; and the continue panel
// with its countdown ring and the revive buttons (free, ads, coins, gems), skip and no thanks.
// Every button acts once, and only while the screen is shown: a press during the hide (or
// while a rewarded ad is out) does nothing. A win is saved when it is shown and again once its
// coins are paid; a spent revive is saved at once.
// A loss opens the continue panel while revives are left (continueOnGameOver), else the lose
// panel. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/async/Task.h"
#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsTypes.h"
#include "game/content/GameConfig.h"
#include "game/core/GameState.h"
#include "game/core/Singletons.h"
#include "game/ui/UIAnimation.h"

namespace game {

class UIConfetti;

enum class ActionOnNextGame { NextState = 0, IdleState = 1 };

class UIGameOver : public Singleton<UIGameOver> {
public:
    // Real seconds from the result to its buttons, and from a loss to its restart button.
    static constexpr float kButtonsDelay = 0.25f;
    static constexpr float kRestartDelay = 3.0f;
    static constexpr float kReviveDelay = 0.5f;

    // Authored.
    UIAnimation* anim = nullptr;  // the screen's; the one on the same object when not set
    UIAnimation* animLose = nullptr;
    UIAnimation* animWin = nullptr;
    UIAnimation* animContinue = nullptr;
    engine::ui::Text* txtLevel = nullptr;
    engine::ui::Text* txtCoin = nullptr;  // its parent is the coin row
    engine::ui::Button* backOrNextButton = nullptr;
    engine::ui::Button* restartButton = nullptr;
    engine::ui::Button* x5Button = nullptr;
    engine::ui::Button* continueButton = nullptr;
    engine::ui::Button* homeButton = nullptr;  // bound to Ins_BackToHome
    engine::ui::Button* rebornBySkipButton = nullptr;
    engine::ui::Button* noThanksButton = nullptr;
    engine::ui::Button* rebornByFreeButton = nullptr;
    engine::ui::Button* rebornByAdsButton = nullptr;
    engine::ui::Button* rebornByCoinButton = nullptr;
    engine::ui::Button* rebornByDiamondButton = nullptr;
    engine::ui::Text* rebornByTitle = nullptr;
    engine::ui::Text* rebornByDes = nullptr;
    engine::ui::Text* rebornByInfo = nullptr;
    engine::ui::Text* rebornByCountDownText = nullptr;
    engine::ui::Text* rebornByCoinDes = nullptr;
    engine::ui::Text* rebornByDiamondDes = nullptr;
    engine::ui::Text* txtX5Coin = nullptr;
    engine::ui::Image* rebornByCountDownImage = nullptr;
    engine::Transform* rebornByCountDownImageDotTransform = nullptr;
    // The dot drawn on the ring: UI pictures are drawn unrotated, so it is placed on the ring at
    // the pivot's angle, `rebornByCountDownDotRadius` from its centre.
    engine::ui::RectTransform* rebornByCountDownDot = nullptr;
    float rebornByCountDownDotRadius = 0;
    UIConfetti* confettiParticle = nullptr;
    // A loss with revives left opens the continue panel instead of the lose panel.
    bool continueOnGameOver = true;

    // Settings and state.
    UIAnimStatus Status = UIAnimStatus::IsHide;
    ActionOnNextGame nextGameFunction = ActionOnNextGame::NextState;
    RebornType rebornType = RebornType::Continue;
    RebornBy rebornBy = RebornBy::Ads;
    int rebornCount = 0;
    float rebornElapsedTime = 0;
    int rebornElapsedMaxTime = 5;
    int rebornByCoinCost = 50;
    int rebornByCoinTotalCost = 0;
    int rebornByDiamondCost = 10;
    int rebornByDiamonTotalCost = 0;
    std::string placementReborn = "Reborn";
    std::string soundScoreFxCount = "sfx_score_count";
    std::string soundScoreFxComplete = "sfx_score_complete";
    std::string soundScoreFxBest = "sfx_score_best";
    std::string soundFxCount;
    std::string soundFxEnd;
    int bonusAds = 5;
    float timeDelayBtnBack = 3;
    float delta = 0;
    std::string timeStr;
    std::string timeStrLast;

    // The configuration's maxRebornTime (1 without one).
    static int rebornCountMax();
    bool IsShowContinue() const { return rebornCount < rebornCountMax(); }

    void Show(GameState gameState, const engine::Any& data = {});
    void Hide(UICallback onHideDone = nullptr);
    virtual void ShowResult(bool isWin);
    virtual void ShowContinue();
    void Ins_BackToHome();
    void CheckToShowInterstitialAds(const std::string& itemId, UICallback onDone);

    // Button handlers (wired at start to the buttons that exist).
    void BtnBackOrNext();
    void BtnRestart();
    void BtnX5();
    void BtnContinue();
    void BtnRebornBySkip();
    void BtnNoThanks();
    void BtnRebornByFree();
    void BtnRebornByAds();
    void BtnRebornByCoin();
    void BtnRebornByDiamond();

    // The countdown is running.
    bool CountingDown() const { return countingDown_; }

    void Awake() override;
    void Start() override;

private:
    // A press counts only while the screen is fully shown and no rewarded ad is out.
    bool CanAct() const { return Status == UIAnimStatus::IsShow && !adPending_; }
    void AfterResultShown(bool isWin);
    // Hides the screen, then forgets the battle's revives and runs `then` (the state to go to).
    void Leave(std::function<void()> then);
    void PresentButtons(bool isWin);
    void Revive();
    void HideResultButtons();
    void StopCountdown();
    void SetRing(float fill);
    void KillDelays();
    engine::Task<> Countdown();
    static void SetShown(engine::ui::Button* b, bool shown);
    static void SetText(engine::ui::Text* t, const std::string& s);

    engine::Task<> countdown_;
    bool countingDown_ = false;
    bool adPending_ = false;
    // The continue panel was offered for this loss: the lose panel then offers no second revive.
    bool continueOffered_ = false;
    bool win_ = false;
};

}  // namespace game
