// Show and hide animations, the child cascade, off-screen positions and the tween helpers.
#include "game/ui/UIAnimation.h"

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UITweens.h"
#include "game/core/EventDispatcher.h"
#include "game/ui/TextFormat.h"
#include "game/ui/UIManager.h"

namespace game {

using engine::Debug;
using engine::Ease;
using engine::Ref;
using engine::Vector2;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
namespace UITweens = engine::ui::UITweens;
namespace TT = engine::TransformTweens;

// Returns string literals, so the caller has nothing to free. The switch has no default, which
// lets a compiler warn when a new status lacks a name; the final return covers values outside the
// enum.
const char* UIAnimStatusName(UIAnimStatus s) {
    switch (s) {
        case UIAnimStatus::IsHide: return "IsHide";
        case UIAnimStatus::IsAnimationShow: return "IsAnimationShow";
        case UIAnimStatus::IsAnimationHide: return "IsAnimationHide";
        case UIAnimStatus::IsShow: return "IsShow";
    }
    return "Unknown";
}

namespace {
// The enum value is used as the index, so the table must keep the declaration order of
// MovePosition. An out-of-range value gives "Unknown"; a negative one turns into a huge size_t and
// ends there too.
const char* MovePositionName(UIAnimation::MovePosition p) {
    static const char* names[] = {"ParentPosition", "LocalPosition", "TopScreenEdge", "RightScreenEdge",
                                  "BottomScreenEdge", "LeftScreenEdge"};
    auto i = static_cast<size_t>(p);
    return i < std::size(names) ? names[i] : "Unknown";
}
// Null callbacks are allowed throughout this code, and the test for them sits here so that callers
// need not repeat it.
void Run(const UICallback& c) {
    if (c) c();
}
}  // namespace

// Does not stop a tween already running on the rectangle; SlideIn, SlideOut and FadeIn kill the
// old one before they call this. Handlers are attached just when given, so null is fine for
// either.
void UIAnimation::SlideAnim(RectTransform* rect, Vector2 to, float time, float delay, UICallback onStart,
                                   UICallback onDone, Ease ease) {
    auto t = UITweens::DOAnchorPos(rect, to, time)->SetDelay(delay)->SetEase(ease)->SetUpdate(true);
    if (onStart) t->OnStart(std::move(onStart));
    if (onDone) t->OnComplete(std::move(onDone));
}

void UIAnimation::FadeCanvasAnim(CanvasGroup* group, float time, float delay, float end, UICallback onStart,
                                        UICallback onDone, Ease ease) {
    auto t = UITweens::DOFade(group, end, time)->SetDelay(delay)->SetEase(ease)->SetUpdate(true);
    if (onStart) t->OnStart(std::move(onStart));
    if (onDone) t->OnComplete(std::move(onDone));
}

// Unlike the two helpers above, this one kills the image's running tween itself, so callers can
// chain fades freely. With a null image it logs and returns, and neither onStart nor onDone runs.
void UIAnimation::FadeImageAnim(engine::ui::Image* image, float time, float delay, float end, UICallback onStart,
                                       UICallback onDone, Ease ease) {
    if (!image) {
        Debug::LogError("[UIAnimation] FadeImageAnim: image NULL");
        return;
    }
    engine::Tweens::Kill(image, false);
    auto t = UITweens::DOFade(image, end, time)->SetDelay(delay)->SetEase(ease);
    if (onStart) t->OnStart(std::move(onStart));
    if (onDone) t->OnComplete(std::move(onDone));
}

// Plays nothing itself: it posts the name as an OnUISound event for whoever listens. An empty name
// means no sound, and without a current dispatcher the request is dropped quietly.
void UIAnimation::SoundPlay(const std::string& name) {
    if (name.empty()) return;
    if (auto* bus = EventDispatcher::Current()) bus->PostEvent(EventID::OnUISound, name);
}

// The routine is handed to UIManager rather than to this element, so it can still be running when
// the element is gone. ShowRoutine and HideRoutine therefore hold a Ref and test it after waiting.
// Without a manager the task is started directly.
void UIAnimation::RunRoutine(engine::Task<> routine) {
    if (UIManager* manager = UIManager::instance.Get())
        manager->StartCoroutine(std::move(routine));
    else
        routine.Start();
}

void UIAnimation::Awake() { rectTransform = RectTransform::Of(gameObject()); }

// Looks the rectangle up on first use, so the show, hide and position code also works when it runs
// before Awake.
RectTransform* UIAnimation::GetRectTransform() {
    if (!rectTransform) rectTransform = RectTransform::Of(gameObject());
    return rectTransform;
}

// The active flag is set first, then the optional opening animation starts; SlideIn and FadeIn
// switch the object on again, so hideAtStart and animationAtStart can be combined. An exception is
// logged here and goes no further.
void UIAnimation::Start() {
    try {
        gameObject()->SetActive(!hideAtStart);
        if (animationAtStart) Show(nullptr, nullptr, false);
    } catch (const std::exception& e) {
        Debug::LogError("[UIAnimation] " + name() + std::string(37, '!') + e.what());
    }
}

// Setting the same status again does nothing, so listeners hear real changes only. The field is
// written before the callback, so a listener that reads the status sees the new value.
void UIAnimation::SetStatus(UIAnimStatus s) {
    if (s == status_) return;
    status_ = s;
    if (OnStatusChanged) OnStatusChanged(s);
}

void UIAnimation::Show(UICallback onStart, UICallback onCompleted, bool playback) {
    Show(std::move(onStart), std::move(onCompleted), nullptr, playback);
}

void UIAnimation::Show(UICallback onStart, UICallback onCompleted, UICallback onHide, bool playback) {
    // Stored at once, before the routine decides whether it will show anything. A Show without
    // onHide passes null and so clears the callback left by an earlier Show.
    onHideCompleted = std::move(onHide);
    RunRoutine(ShowRoutine(playback, std::move(onStart), std::move(onCompleted)));
}

void UIAnimation::Hide(UICallback onCompleted) { RunRoutine(HideRoutine(std::move(onCompleted))); }

// Waits for a running animation to end, then claims the element by changing its status and starts
// animationIn. When it returns early, because UIManager::IsAnyShowing says so or the element is
// already shown, onStart and onCompleted are not called.
engine::Task<> UIAnimation::ShowRoutine(bool playback, UICallback onStart, UICallback onCompleted) {
    Ref<UIAnimation> self(this);
    if (UIManager::IsAnyShowing(navigation)) co_return;
    while (self && self->IsAnimation()) co_await engine::NextFrame{};
    // The element may have been destroyed or shown by another request during the wait, so both are
    // checked again here.
    if (!self || self->status_ == UIAnimStatus::IsShow) co_return;
    // Must come before Play: the None case there reads the status to tell a show from a hide, and
    // other waiting requests are held back by it.
    self->SetStatus(UIAnimStatus::IsAnimationShow);
    self->Play(self->animationIn, playback, std::move(onStart), std::move(onCompleted), nullptr);
}

engine::Task<> UIAnimation::HideRoutine(UICallback onCompleted) {
    Ref<UIAnimation> self(this);
    while (self && self->IsAnimation()) co_await engine::NextFrame{};
    // Makes repeated requests harmless. If Hide is called twice during a show, both routines wait;
    // the first to resume plays the exit, the second goes on waiting, then finds IsHide and
    // returns without calling its onCompleted.
    if (!self || self->status_ == UIAnimStatus::IsHide) co_return;
    self->SetStatus(UIAnimStatus::IsAnimationHide);
    self->Play(self->animationOut, false, nullptr, nullptr, std::move(onCompleted));
}

// Starts one animation and routes the callbacks: entering types take onStart and onShowCompleted,
// leaving types take onHideDone. It sets no animating status itself; the two routines do so
// beforehand, while the child cascade calls it directly.
void UIAnimation::Play(Type type, bool playBack, UICallback onStart, UICallback onShowCompleted, UICallback onHideDone) {
    try {
        UIManager::Register(this);
        switch (type) {
            case Type::SlideIn:
                // Playback swaps the two edges. With startPos left and endPos right, a normal show
                // enters from the left and a hide leaves to the right; a show with playback enters
                // from the right, where the element went out.
                SlideIn(GetPosition(playBack ? endPos : startPos), std::move(onStart), std::move(onShowCompleted));
                break;
            case Type::SlideOut: SlideOut(GetPosition(playBack ? startPos : endPos), std::move(onHideDone)); break;
            case Type::FadeIn: FadeIn(std::move(onStart), std::move(onShowCompleted)); break;
            case Type::FadeOut: FadeOut(std::move(onHideDone)); break;
            case Type::None:
                Debug::LogWarning(std::string("[UIAnimaion] ") + MovePositionName(startPos) + " not implemented!");
                // Without an animation the element settles at once, so later requests do not wait forever.
                if (status_ == UIAnimStatus::IsAnimationShow) {
                    gameObject()->SetActive(true);
                    ShowDone(std::move(onShowCompleted))();
                } else if (status_ == UIAnimStatus::IsAnimationHide) {
                    HideDone(std::move(onHideDone))();
                }
                break;
        }
    } catch (const std::exception& e) {
        // Leaves the animating state after a failure. Otherwise every later show or hide request
        // would wait in its loop for an animation that is not running.
        SetStatus(UIAnimStatus::IsHide);
        bool missing = gameObject() == nullptr;
        Debug::LogError(std::string("[UIAnimaion] SlideIn: ") + (missing ? "True" : "False") + "  " + name() + " | " +
                        " " + e.what());
    }
}

// Wraps the caller's onStart together with the start event. The element is tested after the
// callback, because the callback itself may destroy it.
UICallback UIAnimation::ShowStart(UICallback onStart) {
    Ref<UIAnimation> self(this);
    return [self, onStart = std::move(onStart)] {
        Run(onStart);
        if (self) self->m_StartEvent.Invoke();
    };
}

// Builds the handler for the end of the element's own entrance. It then plays the children, and
// the inner callback sets IsShow, so the element counts as animating until the cascade reports
// back. Without children this happens at once.
UICallback UIAnimation::ShowDone(UICallback onCompleted) {
    Ref<UIAnimation> self(this);
    return [self, onCompleted = std::move(onCompleted)] {
        if (!self) return;
        self->ShowElements([self, onCompleted] {
            if (!self) return;
            self->SetStatus(UIAnimStatus::IsShow);
            Run(onCompleted);
            if (self) self->m_ShowCompletedEvent.Invoke();
        });
    };
}

// Finishes a hide in a fixed order: status, the caller's callback, the event, the one-time
// onHideCompleted, and last the active flag. Each step may run foreign code that destroys the
// element, hence the repeated tests of self.
UICallback UIAnimation::HideDone(UICallback onCompleted) {
    Ref<UIAnimation> self(this);
    return [self, onCompleted = std::move(onCompleted)] {
        if (!self) return;
        self->SetStatus(UIAnimStatus::IsHide);
        Run(onCompleted);
        if (!self) return;
        self->m_HideCompletedEvent.Invoke();
        if (!self) return;
        if (self->onHideCompleted) {
            // Moved to a local and cleared before the call, so it runs once, and a new
            // onHideCompleted set from inside the callback is not wiped afterwards. The explicit
            // null is needed because a moved-from callback is not guaranteed to be empty.
            UICallback once = std::move(self->onHideCompleted);
            self->onHideCompleted = nullptr;
            once();
            if (!self) return;
        }
        self->gameObject()->SetActive(!self->hideAtEnd);
    };
}

// Looks for the cached group, then for one on the object, and adds one as a last resort, so a fade
// works on an element set up without it. SlideIn does not use this and adds nothing.
CanvasGroup* UIAnimation::GroupOrAdd() {
    if (!canvasGroup) canvasGroup = GetComponent<CanvasGroup>();
    if (!canvasGroup) canvasGroup = gameObject()->AddComponent<CanvasGroup>();
    return canvasGroup;
}

void UIAnimation::SlideIn(Vector2 from, UICallback onStart, UICallback onCompleted) {
    RectTransform* rect = GetRectTransform();
    // An earlier FadeOut leaves the alpha at 0, and a slide alone would then bring in an invisible
    // element.
    if (auto* group = GetComponent<CanvasGroup>()) group->SetAlpha(1);
    gameObject()->SetActive(true);
    // The old slide is dropped, not finished: its callbacks must not run, and the position is set anew.
    engine::Tweens::Kill(rect, false);
    rect->SetAnchoredPosition(from);
    // The target is startAnchoredPosition2D, the resting place, whichever edge the slide came
    // from.
    SlideAnim(rect, startAnchoredPosition2D, timeAnimationIn, timeDelayIn, ShowStart(std::move(onStart)),
              ShowDone(std::move(onCompleted)), Ease::OutCubic);
}

void UIAnimation::SlideOut(Vector2 to, UICallback onCompleted) {
    RectTransform* rect = GetRectTransform();
    // Here the running slide is finished rather than dropped, so its completion still runs. This
    // has to happen before the new tween is created, since killing by rectangle would take that
    // one too.
    engine::Tweens::Kill(rect, true);
    Ref<UIAnimation> self(this);
    SlideAnim(rect, to, timeAnimationOut, timeDelayOut, [self] { if (self) self->m_HideStartEvent.Invoke(); },
              HideDone(std::move(onCompleted)), Ease::InCubic);
    // Children leave alongside the parent, and the parent does not wait for them. With a parent
    // exit of 0.2 and a child exit of 0.3, HideDone runs while the child is still moving.
    HideElements(nullptr);
}

void UIAnimation::FadeIn(UICallback onStart, UICallback onCompleted) {
    CanvasGroup* group = GroupOrAdd();
    // Set before the object becomes active, so it does not appear at its old alpha before the fade
    // begins.
    group->SetAlpha(0);
    gameObject()->SetActive(true);
    RectTransform* rect = GetRectTransform();
    engine::Tweens::Kill(group, true);
    engine::Tweens::Kill(rect, true);
    Ref<UIAnimation> self(this);
    Ref<CanvasGroup> groupRef(group);
    auto start = ShowStart(std::move(onStart));
    auto done = ShowDone(std::move(onCompleted));
    // A slide of zero length puts the rectangle back at its resting place, since an earlier
    // SlideOut may have left it off screen. The fade starts from its completion, by which time the
    // element or its group may be gone, so both are held as Refs.
    SlideAnim(rect, startAnchoredPosition2D, 0, 0, nullptr,
              [self, groupRef, start, done] {
                  if (!self || !groupRef) return;
                  FadeCanvasAnim(groupRef.Get(), self->timeAnimationIn, self->timeDelayIn, 1, start, done,
                                 Ease::OutCubic);
              },
              Ease::Linear);
}

// Fades in place and leaves the rectangle where it is. As in SlideOut, the old tween is finished
// first and the children start leaving at the same time, without the parent waiting for them.
void UIAnimation::FadeOut(UICallback onCompleted) {
    CanvasGroup* group = GroupOrAdd();
    engine::Tweens::Kill(group, true);
    Ref<UIAnimation> self(this);
    FadeCanvasAnim(group, timeAnimationOut, timeDelayOut, 0, [self] { if (self) self->m_HideStartEvent.Invoke(); },
                   HideDone(std::move(onCompleted)), Ease::InCubic);
    HideElements(nullptr);
}

// Collects direct children only. Deeper levels are reached step by step, because each child's own
// animation runs ShowElements or HideElements in turn. Setting dontPlayWithParent takes a child
// out of the cascade.
std::vector<UIAnimation*> UIAnimation::CascadeChildren() const {
    std::vector<UIAnimation*> out;
    for (engine::Transform* child : transform()->children())
        if (auto* a = child->gameObject()->GetComponent<UIAnimation>(); a && !a->dontPlayWithParent) out.push_back(a);
    return out;
}

// Starts the children together and gives the callback to the last one in hierarchy order, not the
// slowest. Of three children the one at index 2 carries it, so the parent is reported shown when
// that child is done. With no children the callback runs at once.
void UIAnimation::ShowElements(UICallback actionOnCompleted) {
    auto children = CascadeChildren();
    if (children.empty()) {
        Run(actionOnCompleted);
        return;
    }
    // Held as Refs because starting one child can run callbacks that destroy another before the
    // loop reaches it.
    std::vector<Ref<UIAnimation>> refs(children.begin(), children.end());
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i]) refs[i]->Play(refs[i]->animationIn, false, nullptr, i + 1 == refs.size() ? actionOnCompleted : nullptr, nullptr);
}

// Same scheme as ShowElements with animationOut. SlideOut and FadeOut pass null, so there the
// children's end is not reported to anyone.
void UIAnimation::HideElements(UICallback actionOnCompleted) {
    auto children = CascadeChildren();
    if (children.empty()) {
        Run(actionOnCompleted);
        return;
    }
    std::vector<Ref<UIAnimation>> refs(children.begin(), children.end());
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i]) refs[i]->Play(refs[i]->animationOut, false, nullptr, nullptr, i + 1 == refs.size() ? actionOnCompleted : nullptr);
}

// Turns a named place into an anchored position. Failures are caught here and give {0, 0}, so Play
// does not see them and the slide still runs, from or to that point.
Vector2 UIAnimation::GetPosition(MovePosition movePosition) {
    try {
        RectTransform* self = GetRectTransform();
        RectTransform* parent = self->parentRect();
        if (!parent) throw std::runtime_error("no parent rectangle");
        Vector2 S = startAnchoredPosition2D;
        engine::ui::Canvas* root = nullptr;
        // The root canvas is wanted, since a nested one may be smaller than the screen. An element
        // without a canvas of its own falls back to a search from the top of the hierarchy.
        if (auto* own = self->canvas()) root = own->rootCanvas();
        else root = transform()->root()->gameObject()->GetComponentInChildren<engine::ui::Canvas>(true);
        if (!root) throw std::runtime_error("no canvas");
        engine::Rect canvasRect = RectTransform::Of(root->gameObject())->rect();
        engine::Rect r = self->rect();
        // Half the canvas plus the pivot's share of the element. For a 1920 by 1080 canvas and a
        // centred, centre-anchored element of 400 by 200, X is 960 + 200 = 1160 and Y is 540 + 100
        // = 640, which puts it just past the edge.
        float X = canvasRect.width * 0.5f + r.width * self->pivot().x;
        float Y = canvasRect.height * 0.5f + r.height * self->pivot().y;
        switch (movePosition) {
            case MovePosition::ParentPosition: return parent ? parent->anchoredPosition() : S;
            case MovePosition::LocalPosition: return parent ? Vector2(0, 0) : S;
            // Each edge changes one axis and keeps the resting coordinate on the other, so the
            // element travels in a straight horizontal or vertical line.
            case MovePosition::TopScreenEdge: return {S.x, Y};
            case MovePosition::RightScreenEdge: return {X, S.y};
            case MovePosition::BottomScreenEdge: return {S.x, -Y};
            case MovePosition::LeftScreenEdge: return {-X, S.y};
        }
        Debug::LogWarning("[UIAnimaion] This should not happen! DoMoveIn in UIAnimator went to the default setting!");
        return S;
    } catch (const std::exception& e) {
        Debug::LogError("[UIAnimaion] GetPosition: " + name() + " " + e.what() + "\n");
        return {0, 0};
    }
}

// Static tween helpers.

void UIAnimation::DoScale(engine::Transform* t, float scaleTo, float time, float delay, bool autoRevese) {
    if (!t) {
        Debug::LogError("[UIAnimation] DoScale:  NULL");
        return;
    }
    engine::Tweens::Kill(t, false);
    Ref<engine::Transform> ref(t);
    // With a time of 1 the scale reaches scaleTo in 0.35 and returns in 0.65. It returns to 1, not
    // to the scale the transform had before.
    if (autoRevese) {
        TT::DOScale(t, scaleTo, 0.35f * time)->SetEase(Ease::InCubic)->SetDelay(delay)->OnComplete([ref, time] {
            if (ref) TT::DOScale(ref.Get(), 1.0f, 0.65f * time)->SetEase(Ease::OutCubic);
        });
    } else {
        TT::DOScale(t, scaleTo, 0.35f * time)->SetEase(Ease::InCubic);
    }
}

void UIAnimation::DoMoveZ(engine::Transform* t, float from, float to, float time, float delay, bool autoRevese,
                          UICallback onDone) {
    if (!t) {
        Debug::LogError("[UIAnimation] DoMoveZ:  NULL");
        return;
    }
    // Drops the earlier tween on this transform without finishing it, so an interrupted move does
    // not call its onDone.
    engine::Tweens::Kill(t, false);
    Ref<engine::Transform> ref(t);
    // The move begins at the current depth; from is used as the return target only. A time of 1
    // gives 0.7 out and 0.3 back, and onDone waits for the way back. If the transform dies in
    // between, onDone is not called.
    if (autoRevese) {
        TT::DOLocalMoveZ(t, to, 0.7f * time)->SetEase(Ease::InCubic)->SetDelay(delay)->OnComplete([ref, from, time, onDone] {
            if (!ref) return;
            TT::DOLocalMoveZ(ref.Get(), from, 0.3f * time)->SetEase(Ease::OutCubic)->OnComplete([onDone] { Run(onDone); });
        });
    } else {
        TT::DOLocalMoveZ(t, to, time)->SetEase(Ease::OutCubic)->SetDelay(delay)->OnComplete([onDone] { Run(onDone); });
    }
}

void UIAnimation::DoRotateZ(engine::Transform* t, float to, float time, float delay, UICallback onDone) {
    if (!t) {
        Debug::LogError("[UIAnimation] DoRotateZ:  NULL");
        return;
    }
    engine::Tweens::Kill(t, false);
    // The target is the full rotation {0, 0, to}, so any local tilt around x or y is turned back
    // to 0 as well. The turn takes 0.7 of the given time.
    TT::DOLocalRotate(t, {0, 0, to}, 0.7f * time)->SetEase(Ease::InOutCubic)->SetDelay(delay)->OnComplete([onDone] {
        Run(onDone);
    });
}

void UIAnimation::DoAlpha(engine::ui::Image* image, float from, float to, float time, float delay, bool autoRevese,
                          UICallback onDone) {
    if (!image) {
        FadeImageAnim(nullptr, 0, 0, from, nullptr, nullptr, Ease::Linear);  // which reports it
        return;
    }
    // The start alpha applies now; a zero-length tween would be killed by the fade below first.
    engine::Tweens::Kill(image, false);
    image->SetAlpha(from);
    Ref<engine::ui::Image> ref(image);
    // Goes to the target in 0.7 of the time and back to from in 0.3. onDone is passed to the
    // second fade, so it runs after the return.
    if (autoRevese) {
        FadeImageAnim(image, 0.7f * time, delay, to, nullptr,
                      [ref, from, time, onDone] {
                          if (ref) FadeImageAnim(ref.Get(), 0.3f * time, 0, from, nullptr, onDone, Ease::OutCubic);
                      },
                      Ease::Linear);
    } else {
        FadeImageAnim(image, time, 0, to, nullptr, onDone, Ease::OutCubic);
    }
}

// Length follows the end value, not the distance, and is kept between 0.25 and 1.5. With a scale
// of 0.01, 10 gives 0.1 and is raised to 0.25, 100 gives 1, and 500 gives 5 and is cut to 1.5.
float UIAnimation::DoNumberDuration(float endValue, float scale) {
    float d = endValue * scale;
    return d < 0.25f ? 0.25f : std::min(d, 1.5f);
}

void UIAnimation::DoNumber(engine::ui::Text* text, float startValue, float endValue, const std::string& fomat,
                           UICallback onDone) {
    DoNumber(text, startValue, endValue, fomat, 0.01f, "sfx_score_loop", "sfx_score_stop", std::move(onDone));
}

void UIAnimation::DoNumber(engine::ui::Text* text, float startValue, float endValue, const std::string& fomat,
                           float scale, const std::string& soundCount, const std::string& soundCompleted,
                           UICallback onDone) {
    if (!text) return;
    Ref<engine::ui::Text> label(text);
    text->SetText(PlainNumber(startValue));
    // On the heap because the tween's getter, setter and update handler share it long after this
    // function has returned.
    auto value = std::make_shared<float>(startValue);
    auto last = std::make_shared<double>(std::floor(startValue));
    auto play = [](const std::string& sound) { SoundPlay(sound); };
    engine::Tweens::To<float>([value] { return *value; }, [value](float v) { *value = v; }, endValue,
                              DoNumberDuration(endValue, scale))
        ->SetLink(text)
        ->OnUpdate([label, value, last, fomat, soundCount, play] {
            double v = std::floor(*value);
            // Text and sound change only when the whole number does: 3.2 and 3.7 both floor to 3,
            // so the second is skipped. As last begins at the floored start value, the first
            // update is usually silent.
            if (v == *last || !label) return;
            *last = v;
            play(soundCount);
            label->SetText(FormatComposite(fomat, v));
        })
        ->OnComplete([label, fomat, endValue, soundCompleted, onDone, play] {
            play(soundCompleted);
            // The exact end value is written without flooring, so a count to 12.5 passes 12 and
            // ends by formatting 12.5. The stop sound and onDone still run if the label is gone.
            if (label) label->SetText(FormatComposite(fomat, endValue));
            Run(onDone);
        });
}

void UIAnimation::DoShakeScreen(engine::Transform* t, float time, float strength, float delay, UICallback onDone) {
    // A null transform ends quietly: no log, unlike the scale, move and rotate helpers, and onDone
    // is not called.
    if (!t) return;
    TT::DOShakePosition(t, time, strength, 10, 90, true)->SetDelay(delay)->OnComplete([onDone] { Run(onDone); });
}

// Counting label.

void UITextNumber::Awake() {
    // A text that is already assigned is kept; the lookup on this object is just the fallback.
    if (!uiText) uiText = GetComponent<engine::ui::Text>();
}

void UITextNumber::DOAnimation(float startValue, float endValue, float timeAnimation, float delayTime,
                               const std::string& fomat) {
    // The sound names are copied so that the handlers do not capture this component, which may be
    // destroyed while the count is running.
    std::string count = soundCount, done = soundCompleted;
    auto play = [](const std::string& s) { UIAnimation::SoundPlay(s); };
    TextExtend::DOCount(uiText, startValue, endValue, timeAnimation, delayTime, fomat,
                        [count, play](int) { play(count); }, [done, play] { play(done); });
}

// Does not stop a count running on the same text, so the next change of that count overwrites what
// is set here.
void UITextNumber::SetText(const std::string& t) {
    if (uiText) uiText->SetText(t);
}

void TextExtend::DOCount(engine::ui::Text* text, float startValue, float endValue, float timeAnimation,
                         float delayTime, const std::string& format, std::function<void(int)> onChanged,
                         UICallback onDone) {
    if (!text) return;
    // The id is built from the text's instance id, so a new count replaces the earlier one on the
    // same label. The old count is dropped without its onDone, and tweens not carrying this id are
    // left alone.
    std::string id = "TextCount" + std::to_string(text->GetInstanceID());
    engine::Tweens::Kill(id, false);
    Ref<engine::ui::Text> label(text);
    auto value = std::make_shared<float>(startValue);
    // Starts from the end value so that the first update writes the start number. Counting 0 to 3,
    // last is 3, the first value 0 differs and is shown, then 1, 2 and 3 follow. When both ends
    // floor to the same number, the label changes on completion only.
    auto last = std::make_shared<int>(static_cast<int>(std::floor(endValue)));
    engine::Tweens::To<float>([value] { return *value; }, [value](float v) { *value = v; }, endValue, timeAnimation)
        ->SetDelay(delayTime)
        ->SetId(id)
        ->SetLink(text)
        ->OnUpdate([label, value, last, format, onChanged] {
            int v = static_cast<int>(std::floor(*value));
            if (v == *last || !label) return;
            *last = v;
            label->SetText(FormatComposite(format, v));
            if (onChanged) onChanged(v);
        })
        ->OnComplete([label, format, endValue, onDone] {
            if (label) label->SetText(FormatComposite(format, endValue));
            Run(onDone);
        });
}

// UI root record.

void UIAnimManager::Awake() {
    RegisterInstance();
    RootTransform = transform();
    RootRectTransform = RectTransform::Of(gameObject());
    // The root's own transform heads its hierarchy; the named object is the fallback.
    SafeAreaTransform = transform();
    if (!SafeAreaTransform)
        if (auto* safe = engine::GameObject::Find("SafeArea")) SafeAreaTransform = safe->transform();
}

// Without an instance the routine is discarded and does not run, whereas UIAnimation::RunRoutine
// starts it directly in that case.
void UIAnimManager::StartDoRoutine(engine::Task<> routine) {
    if (instance) instance->StartCoroutine(std::move(routine));
}

}  // namespace game
