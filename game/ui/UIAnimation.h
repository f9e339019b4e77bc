#pragma once
// The show and hide component of every screen, popup, toast and animated panel: slides or
// fades its object in and out, keeps a four-valued status that other code polls, runs its
// authored events, and plays the animations of its direct children with its own. While a UI
// manager lives, the show and hide routines run on it and screens and popups register with it
// (its registry drops a show while another of the kind animates in); without one the routines
// run on their own and nothing registers. Sounds (the counting sounds) are asked for on the
// event bus (OnUISound). Also: the static tween helpers screens use, the counting label and
// UIAnimManager.

#include <functional>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"
#include "game/core/Singletons.h"

namespace game {

enum class UIAnimStatus { IsHide = 0, IsAnimationShow = 1, IsAnimationHide = 2, IsShow = 3 };
enum class NavigationType { None = 0, Screen = 1, Menu = 2, Popup = 3, Toast = 4 };
enum class UIAnimType { Scale = 0, Zoom = 1 };

const char* UIAnimStatusName(UIAnimStatus s);

using UICallback = std::function<void()>;
// An authored event: actions set up with the content, run in order.
using AuthoredEvent = engine::ui::UIEvent<>;

class UIAnimation : public engine::Behaviour {
public:
    enum class Type { None = 0, SlideIn = 1, SlideOut = 2, FadeIn = 3, FadeOut = 4 };
    enum class MovePosition {
        ParentPosition = 0, LocalPosition = 1, TopScreenEdge = 2, RightScreenEdge = 3, BottomScreenEdge = 4,
        LeftScreenEdge = 5,
    };

    // Authored.
    NavigationType navigation = NavigationType::None;
    bool dontPlayWithParent = false;
    bool hideAtStart = true;
    bool hideAtEnd = true;
    bool animationAtStart = false;
    Type animationIn = Type::FadeIn;
    MovePosition startPos = MovePosition::ParentPosition;
    float timeAnimationIn = 0.25f;
    float timeDelayIn = 0;
    AuthoredEvent m_StartEvent;
    AuthoredEvent m_ShowCompletedEvent;
    Type animationOut = Type::FadeOut;
    MovePosition endPos = MovePosition::ParentPosition;
    float timeAnimationOut = 0.175f;
    float timeDelayOut = 0;
    AuthoredEvent m_HideStartEvent;
    AuthoredEvent m_HideCompletedEvent;

    // Run time.
    std::function<void(UIAnimStatus)> OnStatusChanged;
    UICallback onHideCompleted;  // one shot: the end of the next hide
    engine::ui::RectTransform* rectTransform = nullptr;
    engine::ui::CanvasGroup* canvasGroup = nullptr;

    // The rest position that shows slide to; the UI manager sets its own at creation.
    static inline engine::Vector2 startAnchoredPosition2D{0, 0};
    // The tweens of slides (real time), group fades (real time) and image fades (game time).
    static void SlideAnim(engine::ui::RectTransform* rect, engine::Vector2 to, float time, float delay,
                          UICallback onStart, UICallback onDone, engine::Ease ease);
    static void FadeCanvasAnim(engine::ui::CanvasGroup* group, float time, float delay, float end,
                               UICallback onStart, UICallback onDone, engine::Ease ease);
    static void FadeImageAnim(engine::ui::Image* image, float time, float delay, float end, UICallback onStart,
                              UICallback onDone, engine::Ease ease);
    // Asks for a sound effect by name on the bus (nothing without a bus or an empty name).
    static void SoundPlay(const std::string& name);

    void Awake() override;
    void Start() override;

    void Show() { Show(nullptr, nullptr, false); }
    void Show(bool playback) { Show(nullptr, nullptr, playback); }
    virtual void Show(UICallback onStart, UICallback onCompleted = nullptr, bool playback = true);
    virtual void Show(UICallback onStart, UICallback onCompleted, UICallback onHide, bool playback = true);
    void Hide() { Hide(UICallback{}); }
    virtual void Hide(UICallback onCompleted);

    void Play(Type type, bool playBack = false, UICallback onStart = nullptr, UICallback onShowCompleted = nullptr,
              UICallback onHideCompleted = nullptr);
    void ShowElements(UICallback actionOnCompleted);
    void HideElements(UICallback actionOnCompleted);
    engine::Vector2 GetPosition(MovePosition movePosition);

    UIAnimStatus Status() const { return status_; }
    void SetStatus(UIAnimStatus s);
    NavigationType Navigation() const { return navigation; }
    bool IsAnimation() const { return status_ == UIAnimStatus::IsAnimationShow || status_ == UIAnimStatus::IsAnimationHide; }
    engine::ui::RectTransform* GetRectTransform();
    AuthoredEvent& OnStart() { return m_StartEvent; }
    AuthoredEvent& OnShowCompleted() { return m_ShowCompletedEvent; }
    AuthoredEvent& OnHideStart() { return m_HideStartEvent; }
    AuthoredEvent& OnHideCompleted() { return m_HideCompletedEvent; }

    // Static tween helpers.
    static void DoScale(engine::Transform* transform, float scaleTo = 1.05f, float timeAnimation = 0.25f,
                        float delayTime = 0.01f, bool autoRevese = true);
    static void DoMoveZ(engine::Transform* transform, float from = 0, float to = -100, float timeAnimation = 0.25f,
                        float delayTime = 0.01f, bool autoRevese = false, UICallback onDone = nullptr);
    static void DoRotateZ(engine::Transform* transform, float to = 90, float timeAnimation = 0.25f,
                          float delayTime = 0.01f, UICallback onDone = nullptr);
    static void DoAlpha(engine::ui::Image* image, float from = 1, float to = 0, float timeAnimation = 0.25f,
                        float delayTime = 0.01f, bool autoRevese = false, UICallback onDone = nullptr);
    static void DoNumber(engine::ui::Text* text, float startValue, float endValue, const std::string& fomat,
                         UICallback onDone = nullptr);
    static void DoNumber(engine::ui::Text* text, float startValue, float endValue, const std::string& fomat,
                         float timeAnimationScale, const std::string& soundCount, const std::string& soundCompleted,
                         UICallback onDone = nullptr);
    // Length of a DoNumber count: endValue x scale, at least 0.25 s and at most 1.5 s.
    static float DoNumberDuration(float endValue, float timeAnimationScale);
    static void DoShakeScreen(engine::Transform* transform, float timeAnimation, float strength,
                              float timeDelay = 0.01f, UICallback onDone = nullptr);

private:
    engine::Task<> ShowRoutine(bool playback, UICallback onStart, UICallback onCompleted);
    engine::Task<> HideRoutine(UICallback onCompleted);
    void SlideIn(engine::Vector2 from, UICallback onStart, UICallback onCompleted);
    void SlideOut(engine::Vector2 to, UICallback onCompleted);
    void FadeIn(UICallback onStart, UICallback onCompleted);
    void FadeOut(UICallback onCompleted);
    UICallback ShowStart(UICallback onStart);
    UICallback ShowDone(UICallback onCompleted);
    UICallback HideDone(UICallback onCompleted);
    engine::ui::CanvasGroup* GroupOrAdd();
    std::vector<UIAnimation*> CascadeChildren() const;
    static void RunRoutine(engine::Task<> routine);

    UIAnimStatus status_ = UIAnimStatus::IsHide;
    static inline engine::ResetHook reset_{[] { startAnchoredPosition2D = {0, 0}; }};
};

// A label that counts up to a number.
class UITextNumber : public engine::Behaviour {
public:
    engine::ui::Text* uiText = nullptr;
    std::string soundCount;
    std::string soundCompleted;

    void Awake() override;
    void DOAnimation(float startValue, float endValue, float timeAnimation = 0.5f, float delayTime = 0,
                     const std::string& fomat = "{0}");
    void SetText(const std::string& t);
};

class TextExtend {
public:
    // Counts the label from startValue to endValue over timeAnimation after delayTime; a new
    // count on the same label first kills the running one (without completing it).
    static void DOCount(engine::ui::Text* text, float startValue, float endValue, float timeAnimation,
                        float delayTime, const std::string& format, std::function<void(int)> onChanged,
                        UICallback onDone);
};

// Records the root of the UI for other code.
class UIAnimManager : public Singleton<UIAnimManager, Duplicate::ReplacesAndDestroysOld> {
public:
    static inline engine::Ref<engine::Transform> RootTransform;
    static inline engine::Ref<engine::ui::RectTransform> RootRectTransform;
    static inline engine::Ref<engine::Transform> SafeAreaTransform;
    static inline std::vector<engine::Ref<UIAnimation>> ScreenList;
    static inline std::vector<engine::Ref<UIAnimation>> PopupList;
    static inline engine::Vector2 startAnchoredPosition2D{0, 0};

    void Awake() override;
    static void StartDoRoutine(engine::Task<> routine);

private:
    static inline engine::ResetHook reset_{[] {
        RootTransform.Reset();
        RootRectTransform.Reset();
        SafeAreaTransform.Reset();
        ScreenList.clear();
        PopupList.clear();
        startAnchoredPosition2D = {0, 0};
    }};
};

}  // namespace game
