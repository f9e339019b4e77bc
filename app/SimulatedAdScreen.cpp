/*
 * Shows the ad that the simulator is playing and passes the player's taps back to it. Awake builds
 * the widgets once under a panel, and Refresh then polls the simulator each frame and sets the
 * texts, the close button and the panel's visibility from what it reports. The simulator holds the
 * state of the ad; the screen itself remembers only whether an ad was up at the last refresh and
 * whether it was clicked. OnClose and OnClick call the simulator first and then refresh, so the
 * result shows at once.
 */
#include "app/SimulatedAdScreen.h"

#include <cmath>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdNetworkSimulator.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::ui::RectTransform;
using game::AdNetworkSimulator;

namespace {

// Whole seconds left, rounded up, so "0 s" appears only when nothing is left.
int SecondsUp(float seconds) { return seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds - 1e-4f)); }

engine::ui::Image* AddImage(GameObject* parent, const char* name, Color color) {
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* image = go->AddComponent<engine::ui::Image>();
    image->SetColor(color);
    return image;
}

engine::ui::Text* AddText(GameObject* parent, const char* name, int size, Color color) {
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* text = go->AddComponent<engine::ui::Text>();
    text->SetFontSize(size);
    text->SetColor(color);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    // Labels don't take pointer hits, so a tap on a button's text reaches the button's image
    // behind it.
    text->raycastTarget = false;
    return text;
}

// Places a rectangle by anchors (0..1 of the parent), with no offsets.
void Place(engine::Component* c, Vector2 min, Vector2 max) {
    RectTransform::Of(c->gameObject())->Set(min, max, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

}  // namespace

// The behaviour is added last, so the canvas and its scaler already exist when Awake builds the
// widgets under them.
SimulatedAdScreen* SimulatedAdScreen::Create() {
    GameObject* root = GameObject::Create("SimulatedAdScreen");
    auto* canvas = root->AddComponent<engine::ui::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    auto* scaler = root->AddComponent<engine::ui::CanvasScaler>();
    scaler->referenceResolution = {1920, 1080};
    return root->AddComponent<SimulatedAdScreen>();
}

// The refresh hides the new panel straight away if no ad is playing.
void SimulatedAdScreen::Awake() {
    if (!panel) Build();
    Refresh();
}

void SimulatedAdScreen::Build() {
    // The backdrop covers the whole screen and swallows pointer hits meant for the game.
    auto* backdrop = AddImage(gameObject(), "Panel", Color(0.08f, 0.08f, 0.1f, 1));
    // The panel is a child of the object that holds this behaviour. Refresh switches off only the
    // panel, so LateUpdate goes on running and can show it again.
    panel = backdrop->gameObject();
    RectTransform::Of(panel)->Stretch();

    auto* banner = AddImage(panel, "Banner", Color(0.95f, 0.75f, 0.1f, 1));
    banner->raycastTarget = false;
    Place(banner, {0, 0.86f}, {1, 1});
    title = AddText(banner->gameObject(), "Title", 64, Color(0.1f, 0.1f, 0.1f, 1));
    title->SetText(kTitle);
    title->SetFontStyle(engine::ui::FontStyle::Bold);
    Place(title, {0, 0}, {1, 1});

    format = AddText(panel, "Format", 40, Color::White());
    Place(format, {0.05f, 0.76f}, {0.95f, 0.85f});
    countdown = AddText(panel, "Countdown", 48, Color::White());
    Place(countdown, {0.05f, 0.66f}, {0.95f, 0.76f});
    reward = AddText(panel, "Reward", 32, Color(0.7f, 0.9f, 0.7f, 1));
    Place(reward, {0.05f, 0.58f}, {0.95f, 0.66f});

    auto* area = AddImage(panel, "ClickArea", Color(0.2f, 0.35f, 0.6f, 1));
    // Anchors are fractions of the panel: on one of 1920 by 1080 this area is 1152 wide and about
    // 475 high.
    Place(area, {0.2f, 0.12f}, {0.8f, 0.56f});
    clickArea = area->gameObject()->AddComponent<engine::ui::Button>();
    clickArea->targetGraphic = area;
    clickArea->onClick.AddListener(engine::Delegate<>::Bind<&SimulatedAdScreen::OnClick>(this));
    clickLabel = AddText(area->gameObject(), "Label", 40, Color::White());
    clickLabel->SetWrap(true);
    Place(clickLabel, {0.05f, 0.05f}, {0.95f, 0.95f});

    auto* close = AddImage(panel, "CloseButton", Color(0.6f, 0.6f, 0.6f, 1));
    Place(close, {0.8f, 0.88f}, {0.99f, 0.98f});
    // Above the banner, so it takes the hit where they overlap.
    closeButton = close->gameObject()->AddComponent<engine::ui::Button>();
    closeButton->targetGraphic = close;
    closeButton->onClick.AddListener(engine::Delegate<>::Bind<&SimulatedAdScreen::OnClose>(this));
    closeLabel = AddText(close->gameObject(), "Label", 36, Color(0.1f, 0.1f, 0.1f, 1));
    Place(closeLabel, {0, 0}, {1, 1});
}

// Polling each frame means the simulator doesn't have to tell the screen when an ad starts,
// advances or ends.
void SimulatedAdScreen::LateUpdate() { Refresh(); }

void SimulatedAdScreen::Refresh() {
    std::optional<AdNetworkSimulator::Showing> ad;
    // Without a simulator, ad stays empty and the screen hides just as it does between ads.
    if (AdNetworkSimulator::instance) ad = AdNetworkSimulator::instance->CurrentAd();
    if (!ad) {
        showing_ = false;
        if (panel->activeSelf()) panel->SetActive(false);
        return;
    }
    // showing_ is still false from the last refresh without an ad, which is how the start of an ad
    // is recognised. The click text of the previous ad must not carry over.
    if (!showing_) clicked_ = false;  // a new ad
    showing_ = true;
    if (!panel->activeSelf()) panel->SetActive(true);

    const bool rewarded = ad->format == game::SimAdFormat::Rewarded;
    format->SetText(rewarded ? "Rewarded video" : "Interstitial");
    const float remaining = ad->Remaining();
    countdown->SetText(remaining > 0 ? "Ends in " + std::to_string(SecondsUp(remaining)) + " s" : "Ad finished");
    reward->SetText(!rewarded ? "" : remaining > 0 ? "Watch to the end for the reward" : "Reward earned");

    const bool canClose = ad->CanClose();
    closeButton->SetInteractable(canClose);
    // The colour is set along with the interactable flag, so the button looks grey for as long as
    // it can't be used.
    closeButton->targetGraphic->SetColor(canClose ? Color::White() : Color(0.6f, 0.6f, 0.6f, 1));
    if (canClose) {
        closeLabel->SetText("Close X");
    } else {
        // A skippableAfter of 0 or more is the second at which closing opens: with 5 and 2.3 s
        // elapsed, 2.7 s are left and the label reads "Close in 3 s". A negative value means the
        // ad can't be skipped, so the label counts down to its end.
        const float opensIn = ad->skippableAfter >= 0 ? ad->skippableAfter - ad->elapsed : remaining;
        closeLabel->SetText("Close in " + std::to_string(SecondsUp(opensIn)) + " s");
    }
    clickLabel->SetText(clicked_ ? "The advertiser's page would open now (simulated)"
                                 : "Tap here to visit the advertiser (simulated)");
}

void SimulatedAdScreen::OnClose() {
    if (AdNetworkSimulator::instance) AdNetworkSimulator::instance->Close();
    Refresh();
}

void SimulatedAdScreen::OnClick() {
    // The click is noted only while an ad is playing, so clicked_ can't be set by a tap that
    // arrives after the ad has ended.
    if (!AdNetworkSimulator::instance || !AdNetworkSimulator::instance->CurrentAd()) return;
    AdNetworkSimulator::instance->Click();
    clicked_ = true;
    Refresh();
}

}  // namespace app
