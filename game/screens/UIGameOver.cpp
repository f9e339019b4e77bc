// The result screen: results, payouts, revives and the countdown.
#include "game/screens/UIGameOver.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdsManager.h"
#include "game/core/GameStateManager.h"
#include "game/hud/CoinManager.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/GameStatisticsManager.h"
#include "game/screens/ScreenText.h"
#include "game/screens/ScreenWidgets.h"
#include "game/ui/Toasts.h"
#include "game/ui/UIManager.h"

namespace game {

using engine::Ref;
using engine::ui::Button;
using Listener = engine::ui::UIEvent<>::Listener;

// Runs the result screen from the end of a battle to the next state change. Show picks the result
// or the continue panel; when its animation is done, Status becomes IsShow, which lets CanAct
// accept presses, and delayed calls or the countdown coroutine bring in the rest. Leaving, and
// reviving from the continue panel, go through Hide, whose callback leads to the new game state.
// `Status`, `adPending_`, `rebornCount` and `continueOffered_` are shared by these paths.
// Callbacks hold a Ref and test it, since the screen may be gone when they run.
int UIGameOver::rebornCountMax() {
    const GameConfig* config = DataManager::GameConfig();
    return config ? config->maxRebornTime : GameConfig().maxRebornTime;
}

void UIGameOver::SetShown(Button* b, bool shown) {
    if (b) b->gameObject()->SetActive(shown);
}

void UIGameOver::SetText(engine::ui::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

void UIGameOver::Awake() {
    RegisterInstance();
    if (!anim) anim = GetComponent<UIAnimation>();
    // The panels' own animations keep them hidden.
    for (UIAnimation* panel : {animLose, animWin, animContinue})
        if (panel) panel->gameObject()->SetActive(true);
}

void UIGameOver::Start() {
    // Buttons that are not set are skipped, so a layout may leave some out.
    auto wire = [this](Button* b, Listener l) {
        if (b) b->onClick.AddListener(std::move(l));
    };
    wire(backOrNextButton, Listener::Bind<&UIGameOver::BtnBackOrNext>(this));
    wire(restartButton, Listener::Bind<&UIGameOver::BtnRestart>(this));
    wire(x5Button, Listener::Bind<&UIGameOver::BtnX5>(this));
    wire(continueButton, Listener::Bind<&UIGameOver::BtnContinue>(this));
    wire(homeButton, Listener::Bind<&UIGameOver::Ins_BackToHome>(this));
    wire(rebornBySkipButton, Listener::Bind<&UIGameOver::BtnRebornBySkip>(this));
    wire(noThanksButton, Listener::Bind<&UIGameOver::BtnNoThanks>(this));
    wire(rebornByFreeButton, Listener::Bind<&UIGameOver::BtnRebornByFree>(this));
    wire(rebornByAdsButton, Listener::Bind<&UIGameOver::BtnRebornByAds>(this));
    wire(rebornByCoinButton, Listener::Bind<&UIGameOver::BtnRebornByCoin>(this));
    wire(rebornByDiamondButton, Listener::Bind<&UIGameOver::BtnRebornByDiamond>(this));
}

// Cancels the delayed calls that carry this screen as their key, which are the button reveals of
// AfterResultShown and PresentButtons. The delay in Revive has no such key, so this does not stop
// it.
void UIGameOver::KillDelays() { engine::Tweens::Kill(engine::TweenKey(static_cast<const void*>(this)), false); }

void UIGameOver::Show(GameState gameState, const engine::Any& data) {
    Status = UIAnimStatus::IsAnimationShow;
    if (gameState == GameState::Complete) {
        ShowResult(true);
    } else if (gameState == GameState::GameOver) {
        if (data.has_value()) UIAnimation::SoundPlay("sfx_type");
        // Without `animContinue` a loss goes straight to the lose panel, even with revives left.
        if (continueOnGameOver && IsShowContinue() && animContinue)
            ShowContinue();
        else
            ShowResult(false);
    }
}

void UIGameOver::Hide(UICallback onHideDone) {
    // Status leaves IsShow before anything else, so CanAct refuses presses while the panels close.
    // The pending reveals and the countdown are stopped too, or they could bring buttons back on a
    // closing screen.
    Status = UIAnimStatus::IsAnimationHide;
    KillDelays();
    StopCountdown();
    for (UIAnimation* panel : {animLose, animContinue, animWin})
        if (panel) panel->Hide();
    Ref<UIGameOver> self(this);
    // `onHideDone` runs before Status becomes IsHide, and it runs even when the screen object is
    // gone, so a callback that uses the screen needs its own check.
    auto done = [self, onHideDone] {
        if (onHideDone) onHideDone();
        if (self) self->Status = UIAnimStatus::IsHide;
    };
    // Already hidden: nothing animates, and what waits for the hide goes on now.
    if (!anim || anim->Status() == UIAnimStatus::IsHide) {
        done();
        return;
    }
    anim->Hide(done);
}

void UIGameOver::HideResultButtons() {
    for (Button* b : {backOrNextButton, restartButton, x5Button, continueButton, homeButton}) SetShown(b, false);
}

// Fills in the texts with the buttons hidden, then chains the animations: the screen, the panel,
// and AfterResultShown at the end. When the screen is already up, as after the continue panel,
// only the panel plays. Without `anim` the chain is skipped and AfterResultShown is called
// directly.
void UIGameOver::ShowResult(bool isWin) {
    win_ = isWin;
    KillDelays();
    UIToast::ShowLoading("", 1);
    if (txtCoin)
        if (engine::Transform* row = txtCoin->transform()->parent()) row->gameObject()->SetActive(isWin);
    const UserData* user = DataManager::UserData();
    // The label is one above the stored level: a stored 4 reads as 5, and without user data it
    // reads 1.
    SetText(txtLevel, ScreenText("result_Level", "LEVEL {0}", (user ? user->level : 0) + 1));
    SetText(txtCoin, isWin ? "+" + std::to_string(GameStatisticsManager::goldEarn) : "0");
    HideResultButtons();
    Status = UIAnimStatus::IsAnimationShow;

    UIAnimation* panel = isWin ? animWin : animLose;
    if (UIAnimation* other = isWin ? animLose : animWin) other->Hide();
    if (animContinue && animContinue->Status() != UIAnimStatus::IsHide) animContinue->Hide();
    Ref<UIGameOver> self(this);
    Ref<UIAnimation> panelRef(panel);
    auto shown = [self, isWin] {
        if (self) self->AfterResultShown(isWin);
    };
    if (!anim) {
        AfterResultShown(isWin);
        return;
    }
    if (anim->Status() == UIAnimStatus::IsShow) {
        if (panel) panel->Show(nullptr, shown, false);
        else shown();
        return;
    }
    anim->Show(
        [panelRef, shown] {
            // With no panel to animate, `shown` is called here, or the buttons would not appear.
            if (panelRef) panelRef->Show(nullptr, shown, false);
            else shown();
        },
        [self, isWin] {
            if (self && self->confettiParticle) self->confettiParticle->Play(isWin);
        },
        false);
}

// Presses are accepted from here on, though the buttons come only after kButtonsDelay. The key
// lets KillDelays cancel the call, and the link ties it to the life of this screen.
void UIGameOver::AfterResultShown(bool isWin) {
    Status = UIAnimStatus::IsShow;
    Ref<UIGameOver> self(this);
    engine::Tweens::DelayedCall(kButtonsDelay, [self, isWin] {
        if (self) self->PresentButtons(isWin);
    }, true)->SetId(engine::TweenKey(static_cast<const void*>(this)))->SetLink(this);
}

// On a win the buttons come at once. On a loss a second delay follows the first, 0.25 s and then 3
// s, so they come about 3.25 s after the panel is shown.
void UIGameOver::PresentButtons(bool isWin) {
    if (!isWin) {
        Ref<UIGameOver> self(this);
        engine::Tweens::DelayedCall(kRestartDelay, [self] {
            // Asked again after the wait, because the screen may have moved on since the delay
            // began.
            if (!self || self->Status != UIAnimStatus::IsShow) return;
            std::vector<Button*> shown{self->restartButton, self->homeButton};
            // With `continueOnGameOver` off the continue panel does not open by itself, and this
            // button is then where a loss offers its revive.
            if (self->IsShowContinue() && !self->continueOffered_) shown.push_back(self->continueButton);
            for (Button* b : shown) {
                if (!b) continue;
                SetShown(b, true);
                // Starts from nothing so that the tween makes the button pop in; OutBack goes a
                // little past full size before it settles.
                b->transform()->SetLocalScale(engine::Vector3(0));
                engine::TransformTweens::DOScale(b->transform(), 1.0f, 0.25f)->SetEase(engine::Ease::OutBack)->SetUpdate(true);
            }
        }, true)->SetId(engine::TweenKey(static_cast<const void*>(this)))->SetLink(this);
        return;
    }
    // The level the win raised is kept before anything is paid; the payout saves again.
    DataManager::Save(true);
    if (backOrNextButton) {
        SetShown(backOrNextButton, true);
        backOrNextButton->transform()->SetLocalScale(engine::Vector3(1));
    }
    SetText(txtX5Coin, std::to_string(bonusAds * GameStatisticsManager::goldEarn));
    SetShown(x5Button, true);
}

// Pays and saves before leaving, so the coins are kept even if the game closes during the hide
// animation. Leave takes Status off IsShow at once, so a second press pays nothing.
void UIGameOver::BtnBackOrNext() {
    if (!CanAct()) return;
    CoinManager::Add(GameStatisticsManager::goldEarn);
    if (GameStatisticsManager::goldEarn > 0) UIAnimation::SoundPlay("sfx_coins");
    DataManager::Save(true);
    // Copied now, so the callback can choose the next state without touching the screen.
    const bool home = nextGameFunction == ActionOnNextGame::IdleState;
    Leave([home] {
        UIToast::Hide();
        if (home)
            GameStateManager::Idle();
        else
            GameStateManager::Next();
    });
}

void UIGameOver::BtnRestart() {
    if (!CanAct()) return;
    Leave([] {
        UIToast::Hide();
        GameStateManager::Restart();
    });
}

void UIGameOver::Ins_BackToHome() {
    if (!CanAct()) return;
    Leave([] { GameStateManager::Idle(); });
}

// `then` runs last, after the resets, so the state change it makes already finds a fresh revive
// count. It runs even if the screen is gone by then.
void UIGameOver::Leave(std::function<void()> then) {
    Ref<UIGameOver> self(this);
    Hide([self, then = std::move(then)] {
        // The next battle starts with its revives and its offer afresh.
        if (self) {
            self->rebornCount = 0;
            self->continueOffered_ = false;
        }
        then();
    });
}

void UIGameOver::CheckToShowInterstitialAds(const std::string&, UICallback onDone) {
    UIToast::Hide();
    if (onDone) onDone();
}

void UIGameOver::BtnX5() {
    if (!CanAct()) return;
    // Set before the request, so that a callback made within the call itself still leaves it
    // cleared.
    adPending_ = true;
    Ref<UIGameOver> self(this);
    AdsManager::ShowVideoReward(
        [self](AdEvent event, AdType) {
            if (!self) return;
            // Cleared first, because BtnBackOrNext below asks CanAct and would refuse to pay and
            // leave while this is set.
            self->adPending_ = false;
            if (event != AdEvent::ShowSuccess) {
                AdsManager::ShowNotice(event);
                return;
            }
            if (self->Status != UIAnimStatus::IsShow) return;
            // Pays the bonus alone; BtnBackOrNext then adds the plain earnings. With `bonusAds` 5
            // and 30 gold earned, this adds 150 and the next call 30, which makes 180.
            CoinManager::Add(self->bonusAds * GameStatisticsManager::goldEarn);
            self->BtnBackOrNext();
        },
        "gameover_x_coin", "default");
}

// Revives from the lose panel after a rewarded ad. Unlike Revive it does not call Hide itself, and
// it asks for RebornContinue whatever `rebornType` says.
void UIGameOver::BtnContinue() {
    if (!CanAct()) return;
    adPending_ = true;
    Ref<UIGameOver> self(this);
    AdsManager::ShowVideoReward(
        [self](AdEvent event, AdType) {
            if (!self) return;
            self->adPending_ = false;
            if (event != AdEvent::ShowSuccess) {
                AdsManager::ShowNotice(event);
                return;
            }
            if (self->Status != UIAnimStatus::IsShow) return;
            // Once: the flow hides the screen as the revived battle goes on.
            self->Status = UIAnimStatus::IsAnimationHide;
            ++self->rebornCount;
            GameStateManager::RebornContinue();
        },
        "gameover_continue", "default");
}

// ---------------------------------------------------------------------------------------------
// The continue panel

void UIGameOver::ShowContinue() {
    Status = UIAnimStatus::IsAnimationShow;
    KillDelays();
    // Set when the panel opens and not when a revive is taken, so a player who declines does not
    // get the continue button on the lose panel either.
    continueOffered_ = true;
    // Without a configuration both fields keep the values they already have.
    if (const GameConfig* config = DataManager::GameConfig()) {
        rebornType = config->rebornType;
        rebornBy = config->rebornBy;
    }
    for (Button* b : {rebornByFreeButton, rebornByAdsButton, rebornByCoinButton, rebornByDiamondButton, noThanksButton})
        SetShown(b, false);
    HideResultButtons();
    for (UIAnimation* panel : {animWin, animLose})
        if (panel && panel->Status() != UIAnimStatus::IsHide) panel->Hide();

    SetText(rebornByDes, rebornType == RebornType::Checkpoint ? ScreenText("continue_FromCheckpoint", "from last checkpoint")
                                                              : ScreenText("continue_SecondChance", "second change"));
    SetText(rebornByCountDownText, std::to_string(rebornElapsedMaxTime));
    // The level of the battle and no coin row: nothing is paid here.
    const UserData* user = DataManager::UserData();
    SetText(txtLevel, ScreenText("result_Level", "LEVEL {0}", (user ? user->level : 0) + 1));
    if (txtCoin)
        if (engine::Transform* row = txtCoin->transform()->parent()) row->gameObject()->SetActive(false);
    if (rebornByInfo)
        rebornByInfo->SetText(GameStatisticsManager::score > 10
                                  ? ScreenText("continue_NewRecord",
                                               "Wow... <size=32><color=#FFFFFF>NEW RECORD</color></size> has been set ...!")
                                  : ScreenText("continue_TryMore", "Try a lite bit!"));
    SetRing(1);

    // Each branch needs its button and, for coins and gems, its price label as well. If one of
    // them is not set, the free button is shown instead.
    if (rebornBy == RebornBy::Gold && rebornByCoinButton && rebornByCoinDes) {
        SetShown(rebornByCoinButton, true);
        // The price rises with each revive already taken: at a cost of 50 the first is 50, the
        // second 100 and the third 150.
        rebornByCoinTotalCost = rebornByCoinCost * (rebornCount + 1);
        rebornByCoinDes->SetText("-" + std::to_string(rebornByCoinTotalCost));
    } else if (rebornBy == RebornBy::Ads && rebornByAdsButton) {
        SetShown(rebornByAdsButton, true);
    } else if (rebornBy == RebornBy::Gem && rebornByDiamondButton && rebornByDiamondDes) {
        SetShown(rebornByDiamondButton, true);
        rebornByDiamonTotalCost = rebornByDiamondCost * (rebornCount + 1);
        rebornByDiamondDes->SetText("-" + std::to_string(rebornByDiamonTotalCost));
    } else {
        SetShown(rebornByFreeButton, true);
    }

    Ref<UIGameOver> self(this);
    auto shown = [self] {
        if (!self) return;
        self->Status = UIAnimStatus::IsShow;
        // Ends an earlier countdown first, since two coroutines would both advance
        // `rebornElapsedTime` and the time would run out too soon.
        self->StopCountdown();
        self->countingDown_ = true;
        self->countdown_ = self->StartCoroutine(self->Countdown());
    };
    if (!animContinue) return;
    Ref<UIAnimation> panel(animContinue);
    if (anim && anim->Status() != UIAnimStatus::IsShow) {
        anim->Show(
            [panel, shown] {
                if (panel) panel->Show(nullptr, shown, false);
            },
            nullptr, false);
    } else {
        animContinue->Show(nullptr, shown, false);
    }
}

// A `fill` of 1 is a full ring and 0 an empty one. The dot sits at (-sin, cos) times the radius:
// at 0.25 the turn is 90 degrees and the dot is at the left, at 0.5 it is at the bottom.
void UIGameOver::SetRing(float fill) {
    if (rebornByCountDownImage) rebornByCountDownImage->SetFillAmount(fill);
    const float degrees = fill * 360;
    if (rebornByCountDownImageDotTransform) rebornByCountDownImageDotTransform->SetLocalEulerAngles({0, 0, degrees});
    if (rebornByCountDownDot) {
        // Counter-clockwise from the top, as a positive turn about z goes.
        const float a = degrees * 3.14159265f / 180;
        rebornByCountDownDot->SetAnchoredPosition({-std::sin(a) * rebornByCountDownDotRadius, std::cos(a) * rebornByCountDownDotRadius});
    }
}

// May be called with no countdown running, as happens when Revive stops it and Hide then does so
// again; the handle and the flag are simply cleared.
void UIGameOver::StopCountdown() {
    if (countdown_.IsValid() && !countdown_.IsDone()) StopCoroutine(countdown_);
    countdown_ = {};
    countingDown_ = false;
}

// Makes one pass of the loop per frame. When the time is up the coroutine ends and the panel stays
// open, so the player still chooses between a revive and no thanks.
engine::Task<> UIGameOver::Countdown() {
    rebornElapsedTime = 0;
    delta = 0;
    timeStr.clear();
    timeStrLast.clear();
    const float max = static_cast<float>(rebornElapsedMaxTime);
    for (;;) {
        if (rebornElapsedTime >= max) {
            rebornElapsedTime = 9999;
            break;
        }
        UIAnimation* popup = UIManager::CurPopup();
        const bool popupShown = popup && popup->Status() != UIAnimStatus::IsHide;
        const bool loading = UIToast::toastType == ToastType::Loading && UIToast::Status != UIAnimStatus::IsHide;
        // The clock advances only inside this block, so a popup or the loading toast holds the
        // countdown where it is.
        if (!popupShown && !loading) {
            // Taken before the clock moves on, so the first frame draws a full ring.
            delta = max > 0 ? 1 - rebornElapsedTime / max : 0;
            // Real time: the clock stands still while the game's does not matter here.
            rebornElapsedTime += engine::Time::unscaledDeltaTime();
            SetRing(delta);
            // With a maximum of 5 the first frame already gives 4, as slightly less than 5 seconds
            // are left. No thanks appears at 3, just over a second in. If the last step passes the
            // maximum, the count is -1 and the text becomes "!?".
            const int n = static_cast<int>(std::floor(max - rebornElapsedTime));
            if (n > 3) {
                timeStr = std::to_string(n);
            } else {
                SetShown(noThanksButton, true);
                timeStr = n < 0 ? "!?" : std::to_string(n);
            }
            // Lets the pulse and the tick play once per count instead of every frame. The
            // half-second test below keeps the first count silent. For a count of -1 the remainder
            // is -1, and adding 2 turns it into 1, so the sound name stays valid.
            if (timeStr != timeStrLast) {
                timeStrLast = timeStr;
                SetText(rebornByCountDownText, timeStr);
                if (rebornByCountDownText) UIAnimation::DoScale(rebornByCountDownText->transform(), 1.2f, 0.25f);
                // The two tick sounds alternate; a count below zero keeps to them too.
                if (rebornElapsedTime >= 0.5f) UIAnimation::SoundPlay("sfx_timer_" + std::to_string(((n % 2) + 2) % 2));
            }
        }
        co_await engine::NextFrame{};
    }
    countingDown_ = false;
}

void UIGameOver::BtnRebornBySkip() {
    if (Status != UIAnimStatus::IsShow || !countingDown_) return;
    // Takes one second off the wait; the coroutine picks up the new value on its next pass.
    rebornElapsedTime += 1;
}

void UIGameOver::BtnNoThanks() {
    if (!CanAct()) return;
    StopCountdown();
    if (GameStateManager::CurrentState() != GameState::GameOver) return;
    // Changed before the panel starts to hide, so a revive pressed during the animation is
    // refused.
    Status = UIAnimStatus::IsAnimationHide;
    Ref<UIGameOver> self(this);
    auto after = [self] {
        // Read again here, because the game may have left GameOver while the panel closed; the
        // lose panel would then be out of place.
        const GameState state = GameStateManager::CurrentState();
        engine::Debug::Log("animContinue: Hide - GameStateManager: " + std::string(ToString(state)));
        if (self && state == GameState::GameOver) self->ShowResult(false);
    };
    if (animContinue && animContinue->Status() != UIAnimStatus::IsHide)
        animContinue->Hide(after);
    else
        after();
}

void UIGameOver::Revive() {
    if (!CanAct()) return;
    StopCountdown();
    KillDelays();
    UIToast::Hide();
    Ref<UIGameOver> self(this);
    Hide([self] {
        if (!self) return;
        // Counted before the delayed request, so the next price and IsShowContinue already include
        // this revive.
        ++self->rebornCount;
        // Copied out, so the delayed call does not have to read the screen.
        const bool checkpoint = self->rebornType == RebornType::Checkpoint;
        engine::Tweens::DelayedCall(kReviveDelay, [checkpoint] {
            if (checkpoint)
                GameStateManager::RebornCheckPoint();
            else
                GameStateManager::RebornContinue();
        }, true)->SetLink(self.Get());
    });
}

void UIGameOver::BtnRebornByFree() { Revive(); }

// Revives at once: the continue button is the one that asks for a rewarded ad.
void UIGameOver::BtnRebornByAds() { Revive(); }

void UIGameOver::BtnRebornByCoin() {
    // CanAct is asked here as well as in Revive, so a press that Revive would refuse takes no
    // coins.
    if (!CanAct() || CoinManager::totalCoin() < rebornByCoinTotalCost) return;
    CoinManager::Add(-rebornByCoinTotalCost);
    DataManager::Save(true);
    Revive();
}

// Keeps the order of the coin revive: check, pay, save, then Revive. Without user data there is no
// balance to pay from, and the press does nothing.
void UIGameOver::BtnRebornByDiamond() {
    UserData* user = DataManager::UserData();
    if (!CanAct() || !user || user->totalDiamond() < rebornByDiamonTotalCost) return;
    user->SetTotalDiamond(user->totalDiamond() - rebornByDiamonTotalCost);
    DataManager::Save(true);
    Revive();
}

}  // namespace game
