// The core scene's screens: their layouts, pictures and bindings.
#include "app/Screens.h"

#include <optional>
#include <string>
#include <vector>

#include "app/Controls.h"
#include "app/ScreenArt.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputActions.h"
#include "engine/platform/ShippedData.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameStateManager.h"
#include "game/hud/CoinManager.h"
#include "game/player/InputManager.h"
#include "game/screens/ScreenWidgets.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIInGame.h"
#include "game/screens/UILoadGame.h"
#include "game/screens/UIMainScreen.h"
#include "game/screens/UISettings.h"
#include "game/ui/Localization.h"
#include "game/ui/Settings.h"
#include "game/ui/Toasts.h"
#include "game/ui/UIAnimation.h"
#include "game/ui/UIManager.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
namespace ui = engine::ui;
using art::Icon;

namespace {

// The view while no level has a camera (start-up, between two scenes): an empty world behind
// the screens. It takes the main camera's tag only while no other camera holds it, so the
// level's camera is the one the game finds as soon as there is one.
class FallbackCamera final : public engine::Behaviour {
public:
    // Has to be set before the first LateUpdate: with null here the behaviour would count its own
    // tagged camera as another one and flip its tag back and forth each frame.
    engine::Camera* camera = nullptr;
    // Runs after the frame's updates, so a camera that a level brought or removed during the frame
    // is seen at once and the tag changes hands in the same frame.
    void LateUpdate() override {
        bool other = false;
        // With no render world there is no other camera to find, and this one takes the tag.
        if (engine::RenderWorld* w = engine::RenderWorld::Find())
            for (engine::Camera* c : w->cameras().items())
                if (c != camera && c->CompareTag("MainCamera")) other = true;
        // The own tag and `other` must be opposites, so equal values mean the tag is wrong.
        // Another main camera exists and this one is tagged: true == true, so it becomes Untagged.
        // None exists and this one is untagged: false == false, so it becomes MainCamera. In the
        // two correct cases nothing is written.
        if (gameObject()->CompareTag("MainCamera") == other) gameObject()->SetTag(other ? "Untagged" : "MainCamera");
    }
};

// A screen whose panels carry animations of their own stays up, unseen, for its first frame:
// a panel's animation hides it at its first frame, and a panel that first woke inside a show
// would hide itself in the middle of it. Then the screen goes, as hidden screens start.
class HideAfterFirstFrame final : public engine::Behaviour {
public:
    // Disables itself before it puts the screen away. Otherwise the next show would activate the
    // object, run this Update again and hide the screen in its first frame.
    void Update() override {
        SetEnabled(false);
        gameObject()->SetActive(false);
    }
};

// ---------------------------------------------------------------------------------------------
// Colours and button looks.

namespace palette {
const Color kText(0.95f, 0.96f, 0.98f, 1);
const Color kMuted(0.66f, 0.69f, 0.76f, 1);
// For text on the amber surfaces (the amber button look and the tip badge), where the light text
// colour would hardly stand out.
const Color kDarkText(0.13f, 0.1f, 0.05f, 1);
const Color kCard(0.105f, 0.115f, 0.15f, 1);
const Color kCardInset(0.16f, 0.175f, 0.22f, 1);
// At alpha 0.72 a little over a quarter of the scene behind still shows through; the controls page
// passes a denser colour of its own.
const Color kBackdrop(0.02f, 0.025f, 0.04f, 0.72f);
const Color kAccent(1.0f, 0.72f, 0.2f, 1);
const Color kGood(0.36f, 0.82f, 0.42f, 1);
const Color kBad(0.93f, 0.36f, 0.32f, 1);
const Color kPill(0.04f, 0.05f, 0.07f, 0.62f);
}  // namespace palette

// The three colours a button needs: the raised face, the darker edge showing under it, and the
// colour of its label and icon. The builders take a Look by const reference and copy the colours
// into the images.
struct Look {
    Color face, lip, text;
};
// The looks copy palette colours while the program starts up. Globals of one source file are
// initialised from top to bottom, so the palette has to stay above them.
const Look kGreen{{0.3f, 0.74f, 0.36f, 1}, {0.17f, 0.46f, 0.2f, 1}, palette::kText};
const Look kBlue{{0.27f, 0.52f, 0.92f, 1}, {0.15f, 0.31f, 0.6f, 1}, palette::kText};
const Look kAmber{{1.0f, 0.72f, 0.2f, 1}, {0.72f, 0.45f, 0.07f, 1}, palette::kDarkText};
const Look kPurple{{0.55f, 0.4f, 0.94f, 1}, {0.34f, 0.22f, 0.64f, 1}, palette::kText};
const Look kGrey{{0.29f, 0.31f, 0.37f, 1}, {0.17f, 0.18f, 0.22f, 1}, palette::kText};
const Look kRed{{0.85f, 0.3f, 0.27f, 1}, {0.55f, 0.15f, 0.14f, 1}, palette::kText};

// In canvas units. A button 120 high gets a face 112 high, moved up by half the lip: it spans -52
// to 60 inside the button's -60 to 60, so the tops line up and 8 units of lip show below. Changing
// the value moves the faces of both button builders.
constexpr float kLip = 8;  // the darker edge under a button's face

// ---------------------------------------------------------------------------------------------
// Building blocks.

GameObject* Node(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                 Vector2 pos, Vector2 size) {
    // Where the two anchors are equal, `size` is the rectangle's own size. Where they differ, it
    // is added to the span between them, so anchors {0, 0} to {1, 1} with size {0, -8} give the
    // parent's full width and 8 units less than its height.
    GameObject* go = GameObject::Create(name, parent);
    ui::RectTransform::Of(go)->Set(anchorMin, anchorMax, pivot, pos, size);
    return go;
}
// Also used for the children of layout rows, which pass {0, 0} as the position because the row
// places them.
GameObject* Centered(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    return Node(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}
// Anchored to a point of the parent (0..1 on each axis), centred on it.
GameObject* At(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    return Node(name, parent, anchor, anchor, {0.5f, 0.5f}, pos, size);
}
// Fills the parent with no margin, so it follows the parent's size; used for screen roots,
// backdrops and fills.
GameObject* Stretch(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    ui::RectTransform::Of(go)->Stretch();
    return go;
}

// Pictures ignore the pointer unless asked otherwise, so an icon or a face lying on a button does
// not take the press from it. A fully transparent colour with `raycast` set makes an unseen press
// area, as cards, switches and sliders use.
ui::Image* Picture(GameObject* go, Color color, engine::SpritePtr sprite = nullptr, bool raycast = false) {
    auto* img = go->AddComponent<ui::Image>();
    img->SetColor(color);
    // Without a sprite the image stays a plain rectangle of its colour, which is what the
    // backdrops and the straight pieces of a card want.
    if (sprite) img->SetSprite(std::move(sprite));
    img->raycastTarget = raycast;
    return img;
}

// The picture is made in whole pixels while the rectangle keeps the fraction: in a round button of
// 76 the icon's side is 34.96, drawn from a picture of 34.
ui::Image* IconAt(Transform* parent, Icon icon, Vector2 pos, float size, Color color) {
    return Picture(Centered("Icon", parent, pos, {size, size}), color, art::IconSprite(icon, static_cast<int>(size)));
}

// A label with its localisation key (the English text stands until the language loads).
ui::Text* Label(GameObject* go, const std::string& key, const std::string& english, int size, Color color,
                ui::TextAnchor align = ui::TextAnchor::MiddleCenter) {
    // Shared by all the texts of these screens, localised or not. It expects an object that
    // already has its place and size, since the text is fitted into that rectangle.
    auto* t = go->AddComponent<ui::Text>();
    t->raycastTarget = false;
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(align);
    t->SetText(english);
    // Long words of other languages shrink to fit rather than spill.
    t->SetResizeTextForBestFit(true);
    // The smallest size is three fifths of the wanted one, in integer arithmetic, but not under
    // 12: 40 may shrink to 24 and 24 to 14. The floor of 12 takes effect for sizes below 20.
    t->SetBestFitRange(std::max(12, size * 3 / 5), size);
    // An empty key adds no localisation component. Value relies on this, so a language change has
    // nothing with which to replace a number that code has set.
    if (!key.empty()) go->AddComponent<game::UILocalizedText>()->SetKeyWithoutRefresh(key);
    return t;
}
// Makes the object and its label in one step; the given size is the box that the text is fitted
// into.
ui::Text* LabelAt(Transform* parent, const std::string& name, Vector2 pos, Vector2 size, const std::string& key,
                  const std::string& english, int fontSize, Color color, ui::TextAnchor align = ui::TextAnchor::MiddleCenter) {
    return Label(Centered(name, parent, pos, size), key, english, fontSize, color, align);
}
// A text set by code (numbers, formatted texts).
ui::Text* Value(GameObject* go, int size, Color color, ui::TextAnchor align = ui::TextAnchor::MiddleCenter) {
    // Starts empty: the caller or the owning screen writes the first text.
    return Label(go, "", "", size, color, align);
}

// A rounded card of any size: drawn from a plain middle and four quarter-circle corners, since
// a whole picture of a large card would cost megabytes.
void RoundedFill(GameObject* go, float w, float h, int radius, Color color) {
    // Half of this radius is the distance from an edge to the centre of a strip or corner, because
    // each piece is placed by its middle.
    const float r = static_cast<float>(radius);
    auto piece = [&](const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size,
                     engine::SpritePtr sprite) {
        // The pieces hang on the card's edges and corners through their anchors, so they take the
        // card's size from its rectangle and follow it.
        GameObject* p = Node(name, go->transform(), anchorMin, anchorMax, {0.5f, 0.5f}, pos, size);
        Picture(p, color, std::move(sprite));
    };
    // Seven pieces meet without overlapping, so a translucent colour would not show darker seams.
    // For a card of 720 x 700 with radius 28, the middle is 720 x 644, the top and bottom strips
    // are 664 x 28, and each corner is 28 x 28.
    piece("Middle", {0, 0}, {1, 1}, {0, 0}, {0, -2 * r}, nullptr);
    piece("Top", {0, 1}, {1, 1}, {0, -r / 2}, {-2 * r, r}, nullptr);
    piece("Bottom", {0, 0}, {1, 0}, {0, r / 2}, {-2 * r, r}, nullptr);
    // The last argument picks the quarter of the circle and must match the corner it is anchored
    // to: 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right. A wrong number turns the curve
    // inwards.
    piece("CornerBL", {0, 0}, {0, 0}, {r / 2, r / 2}, {r, r}, art::Quadrant(radius, 0));
    piece("CornerBR", {1, 0}, {1, 0}, {-r / 2, r / 2}, {r, r}, art::Quadrant(radius, 1));
    piece("CornerTL", {0, 1}, {0, 1}, {r / 2, -r / 2}, {r, r}, art::Quadrant(radius, 2));
    piece("CornerTR", {1, 1}, {1, 1}, {-r / 2, -r / 2}, {r, r}, art::Quadrant(radius, 3));
    (void)w;
    (void)h;
}

// A card centred in `parent`, w x h, with a band of the accent colour along its top edge.
GameObject* Card(Transform* parent, const std::string& name, Vector2 pos, float w, float h, Color accent = palette::kAccent) {
    // The returned object is the parent for the contents, and positions inside it count from the
    // card's centre: on a card 780 high the top edge is at y = 390.
    GameObject* card = Centered(name, parent, pos, {w, h});
    // Takes the pointer, so presses on the card do not fall through to what is behind it.
    Picture(card, Color(0, 0, 0, 0), nullptr, true);
    // Built before the caller adds its contents, since later children are drawn over earlier ones.
    RoundedFill(card, w, h, 28, palette::kCard);
    (void)accent;
    return card;
}

// The dimmed screen behind a panel; it takes every press.
void Backdrop(Transform* parent, Color color = palette::kBackdrop) {
    // Must be created before the screen's card: added later, it would lie over the card and take
    // its presses.
    Picture(Stretch("Backdrop", parent), color, nullptr, true);
}

// What a builder hands back for wiring. MakeButton leaves `label` null when it gets no English
// text, and RoundButton leaves both `label` and `content` null, so a caller has to know which
// builder it used before it follows them. The objects belong to the scene; copying this struct
// copies pointers.
struct ButtonParts {
    GameObject* go = nullptr;
    ui::Button* button = nullptr;
    ui::Text* label = nullptr;
    GameObject* content = nullptr;
};

// A button with a face over a darker lip, an optional icon and a label, laid out in one row.
ButtonParts MakeButton(Transform* parent, const std::string& name, Vector2 pos, Vector2 size, const Look& look,
                       const std::string& key, const std::string& english, int fontSize = 40,
                       std::optional<Icon> icon = std::nullopt, Vector2 anchor = {0.5f, 0.5f}) {
    ButtonParts b;
    // The art functions take whole pixels, while the rectangle below keeps the exact size.
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    // About a third of the height, at most 30: a button 96 high would come to 30.72 and gets 30,
    // one of 60 would get 19.2.
    const float radius = std::min(size.y * 0.32f, 30.0f);
    b.go = At(name, parent, anchor, pos, size);
    // The press area is this root image, lip included; the face and the contents on it let the
    // pointer through to it.
    Picture(b.go, look.lip, art::RoundedRect(w, h, radius), true);
    b.button = b.go->AddComponent<ui::Button>();
    b.go->AddComponent<game::ButtonFeedback>();
    // Full width, shorter by the lip and raised by half of it, which leaves the lip visible along
    // the bottom edge alone.
    GameObject* face = Node("Face", b.go->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, kLip / 2}, {0, -kLip});
    Picture(face, look.face, art::RoundedRect(w, h - static_cast<int>(kLip), radius));
    // The button's target is the face image, not the lip image on the button's own object.
    b.button->targetGraphic = face->GetComponent<ui::Image>();
    // The row sits under the face, so icon and label move with the face. BuildMain also relies on
    // this nesting when it finds the face as the content's parent.
    b.content = Stretch("Content", face->transform());
    auto* row = b.content->AddComponent<ui::HorizontalLayoutGroup>();
    row->childAlignment = ui::TextAnchor::MiddleCenter;
    row->spacing = 14;
    if (icon) {
        // Half the height, at most 60: 55 on a button 110 high, 60 on one of 130. The maximum
        // label width below repeats this formula and the row spacing of 14, so a change here has
        // to be made there too.
        const float s = std::min(size.y * 0.5f, 60.0f);
        GameObject* ig = Centered("Icon", b.content->transform(), {0, 0}, {s, s});
        Picture(ig, look.text, art::IconSprite(*icon, static_cast<int>(s)));
        // Gives the row the icon's width, so the row reserves a square for it.
        ig->AddComponent<ui::LayoutElement>()->preferredWidth = s;
    }
    // With no English text the row is left without a label and the caller fills `content`, as the
    // x5 button does. A text with an empty key still makes a label, one whose words are set by
    // code, as on the message popup's two buttons.
    if (!english.empty()) {
        GameObject* lg = Centered("Label", b.content->transform(), {0, 0}, {size.x - 40, size.y - kLip});
        b.label = Label(lg, key, english, fontSize, look.text);
        // Label has switched best fit on; it goes off here because LabelFit takes over the choice
        // of size, and the two would work against each other.
        b.label->SetResizeTextForBestFit(false);
        // The row sizes the label to its text; a longer translation takes a smaller size.
        auto* fit = lg->AddComponent<game::LabelFit>();
        // LabelFit needs the text and both limits. The width left is the button's less 48 for
        // margins, less the icon and the gap after it: 520 x 120 with an icon gives 520 - 48 - (60
        // + 14) = 398, and 380 wide without one gives 332.
        fit->text = b.label;
        fit->maxSize = fontSize;
        fit->maxWidth = size.x - 48 - (icon ? std::min(size.y * 0.5f, 60.0f) + 14 : 0);
    }
    return b;
}

// A round button with an icon only.
ButtonParts RoundButton(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos, float size,
                        const Look& look, Icon icon) {
    // Takes an anchor because these buttons mostly sit in corners; `pos` then counts from that
    // corner to the button's centre.
    ButtonParts b;
    b.go = At(name, parent, anchor, pos, {size, size});
    Picture(b.go, look.lip, art::Circle(static_cast<int>(size)), true);
    b.button = b.go->AddComponent<ui::Button>();
    b.go->AddComponent<game::ButtonFeedback>();
    // The face loses the lip in both directions so that it stays a circle. At size 96 it is 88
    // across and raised by 4: the tops touch, 4 units of the lip colour show at each side and 8 at
    // the bottom.
    GameObject* face = Node("Face", b.go->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, kLip / 2}, {-kLip, -kLip});
    Picture(face, look.face, art::Circle(static_cast<int>(size - kLip)));
    b.button->targetGraphic = face->GetComponent<ui::Image>();
    // Hangs on the face, so it is centred on the raised disc and not on the whole button.
    IconAt(face->transform(), icon, {0, 0}, size * 0.46f, look.text);
    return b;
}

// A screen: a full-size container whose animation shows and hides everything under it.
game::UIAnimation* ScreenRoot(Transform* parent, const std::string& name, game::NavigationType nav) {
    // Each screen's owner component goes on this same object, and the returned animation is handed
    // to it as `anim`, which is how the owner shows and hides the screen.
    GameObject* go = Stretch(name, parent);
    auto* anim = go->AddComponent<game::UIAnimation>();
    anim->navigation = nav;
    return anim;
}

// A panel inside a screen that its owner shows by itself (not with the screen).
game::UIAnimation* Panel(Transform* parent, const std::string& name) {
    // Stretched over its parent, so positions inside a panel count from the card's centre just as
    // they do on the card itself.
    GameObject* go = Stretch(name, parent);
    auto* anim = go->AddComponent<game::UIAnimation>();
    anim->dontPlayWithParent = true;
    return anim;
}

// A dark rounded pill behind a text over the world.
GameObject* Pill(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
    // One anchor point serves for both ends, and the pivot says which side stays put: with pivot
    // {1, 0.5} the position is that of the pill's right edge.
    GameObject* go = Node(name, parent, anchor, anchor, pivot, pos, size);
    // A radius of half the height makes the ends half circles. The picture does not take the
    // pointer, so a pill over the world does not block dragging there.
    Picture(go, palette::kPill, art::RoundedRect(static_cast<int>(size.x), static_cast<int>(size.y), size.y / 2));
    return go;
}

// A coin (or gem) and an amount side by side, centred.
ui::Text* AmountRow(Transform* parent, const std::string& name, Vector2 pos, Vector2 size, engine::SpritePtr icon,
                    int fontSize, Color color) {
    // Returns just the text, since that is the part that changes; the row keeps icon and amount
    // centred together as the number grows.
    GameObject* row = Centered(name, parent, pos, size);
    auto* group = row->AddComponent<ui::HorizontalLayoutGroup>();
    group->childAlignment = ui::TextAnchor::MiddleCenter;
    group->spacing = 12;
    // The icon takes four fifths of the row's height: 44.8 in a row of 56. The callers pass a
    // somewhat larger sprite (64 for the coins there), so it is scaled down rather than up.
    const float s = size.y * 0.8f;
    GameObject* ig = Centered("Icon", row->transform(), {0, 0}, {s, s});
    Picture(ig, Color::White(), std::move(icon));
    ig->AddComponent<ui::LayoutElement>()->preferredWidth = s;
    ui::Text* amount = Value(Centered("Amount", row->transform(), {0, 0}, {size.x - s, size.y}), fontSize, color);
    // The row measures the number, so its size must stay fixed; with best fit on, the digits could
    // change size as the amount changes.
    amount->SetResizeTextForBestFit(false);
    return amount;
}

// The manager keeps one list per phone platform, so an object goes into both to be treated alike
// on each. The callers here build such objects just when `mobile` is false.
void HideOnPhones(GameObject* go, game::UIManager* manager) {
    manager->androidList.push_back(go);
    manager->iOSList.push_back(go);
}

// ---------------------------------------------------------------------------------------------
// Settings rows.

constexpr float kRowWidth = 860;

// Returns the row so that the caller can add its control on the right; `y` is the row's centre
// measured from the card's centre.
GameObject* SettingsRow(Transform* parent, float y, Icon icon, const std::string& key, const std::string& english) {
    GameObject* row = Centered("Row", parent, {0, y}, {kRowWidth, 84});
    Picture(row, palette::kCardInset, art::RoundedRect(static_cast<int>(kRowWidth), 84, 20));
    // Positions in a row count from its centre, so -kRowWidth / 2 is the left edge. The icon's
    // centre lands at -430 + 52 = -378.
    IconAt(row->transform(), icon, {-kRowWidth / 2 + 52, 0}, 44, palette::kAccent);
    // The 340 wide box is placed by its middle: -430 + 100 + 170 = -160, so the left-aligned name
    // begins 100 units from the row's edge, clear of the icon, which ends at 74.
    LabelAt(row->transform(), "Name", {-kRowWidth / 2 + 100 + 170, 0}, {340, 70}, key, english, 34, palette::kText,
            ui::TextAnchor::MiddleLeft);
    return row;
}

// An on/off switch, remembered under its object's name, with the on/off caption beside it.
template <class T>
T* SwitchRow(Transform* parent, const std::string& name, float y, Icon icon, const std::string& key,
             const std::string& english) {
    // The type parameter is the component that acts on the switch: UIToggle for music and sound,
    // UIVibrate for vibration. It must have the fields filled in below.
    GameObject* row = SettingsRow(parent, y, icon, key, english);
    GameObject* sw = Centered(name, row->transform(), {kRowWidth / 2 - 100, 0}, {140, 76});
    // An unseen area of 140 x 76, larger than the 120 x 60 track, takes the press, which makes the
    // switch easier to hit.
    Picture(sw, Color(0, 0, 0, 0), nullptr, true);
    sw->AddComponent<game::ButtonFeedback>()->clickSound.clear();  // the sound switch plays its own
    // Both states are built complete, each as an object of its own, so changing state means
    // showing one and hiding the other. The knob of 48 sits 30 from the middle of the track of
    // 120, which leaves 60 - 30 - 24 = 6 at the end, the same gap as above and below it.
    auto make = [&](const char* state, Color track, float knobX) {
        GameObject* g = Stretch(state, sw->transform());
        Picture(Centered("Track", g->transform(), {0, 0}, {120, 60}), track, art::RoundedRect(120, 60, 30));
        Picture(Centered("Knob", g->transform(), {knobX, 0}, {48, 48}), palette::kText, art::Circle(48));
        return g;
    };
    GameObject* off = make("Off", Color(0.32f, 0.34f, 0.4f, 1), -30);
    GameObject* on = make("On", kGreen.face, 30);
    // Goes on the same object as its Toggle and gets every reference here, in the same call that
    // creates it.
    auto* toggle = sw->AddComponent<T>();
    toggle->toggle = sw->AddComponent<ui::Toggle>();
    toggle->autoSaveLoad = true;
    toggle->onObj = off;
    toggle->objOff = on;
    toggle->keyOn = "base_On";
    toggle->keyOff = "base_Off";
    // Centred at 430 - 230 = 200 and 110 wide, so the right-aligned caption ends at 255, just
    // before the switch's area begins at 260.
    ui::Text* caption = LabelAt(row->transform(), "State", {kRowWidth / 2 - 230, 0}, {110, 60}, "base_On", "On", 30,
                                palette::kMuted, ui::TextAnchor::MiddleRight);
    // Found because the caption was made with a key; with an empty key Label would add no
    // UILocalizedText and this would be null.
    toggle->status = caption->GetComponent<game::UILocalizedText>();
    return toggle;
}

// A slider with a rounded track, a filled picture of its value and a round handle.
game::UISlider* SliderRow(Transform* parent, const std::string& name, float y, Icon icon, const std::string& key,
                          const std::string& english, ui::Text** valueText) {
    // Hands back two things: the slider as the result and the text for its value through
    // `valueText`, which is written without a check and so must not be null.
    GameObject* row = SettingsRow(parent, y, icon, key, english);
    const float w = 300;
    GameObject* go = Centered(name, row->transform(), {70, 0}, {w, 72});
    // The track is 16 high and the handle 46; this unseen area of 72 lets a press or drag land a
    // little off them.
    Picture(go, Color(0, 0, 0, 0), nullptr, true);
    Picture(Centered("Track", go->transform(), {0, 0}, {w, 16}), Color(0.05f, 0.06f, 0.08f, 1), art::RoundedRect(static_cast<int>(w), 16, 8));
    // Same place and size as the track under it. Filled type shows just part of the picture, so
    // the green covers the track up to the current value and keeps its rounded left end.
    auto* fill = Picture(Centered("Fill", go->transform(), {0, 0}, {w, 16}), kGreen.face, art::RoundedRect(static_cast<int>(w), 16, 8));
    fill->type = ui::Image::Type::Filled;
    fill->fillMethod = ui::Image::FillMethod::Horizontal;
    // The handle gets a parent exactly as wide as the track, so a position along that parent is
    // also a position along the track.
    GameObject* handleArea = Stretch("HandleArea", go->transform());
    GameObject* handle = Node("Handle", handleArea->transform(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {46, 46});
    Picture(handle, palette::kText, art::Circle(46));
    auto* slider = go->AddComponent<ui::Slider>();
    slider->handleRect = ui::RectTransform::Of(handle);
    // Joins the slider to the fill picture: the slider itself is given the handle alone.
    auto* sync = go->AddComponent<game::SliderFill>();
    sync->slider = slider;
    sync->fill = fill;
    auto* s = go->AddComponent<game::UISlider>();
    s->slider = slider;
    // The switches save themselves; the sliders do not. Their values belong to the owner that
    // BuildSettings hands them to, QualityManager or UISettings.
    s->autoSaveLoad = false;
    *valueText = Value(Centered("Value", row->transform(), {kRowWidth / 2 - 100, 0}, {150, 60}), 32, palette::kText,
                       ui::TextAnchor::MiddleRight);
    return s;
}

// ---------------------------------------------------------------------------------------------
// The screens, in drawing order.

game::UIInGame* BuildInGame(Transform* root, bool mobile, game::UIManager* manager) {
    game::UIAnimation* anim = ScreenRoot(root, "InGameScreen", game::NavigationType::Menu);
    // Components that have to keep running go on this object, since `content` and the pills in it
    // can be switched off.
    GameObject* screenGo = anim->gameObject();
    // What it shows sits in one holder, put away while a popup of the battle (the item menu,
    // on the battle's own canvas below this one) is open.
    GameObject* content = Node("Content", anim->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Transform* t = content->transform();

    // Top left, under the battle HUD's bars: the level and the score.
    auto counterPill = [&](const char* name, float y, const char* key, const char* english, Color valueColor) {
        // The pivot is the middle of the left side, so the pills line up at x = 56. The three
        // calls step down by 70, and with a height of 58 that leaves gaps of 12.
        GameObject* pill = Pill(t, name, {0, 1}, {0, 1}, {56, y}, {260, 58});
        Label(Node("Caption", pill->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {24, 0}, {-48, 0}), key, english, 24,
              palette::kMuted, ui::TextAnchor::MiddleLeft);
        // A shift of half the size difference puts the whole margin on one side: 44 narrower and
        // moved 22 to the left, the number ends 44 units before the pill's right edge and still
        // starts at its left edge. The caption does the reverse with 48 and 24.
        GameObject* v = Node("Value", pill->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-22, 0}, {-44, 0});
        return std::make_pair(pill, Value(v, 36, valueColor, ui::TextAnchor::MiddleRight));
    };
    auto [levelPill, level] = counterPill("LevelPill", -112, "hud_Level", "LEVEL", palette::kAccent);
    level->SetText("1");
    auto* info = levelPill->AddComponent<game::UIInfo>();
    info->levelTxt = level;
    auto [scorePill, score] = counterPill("ScorePill", -182, "hud_Score", "SCORE", palette::kText);
    score->SetText("0");
    GameObject* scoreGo = score->gameObject();
    auto [wavePill, waveLeft] = counterPill("WavePill", -252, "hud_Zombies", "ZOMBIES", palette::kBad);
    // Sits on the screen and not on the pill, because the pill starts inactive and a component on
    // an inactive object gets no updates with which to show it again.
    auto* waveCounter = screenGo->AddComponent<game::UIWaveCounter>();
    waveCounter->pill = wavePill;
    waveCounter->countTxt = waveLeft;
    wavePill->SetActive(false);
    GameObject* comboGo = Node("Combo", t, {0, 1}, {0, 1}, {0, 0.5f}, {56, -320}, {250, 56});
    ui::Text* combo = Value(comboGo, 40, palette::kAccent, ui::TextAnchor::MiddleLeft);
    // Starts hidden like the wave pill; the UIScore that holds it is on the screen object for the
    // same reason.
    comboGo->SetActive(false);

    // The large message of the battle (the high score).
    // The message moves itself about its own rest point: it sits in a holder placed above the sight.
    GameObject* bigAt = Centered("PerfectToastAt", t, {0, 250}, {1200, 140});
    GameObject* big = Centered("PerfectToast", bigAt->transform(), {0, 0}, {1200, 140});
    ui::Text* bigText = Value(big, 150, palette::kAccent);
    // The message keeps its full 150 size; its box is 1200 x 140, lower than best fit would want.
    bigText->SetResizeTextForBestFit(false);
    auto* perfect = big->AddComponent<game::UIPerfectToast>();
    perfect->textMes = bigText;
    perfect->textMesRectTransform = ui::RectTransform::Of(big);
    perfect->maxTranY = 120;

    // Gets both the texts and their transforms, for the score and the combo alike, and the large
    // message that belongs to scoring.
    auto* scoreUi = screenGo->AddComponent<game::UIScore>();
    scoreUi->scoreTxt = score;
    scoreUi->scoreTxtTransform = scoreGo->transform();
    scoreUi->comboTxt = combo;
    scoreUi->comboTxtTransform = comboGo->transform();
    scoreUi->perfectToast = perfect;

    // In the row of the battle HUD's item-menu and kill-all buttons, left of them (the row sits
    // by the top edge at 16:9 and under the weapon slots at 4:3).
    ButtonParts pause = RoundButton(t, "Btn_Pause", {1, 0}, {-430, 980}, 96, kGrey, Icon::Pause);
    if (!mobile) {
        // Hangs 76 below the centre of the pause button. The button reaches 48 down and the hint
        // 18 up, so 10 units stay free between them. Both positions repeat the same anchor and
        // offset and have to move together.
        GameObject* hint = Pill(t, "EscHint", {1, 0}, {0.5f, 0.5f}, {-430, 980 - 76}, {86, 36});
        Value(hint, 22, palette::kMuted)->SetText("Esc");
        HideOnPhones(hint, manager);
    }

    auto* screen = screenGo->AddComponent<game::UIInGame>();
    screen->anim = anim;
    screen->pauseButton = pause.button;
    // The holder and not the screen, so that what UIInGame puts away leaves the screen object and
    // the components on it active.
    screen->content = content;
    return screen;
}

game::UIMainScreen* BuildMain(Transform* root, bool mobile, bool touch, game::UIManager* manager, game::CoinManager* coins) {
    game::UIAnimation* anim = ScreenRoot(root, "MainScreen", game::NavigationType::Screen);
    Transform* t = anim->transform();
    // Scrims top and bottom keep the texts readable over the home area.
    Picture(Node("ScrimTop", t, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 240}), Color(0, 0, 0, 1), art::VerticalGradient(0.55f, 0));
    // The gradient picture is white, so the black comes from the image's colour; the alpha runs
    // from 0 at the top of the band to 0.8 at the screen's edge. The top scrim is the mirror
    // image, densest at the top.
    Picture(Node("ScrimBottom", t, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 480}), Color(0, 0, 0, 1), art::VerticalGradient(0, 0.8f));

    // Top left: the game's mark and name.
    Picture(At("Emblem", t, {0, 1}, {100, -92}, {110, 110}), Color::White(), art::Emblem(110));
    // Placed by the middle of its left side at 172; the emblem, centred at 100 and 110 wide, ends
    // at 155.
    ui::Text* name = Value(Node("Title", t, {0, 1}, {0, 1}, {0, 0.5f}, {172, -80}, {560, 80}), 64, palette::kText,
                           ui::TextAnchor::MiddleLeft);
    // Set without a key, so the name stays the same in every language.
    name->SetText("GRIMFIELD");
    Label(Node("Tagline", t, {0, 1}, {0, 1}, {0, 0.5f}, {176, -134}, {640, 40}), "main_Tagline",
          "Hold the field. Outlast the horde.", 28, palette::kMuted, ui::TextAnchor::MiddleLeft);

    // Top right: balances, settings and (on desktop) quit.
    auto* screen = t->gameObject()->AddComponent<game::UIMainScreen>();
    screen->anim = anim;
    // The settings button's place, from which the balances are measured too. On desktop it leaves
    // the corner to the quit button: centres 120 apart and buttons of 104 give a gap of 16. On
    // phones settings takes the corner and the whole group moves right by 120. BuildScreens
    // repeats this value for its own button.
    const float right = mobile ? -90 : -210;
    ButtonParts settings = RoundButton(t, "Btn_Settings", {1, 1}, {right, -90}, 104, kGrey, Icon::Gear);
    settings.button->onClick.AddListener([] { game::UISettings::Open(); });
    if (!mobile) {
        ButtonParts quit = RoundButton(t, "Btn_Quit", {1, 1}, {-90, -90}, 104, kRed, Icon::Power);
        HideOnPhones(quit.go, manager);
        // Stays unset when `mobile` is true, as no quit button is built then.
        screen->quitButton = quit.button;
    }
    // Right edges count from `right`. On desktop the coin pill spans -540 to -290, clear of the
    // settings button that begins at -262, and the gem pill spans -760 to -560, 20 further left.
    GameObject* coinPill = Pill(t, "CoinPill", {1, 1}, {1, 0.5f}, {right - 80, -90}, {250, 70});
    ui::Text* coinText = AmountRow(coinPill->transform(), "Coins", {0, 0}, {220, 56}, art::Coin(64), 38, palette::kText);
    coinText->SetText("0");
    auto* counter = coinText->gameObject()->AddComponent<game::UITextNumber>();
    counter->uiText = coinText;
    // The coin manager on the UI root writes through this counter, so it has to exist before this
    // screen is built. The gem text goes to the screen itself instead.
    coins->number = counter;
    GameObject* gemPill = Pill(t, "GemPill", {1, 1}, {1, 0.5f}, {right - 350, -90}, {200, 70});
    screen->gemText = AmountRow(gemPill->transform(), "Gems", {0, 0}, {170, 56}, art::Gem(60), 38, palette::kText);
    screen->gemText->SetText("0");

    // Bottom centre: the play button with the level it plays, under the home area's prompt to get
    // in a vehicle. With the touch controls it is narrower and a little left, between the
    // steering buttons and the sprint toggle (both sides clear at 4:3).
    ButtonParts play = MakeButton(t, "Btn_Play", {touch ? -103.0f : 0.0f, 180}, {touch ? 440.0f : 520.0f, 176}, kGreen,
                                  "base_Play", "PLAY", 66, Icon::Play, {0.5f, 0});
    // MakeButton stretched the row over the whole face. Here it is limited to the upper two
    // thirds, so that the level line has room in the lower part.
    ui::RectTransform::Of(play.content)->Set({0, 0.34f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Relies on MakeButton's nesting of Content directly under Face. The level text must hang on
    // the face, because inside the content the row would lay it out beside the label.
    GameObject* face = play.content->transform()->parent()->gameObject();
    screen->levelText = Value(Node("Level", face->transform(), {0, 0}, {1, 0.4f}, {0.5f, 0.5f}, {0, 8}, {-40, 0}), 32,
                              Color(1, 1, 1, 0.85f));
    // Stands until the screen sets the real level.
    screen->levelText->SetText("Level 1");
    screen->playButton = play.button;
    return screen;
}

game::TutorialScreen* BuildTutorial(Transform* root) {
    // A popup: the home area's player stands still while it is open.
    game::UIAnimation* anim = ScreenRoot(root, "TutorialScreen", game::NavigationType::Popup);
    Transform* t = anim->transform();
    Backdrop(t);
    GameObject* card = Card(t, "Card", {0, 0}, 1100, 820);
    Transform* c = card->transform();
    LabelAt(c, "Title", {0, 330}, {1000, 90}, "tut_Title", "How to play", 58, palette::kAccent);
    auto* screen = t->gameObject()->AddComponent<game::TutorialScreen>();
    screen->anim = anim;
    // The order is the order on the card and in the screen's list, and the last line is the one
    // the hint refers to, so a new line belongs before it.
    const std::pair<const char*, const char*> items[] = {
        {"tut_Move", "Move with W A S D, or the stick on the left."},
        {"tut_Look", "Look around with the mouse, or drag across the screen."},
        {"tut_Shoot", "Shoot with the left button, or the fire button."},
        {"tut_Ready", "I am ready to fight!"},
    };
    // Centres run 190, 70, -50, -170: steps of 120 with rows of 96 leave gaps of 24. A fifth row
    // would be at -290 and run into the hint and the play button at -320.
    float y = 190;
    int n = 0;
    for (auto [key, english] : items) {
        // Counted from 1, so the rows are named Toggle_Tutorial1 to Toggle_Tutorial4.
        ++n;
        GameObject* row = Centered("Toggle_Tutorial" + std::to_string(n), c, {0, y}, {940, 96});
        // The row itself takes the pointer, so a press anywhere on the line ticks it, not just one
        // on the small box.
        Picture(row, palette::kCardInset, art::RoundedRect(940, 96, 22), true);
        GameObject* box = Centered("Box", row->transform(), {-410, 0}, {60, 60});
        Picture(box, Color(0.05f, 0.06f, 0.08f, 1), art::RoundedRect(60, 60, 14));
        GameObject* tick = Stretch("Tick", box->transform());
        Picture(tick, kGreen.face, art::IconSprite(Icon::Check, 60));
        LabelAt(row->transform(), "Text", {60, 0}, {800, 80}, key, english, 32, palette::kText, ui::TextAnchor::MiddleLeft);
        auto* toggle = row->AddComponent<ui::Toggle>();
        toggle->graphic = tick;
        // Starts unticked without telling listeners, so building the screen does not count as a
        // player's choice.
        toggle->SetIsOnWithoutNotify(false);
        row->AddComponent<game::ButtonFeedback>();
        screen->toogles.push_back(toggle);
        y -= 120;
    }
    // Until the last item is ticked, the place of the play button says what opens it.
    LabelAt(c, "Hint", {0, -320}, {900, 60}, "tut_Hint", "Tick the last line when you are ready.", 30, palette::kMuted);
    ButtonParts play = MakeButton(c, "Btn_TutorialPlay", {0, -320}, {440, 130}, kGreen, "base_Play", "PLAY", 56, Icon::Play);
    // Shares the hint's place at y = -320, so the screen shows it when the hint has done its work;
    // being built later, it is drawn over the hint.
    screen->playGameButton = play.button;
    // Opened from the home screen, it closes back to it without a battle.
    ButtonParts close = RoundButton(c, "Btn_TutorialClose", {1, 1}, {-62, -62}, 88, kGrey, Icon::Close);
    close.button->onClick.AddListener([anim] {
        // A press while the popup is still opening or already closing is ignored, so a hide cannot
        // be started twice.
        if (anim->Status() == game::UIAnimStatus::IsShow) anim->Hide();
    });
    return screen;
}

game::UIPause* BuildPause(Transform* root, bool mobile, game::UIManager* manager) {
    game::UIAnimation* anim = ScreenRoot(root, "PauseScreen", game::NavigationType::Menu);
    Transform* t = anim->transform();
    Backdrop(t);
    GameObject* card = Card(t, "Card", {0, 0}, 720, 700);
    Transform* c = card->transform();
    IconAt(c, Icon::Pause, {0, 262}, 70, palette::kAccent);
    LabelAt(c, "Title", {0, 185}, {640, 80}, "pause_Title", "PAUSED", 60, palette::kText);
    auto* screen = t->gameObject()->AddComponent<game::UIPause>();
    screen->anim = anim;
    ButtonParts resume = MakeButton(c, "Btn_Resume", {0, 60}, {520, 120}, kGreen, "pause_Resume", "Resume", 46, Icon::Play);
    // Bound to the component on this same screen, which lives as long as the button under it.
    resume.button->onClick.AddListener(ui::UIEvent<>::Listener::Bind<&game::UIPause::resumeButtonOnClick>(screen));
    ButtonParts settings = MakeButton(c, "Btn_PauseSettings", {0, -80}, {520, 120}, kBlue, "base_Settings", "Settings", 44, Icon::Gear);
    // Settings opens over this screen: BuildScreens builds it later, and so it is drawn above the
    // pause card.
    settings.button->onClick.AddListener([] { game::UISettings::Open(); });
    ButtonParts home = MakeButton(c, "Btn_Home", {0, -220}, {520, 120}, kGrey, "base_Home", "Home", 44, Icon::Home);
    home.button->onClick.AddListener(ui::UIEvent<>::Listener::Bind<&game::UIPause::backButtonOnClick>(screen));
    if (!mobile) {
        ui::Text* hint = LabelAt(c, "EscHint", {0, -312}, {640, 44}, "pause_EscHint", "Esc: resume", 26, palette::kMuted);
        HideOnPhones(hint->gameObject(), manager);
    }
    return screen;
}

game::UIGameOver* BuildGameOver(Transform* root) {
    game::UIAnimation* anim = ScreenRoot(root, "GameOverScreen", game::NavigationType::Screen);
    Transform* t = anim->transform();
    // The first of three settings that belong together. The screen is not hidden at start, so that
    // its panels wake; alpha 0 keeps them unseen; HideAfterFirstFrame then deactivates the screen.
    // Without the alpha the screen would flash up at start, and without the last step it would
    // stay active and its backdrop would go on taking presses.
    anim->hideAtStart = false;
    t->gameObject()->AddComponent<ui::CanvasGroup>()->SetAlpha(0);
    t->gameObject()->AddComponent<HideAfterFirstFrame>();
    Backdrop(t);
    GameObject* card = Card(t, "Card", {0, 20}, 1080, 780);
    Transform* c = card->transform();
    auto* screen = t->gameObject()->AddComponent<game::UIGameOver>();
    screen->anim = anim;
    // A win's Next goes on to the next battle (home is a pause away).
    screen->nextGameFunction = game::ActionOnNextGame::NextState;

    // The level and the coin row hang on the card rather than on a panel, so changing between the
    // win and loss panels leaves them in place.
    screen->txtLevel = Value(Centered("Level", c, {0, 200}, {900, 60}), 40, palette::kMuted);
    screen->txtLevel->SetText("LEVEL 1");
    screen->txtCoin = AmountRow(c, "CoinRow", {0, 70}, {700, 110}, art::Coin(96), 88, palette::kAccent);

    // Win: stars over the card's edge, the title, next and the x5 offer.
    {
        // Stretched over the card, so y = 390 is the card's top edge: the side stars are centred
        // on it and stand half outside, the middle one 20 higher.
        game::UIAnimation* win = Panel(c, "WinPanel");
        Transform* w = win->transform();
        IconAt(w, Icon::Star, {-150, 390}, 110, palette::kAccent);
        IconAt(w, Icon::Star, {0, 410}, 150, palette::kAccent);
        IconAt(w, Icon::Star, {150, 390}, 110, palette::kAccent);
        LabelAt(w, "Title", {0, 290}, {1000, 100}, "result_Win", "VICTORY!", 76, palette::kGood);
        LabelAt(w, "Sub", {0, -40}, {900, 50}, "result_WinSub", "The field is yours. For now.", 30, palette::kMuted);
        GameObject* rowGo = Centered("Buttons", w, {0, -250}, {1000, 140});
        auto* row = rowGo->AddComponent<ui::HorizontalLayoutGroup>();
        row->childAlignment = ui::TextAnchor::MiddleCenter;
        // The row places the buttons but leaves their widths alone: 440 + 40 + 440 = 920 fits in
        // its 1000. Were the row to set the widths, the fixed-size face and lip pictures would be
        // stretched.
        row->childControlWidth = false;
        row->spacing = 40;
        // Given no text and no icon, so the row in `content` is empty and is filled below with
        // four items in reading order, and `label` is null.
        ButtonParts x5 = MakeButton(rowGo->transform(), "Btn_X5", {0, 0}, {440, 140}, kPurple, "", "", 40);
        // Its face: the video mark, "x5" and the amount it pays.
        IconAt(x5.content->transform(), Icon::Video, {0, 0}, 56, palette::kText)->gameObject()->AddComponent<ui::LayoutElement>()->preferredWidth = 56;
        ui::Text* times = Value(Centered("Times", x5.content->transform(), {0, 0}, {100, 100}), 50, palette::kText);
        times->SetText("x5");
        // As with the other texts placed in a button's row by hand, the size is fixed so that the
        // row can measure the text.
        times->SetResizeTextForBestFit(false);
        GameObject* coin = Centered("Coin", x5.content->transform(), {0, 0}, {44, 44});
        Picture(coin, Color::White(), art::Coin(44));
        coin->AddComponent<ui::LayoutElement>()->preferredWidth = 44;
        screen->txtX5Coin = Value(Centered("Amount", x5.content->transform(), {0, 0}, {160, 100}), 40, palette::kText);
        screen->txtX5Coin->SetResizeTextForBestFit(false);
        screen->x5Button = x5.button;
        ButtonParts next = MakeButton(rowGo->transform(), "Btn_Next", {0, 0}, {440, 140}, kGreen, "result_Next", "Next", 50, Icon::Next);
        screen->backOrNextButton = next.button;
        screen->animWin = win;
    }
    // Loss: the skull, the title, home, retry and (while revives are left) continue for an ad.
    {
        game::UIAnimation* lose = Panel(c, "LosePanel");
        Transform* l = lose->transform();
        // Centred 15 above the card's top edge at 390, so the badge of 150 stands over the edge as
        // the win panel's stars do.
        GameObject* badge = Centered("Badge", l, {0, 405}, {150, 150});
        Picture(badge, kRed.lip, art::Circle(150));
        IconAt(badge->transform(), Icon::Skull, {0, 0}, 96, palette::kText);
        LabelAt(l, "Title", {0, 290}, {1000, 100}, "result_Lose", "DEFEATED", 76, palette::kBad);
        LabelAt(l, "Sub", {0, 40}, {900, 60}, "result_LoseSub", "The horde got you this time.", 34, palette::kMuted);
        GameObject* rowGo = Centered("Buttons", l, {0, -250}, {1040, 140});
        auto* row = rowGo->AddComponent<ui::HorizontalLayoutGroup>();
        row->childAlignment = ui::TextAnchor::MiddleCenter;
        // Widths stay as given: 300 + 320 + 340 with two gaps of 30 come to 1020 of 1040. With the
        // continue button switched off, the other two still stand in the middle.
        row->childControlWidth = false;
        row->spacing = 30;
        ButtonParts home = MakeButton(rowGo->transform(), "Btn_ResultHome", {0, 0}, {300, 130}, kGrey, "base_Home", "Home", 40, Icon::Home);
        ButtonParts restart = MakeButton(rowGo->transform(), "Btn_Restart", {0, 0}, {320, 130}, kGreen, "result_Retry", "Retry", 44, Icon::Restart);
        ButtonParts more = MakeButton(rowGo->transform(), "Btn_Continue", {0, 0}, {340, 130}, kPurple, "result_Continue", "Continue", 40, Icon::Video);
        screen->homeButton = home.button;
        screen->restartButton = restart.button;
        screen->continueButton = more.button;
        screen->animLose = lose;
    }
    // Continue: the countdown ring (a press skips a second), the revive on offer and no thanks.
    {
        game::UIAnimation* cont = Panel(c, "ContinuePanel");
        Transform* k = cont->transform();
        screen->rebornByTitle = LabelAt(k, "Title", {0, 290}, {1000, 100}, "continue_Title", "CONTINUE?", 76, palette::kAccent);
        screen->rebornByDes = Value(Centered("Des", k, {0, 148}, {900, 50}), 34, palette::kText);
        const float d = 250;
        // Filled in by hand as a flat disc without a lip, since neither button builder makes a
        // button without its raised face.
        ButtonParts skip;
        skip.go = Centered("Btn_Skip", k, {0, -22}, {d, d});
        Picture(skip.go, palette::kCardInset, art::Circle(static_cast<int>(d)), true);
        skip.button = skip.go->AddComponent<ui::Button>();
        skip.go->AddComponent<game::ButtonFeedback>()->clickSound.clear();
        auto* ring = Picture(Stretch("Ring", skip.go->transform()), palette::kAccent, art::Ring(static_cast<int>(d), 18));
        // The fill starts at the top and runs counter-clockwise; the loading dial leaves the
        // direction at its default.
        ring->type = ui::Image::Type::Filled;
        ring->fillMethod = ui::Image::FillMethod::Radial360;
        ring->fillOrigin = ui::Image::Top360;
        ring->fillClockwise = false;
        // The dot hangs on a pivot centred on the ring, so turning the pivot carries the dot round
        // the ring without computing positions.
        GameObject* pivot = Stretch("DotPivot", skip.go->transform());
        // 250 * 0.49 = 122.5 is about the ring's outer radius, and taking off half its thickness
        // of 18 gives 113.5, the middle of the band. The radius handed over below repeats the
        // formula and must stay equal to it.
        GameObject* dot = Centered("Dot", pivot->transform(), {0, d * 0.49f - 9}, {34, 34});
        Picture(dot, palette::kText, art::Circle(34));
        screen->rebornByCountDownImage = ring;
        screen->rebornByCountDownImageDotTransform = pivot->transform();
        screen->rebornByCountDownDot = ui::RectTransform::Of(dot);
        screen->rebornByCountDownDotRadius = d * 0.49f - 9;  // the ring's middle line
        screen->rebornByCountDownText = Value(Centered("Count", skip.go->transform(), {0, 0}, {200, 150}), 110, palette::kText);
        screen->rebornByCountDownText->SetResizeTextForBestFit(false);
        screen->rebornBySkipButton = skip.button;
        screen->rebornByInfo = Value(Centered("Info", k, {0, -182}, {960, 50}), 30, palette::kMuted);

        // One place for all four ways to revive, so one of them may be active at a time; if
        // several were, the one built last would cover the others.
        const Vector2 at{0, -290}, size{520, 124};
        ButtonParts free = MakeButton(k, "Btn_Continue_Free", at, size, kGreen, "continue_Free", "Revive", 46, Icon::Heart);
        ButtonParts ads = MakeButton(k, "Btn_Continue_Ads", at, size, kGreen, "continue_Now", "Revive now", 46, Icon::Heart);
        // No icon is passed, because IconSprite pictures are white and get tinted, while the coin
        // has its own colours. It is added by hand after the label, so the row reads: label, coin,
        // cost. The gem button is built the same way.
        ButtonParts coin = MakeButton(k, "Btn_Continue_Coin", at, size, kAmber, "continue_Revive", "Revive", 44);
        GameObject* coinIcon = Centered("Coin", coin.content->transform(), {0, 0}, {56, 56});
        Picture(coinIcon, Color::White(), art::Coin(56));
        coinIcon->AddComponent<ui::LayoutElement>()->preferredWidth = 56;
        screen->rebornByCoinDes = Value(Centered("Cost", coin.content->transform(), {0, 0}, {120, 100}), 44, kAmber.text);
        screen->rebornByCoinDes->SetResizeTextForBestFit(false);
        ButtonParts gem = MakeButton(k, "Btn_Continue_Gem", at, size, kPurple, "continue_Revive", "Revive", 44);
        GameObject* gemIcon = Centered("Gem", gem.content->transform(), {0, 0}, {56, 56});
        Picture(gemIcon, Color::White(), art::Gem(56));
        gemIcon->AddComponent<ui::LayoutElement>()->preferredWidth = 56;
        screen->rebornByDiamondDes = Value(Centered("Cost", gem.content->transform(), {0, 0}, {120, 100}), 44, palette::kText);
        screen->rebornByDiamondDes->SetResizeTextForBestFit(false);
        screen->rebornByFreeButton = free.button;
        screen->rebornByAdsButton = ads.button;
        screen->rebornByCoinButton = coin.button;
        screen->rebornByDiamondButton = gem.button;
        // Below the card: declining is quieter than reviving.
        ButtonParts no = MakeButton(k, "Btn_NoThanks", {0, -460}, {380, 96}, kGrey, "continue_NoThanks", "No thanks", 36);
        // Centred at -460 and 96 high, it begins at -412, 22 below the card's lower edge at -390.
        screen->noThanksButton = no.button;
        screen->animContinue = cont;
    }
    // The last child of the screen, so it is drawn over the card and its panels.
    auto* confetti = Stretch("Confetti", t)->AddComponent<game::UIConfetti>();
    screen->confettiParticle = confetti;
    return screen;
}

game::UISettings* BuildSettings(Transform* root, game::UIManager* manager, ScreensParts& parts,
                                game::QualityManager* quality) {
    game::UIAnimation* anim = ScreenRoot(root, "SettingsPanel", game::NavigationType::Popup);
    Transform* t = anim->transform();
    Backdrop(t);
    GameObject* card = Card(t, "Card", {0, 0}, 980, 900);
    Transform* c = card->transform();
    LabelAt(c, "Title", {0, 385}, {640, 80}, "base_Settings", "Settings", 54, palette::kAccent);
    auto* settings = t->gameObject()->AddComponent<game::UISettings>();
    // The controls page and the settings panel are separate screens; this animation covers the
    // settings panel alone.
    settings->anim = anim;
    settings->closeButton = RoundButton(c, "Btn_SettingsClose", {1, 1}, {-62, -62}, 88, kGrey, Icon::Close).button;

    float y = 275;
    // Each later row lowers `y` as it is built, so the order of these statements is the order on
    // the card: 275, 177, 79, -19, -117, -215. Rows of 84 leave gaps of 14. The controls button
    // goes down 20 more, to -333, because it is taller.
    const float step = 98;
    // The switches go straight into `parts`, which is why it is passed by reference; the other
    // controls are handed to their owners.
    parts.musicToggle = SwitchRow<game::UIToggle>(c, "Toggle_Music", y, Icon::Music, "base_Music", "Music");
    parts.soundToggle = SwitchRow<game::UIToggle>(c, "Toggle_Sound", y -= step, Icon::Sound, "base_Sound", "Sound");
    parts.vibrateToggle = SwitchRow<game::UIVibrate>(c, "Toggle_Vibrate", y -= step, Icon::Vibrate, "base_Vibration", "Vibration");

    ui::Text* qualityCaption = nullptr;
    game::UISlider* graphics = SliderRow(c, "Slider_Quality", y -= step, Icon::Star, "base_Graphics", "Graphics", &qualityCaption);
    // The caption is a translated word, not the slider's number, so the slider must not write it;
    // QualityManager gets the localised text instead.
    graphics->autoUpdateStatus = false;
    graphics->SetMinValue(0);
    // Whole numbers from 0 to 3 make four quality steps.
    graphics->SetMaxValue(3);
    graphics->SetWholeNumbers(true);
    // Set without notifying, so that building the panel does not change the quality.
    graphics->slider->SetValueWithoutNotify(3);
    auto* qualityText = qualityCaption->gameObject()->AddComponent<game::UILocalizedText>();
    quality->qualityStatus = qualityText;
    quality->graphicSlider = graphics;

    ui::Text* sensitivityValue = nullptr;
    game::UISlider* sensitivity = SliderRow(c, "Slider_MouseSensitivity", y -= step, Icon::Controller,
                                            "settings_MouseSensitivity", "Mouse speed", &sensitivityValue);
    // Shown as a multiple of the default speed.
    sensitivity->scaleValue = 1.0f / game::InputManager::kDefaultMouseSensitivity;
    sensitivity->valueText = sensitivityValue;
    sensitivity->valueFormat = "0.00";
    sensitivity->valueName = "x";
    sensitivity->toUpper = false;
    settings->mouseSensitivitySlider = sensitivity;

    GameObject* language = SettingsRow(c, y -= step, Icon::Globe, "base_Language", "Language");
    // The two arrows stand 160 to either side of the name's centre at 200, in the right half of
    // the row.
    settings->languagePrevButton = RoundButton(language->transform(), "Btn_LanguagePrev", {0.5f, 0.5f}, {40, 0}, 76, kGrey, Icon::Back).button;
    settings->languageName = Value(Centered("Name", language->transform(), {200, 0}, {250, 64}), 32, palette::kText);
    // Stands until the settings screen writes the name of the current language.
    settings->languageName->SetText("English");
    settings->languageNextButton = RoundButton(language->transform(), "Btn_LanguageNext", {0.5f, 0.5f}, {360, 0}, 76, kGrey, Icon::Play).button;

    settings->controlsButton = MakeButton(c, "Btn_Controls", {0, y -= step + 20}, {480, 110}, kBlue, "settings_Controls",
                                          "Controls", 42, Icon::Controller).button;
    ui::Text* version = Value(Centered("Version", c, {0, -410}, {900, 40}), 24, palette::kMuted);
    // The splash screen adds a text of its own to the same list, so the version is filled in at
    // both places from the manager.
    manager->versionBuildTexts.push_back(version);
    return settings;
}

game::UIControlsPage* BuildControls(Transform* root) {
    game::UIAnimation* anim = ScreenRoot(root, "ControlsPage", game::NavigationType::Popup);
    Transform* t = anim->transform();
    Backdrop(t, Color(0.02f, 0.025f, 0.04f, 0.85f));
    GameObject* card = Card(t, "Card", {0, 0}, 1580, 980, Color(0.27f, 0.52f, 0.92f, 1));
    Transform* c = card->transform();
    LabelAt(c, "Title", {0, 425}, {1000, 80}, "settings_Controls", "Controls", 52, palette::kAccent);
    auto* page = t->gameObject()->AddComponent<game::UIControlsPage>();
    page->anim = anim;
    page->closeButton = RoundButton(c, "Btn_ControlsClose", {1, 1}, {-62, -62}, 88, kGrey, Icon::Close).button;
    // Stretched across the card less 80. The viewport takes off the same 80, so the headings and
    // the columns under them have equal widths and line up.
    page->header = ui::RectTransform::Of(Node("Header", c, {0, 1}, {1, 1}, {0.5f, 1}, {0, -130}, {-80, 50}));
    // The rows scroll under the headings when they outgrow the card.
    GameObject* view = Node("Viewport", c, {0, 0}, {1, 1}, {0.5f, 1}, {0, -185}, {-80, -215});
    // The scroll area needs something that takes the pointer; without it a drag that starts
    // between two rows would go through to the card.
    Picture(view, Color(0, 0, 0, 0), nullptr, true);
    // Cuts off the rows that are scrolled out. On the card of 980 the viewport begins 185 below
    // the top and is 980 - 215 = 765 high, so it ends 30 above the lower edge.
    view->AddComponent<ui::RectMask2D>();
    // Starts with no height and hangs from the viewport's top edge, so it grows downwards once it
    // is given its height.
    GameObject* table = Node("Table", view->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* scroll = view->AddComponent<ui::ScrollRect>();
    scroll->content = ui::RectTransform::Of(table);
    scroll->horizontal = false;
    // Stops at the ends of the table instead of being pulled past them.
    scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    page->table = ui::RectTransform::Of(table);
    page->scroll = scroll;
    return page;
}

// A popup's backdrop and card with its title and wrapped message; the card's transform.
struct DialogText {
    const char* titleKey;
    const char* title;
    float titleY;
    const char* messageKey;
    const char* message;
    float messageY;
    // Its width also serves for the title, so title and message share the same left and right
    // limits.
    Vector2 messageSize;
    int fontSize;
};
Transform* DialogCard(Transform* t, Vector2 size, const DialogText& text) {
    // Backdrop first, then the card over it; the caller adds its buttons to the returned
    // transform.
    Backdrop(t);
    Transform* c = Card(t, "Card", {0, 0}, size.x, size.y)->transform();
    LabelAt(c, "Title", {0, text.titleY}, {text.messageSize.x, 80}, text.titleKey, text.title, 52, palette::kAccent);
    LabelAt(c, "Message", {0, text.messageY}, text.messageSize, text.messageKey, text.message, text.fontSize, palette::kText)
        ->SetWrap(true);
    return c;
}

game::PopupChangeMap* BuildChangeMap(Transform* root) {
    game::UIAnimation* anim = ScreenRoot(root, "PopupChangeMap", game::NavigationType::Popup);
    Transform* t = anim->transform();
    Transform* c = DialogCard(t, {860, 500}, {"map_Title", "Change map", 170, "map_Message",
                                              "Leave the home area and head out to the battlefield?", 40, {740, 140}, 34});
    auto* popup = t->gameObject()->AddComponent<game::PopupChangeMap>();
    popup->anim = anim;
    ButtonParts stay = MakeButton(c, "Btn_ChangeMapCancel", {-190, -150}, {320, 120}, kGrey, "map_Stay", "Stay", 42);
    // Closes through the static function and needs no pointer, while the Go button is bound to
    // this popup's own method.
    stay.button->onClick.AddListener([] { game::PopupChangeMap::Hide(); });
    ButtonParts go = MakeButton(c, "Btn_Go", {190, -150}, {320, 120}, kGreen, "map_Go", "Go!", 46, Icon::Next);
    go.button->onClick.AddListener(ui::UIEvent<>::Listener::Bind<&game::PopupChangeMap::Ins_BtnGo_OnClick>(popup));
    return popup;
}

game::UIGDPRConsent* BuildConsent(Transform* root) {
    game::UIAnimation* anim = ScreenRoot(root, "ConsentDialog", game::NavigationType::Popup);
    Transform* t = anim->transform();
    Transform* c = DialogCard(
        t, {1040, 620},
        {"consent_Title", "Your privacy", 225, "consent_Message",
         "Grimfield can keep anonymous play statistics in its data folder on this computer, to help make the game "
         "better. Nothing in them identifies you. You can change your mind at any time.",
         50, {900, 230}, 32});
    // On the same object as the animation, as with the other screens, and kept by pointer in the
    // lambda below; the buttons that hold it are part of the same screen.
    auto* dialog = t->gameObject()->AddComponent<game::UIGDPRConsent>();
    dialog->_animation = anim;
    // The answer is kept in the preferences (analytics write nothing once declined).
    auto answer = [dialog](bool allow) {
        // Presses count just while the dialog is fully shown, not while it opens or closes, so a
        // quick second press during the closing cannot give another answer.
        if (dialog->_animation->Status() != game::UIAnimStatus::IsShow) return;
        // The sink learns the choice before the dialog's own handler runs, so whatever that
        // handler starts already finds the new consent in force.
        engine::AnalyticsSink::SetConsent(allow ? engine::AnalyticsConsent::Granted : engine::AnalyticsConsent::Declined);
        if (allow) dialog->Ins_AllowConsent();
        else dialog->Ins_WontAllowConsent();
    };
    ButtonParts no = MakeButton(c, "Btn_DontAllow", {-230, -200}, {400, 120}, kGrey, "consent_No", "No, thanks", 40);
    // `answer` is captured by value: it is a local of this function, and a reference to it would
    // dangle by the time a button is pressed.
    no.button->onClick.AddListener([answer] { answer(false); });
    ButtonParts yes = MakeButton(c, "Btn_Allow", {230, -200}, {400, 120}, kGreen, "consent_Yes", "Allow", 44, Icon::Check);
    yes.button->onClick.AddListener([answer] { answer(true); });
    return dialog;
}

game::UILoadGame* BuildLoading(Transform* root) {
    game::UIAnimation* anim = ScreenRoot(root, "LoadingScreen", game::NavigationType::Menu);
    Transform* t = anim->transform();
    // Opaque and taking the pointer, so that neither the picture nor the presses reach the scene
    // while it loads.
    Picture(Stretch("Background", t), Color(0.03f, 0.035f, 0.05f, 1), nullptr, true);
    Picture(Stretch("Glow", t), Color(0.09f, 0.1f, 0.15f, 1), art::VerticalGradient(1, 0));
    auto* screen = t->gameObject()->AddComponent<game::UILoadGame>();
    screen->anim = anim;
    LabelAt(t, "Title", {0, 330}, {1200, 90}, "load_Title", "GET READY", 64, palette::kText);

    // The ring fills with the progress around the percent.
    GameObject* dial = Centered("Dial", t, {0, 80}, {300, 300});
    // A faint full ring of the same size and thickness as the fill, showing the way still to go.
    Picture(dial, Color(1, 1, 1, 0.08f), art::Ring(300, 22));
    auto* ring = Picture(Stretch("Fill", dial->transform()), palette::kAccent, art::Ring(300, 22));
    ring->type = ui::Image::Type::Filled;
    ring->fillMethod = ui::Image::FillMethod::Radial360;
    ring->fillOrigin = ui::Image::Top360;
    // Starts empty, so the first frame does not show a full ring before any progress is reported.
    ring->SetFillAmount(0);
    screen->imageTimer = ring;
    // The number is right-aligned and ends at -38 + 90 = 52; the left-aligned percent sign begins
    // at 86 - 30 = 56. Kept as two texts, the sign stands still while the number goes from one
    // digit to three.
    screen->percentLabel = Value(Centered("Percent", dial->transform(), {-38, 0}, {180, 110}), 84, palette::kText,
                                 ui::TextAnchor::MiddleRight);
    screen->percentLabel->SetResizeTextForBestFit(false);
    screen->percentLabel->SetText("0");
    Value(Centered("Sign", dial->transform(), {86, -12}, {60, 60}), 40, palette::kMuted, ui::TextAnchor::MiddleLeft)->SetText("%");

    // The bar under it moves with the same value.
    GameObject* bar = Centered("Slider", t, {0, -150}, {900, 18});
    Picture(bar, Color(1, 1, 1, 0.1f), art::RoundedRect(900, 18, 9));
    auto* fill = Picture(Stretch("Fill", bar->transform()), palette::kAccent, art::RoundedRect(900, 18, 9));
    fill->type = ui::Image::Type::Filled;
    auto* slider = bar->AddComponent<ui::Slider>();
    // A display rather than a control, so it does not respond to the player; it has no handle
    // either.
    slider->SetInteractable(false);
    // Carries the slider's value over to the fill picture, so setting the slider is enough to move
    // the bar.
    auto* sync = bar->AddComponent<game::SliderFill>();
    sync->slider = slider;
    sync->fill = fill;
    screen->processSlider = slider;
    screen->statusLabel = Value(Centered("Status", t, {0, -205}, {1200, 50}), 30, palette::kMuted);

    GameObject* tip = At("Tip", t, {0.5f, 0}, {0, 120}, {1300, 110});
    Picture(tip, palette::kCardInset, art::RoundedRect(1300, 110, 26));
    GameObject* badge = Centered("Badge", tip->transform(), {-560, 0}, {130, 56});
    Picture(badge, palette::kAccent, art::RoundedRect(130, 56, 28));
    LabelAt(badge->transform(), "Text", {0, 0}, {120, 50}, "load_Tip", "TIP", 30, palette::kDarkText);
    screen->tipLabel = Value(Centered("Text", tip->transform(), {70, 0}, {1060, 90}), 32, palette::kText, ui::TextAnchor::MiddleLeft);
    // Localisation keys, not texts: there is no English wording here, so each one has to exist in
    // the language data.
    screen->tipKeys = {"tip_0", "tip_1", "tip_2", "tip_3", "tip_4", "tip_5", "tip_6", "tip_7"};
    return screen;
}

game::UIAnimation* BuildSplash(Transform* root, game::UIManager* manager) {
    game::UIAnimation* anim = ScreenRoot(root, "SplashScreen", game::NavigationType::Menu);
    // Shown from the first frame, until start-up hides it.
    anim->hideAtStart = false;
    // Together with an opening time of 0 this puts the splash up complete in the first frame,
    // while hiding it takes 0.4 seconds.
    anim->animationAtStart = true;
    anim->timeAnimationIn = 0;
    anim->timeAnimationOut = 0.4f;
    Transform* t = anim->transform();
    // It keeps presses off what is behind it while it shows, not while it fades away.
    auto* group = t->gameObject()->AddComponent<ui::CanvasGroup>();
    // The opaque background takes the pointer, but the group decides for everything under it:
    // switched off as the hide starts, it lets presses through to the home screen during the fade.
    // The group is on the same object as the animation, so the captured pointer lives as long as
    // the events.
    anim->m_StartEvent.AddListener([group] { group->blocksRaycasts = true; });
    anim->m_HideStartEvent.AddListener([group] { group->blocksRaycasts = false; });
    Picture(Stretch("Background", t), Color(0.02f, 0.025f, 0.035f, 1), nullptr, true);
    Picture(Stretch("Glow", t), Color(0.1f, 0.11f, 0.15f, 1), art::VerticalGradient(1, 0));
    Picture(Centered("Emblem", t, {0, 130}, {260, 260}), Color::White(), art::Emblem(260));
    ui::Text* title = Value(Centered("Title", t, {0, -70}, {1400, 150}), 130, palette::kText);
    title->SetResizeTextForBestFit(false);
    title->SetText("GRIMFIELD");
    LabelAt(t, "Tagline", {0, -170}, {1400, 60}, "main_Tagline", "Hold the field. Outlast the horde.", 36, palette::kMuted);
    Label(Node("Loading", t, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 110}, {900, 50}), "splash_Loading", "Loading...", 30,
          palette::kMuted);
    // Placed by its lower right corner, 40 from the side and 30 from the bottom, so a longer
    // version text grows to the left.
    ui::Text* version = Value(Node("Version", t, {1, 0}, {1, 0}, {1, 0}, {-40, 30}, {700, 40}), 24, palette::kMuted,
                              ui::TextAnchor::LowerRight);
    manager->versionBuildTexts.push_back(version);
    return anim;
}

game::PopupMes* BuildPopup(Transform* root) {
    game::UIAnimation* anim = ScreenRoot(root, "PopupMes", game::NavigationType::Popup);
    Transform* t = anim->transform();
    Backdrop(t);
    GameObject* card = Card(t, "Card", {0, 0}, 980, 580);
    Transform* c = card->transform();
    auto* popup = t->gameObject()->AddComponent<game::PopupMes>();
    popup->anim = anim;
    // Title and message have no keys; whoever opens the popup supplies the words.
    popup->title = Value(Centered("Title", c, {0, 200}, {880, 80}), 50, palette::kAccent);
    popup->message = Value(Centered("Message", c, {0, 30}, {860, 230}), 34, palette::kText);
    popup->message->SetWrap(true);
    GameObject* rowGo = Centered("Buttons", c, {0, -190}, {900, 130});
    auto* row = rowGo->AddComponent<ui::HorizontalLayoutGroup>();
    row->childAlignment = ui::TextAnchor::MiddleCenter;
    // Leaves the buttons their 380: with the cancel button switched off, the other one is centred
    // at the same width.
    row->childControlWidth = false;
    row->spacing = 40;
    ButtonParts cancel = MakeButton(rowGo->transform(), "Btn_Cancel", {0, 0}, {380, 120}, kGrey, "", "Cancel", 42);
    ButtonParts ok = MakeButton(rowGo->transform(), "Btn_Confirm", {0, 0}, {380, 120}, kGreen, "", "Ok", 44);
    popup->cancelButton = cancel.button;
    // The labels are handed over beside the buttons so that each call can name the two choices;
    // having no key, they have no component that would translate them.
    popup->cancelButtonContent = cancel.label;
    popup->confirmButton = ok.button;
    popup->confirmButtonContent = ok.label;
    return popup;
}

game::UIToast* BuildToast(Transform* root) {
    // The toast's root rests at the top edge; its panel hangs 30 below it and slides up out of view.
    GameObject* go = Node("Toast", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {880, 170});
    auto* toast = go->AddComponent<game::UIToast>();
    toast->mainTransform = ui::RectTransform::Of(go);
    // The blocking layer of a loading toast covers the whole screen.
    GameObject* overlay = Node("Overlay", go->transform(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {6000, 4000});
    // Built before the panel, so it lies over the screens but under the toast, whose close button
    // can still be pressed. Hanging from the top centre, it reaches 3000 to each side and 4000
    // down, well past the 1920 x 1080 layout.
    Picture(overlay, Color(0, 0, 0, 0), nullptr, true);  // it blocks, it does not darken
    toast->deActive = overlay;
    // The panel's twin, moved up by 260. At rest the panel is 170 - 30 = 140 high with its lower
    // edge 170 below the screen's top; here that edge is 90 above the top, so the panel is wholly
    // out of view. Both must keep the same anchors, pivot and size.
    GameObject* start = Node("StartPos", go->transform(), {0, 0}, {1, 1}, {0.5f, 0}, {0, 260}, {0, -30});
    toast->contentStartPos = ui::RectTransform::Of(start);
    GameObject* panel = Node("Panel", go->transform(), {0, 0}, {1, 1}, {0.5f, 0}, {0, 0}, {0, -30});
    Picture(panel, palette::kCard, art::RoundedRect(880, 140, 34), true);
    toast->contentTransform = ui::RectTransform::Of(panel);
    // Lets the whole panel be faded as one, without touching the blocking layer beside it.
    toast->contents = panel->AddComponent<ui::CanvasGroup>();
    auto* row = panel->AddComponent<ui::HorizontalLayoutGroup>();
    row->childAlignment = ui::TextAnchor::MiddleCenter;
    row->spacing = 22;
    // The widths come to 28 + 72 + 22 + 620 + 22 + 72 + 28 = 864 of the panel's 880, so a wider
    // message box would have to take its room from elsewhere.
    row->padding.left = row->padding.right = 28;
    GameObject* icon = Centered("Icon", panel->transform(), {0, 0}, {72, 72});
    toast->iconImage = Picture(icon, Color::White());
    icon->AddComponent<ui::LayoutElement>()->preferredWidth = 72;
    GameObject* text = Centered("Message", panel->transform(), {0, 0}, {620, 120});
    toast->message = Value(text, 32, palette::kText, ui::TextAnchor::MiddleLeft);
    toast->message->SetWrap(true);
    // Label would allow 32 * 3 / 5 = 19; wrapped messages stop shrinking at 20.
    toast->message->SetBestFitRange(20, 32);
    text->AddComponent<ui::LayoutElement>()->preferredWidth = 620;
    ButtonParts close = RoundButton(panel->transform(), "Btn_ToastClose", {0.5f, 0.5f}, {0, 0}, 72, kGrey, Icon::Close);
    // Reserves the button's width in the row, as for the icon and the message, so that the row
    // does not squeeze the round picture.
    close.go->AddComponent<ui::LayoutElement>()->preferredWidth = 72;
    toast->closeButton = close.button;
    // The white icons for the kinds of toast, made here once at the icon's size of 72;
    // notification and tip use the same star.
    toast->iconLoading = art::IconSprite(Icon::Restart, 72);
    toast->iconNotification = art::IconSprite(Icon::Star, 72);
    toast->iconError = art::IconSprite(Icon::Close, 72);
    toast->iconUnlock = art::IconSprite(Icon::Check, 72);
    toast->iconTip = art::IconSprite(Icon::Star, 72);
    toast->soundNotification = "sfx_toast_notification";
    toast->soundError = "sfx_toast_error";
    toast->soundUnlock = "sfx_toast_unlock";
    return toast;
}

// A static inside a function is made at the first call, so it does not depend on the order in
// which globals start up. Empty until BuildScreens stores the splash, and replaced if the screens
// are built again.
engine::Ref<game::UIAnimation>& BuiltSplashRef() {
    static engine::Ref<game::UIAnimation> splash;
    return splash;
}

}  // namespace

// Builds the root with its canvas and managers first, then the screens, which register themselves
// with those managers. Pointers to what the caller needs come back in ScreensParts; the objects
// themselves belong to the scene.
ScreensParts BuildScreens(bool mobile, bool touch) {
    ScreensParts parts;
    GameObject* root = GameObject::Create("UI");
    parts.root = root;
    // Called for its effect, the rectangle on the root, which the stretched screens under it
    // measure themselves by; the result is not needed.
    ui::RectTransform::Of(root);
    auto* canvas = root->AddComponent<ui::Canvas>();
    canvas->sortingOrder = kScreensSortingOrder;
    auto* scaler = root->AddComponent<ui::CanvasScaler>();
    scaler->referenceResolution = {1920, 1080};
    // Weighs width and height equally. A 1440 x 1080 window scales by the square root of 0.75 x 1,
    // about 0.87, so the canvas is some 1247 units high. That is why items fixed to the bottom,
    // like the pause button at 980, sit further from the top edge at 4:3.
    scaler->matchWidthOrHeight = 0.5f;
    auto* manager = root->AddComponent<game::UIManager>();
    // The same size as the scaler's reference resolution; the two have to change together.
    manager->uiRect = engine::Rect(0, 0, 1920, 1080);
    root->AddComponent<game::UIAnimManager>();
    // This and the coin manager must exist before the screens: BuildSettings hands the quality
    // slider to the one, and BuildMain the coin counter to the other.
    auto* quality = root->AddComponent<game::QualityManager>();
    auto* coins = root->AddComponent<game::CoinManager>();
    Transform* t = root->transform();
    // Created without a parent, so the camera is not part of the canvas.
    GameObject* view = GameObject::Create("FallbackCamera");
    // Tagged from the start, so there is a main camera before the first LateUpdate; the behaviour
    // gives the tag up once a level's camera holds it.
    view->SetTag("MainCamera");
    auto* fallback = view->AddComponent<FallbackCamera>();
    fallback->camera = view->AddComponent<engine::Camera>();
    fallback->camera->SetBackgroundColor(Color(0.03f, 0.035f, 0.05f, 1));
    // A low depth puts it before the level's cameras in drawing order, so they paint over its
    // plain background.
    fallback->camera->SetDepth(-100);

    // The calls follow the drawing order, later ones on top: settings lie over the home and pause
    // screens that open them, loading and splash cover those, and the popup and the toast stay
    // above everything. Moving a call changes what covers what.
    parts.inGame = BuildInGame(t, mobile, manager);
    parts.main = BuildMain(t, mobile, touch, manager, coins);
    parts.tutorial = BuildTutorial(t);
    // How to play, left of the balances on the home screen: the checklist, whose play button
    // starts a battle too.
    {
        // The same value as in BuildMain and to be kept equal to it. On desktop the button's
        // centre is at -210 - 625 = -835, so it ends at -783, 23 before the gem pill that begins
        // at -760.
        const float right = mobile ? -90 : -210;
        ButtonParts howTo = RoundButton(parts.main->transform(), "Btn_HowToPlay", {1, 1}, {right - 625, -90}, 104, kGrey,
                                        Icon::Controller);
        // A copy of the pointer for the lambda; capturing `parts` by reference would leave it
        // pointing at a local that is gone after the return.
        game::TutorialScreen* tutorial = parts.tutorial;
        howTo.button->onClick.AddListener([tutorial] {
            // Opens from the idle state alone, so a press that arrives once a battle is starting
            // or running does nothing.
            if (game::GameStateManager::CurrentState() == game::GameState::Idle) tutorial->Show();
        });
    }
    parts.pause = BuildPause(t, mobile, manager);
    parts.gameOver = BuildGameOver(t);
    // Takes `parts` as well, because it fills in the three switches itself besides returning its
    // screen.
    parts.settings = BuildSettings(t, manager, parts, quality);
    parts.controls = BuildControls(t);
    parts.changeMap = BuildChangeMap(t);
    parts.consent = BuildConsent(t);
    parts.loading = BuildLoading(t);
    parts.splash = BuildSplash(t, manager);
    parts.popup = BuildPopup(t);
    parts.toast = BuildToast(t);
    // Kept apart from `parts` so that start-up code without access to them can reach the splash
    // through BuiltSplash.
    BuiltSplashRef() = parts.splash;
    return parts;
}

// Has nothing to return until BuildScreens has run, so callers have to allow for null.
game::UIAnimation* BuiltSplash() { return BuiltSplashRef().Get(); }

namespace {

// Holds no data of its own: each call of Rows builds the table again, so a page opened later shows
// the bindings as they are then.
class BindingsTable final : public game::ControlsSource {
public:
    std::vector<game::ControlsRowText> Rows() const override {
        std::vector<game::ControlsRowText> out;
        // If the shipped data fails its check, the bindings are not loaded and the page gets an
        // empty table.
        if (!engine::CheckShippedData().ok()) return out;
        // Read when the page opens: the bindings as the game reads them now.
        for (const ControlRow& r : ControlRows(engine::InputActionAsset::Load("input/PlayerActions")))
            out.push_back({r.what, r.keyboard, r.mouse, r.gamepad, r.touch});
        return out;
    }
};

}  // namespace

// A new source for each call, shared by whoever keeps it; being without state, two of them give
// the same rows.
std::shared_ptr<const game::ControlsSource> BindingsControlsSource() { return std::make_shared<BindingsTable>(); }

}  // namespace app
