#pragma once
// The component on the UI root: runs the show and hide routines of every UIAnimation and keeps
// the registry of screens and popups, tracks the UI's size and orientation, scales a list of
// transforms by the screen's aspect ratio, holds the application identity the UI shows, and
// offers device services to buttons: opening an address, the feedback mail and screenshots.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Any.h"
#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "engine/core/Rect.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/ui/UIAnimation.h"

namespace game {

// SupportLandScape takes only a pointer, so this declaration is enough and the full type need not
// be included.
class UIToggle;

// Each value is written out, so moving an entry within the list does not change its number.
enum class Position {
    ParentPosition = 0, LocalPosition = 1, TopScreenEdge = 2, RightScreenEdge = 3, BottomScreenEdge = 4,
    LeftScreenEdge = 5,
};
// Unknown is the value currentOrientation starts with and returns to on reset, so it must not be
// treated as a real layout.
enum class Orientation { Landscape = 0, Portrait = 1, Unknown = 2 };
const char* OrientationName(Orientation o);

// The screen's pixels, from whoever has a renderer. Main thread only.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Null when nothing can be captured.
    virtual engine::TexturePtr Capture() = 0;
};

// Held through a shared pointer that is null at start and after a reset, so readers must test it
// before use.
struct UIScreenRect {
    engine::Vector2 size{0, 0};
    engine::Vector2 position{0, 0};
};

class UIManager : public Singleton<UIManager> {
public:
    // Authored.
    engine::ui::RectTransform* uiContainer = nullptr;
    int bundleVersion = 100000;
    std::vector<engine::ui::Text*> versionBuildTexts;
    std::string appIdDROI = "com.grimfield.sandbox";
    std::string appIdIOS = "123456789";
    std::string email;
    std::string emailCC;
    engine::ui::Button* takeScreenshot = nullptr;
    std::vector<engine::GameObject*> androidList;
    std::vector<engine::GameObject*> iOSList;
    std::optional<std::vector<engine::Transform*>> scaleRatioTransform;
    engine::Rect uiRect;
    // Captures the screen's pixels (handed over by whoever has a renderer); without it a capture
    // fails.
    std::shared_ptr<ScreenCapture> screenCapture;

    // The product name used in the feedback mail and the screenshot file name.
    static inline std::string productName = "Grimfield";
    static inline std::string shareUrl = "https://grimfield.example/";
    static inline std::vector<engine::Ref<UIAnimation>> listScreen;
    static inline std::vector<engine::Ref<UIAnimation>> listPopup;
    static inline engine::Vector2 startAnchoredPosition2D{0, 0};
    static inline engine::Event<> OnSizeChanged;
    static inline engine::Event<Orientation> OnOrientationChanged;
    static inline bool firstPass = true;
    static inline std::shared_ptr<UIScreenRect> uiScreenRect;
    static inline float screenRatio = 1.78f;
    static inline Orientation currentOrientation = Orientation::Unknown;
    static inline engine::TexturePtr screenshotTexture;

    static engine::ui::RectTransform* UIContainer();
    static void SetUIContainer(engine::ui::RectTransform* r);
    static int BundleVersion();
    static std::string AppId();
    static std::string appVersion();
    static std::string appVerstionDetail();
    // Returns a plain pointer that is null when no screen is current. Ask again after a wait
    // rather than keeping it.
    static UIAnimation* CurScreen() { return curScreen_.Get(); }
    static void SetCurScreen(UIAnimation* a);
    static UIAnimation* CurPopup() { return curPopup_.Get(); }
    static void SetCurPopup(UIAnimation* a);
    static std::string urlAndroid();
    static std::string urlIOS();

    static void ResetAllUIAnimaion(UICallback actionOnDone = nullptr);
    static float scaleRatio();
    static float ScaleRatioFor(float ratio);
    static engine::Vector2 GetPosition(engine::ui::RectTransform* rectTransform, Position position);
    static void UpdateUIScreenRect();
    static void CheckDeviceOrientation();
    static void ChangeOrientation(Orientation value);
    static void DoStartRoutine(engine::Task<> routine);
    static void DoStopRoutine(const engine::Task<>& routine);
    // The registry of every UIAnimation: whether a registered screen or popup of kind `n` is
    // animating in (a show of that kind waits its turn by being dropped), and the registration
    // of a screen or popup that plays, while a manager lives.
    static bool IsAnyShowing(NavigationType n);
    static void Register(UIAnimation* animation);
    void OpenUrl(const std::string& url);
    static std::string escapeURL(const std::string& url);
    void SupportLandScape(UIToggle* toggle);
    static void Feedback(const std::string& data);
    // The developer debug mode switched on or off (the debug panel calls it): switching it on
    // reveals the screenshot button.
    static void OnDebugModeChanged(bool on);
    // The address Feedback opens.
    static std::string FeedbackUrl(const std::string& data);

    static std::string screenshotFileName();
    static std::string screenshotPath();
    static engine::SpritePtr SpriteScreenshotInGame();
    // The delay comes first, so a caller that only wants the file saved must still give it, as in
    // TakeScreenShot(1.25f, true).
    static void TakeScreenShot(float delayTime = 1.25f, bool save = false, std::function<void(bool)> onDone = nullptr,
                               bool destroyOnDone = false);
    static void SaveScreenShot(std::function<void(bool)> onDone = nullptr, bool destroyOnDone = false);
    static void GetScreenShot(std::function<void(engine::SpritePtr)> sprite);
    static void DelScreenShot();
    void TakeScreenshotAndShare();
    static void ShareScreenshotInGame(const std::string& subject, const std::string& shareDescription = "");
    static void TakeAndShareScreenshot(const std::string& subject, const std::string& description = "");
    // Inside a body that keeps this parameter name, shareUrl means the argument and hides the
    // static member; write UIManager::shareUrl to reach the latter.
    static void Share(const std::string& title, const std::string& shareSubject, const std::string& shareMessage,
                      const std::string& filePath = "", const std::string& fileType = "image/png",
                      const std::string& shareUrl = "");
    static void CallSocialShareAdvanced(const std::string& subject, const std::string& message,
                                        const std::string& img = "", const std::string& url = "");

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    engine::Task<> ScreenSizeRoutine();
    engine::Task<> OrientationRoutine();
    static engine::Task<> TakeScreenShotRoutine(float delayTime, bool save, std::function<void(bool)> onDone,
                                                bool destroyOnDone);
    static engine::Task<> SaveRoutine(std::function<void(bool)> onDone, bool destroyOnDone);
    static engine::Task<> WaitForScreenshotFile(std::string subject, std::string description);

    static inline engine::Ref<UIAnimation> curScreen_;
    static inline engine::Ref<UIAnimation> curPopup_;
    static inline engine::ResetHook reset_{[] {
        shareUrl = "https://grimfield.example/";
        listScreen.clear();
        listPopup.clear();
        startAnchoredPosition2D = {0, 0};
        OnSizeChanged.Clear();
        OnOrientationChanged.Clear();
        firstPass = true;
        uiScreenRect.reset();
        screenRatio = 1.78f;
        currentOrientation = Orientation::Unknown;
        screenshotTexture.reset();
        curScreen_.Reset();
        curPopup_.Reset();
    }};
};

}  // namespace game
