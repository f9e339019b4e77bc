// Toasts, the message popup and the large message.
#include "game/ui/Toasts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UITweens.h"
#include "game/ui/TextFormat.h"
#include "game/ui/UIManager.h"

namespace game {

using engine::Debug;
using engine::Ref;
namespace UITweens = engine::ui::UITweens;

// UIToast

namespace {
bool HasToast() {
    if (UIToast::instance) return true;
    Debug::LogWarning("[UIToast]  instance NULL");
    return false;
}
}  // namespace

void UIToast::ShowNotice(const std::string& mes) {
    // The shortcuts differ in type and time: three seconds for a notice, five for an error or an
    // unlock, and the caller's own time for loading.
    if (HasToast()) instance->Show(mes, ToastType::Notification, 3, nullptr, "");
}
void UIToast::ShowError(const std::string& mes) {
    if (HasToast()) instance->Show(mes, ToastType::Error, 5, nullptr, "");
}
void UIToast::ShowUnlock(const std::string& mes, engine::SpritePtr sprite) {
    if (HasToast()) instance->Show(mes, ToastType::Unlock, 5, std::move(sprite), "");
}
void UIToast::ShowLoading(const std::string& mes, float timeAutoHide, engine::SpritePtr icon) {
    if (HasToast()) instance->Show(mes, ToastType::Loading, timeAutoHide, std::move(icon), "");
}
void UIToast::Show(const std::string& mes, engine::SpritePtr icon, ToastType type, float timeAutoHide) {
    if (HasToast()) instance->Show(mes, type, timeAutoHide, std::move(icon), "");
}
void UIToast::Show(const std::string& mes) { Show(mes, ToastType::Notification, 3, nullptr, ""); }

// The icon getters answer null while no toast is registered.
engine::SpritePtr UIToast::IconNotification() { return instance ? instance->iconNotification : nullptr; }
engine::SpritePtr UIToast::IconError() { return instance ? instance->iconError : nullptr; }
engine::SpritePtr UIToast::IconUnlock() { return instance ? instance->iconUnlock : nullptr; }
engine::SpritePtr UIToast::IconTip() { return instance ? instance->iconTip : nullptr; }

void UIToast::Start() {
    if (closeButton) closeButton->onClick.AddListener([] { Hide(true); });
    if (deActive) deActive->SetActive(false);
    if (contentTransform) contentTransform->gameObject()->SetActive(false);
    if (mainTransform) mainTransform->SetAnchoredPosition(UIManager::startAnchoredPosition2D);
}

void UIToast::SetLabel(bool messageShown) {
    // Show switches the label and the layout group off while it changes the text; this switches
    // them back on. For an empty message the group stays off.
    message->gameObject()->SetActive(true);
    if (horizontalLayoutGroup) horizontalLayoutGroup->SetEnabled(messageShown);
}

void UIToast::Show(const std::string& mes, ToastType type, float timeAutoHide, engine::SpritePtr icon,
                   std::string soundEffect) {
    // Checked together up front, because the tweens and AutoHide use these later without testing
    // them again.
    if (!message || !contentTransform || !contentStartPos || !contents) {
        Debug::LogError("[UIToast] Show: the toast's label, panel, start marker or opacity group is not set");
        return;
    }
    toastType = type;
    // Despite its name this holds the seconds left: AutoHide counts it down to zero.
    elapsedTime = timeAutoHide;
    // The type supplies icon and sound only when the caller gives no icon. Its sound then replaces
    // soundEffect unless it is empty; Loading has no sound of its own.
    if (!icon) {
        engine::SpritePtr byType;
        const std::string* sound = nullptr;
        switch (type) {
            case ToastType::Loading: byType = iconLoading; break;
            case ToastType::Notification: byType = iconNotification; sound = &soundNotification; break;
            case ToastType::Error: byType = iconError; sound = &soundError; break;
            case ToastType::Unlock: byType = iconUnlock; sound = &soundUnlock; break;
        }
        if (byType && iconImage) iconImage->SetSprite(byType);
        if (sound && !sound->empty()) soundEffect = *sound;
    } else if (iconImage) {
        iconImage->SetSprite(icon);
    }
    // Asked for on the bus, where the sound effects listen.
    UIAnimation::SoundPlay(soundEffect);

    std::string text = Trim(mes);
    // The same text is already standing, so no animation runs. The AutoHide under way carries on
    // with the new elapsedTime, which keeps the toast up for the full new time. The trimmed text
    // is compared because that is what the label holds.
    if (Status == UIAnimStatus::IsShow && !slidingOut_ && message->text() == text) {
        Debug::LogWarning("Sample mes... return");
        return;
    }
    // Ends the previous AutoHide; two of them would both subtract from elapsedTime and halve the
    // time on screen.
    StopAllCoroutines();
    bool shown = !text.empty();
    Ref<UIToast> self(this);
    // A message arriving while the panel slides out would be cross-faded in and then hidden
    // with the panel: the slide-out stops and the panel slides back in with it.
    const bool wasSlidingOut = slidingOut_;
    if (slidingOut_) {
        slidingOut_ = false;
        // Stopped without completing, so that its callback does not hide the panel. Status is set
        // by hand because that callback would have done it, and IsHide sends this message down the
        // slide-in branch below.
        engine::Tweens::Kill(contentTransform, false);
        Status = UIAnimStatus::IsHide;
    }
    if (Status != UIAnimStatus::IsHide) {
        // Already up (or sliding): swap the text in place with a quick cross-fade.
        if (horizontalLayoutGroup) horizontalLayoutGroup->SetEnabled(false);
        engine::Tweens::Kill(contents, true);
        // The text changes at the midpoint, when the contents are invisible: 0.15 seconds out and
        // 0.15 back in. An empty message fades back to 0, which leaves the contents unseen.
        UITweens::DOFade(contents, 0, 0.15f)->SetUpdate(true)->OnComplete([self, text, shown] {
            if (!self) return;
            self->message->SetText(text);
            self->message->gameObject()->SetActive(false);
            UITweens::DOFade(self->contents, shown ? 1.0f : 0.0f, 0.15f)
                ->SetUpdate(true)
                ->OnStart([self, shown] { if (self) self->SetLabel(shown); })
                ->OnComplete([self, shown] { if (self) self->SetLabel(shown); });
        });
    } else {
        // Set before the slide starts, so a message arriving during it takes the cross-fade branch
        // instead of starting the slide again.
        Status = UIAnimStatus::IsAnimationShow;
        contentTransform->gameObject()->SetActive(true);
        engine::Tweens::Kill(contentTransform, true);
        message->SetText(text);
        message->gameObject()->SetActive(false);
        if (horizontalLayoutGroup) horizontalLayoutGroup->SetEnabled(false);
        // Back in from where the slide-out left it.
        if (!wasSlidingOut) contentTransform->SetAnchoredPosition(contentStartPos->anchoredPosition());
        // A fresh panel waits 0.05 seconds and lands after 0.175 in all; one caught while sliding
        // out turns round at once.
        UITweens::DOAnchorPos(contentTransform, UIManager::startAnchoredPosition2D, 0.125f)
            ->SetDelay(wasSlidingOut ? 0.0f : 0.05f)
            ->SetUpdate(true)
            ->OnStart([self, shown] {
                if (!self) return;
                // An earlier empty message may have left the opacity at 0, so it is set afresh for
                // each slide-in.
                self->contents->SetAlpha(shown ? 1.0f : 0.0f);
                self->SetLabel(shown);
            })
            ->OnComplete([self, shown] {
                if (!self) return;
                self->SetLabel(shown);
                Status = UIAnimStatus::IsShow;
            });
    }
    // The countdown starts together with the animation, so the slide-in is part of timeAutoHide.
    StartCoroutine(AutoHide());
    if (deActive) deActive->SetActive(type == ToastType::Loading);
}

engine::Task<> UIToast::AutoHide() {
    // The field is read anew each frame, which is how Hide can end the wait early and a repeated
    // message can extend it.
    while (elapsedTime > 0) {
        co_await engine::NextFrame{};
        elapsedTime -= engine::Time::deltaTime();
    }
    if (deActive) deActive->SetActive(false);
    Ref<UIToast> self(this);
    // Status is not changed until the slide ends, so this flag is what tells Show that the panel
    // is on its way out.
    slidingOut_ = true;
    UITweens::DOAnchorPos(contentTransform, contentStartPos->anchoredPosition(), 0.125f)
        ->SetUpdate(true)
        ->OnComplete([self] {
            // Status does not belong to one toast object, so it is reset even if this toast was
            // destroyed during the slide.
            Status = UIAnimStatus::IsHide;
            if (!self) return;
            self->slidingOut_ = false;
            self->contentTransform->gameObject()->SetActive(false);
        });
}

// Hiding only runs the countdown out; AutoHide notices it and does the sliding. On a toast already
// hidden this has no effect.
void UIToast::Hide(bool) { elapsedTime = 0; }

void UIToast::Close() {
    // A loading toast stays until its time runs out or Hide is called.
    if (toastType != ToastType::Loading) Hide(true);
}

void UIToast::Test() { StartCoroutine(TestRoutine()); }

engine::Task<> UIToast::TestRoutine() {
    static const char* samples[] = {
        "Welcome back!", "Coins +100", "Not enough coins", "New weapon unlocked",
        "Loading...", "Please check your internet connection.", "",
    };
    ToastType types[] = {ToastType::Notification, ToastType::Notification, ToastType::Error, ToastType::Unlock,
                         ToastType::Loading, ToastType::Error, ToastType::Notification};
    // Each sample asks for two seconds but the next follows after one, so the run also exercises
    // messages replacing one another. The last sample is the empty message.
    for (int i = 0; i < 7; ++i) {
        Show(samples[i], types[i], 2, nullptr, "");
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

// PopupMes

void PopupMes::Show(const std::string& titleText, const std::string& messageText, const std::string& confirmText,
                    UICallback onConfirm, const std::string& cancelText, UICallback onCancel, bool canHideOnHardwareButton) {
    if (!instance) {
        Debug::LogError("PopupMes NULL");
        return;
    }
    // A request made while the popup is opening or closing is dropped, and neither callback will
    // run. A popup that stands still is simply filled with the new content.
    if (IsAnimation()) return;
    PopupMes& p = *instance;
    CanHideOnHardwareButtonClick = canHideOnHardwareButton;
    if (p.title) p.title->SetText(titleText);
    if (p.message) p.message->SetText(messageText);
    if (p.confirmButtonContent) p.confirmButtonContent->SetText(confirmText);
    if (p.confirmButton) {
        // One popup serves all callers, so without this the previous caller's action would be set
        // by the same click.
        p.confirmButton->onClick.RemoveAllListeners();
        // The click only notes the action and starts hiding; Hide runs it once the popup has
        // closed.
        p.confirmButton->onClick.AddListener([onConfirm] {
            actionOnHide = onConfirm;
            Hide();
        });
    }
    if (p.cancelButton) {
        // An empty cancel text makes a popup with the confirm button alone, and onCancel is then
        // not used.
        if (cancelText.empty()) {
            p.cancelButton->gameObject()->SetActive(false);
        } else {
            if (p.cancelButtonContent) p.cancelButtonContent->SetText(cancelText);
            p.cancelButton->gameObject()->SetActive(true);
            p.cancelButton->onClick.RemoveAllListeners();
            p.cancelButton->onClick.AddListener([onCancel] {
                actionOnHide = onCancel;
                Hide();
            });
        }
    }
    if (p.anim) p.anim->Show();
}

void PopupMes::Hide() {
    if (!instance || !instance->anim) return;
    instance->anim->Hide([] {
        // Taken out and cleared before the call, so an action that itself sets actionOnHide is not
        // wiped afterwards, and a later closing does not run this one again.
        UICallback action = std::move(actionOnHide);
        actionOnHide = nullptr;
        if (action) action();
    });
}

UIAnimStatus PopupMes::Status() {
    // Without an instance or an animation the popup counts as hidden, so LateUpdate ignores the
    // key.
    return instance && instance->anim ? instance->anim->Status() : UIAnimStatus::IsHide;
}

bool PopupMes::IsAnimation() { return instance && instance->anim && instance->anim->IsAnimation(); }

// The key works only while the popup is fully shown and its caller allowed it. It closes without
// running either callback, since actionOnHide is set by the buttons alone.
void PopupMes::LateUpdate() {
    // The phone's back button arrives as the escape key.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && Status() == UIAnimStatus::IsShow &&
        CanHideOnHardwareButtonClick)
        Hide();
}

// UIPerfectToast

void UIPerfectToast::Awake() {
    // Leaving early also skips RegisterInstance, so a toast with a part unset does not become the
    // instance.
    if (!textMes) {
        Debug::LogError("[PerfectToast] textMes NULL");
        return;
    }
    if (!textMesRectTransform) {
        Debug::LogError("[PerfectToast] textMesRectTransform NULL");
        return;
    }
    // The colour and height are read before any message changes them; Show and ZoomAnimation
    // return to them.
    textColor_ = textMes->color();
    textMes->SetText("");
    beginTranY_ = textMesRectTransform->anchoredPosition().y;
    RegisterInstance();
}

void UIPerfectToast::StopTweens(bool complete) {
    // The tweens run on three different targets: the fade on the label, the anchored move on the
    // rect, and the scale or depth on its transform.
    engine::Tweens::Kill(textMes, complete);
    engine::Tweens::Kill(textMesRectTransform, complete);
    engine::Tweens::Kill(textMesRectTransform->transform(), complete);
}

void UIPerfectToast::Show(const std::string& mes, float timeAutoHide, bool waitAnimation, engine::Color color) {
    if (!textMes || !textMesRectTransform) return;
    // waitAnimationDone still holds the flag of the message on screen, so that message decides
    // whether it may be replaced. The flag passed now counts only for the next call.
    if (isAnimation && waitAnimationDone) return;
    // The exit takes timeIn once more on top of timeAutoHide: 2 gives 0.5 seconds in, 1.5 standing
    // and 0.5 out, 2.5 in all.
    timeIn = 0.25f * timeAutoHide;
    timeDelay = 0.75f * timeAutoHide;
    waitAnimationDone = waitAnimation;
    textMes->SetText(mes);
    // The squared length of the colour is near zero only if all four components are, alpha
    // included. Such a colour means the label's own; opaque black has a length of 1 and is used as
    // given.
    float c2 = color.r * color.r + color.g * color.g + color.b * color.b + color.a * color.a;
    textMes->SetColor(c2 < 1e-10f ? textColor_ : color);
    StopTweens(true);
    // Finishing an entry queues its exit; that stale exit must not cut the new message short.
    StopTweens(false);
    // Comes after the stops, since completing a fade writes its own end opacity.
    textMes->SetAlpha(0);
    // isAnimation is still true here if the old message was caught coming in, because its queued
    // exit was dropped without completing. The new one then starts closer to its final place, at
    // -150 instead of -500.
    if (type == UIAnimType::Scale)
        ScaleAnimation(isAnimation ? scaleRe : scaleMax);
    else
        ZoomAnimation(isAnimation ? -150.0f : -500.0f);
}

void UIPerfectToast::ScaleAnimation(const engine::Vector3& startScale) {
    isAnimation = true;
    engine::Transform* t = textMesRectTransform->transform();
    // An exit by maxTranY leaves the label moved away, so each message starts from the centre
    // again.
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale(startScale);
    UITweens::DOFade(textMes, 0.95f, timeIn);
    Ref<UIPerfectToast> self(this);
    engine::TransformTweens::DOScale(t, scaleMin, timeIn)->OnComplete([self] {
        if (!self) return;
        // The fade has the same delay and length as the exit below, so the label vanishes as the
        // movement ends.
        UITweens::DOFade(self->textMes, 0, timeIn)->SetDelay(timeDelay);
        engine::TweenHandle exit;
        // A maxTranY of 0 means shrinking to nothing on the spot; any other value moves the label
        // to that height at its size.
        if (self->maxTranY == 0)
            exit = engine::TransformTweens::DOScale(self->textMesRectTransform->transform(), engine::Vector3(0), timeIn);
        else
            exit = UITweens::DOAnchorPosY(self->textMesRectTransform, self->maxTranY, timeIn);
        // The flag drops only when the exit is over, so the message counts as running while it
        // stands still too.
        exit->SetDelay(timeDelay)->OnComplete([] { isAnimation = false; });
    });
}

void UIPerfectToast::ZoomAnimation(float startDepth) {
    isAnimation = true;
    engine::ui::RectTransform* r = textMesRectTransform;
    // Only the height is restored; the horizontal position is kept.
    r->SetAnchoredPosition({r->anchoredPosition().x, beginTranY_});
    r->SetLocalDepth(startDepth);
    UITweens::DOFade(textMes, 1, timeIn);
    Ref<UIPerfectToast> self(this);
    engine::TransformTweens::DOLocalMoveZ(r->transform(), 0, timeIn)->OnComplete([self, startDepth] {
        if (!self) return;
        UITweens::DOFade(self->textMes, 0, timeIn)->SetDelay(timeDelay);
        // The label leaves on the far side of where it came from: in from -500 to 0, then out to
        // 500.
        engine::TransformTweens::DOLocalMoveZ(self->textMesRectTransform->transform(), -startDepth, timeIn)
            ->SetDelay(timeDelay)
            ->OnComplete([] { isAnimation = false; });
    });
}

}  // namespace game
