// The home screen, the tutorial checklist, the change-map popup, the level label and the
// consent dialog.
#include "game/screens/UIMainScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/core/GameStateManager.h"
#include "game/hud/CoinManager.h"
#include "game/persistence/DataManager.h"
#include "game/screens/ScreenText.h"
#include "game/ui/TextFormat.h"

namespace game {

using Listener = engine::ui::UIEvent<>::Listener;

namespace {
// The stored level counts from 0 and the shown one from 1: a stored 4 reads 5, and missing user
// data reads 1.
int ShownLevel() {
    const UserData* user = DataManager::UserData();
    return (user ? user->level : 0) + 1;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// UIMainScreen

void UIMainScreen::Awake() {
    RegisterInstance();
    if (!anim) anim = GetComponent<UIAnimation>();
    // The event is static and outlives this screen, so OnDestroy has to take the listener off
    // again.
    UserData::OnDiamondChanged += engine::Delegate<int32_t, int32_t>::Bind<&UIMainScreen::OnDiamondChanged>(this);
}

void UIMainScreen::OnDestroy() {
    // Built from the same method and object as in Awake, so that it matches the entry added there;
    // left in place, the event would call a destroyed screen.
    UserData::OnDiamondChanged -= engine::Delegate<int32_t, int32_t>::Bind<&UIMainScreen::OnDiamondChanged>(this);
}

void UIMainScreen::Start() {
    if (playButton) playButton->onClick.AddListener(Listener::Bind<&UIMainScreen::Ins_BtnPlayClick>(this));
    if (quitButton) quitButton->onClick.AddListener(Listener::Bind<&UIMainScreen::Ins_BtnQuitClick>(this));
}

// Each label is optional, and without user data the gems read 0. The coins go to the number
// display held by CoinManager, not to a field of this screen.
void UIMainScreen::RefreshTexts() {
    if (levelText) levelText->SetText(ScreenText("main_Level", "Level {0}", ShownLevel()));
    if (UITextNumber* coins = CoinManager::Number()) coins->SetText(std::to_string(CoinManager::totalCoin()));
    if (gemText) {
        const UserData* user = DataManager::UserData();
        gemText->SetText(std::to_string(user ? user->totalDiamond() : 0));
    }
}

// Uses the balance the event carries, so the user data need not be read again.
void UIMainScreen::OnDiamondChanged(int32_t, int32_t balance) {
    if (gemText) gemText->SetText(std::to_string(balance));
}

// Without an animation neither callback runs.
void UIMainScreen::Show(UICallback onStart, UICallback onCompleted) {
    if (!anim) return;
    // The callback may run after the screen is gone, so it holds a checked reference instead of a
    // bare this.
    engine::Ref<UIMainScreen> self(this);
    // onStart runs before the texts are refreshed, so a level or balance it changes is already in
    // what the labels show.
    anim->Show(
        [self, onStart] {
            if (onStart) onStart();
            if (self) self->RefreshTexts();
        },
        [onCompleted] {
            if (onCompleted) onCompleted();
        },
        false);
}

void UIMainScreen::Hide() {
    if (anim) anim->Hide();
}

// Once the state has left Idle, further presses do nothing.
void UIMainScreen::Ins_BtnPlayClick() {
    if (GameStateManager::CurrentState() == GameState::Idle) GameStateManager::LoadGame();
}

void UIMainScreen::Ins_BtnQuitClick() { engine::Application::Quit(); }

// ---------------------------------------------------------------------------------------------
// TutorialScreen

void TutorialScreen::Awake() {
    if (!anim) anim = GetComponent<UIAnimation>();
}

void TutorialScreen::Start() {
    // A change of any toggle runs the same check, whichever item it was.
    for (engine::ui::Toggle* t : toogles)
        if (t) t->onValueChanged.AddListener([this](bool) { CheckIsTutorialDone(); });
    if (playGameButton) playGameButton->onClick.AddListener(Listener::Bind<&TutorialScreen::StartGame>(this));
}

void TutorialScreen::OnEnable() {
    // The flag outlasts disabling, so a finished checklist keeps its play button when the screen
    // is enabled again.
    if (playGameButton && !isTutShowCompleted) playGameButton->gameObject()->SetActive(false);
}

// Completion is one-way: switching the fourth toggle off later does not lock the button again. The
// first three items are not looked at.
void TutorialScreen::CheckIsTutorialDone() {
    if (isTutShowCompleted) return;
    // A shorter list has no fourth item to finish it.
    if (toogles.size() < 4 || !toogles[3] || !toogles[3]->isOn()) return;
    isTutShowCompleted = true;
    if (playGameButton) playGameButton->gameObject()->SetActive(true);
}

void TutorialScreen::Show() {
    if (anim) anim->Show();
}

void TutorialScreen::StartGame() {
    // The load does not wait for the hide animation; both are started by the same press.
    if (anim) anim->Hide();
    GameStateManager::LoadGame();
}

// ---------------------------------------------------------------------------------------------
// PopupChangeMap

void PopupChangeMap::Awake() {
    RegisterInstance();
    if (!anim) anim = GetComponent<UIAnimation>();
}

void PopupChangeMap::Show(UICallback onGo) {
    PopupChangeMap* p = instance.Get();
    if (!p || !p->anim) return;
    // Replaces a callback left from an earlier show, and a null one clears it.
    p->onGoHandle = std::move(onGo);
    p->anim->Show();
}

bool PopupChangeMap::IsShow() {
    PopupChangeMap* p = instance.Get();
    if (!p || !p->anim) return false;
    // Counts from the start of the show animation, but no longer once hiding has begun.
    return p->anim->Status() == UIAnimStatus::IsShow || p->anim->Status() == UIAnimStatus::IsAnimationShow;
}

void PopupChangeMap::Hide() {
    PopupChangeMap* p = instance.Get();
    if (!p || !p->anim) return;
    // A popup already on its way out is left alone, so the hide started by the go button is not
    // started again. Hiding this way does not run the remembered callback.
    if (p->anim->Status() == UIAnimStatus::IsHide || p->anim->Status() == UIAnimStatus::IsAnimationHide) return;
    p->anim->Hide();
}

void PopupChangeMap::Ins_BtnGo_OnClick() {
    // Once: a second press while it hides finds it no longer shown.
    if (!anim || anim->Status() != UIAnimStatus::IsShow) return;
    // The popup may be destroyed while it hides; the callback is then dropped.
    engine::Ref<PopupChangeMap> self(this);
    anim->Hide([self] {
        if (!self || !self->onGoHandle) return;
        // Moved out and cleared before it runs, so that go may itself call Show with a new
        // callback. Clearing afterwards would wipe that new one.
        UICallback go = std::move(self->onGoHandle);
        self->onGoHandle = nullptr;
        go();
    });
}

// ---------------------------------------------------------------------------------------------
// UIInfo

void UIInfo::Awake() { GameStateManager::OnStateChanged += StateDelegate::Bind<&UIInfo::OnStateChanged>(this); }
void UIInfo::OnDestroy() { GameStateManager::OnStateChanged -= StateDelegate::Bind<&UIInfo::OnStateChanged>(this); }

void UIInfo::OnStateChanged(GameState current, GameState, const engine::Any&) {
    // The level is read only on entering Init, so the label keeps that number until the next Init.
    if (current == GameState::Init && levelTxt) levelTxt->SetText(FormatComposite("{0}", ShownLevel()));
}

// ---------------------------------------------------------------------------------------------
// UIGDPRConsent

void UIGDPRConsent::Awake() {
    if (!_animation) _animation = GetComponent<UIAnimation>();
}

void UIGDPRConsent::Show() {
    if (_animation) _animation->Show();
}

void UIGDPRConsent::Answer() {
    // Only a fully shown dialog takes an answer, so a second press while it hides does not run the
    // callback again.
    if (!_animation || _animation->Status() != UIAnimStatus::IsShow) return;
    if (onChangedConsent) onChangedConsent();
    _animation->Hide();
}

void UIGDPRConsent::Ins_AllowConsent() { Answer(); }
void UIGDPRConsent::Ins_WontAllowConsent() { Answer(); }

}  // namespace game
