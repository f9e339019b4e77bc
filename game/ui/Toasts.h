/*
 * Declares three on-screen message classes, each a singleton component with static state beside
 * it. The banner and the popup are driven largely through static functions, while the centred
 * message is shown through its instance. Status, timers and flags sit in static inline members, so
 * they belong to the class and outlive the object that draws them. For that reason each class
 * holds a ResetHook whose lambda writes starting values back; a new static that changes at run
 * time has to be added there too, or it keeps its old value after a reset.
 */
#pragma once
// Toasts and the message popup. UIToast: one banner that slides in with a message and an
// icon, cross-fades to a new message in place and slides out after a time-out; a loading toast
// also shows a blocking overlay. PopupMes: the modal message box, the one place that answers
// the hardware back button. UIPerfectToast: a large centred message that scales or zooms in,
// holds and fades out.

#include <functional>
#include <memory>
#include <string>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Singletons.h"
#include "game/ui/UIAnimation.h"

namespace game {

enum class ToastType { Loading = 0, Notification = 1, Error = 2, Unlock = 3 };

class UIToast : public Singleton<UIToast> {
public:
    engine::ui::RectTransform* mainTransform = nullptr;
    engine::ui::RectTransform* contentTransform = nullptr;
    engine::ui::RectTransform* contentStartPos = nullptr;
    engine::ui::CanvasGroup* contents = nullptr;
    engine::ui::HorizontalLayoutGroup* horizontalLayoutGroup = nullptr;
    engine::ui::Button* closeButton = nullptr;
    engine::ui::Text* message = nullptr;
    engine::GameObject* deActive = nullptr;
    engine::ui::Image* iconImage = nullptr;
    engine::SpritePtr iconLoading, iconNotification, iconError, iconUnlock, iconTip;
    std::string soundNotification, soundError, soundUnlock;

    static inline ToastType toastType = ToastType::Notification;
    static inline float elapsedTime = 0;
    static inline UIAnimStatus Status = UIAnimStatus::IsHide;

    static void ShowNotice(const std::string& mes);
    static void ShowError(const std::string& mes);
    static void ShowUnlock(const std::string& mes, engine::SpritePtr sprite = nullptr);
    static void ShowLoading(const std::string& mes, float timeAutoHide = 3, engine::SpritePtr icon = nullptr);
    // Static and instance overloads share the name Show and are told apart by their parameter
    // lists. Four arguments with the icon second pick this static one; one or five arguments need
    // an instance, and there the icon comes fourth.
    static void Show(const std::string& mes, engine::SpritePtr icon, ToastType type, float timeAutoHide);
    void Show(const std::string& mes);
    void Show(const std::string& mes, ToastType type, float timeAutoHide, engine::SpritePtr icon,
              std::string soundEffect);
    static void Hide(bool active = true);
    void Close();
    static engine::SpritePtr IconNotification();
    static engine::SpritePtr IconError();
    static engine::SpritePtr IconUnlock();
    static engine::SpritePtr IconTip();
    // Developer check: seven sample texts in turn.
    void Test();

    void Start() override;

private:
    engine::Task<> AutoHide();
    engine::Task<> TestRoutine();
    void SetLabel(bool messageShown);
    // The panel is sliding out after its time-out (Status still reads IsShow until it is out).
    bool slidingOut_ = false;
    // As a static inline member the hook is defined once, however many source files include this
    // header. The lambda captures nothing, so it resets class statics and leaves slidingOut_,
    // which belongs to the object, alone.
    static inline engine::ResetHook reset_{[] {
        toastType = ToastType::Notification;
        elapsedTime = 0;
        Status = UIAnimStatus::IsHide;
    }};
};

class PopupMes : public Singleton<PopupMes> {
public:
    UIAnimation* anim = nullptr;
    engine::ui::Text* title = nullptr;
    engine::ui::Text* message = nullptr;
    engine::ui::Button* confirmButton = nullptr;
    engine::ui::Text* confirmButtonContent = nullptr;
    engine::ui::Button* cancelButton = nullptr;
    engine::ui::Text* cancelButtonContent = nullptr;

    static inline bool CanHideOnHardwareButtonClick = true;
    static inline UICallback actionOnHide;

    // A title and a message are enough: the labels become "Ok" and "Cancel", both callbacks are
    // null and the back button may close the box. Each callback follows its label, so passing
    // onConfirm means spelling out confirmButton first.
    static void Show(const std::string& title, const std::string& message, const std::string& confirmButton = "Ok",
                     UICallback onConfirm = nullptr, const std::string& cancelButton = "Cancel",
                     UICallback onCancel = nullptr, bool canHideOnHardwareButton = true);
    static void Hide();
    static UIAnimStatus Status();
    static bool IsAnimation();

    void LateUpdate() override;

private:
    // Clearing actionOnHide also releases whatever the stored callback captured.
    static inline engine::ResetHook reset_{[] {
        CanHideOnHardwareButtonClick = true;
        actionOnHide = nullptr;
    }};
};

class UIPerfectToast : public Singleton<UIPerfectToast> {
public:
    UIAnimType type = UIAnimType::Scale;
    float maxTranY = 0;
    engine::ui::Text* textMes = nullptr;
    engine::ui::RectTransform* textMesRectTransform = nullptr;

    static inline engine::Vector3 scaleMax{1, 1, 1};
    static inline engine::Vector3 scaleRe{0.55f, 0.55f, 0.55f};
    static inline engine::Vector3 scaleMin{0.5f, 0.5f, 0.5f};
    static inline bool isAnimation = false;
    static inline bool waitAnimationDone = false;
    // The 0.25 defaults of timeIn and timeDelay are written here and again in the reset hook.
    // Change both places together, or the timing after a reset differs from the first run.
    static inline float timeIn = 0.25f;
    static inline float timeDelay = 0.25f;

    // Text alone gives a time-out of 1.5, no waiting and the clear colour. The longer overload has
    // no default for its time-out, so a one-argument call is not ambiguous.
    void Show(const std::string& mes) { Show(mes, 1.5f, false, engine::Color::Clear()); }
    void Show(const std::string& mes, float timeAutoHide, bool waitAnimation = false,
              engine::Color color = engine::Color::Clear());

    void Awake() override;

private:
    void ScaleAnimation(const engine::Vector3& startScale);
    void ZoomAnimation(float startDepth);
    void StopTweens(bool complete);
    engine::Color textColor_;
    float beginTranY_ = 0;
    static inline engine::ResetHook reset_{[] {
        isAnimation = false;
        waitAnimationDone = false;
        timeIn = 0.25f;
        timeDelay = 0.25f;
    }};
};

}  // namespace game
