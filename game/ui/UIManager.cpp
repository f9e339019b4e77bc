// The UI root: the routines and registry of every UIAnimation, size and orientation tracking, device services.
#include "game/ui/UIManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/async/MainThreadQueue.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/tween/Tween.h"
#include "game/core/EventDispatcher.h"
#include "game/ui/Settings.h"
#include "game/ui/TextFormat.h"
#include "game/ui/Toasts.h"

namespace game {

using engine::Debug;
using engine::Ref;
using engine::Vector2;
using engine::ui::RectTransform;

// Most of the state here is static and outlives a single manager, while the coroutines and
// authored fields belong to the live instance, so most helpers test `instance` first. Awake must
// register that instance before the rest works; Start then empties the registry, sets up the
// platform and launches the size and orientation routines. From there LateUpdate compares the
// stored UI rectangle with the current one, and a difference refreshes the ratio, the scaled
// transforms and the orientation before listeners are told. Screenshots pass through one shared
// texture and one file path, which capturing, saving, loading, deleting and sharing all use.
const char* OrientationName(Orientation o) {
    switch (o) {
        case Orientation::Landscape: return "Landscape";
        case Orientation::Portrait: return "Portrait";
        case Orientation::Unknown: return "Unknown";
    }
    // Reached only by a value outside the enum, such as a cast integer; the switch has no default.
    return "Unknown";
}

namespace {
const char* ScreenOrientationName(engine::ScreenOrientation o) {
    using O = engine::ScreenOrientation;
    switch (o) {
        case O::Unknown: return "Unknown";
        case O::Portrait: return "Portrait";
        case O::PortraitUpsideDown: return "PortraitUpsideDown";
        case O::LandscapeLeft: return "LandscapeLeft";
        case O::LandscapeRight: return "LandscapeRight";
        case O::AutoRotation: return "AutoRotation";
    }
    return "Unknown";
}
// Compares the referenced objects themselves, so registering the same animation twice leaves one
// entry.
bool Contains(const std::vector<Ref<UIAnimation>>& list, const UIAnimation* a) {
    return std::any_of(list.begin(), list.end(), [a](const Ref<UIAnimation>& r) { return r.Get() == a; });
}
bool AnyShowing(const std::vector<Ref<UIAnimation>>& list, NavigationType n) {
    return std::any_of(list.begin(), list.end(), [n](const Ref<UIAnimation>& r) {
        // An entry may no longer refer to a live object, so the reference is tested before it is
        // used. Only IsAnimationShow counts: an animation that is fully shown or is hiding does
        // not match.
        return r && r->Navigation() == n && r->Status() == UIAnimStatus::IsAnimationShow;
    });
}
}  // namespace

// Identity.

RectTransform* UIManager::UIContainer() {
    // Looked up on the manager's own object at first use and then cached, so an authored or
    // explicitly set container takes precedence.
    if (instance && !instance->uiContainer) instance->uiContainer = RectTransform::Of(instance->gameObject());
    return instance ? instance->uiContainer : nullptr;
}
void UIManager::SetUIContainer(RectTransform* r) {
    if (instance) instance->uiContainer = r;
}
int UIManager::BundleVersion() { return instance ? instance->bundleVersion : 0; }
std::string UIManager::AppId() { return instance ? instance->appIdDROI : ""; }
std::string UIManager::appVersion() { return engine::Application::version(); }
std::string UIManager::appVerstionDetail() {
    // With the default bundle version the text ends in "build 100000"; without a manager it ends
    // in "build 0".
    return "ver " + appVersion() + " build " + std::to_string(BundleVersion());
}
std::string UIManager::urlAndroid() {
    return "https://play.google.com/store/apps/details?id=" + (instance ? instance->appIdDROI : std::string());
}
std::string UIManager::urlIOS() { return "https://itunes.apple.com/app/id" + (instance ? instance->appIdIOS : std::string()); }

void UIManager::SetCurScreen(UIAnimation* a) {
    if (curScreen_.Get() != a) curScreen_ = a;
}
void UIManager::SetCurPopup(UIAnimation* a) {
    if (curPopup_.Get() != a) curPopup_ = a;
}

// Life cycle.

void UIManager::Awake() {
    // Comes first because the static methods of this class reach the authored fields through the
    // registered instance.
    RegisterInstance();
    // Landscape rotation stays off until SupportLandScape turns it on.
    engine::Screen::SetAutorotateToLandscapeLeft(false);
    engine::Screen::SetAutorotateToLandscapeRight(false);
    // Hands the rest position to the animations, whose slides use their own copy. A later change
    // to the manager's value does not reach that copy by itself.
    UIAnimation::startAnchoredPosition2D = startAnchoredPosition2D;
}

// Both lists are searched because the kind is checked per entry, not implied by the list.
bool UIManager::IsAnyShowing(NavigationType n) { return AnyShowing(listScreen, n) || AnyShowing(listPopup, n); }

// Kinds other than Popup and Screen are ignored. An animation already listed is not added again
// but still becomes the current one, so the current screen or popup is the last one registered,
// not the last in the list.
void UIManager::Register(UIAnimation* a) {
    if (!instance || !a) return;
    if (a->Navigation() == NavigationType::Popup) {
        if (!Contains(listPopup, a)) listPopup.push_back(a);
        SetCurPopup(a);
    } else if (a->Navigation() == NavigationType::Screen) {
        if (!Contains(listScreen, a)) listScreen.push_back(a);
        SetCurScreen(a);
    }
}

void UIManager::Start() {
    // The lists are static and may hold entries from an earlier manager. Anything registered
    // before this point is dropped too, and comes back with its next Register.
    listScreen.clear();
    listPopup.clear();
    engine::Application::SetTargetFrameRate(60);
    engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
    auto platform = engine::Device::platform();
    if (platform == engine::RuntimePlatform::Android) {
        // These are the objects to hide on Android, not the ones to show there; iOSList works the
        // same way.
        for (auto* go : androidList)
            if (go) go->SetActive(false);
        // On platforms other than these two, shareUrl keeps its previous value.
        shareUrl = urlAndroid();
    } else if (platform == engine::RuntimePlatform::IPhonePlayer) {
        for (auto* go : iOSList)
            if (go) go->SetActive(false);
        shareUrl = urlIOS();
    }
    for (auto* label : versionBuildTexts)
        if (label) label->SetText(appVerstionDetail());
    if (takeScreenshot) {
        takeScreenshot->gameObject()->SetActive(false);
        takeScreenshot->onClick.AddListener(engine::ui::UIEvent<>::Listener::Bind<&UIManager::TakeScreenshotAndShare>(this));
    }
    StartCoroutine(ScreenSizeRoutine());
    StartCoroutine(OrientationRoutine());
}

engine::Task<> UIManager::ScreenSizeRoutine() {
    // Lets the first frame finish before the UI is measured. This pass stores the size and scales
    // the transforms but does not raise OnSizeChanged.
    co_await engine::WaitForEndOfFrame{};
    UpdateUIScreenRect();
    firstPass = false;
}

engine::Task<> UIManager::OrientationRoutine() {
    // The orientation is static, so a new manager may find it already known; it is then only
    // logged and no change event is raised.
    if (currentOrientation != Orientation::Unknown) {
        Debug::Log(std::string("DeviceOrientation_") + OrientationName(currentOrientation));
        co_return;
    }
    // Tries once per frame, for at most 1000 frames. CheckDeviceOrientation maps whatever it reads
    // to landscape or portrait, so the first round normally settles it.
    for (int round = 0; round < 1000 && currentOrientation == Orientation::Unknown; ++round) {
        CheckDeviceOrientation();
        if (currentOrientation != Orientation::Unknown) break;
        co_await engine::NextFrame{};
    }
}

void UIManager::LateUpdate() {
    if (uiScreenRect) {
        Vector2 ds = uiScreenRect->size - uiRect.size(), dp = uiScreenRect->position - uiRect.position();
        // The squared lengths are compared with 1e-10, so a shift below about 0.00001 units counts
        // as no change. A width change of 0.5 gives 0.25 and goes through. With no stored
        // rectangle yet, the test is skipped and the update runs.
        if (glm::dot(ds, ds) < 1e-10f && glm::dot(dp, dp) < 1e-10f) return;
    }
    // The order matters: size, ratio and orientation are refreshed first, so that OnSizeChanged
    // listeners read the new values.
    UpdateUIScreenRect();
    CheckDeviceOrientation();
    OnSizeChanged.Invoke();
}

// Size and orientation.

float UIManager::ScaleRatioFor(float ratio) {
    // Takes height divided by width and returns the scale of the first band whose upper limit is
    // not exceeded, so the tests must stay in ascending order. A 1080 x 1920 screen gives 1.778
    // and scale 1.0; 1920 x 1080 gives 0.5625 and 1.22; 1080 x 2340 gives 2.167, passes every
    // limit and gets 1.0.
    double r = ratio;
    if (r <= 1.0) return 1.22f;
    if (r <= 1.34) return 1.12f;
    if (r <= 1.67) return 1.02f;
    if (r <= 1.78) return 1.0f;
    if (r <= 2.0) return 0.96f;
    if (r <= 2.06) return 0.95f;
    return 1.0f;
}

float UIManager::scaleRatio() { return ScaleRatioFor(screenRatio); }

void UIManager::UpdateUIScreenRect() {
    if (!instance) return;
    // A new object replaces the old one instead of changing it, so code still holding the previous
    // pointer keeps the previous values.
    auto r = std::make_shared<UIScreenRect>();
    r->size = instance->uiRect.size();
    r->position = instance->uiRect.position();
    uiScreenRect = r;
    // A width of zero would divide by zero; the ratio becomes 0 instead, which ScaleRatioFor turns
    // into 1.22.
    screenRatio = r->size.x != 0 ? r->size.y / r->size.x : 0.0f;
    if (instance->scaleRatioTransform) {
        float s = scaleRatio();
        for (auto* t : *instance->scaleRatioTransform)
            if (t) t->SetLocalScale({s, s, s});
    }
}

void UIManager::CheckDeviceOrientation() {
    using O = engine::ScreenOrientation;
    switch (engine::Screen::orientation()) {
        case O::LandscapeLeft:
        case O::LandscapeRight:
            if (currentOrientation != Orientation::Landscape) ChangeOrientation(Orientation::Landscape);
            break;
        case O::Portrait:
        case O::PortraitUpsideDown:
            if (currentOrientation != Orientation::Portrait) ChangeOrientation(Orientation::Portrait);
            break;
        // Unknown and auto rotation count as landscape. The call is made even when landscape is
        // already set, and ChangeOrientation then returns without raising the event.
        default: ChangeOrientation(Orientation::Landscape); break;
    }
}

void UIManager::ChangeOrientation(Orientation value) {
    Debug::Log(std::string("OnOrientationChanged: ") + OrientationName(currentOrientation) + " " + OrientationName(value));
    if (value == currentOrientation) return;
    // Stored before the event is raised, so a listener that reads currentOrientation sees the new
    // value.
    currentOrientation = value;
    OnOrientationChanged.Invoke(value);
}

Vector2 UIManager::GetPosition(RectTransform* rect, Position position) {
    Vector2 S = instance ? instance->startAnchoredPosition2D : startAnchoredPosition2D;
    // Guards against integers cast to the enum; values outside 0 to 5 yield the rest position.
    if (static_cast<int>(position) > 5 || static_cast<int>(position) < 0) {
        Debug::LogWarning("[UIAnimaion] This should not happen! DoMoveIn in UIAnimator went to the default setting!");
        return S;
    }
    try {
        // The throws here are caught below, so a missing rectangle or canvas is logged and gives
        // (0, 0) rather than reaching the caller.
        if (!rect) throw std::runtime_error("no rectangle");
        RectTransform* parent = rect->parentRect();
        if (!parent) parent = UIContainer();
        // When the rectangle knows no canvas, one is searched for from the top of its hierarchy,
        // inactive objects included.
        engine::ui::Canvas* root = rect->canvas() ? rect->canvas()->rootCanvas()
                                                   : rect->transform()->root()->gameObject()->GetComponentInChildren<engine::ui::Canvas>(true);
        if (!root) throw std::runtime_error("no canvas");
        engine::Rect canvasRect = RectTransform::Of(root->gameObject())->rect();
        engine::Rect r = rect->rect();
        // Half the canvas plus the part of the rectangle on the near side of its pivot. With a
        // canvas 1080 wide, a rectangle 400 wide and pivot 0.5, X is 540 + 200 = 740; with centred
        // anchors the rectangle then lies just outside the right edge.
        float X = canvasRect.width * 0.5f + r.width * rect->pivot().x;
        float Y = canvasRect.height * 0.5f + r.height * rect->pivot().y;
        switch (position) {
            case Position::ParentPosition: return parent ? parent->anchoredPosition() : S;
            case Position::LocalPosition: return parent ? Vector2(0, 0) : S;
            // An edge position replaces one axis only and keeps the rest position on the other, so
            // the slide runs straight.
            case Position::TopScreenEdge: return {S.x, Y};
            case Position::RightScreenEdge: return {X, S.y};
            case Position::BottomScreenEdge: return {S.x, -Y};
            case Position::LeftScreenEdge: return {-X, S.y};
        }
        return S;
    } catch (const std::exception& e) {
        Debug::LogError("[UIAnimaion] GetPosition: " + (rect ? rect->name() : std::string()) + " " + e.what() + "\n");
        return {0, 0};
    }
}

void UIManager::ResetAllUIAnimaion(UICallback actionOnDone) {
    // Iterates over a copy, so a registration made while hiding cannot invalidate the loop.
    auto popups = listPopup;
    for (auto& p : popups)
        if (p) p->Hide();
    auto screens = listScreen;
    for (auto& s : screens)
        if (s) s->Hide();
    // Runs as soon as the hides have been requested; it does not wait for their animations to end.
    if (actionOnDone) actionOnDone();
}

void UIManager::DoStartRoutine(engine::Task<> routine) {
    // Without a manager there is nothing to run the routine, and it is not started.
    if (instance) instance->StartCoroutine(std::move(routine));
}
void UIManager::DoStopRoutine(const engine::Task<>& routine) {
    if (instance) instance->StopCoroutine(routine);
}

// Addresses.

void UIManager::OpenUrl(const std::string& url) {
    try {
        engine::Device::OpenURL(url);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Unable to open URL: ") + e.what());
    }
}

std::string UIManager::escapeURL(const std::string& url) {
    std::string out;
    // Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: C3 A9 gives
    // "%C3%A9". The unsigned type keeps bytes above 127 valid for isalnum and prints them as two
    // digits.
    for (unsigned char c : url) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";  // form encoding gives '+', which mail clients show literally
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

void UIManager::SupportLandScape(UIToggle* toggle) {
    // A missing toggle counts as off.
    bool on = toggle && toggle->isOn();
    engine::Screen::SetAutorotateToLandscapeLeft(on);
    engine::Screen::SetAutorotateToLandscapeRight(on);
    CheckDeviceOrientation();
    UIToast::ShowNotice(std::string("Support LandScape: ") + ScreenOrientationName(engine::Screen::orientation()));
}

std::string UIManager::FeedbackUrl(const std::string& data) {
    std::string subject = escapeURL("Feedback from " + productName);
    // The body is escaped as a whole, so line breaks and any "&" in `data` stay inside it and
    // cannot start another mail field.
    std::string body = escapeURL(
        "Please enter your message here\n\n\n\n\n" + data + "!!! Please DO NOT modify this: \n" + appVerstionDetail() +
        "\nDevice Model: " + engine::Device::deviceModel() +
        "\nSystem Memory: " + std::to_string(engine::Device::systemMemorySize()) +
        "\nGraphics Memory: " + std::to_string(engine::Device::graphicsMemorySize()) +
        "\nGraphics Name: " + engine::Device::graphicsDeviceName() +
        "\nGraphics Vendor: " + engine::Device::graphicsDeviceVendor() +
        "\nGraphics Version: " + engine::Device::graphicsDeviceVersion());
    std::string to = instance ? instance->email : "";
    std::string cc = instance ? instance->emailCC : "";
    // An empty cc is left out entirely, and the subject then takes the "?" that opens the fields.
    if (cc.empty()) return "mailto:" + to + "?subject=" + subject + "&body=" + body;
    return "mailto:" + to + "?cc=" + cc + "&subject=" + subject + "&body=" + body;
}

void UIManager::OnDebugModeChanged(bool on) {
    // Start hides the button; switching debug mode off again leaves it as it is.
    if (on && instance && instance->takeScreenshot) instance->takeScreenshot->gameObject()->SetActive(true);
}

void UIManager::Feedback(const std::string& data) { engine::Device::OpenURL(FeedbackUrl(data)); }

// Screenshots.

std::string UIManager::screenshotFileName() {
    // Spaces become underscores and letters lower case, so "My Game" gives "my_game.png". Changing
    // productName at run time therefore also changes which file is looked for.
    std::string name = productName;
    std::replace(name.begin(), name.end(), ' ', '_');
    return ToLower(name) + ".png";
}

std::string UIManager::screenshotPath() {
    return (engine::Paths::DataDirectory().string()) + "/" + screenshotFileName();
}

engine::SpritePtr UIManager::SpriteScreenshotInGame() {
    if (!screenshotTexture) return nullptr;
    return engine::Sprite::Create(screenshotTexture, 100);
}

void UIManager::TakeScreenShot(float delayTime, bool save, std::function<void(bool)> onDone, bool destroyOnDone) {
    DoStartRoutine(TakeScreenShotRoutine(delayTime, save, std::move(onDone), destroyOnDone));
}

engine::Task<> UIManager::TakeScreenShotRoutine(float delayTime, bool save, std::function<void(bool)> onDone,
                                                bool destroyOnDone) {
    // The delay comes first and the end-of-frame wait second, so the capture happens at the end of
    // a frame rather than in the middle of one.
    co_await engine::WaitForSeconds(delayTime);
    co_await engine::WaitForEndOfFrame{};
    // Overwrites the previous capture even on failure, leaving the texture null.
    screenshotTexture = instance && instance->screenCapture ? instance->screenCapture->Capture() : nullptr;
    if (!screenshotTexture) {
        // No pixels to capture (no renderer): report the failure, never a success.
        Debug::LogError("[UIManager] TakeScreenShot: the screen cannot be captured without a renderer");
        // onDone concerns the saving: with `save` false it is not called, whether or not the
        // capture works.
        if (save && onDone) onDone(false);
        co_return;
    }
    if (save) co_await SaveRoutine(std::move(onDone), destroyOnDone);
}

void UIManager::SaveScreenShot(std::function<void(bool)> onDone, bool destroyOnDone) {
    DoStartRoutine(SaveRoutine(std::move(onDone), destroyOnDone));
}

engine::Task<> UIManager::SaveRoutine(std::function<void(bool)> onDone, bool destroyOnDone) {
    if (!screenshotTexture) co_return;
    co_await engine::WaitForEndOfFrame{};
    try {
        // Checked again because the texture may be released during the wait, for example by
        // DelScreenShot.
        if (!screenshotTexture) throw std::runtime_error("the screenshot was released");
        std::string path = screenshotPath();
        if (!engine::ui::Textures::SavePng(*screenshotTexture, path)) throw std::runtime_error("cannot write " + path);
        Debug::Log("DOSaveScreenShot: " + path);
        // destroyOnDone: the texture is shared and freed with its last holder; the field keeps it.
        if (onDone) onDone(true);
    } catch (const std::exception& e) {
        // A released texture or a failed write ends here, so the caller gets false instead of an
        // exception.
        Debug::LogError(std::string("[UIManager] SaveScreenShot: ") + e.what());
        if (onDone) onDone(false);
    }
}

void UIManager::GetScreenShot(std::function<void(engine::SpritePtr)> sprite) {
    Debug::Log(" GetScreenShot");
    // Reads the saved file, not the texture in memory, so a capture that was never saved does not
    // appear here.
    auto texture = engine::ui::Textures::LoadFile(screenshotPath());
    if (sprite) sprite(engine::Sprite::Create(texture));
}

void UIManager::DelScreenShot() {
    // The work is queued, so callers must not count on the file or the texture being gone when
    // this returns.
    engine::MainThreadQueue::Post([] {
        std::error_code ec;
        // The error_code overload does not throw on a file system error, and a missing file is not
        // an error.
        std::filesystem::remove(screenshotPath(), ec);
        screenshotTexture.reset();
    });
}

void UIManager::TakeScreenshotAndShare() {
    // The callback ignores the result because ShareScreenshotInGame checks for the file itself.
    TakeScreenShot(0, true, [](bool) { ShareScreenshotInGame("Screenshot", ""); }, false);
}

void UIManager::ShareScreenshotInGame(const std::string& subject, const std::string& description) {
    // An existing file is used as it is, without a new capture.
    if (std::filesystem::exists(screenshotPath()))
        Share(subject, subject, description, screenshotPath(), "image/png");
    else
        TakeAndShareScreenshot(subject, description);
}

void UIManager::TakeAndShareScreenshot(const std::string& subject, const std::string& description) {
    // The engine writes the capture itself when it can.
    if (instance && instance->screenCapture) {
        if (auto t = instance->screenCapture->Capture()) engine::ui::Textures::SavePng(*t, screenshotPath());
    }
    DoStartRoutine(WaitForScreenshotFile(subject, description));
}

// The strings are taken by value because the routine outlives the call that started it, and
// references could dangle after the first wait.
engine::Task<> UIManager::WaitForScreenshotFile(std::string subject, std::string description) {
    float elapsed = 0;
    while (!std::filesystem::exists(screenshotPath()) && elapsed <= 1.0f) {
        elapsed += engine::Time::deltaTime();
        co_await engine::WaitForSeconds(0.1f);
    }
    // Tested again because the loop also ends at its time limit; if the file never appeared,
    // nothing is passed to Share.
    if (std::filesystem::exists(screenshotPath())) Share(subject, subject, description, screenshotPath(), "image/png");
}

void UIManager::Share(const std::string&, const std::string&, const std::string&, const std::string&,
                      const std::string&, const std::string&) {
    Debug::Log("No sharing set up for this platform.");
}

void UIManager::CallSocialShareAdvanced(const std::string&, const std::string&, const std::string&, const std::string&) {}

}  // namespace game
