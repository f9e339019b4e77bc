#pragma once
// The home screen and the small screens: UIMainScreen (level, play, coins and gems, settings,
// quit on desktop), TutorialScreen (a checklist whose fourth item unlocks its play button),
// PopupChangeMap (a confirmation whose go runs once the popup has hidden), UIInfo (the level
// label of a battle, refreshed when it initialises) and UIGDPRConsent (the data-consent
// dialog). Each shows and hides through its UIAnimation. Main thread only.

#include <functional>
#include <vector>

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameState.h"
#include "game/core/Singletons.h"
#include "game/ui/UIAnimation.h"

namespace game {

class UIMainScreen : public Singleton<UIMainScreen> {
public:
    UIAnimation* anim = nullptr;  // taken from the same object at creation when not set
    engine::ui::Text* levelText = nullptr;
    engine::ui::Text* gemText = nullptr;  // the gem balance, refreshed at each show and change
    engine::ui::Button* playButton = nullptr;
    engine::ui::Button* quitButton = nullptr;

    static UIMainScreen* Instance() { return instance.Get(); }

    void Show(UICallback onStart = nullptr, UICallback onCompleted = nullptr);
    void Hide();
    UIAnimStatus Status() const { return anim ? anim->Status() : UIAnimStatus::IsHide; }

    // The play button: only in Idle, a battle is asked for.
    void Ins_BtnPlayClick();
    // The quit button (desktop): the game ends at the end of the frame, saving as it does.
    void Ins_BtnQuitClick();
    // The level and the balances as they are now (also at each show).
    void RefreshTexts();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnDiamondChanged(int32_t change, int32_t balance);
};

class TutorialScreen : public engine::Behaviour {
public:
    UIAnimation* anim = nullptr;
    engine::ui::Button* playGameButton = nullptr;
    std::vector<engine::ui::Toggle*> toogles;
    bool isTutShowCompleted = false;

    // The fourth toggle on completes the checklist; a list of fewer than four never completes.
    void CheckIsTutorialDone();
    void StartGame();
    void Show();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
};

class PopupChangeMap : public Singleton<PopupChangeMap> {
public:
    UIAnimation* anim = nullptr;
    UICallback onGoHandle;

    static void Show(UICallback onGo);
    static bool IsShow();
    static void Hide();
    // The go button: hides the popup, then (once hidden) runs the remembered callback.
    void Ins_BtnGo_OnClick();
    // Development: shows the popup without a callback.
    static void EditorTestShow() { Show(nullptr); }

    void Awake() override;
};

class UIInfo : public engine::Behaviour {
public:
    engine::ui::Text* levelTxt = nullptr;

    void Awake() override;
    void OnDestroy() override;

private:
    void OnStateChanged(GameState current, GameState last, const engine::Any& data);
};

class UIGDPRConsent : public engine::Behaviour {
public:
    UIAnimation* _animation = nullptr;
    UICallback onChangedConsent;

    void Show();
    // Both answers run onChangedConsent and hide the dialog; what is recorded is the binding's.
    void Ins_AllowConsent();
    void Ins_WontAllowConsent();

    void Awake() override;

private:
    void Answer();
};

}  // namespace game
