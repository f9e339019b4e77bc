// The settings panel and the controls page.
#include "game/screens/UISettings.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Utf8.h"
#include "game/player/InputManager.h"
#include "game/screens/ScreenText.h"
#include "game/screens/UIMainScreen.h"
#include "game/ui/Localization.h"
#include "game/ui/Settings.h"
#include "game/ui/TextFormat.h"

namespace game {

using engine::GameObject;
using Listener = engine::ui::UIEvent<>::Listener;
namespace ui = engine::ui;

namespace {

// "move" -> "Move": an action reads as a heading in its row.
std::string Capitalized(const std::string& s) {
    // The index is moved past the first whole character, not the first byte, so an accented letter
    // of two bytes is raised in one piece. An empty string comes back unchanged.
    size_t i = 0;
    if (!engine::NextUtf8(s, i)) return s;
    return ToUpper(s.substr(0, i)) + s.substr(i);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// UIControlsPage

void UIControlsPage::Awake() {
    RegisterInstance();
    if (!anim) anim = GetComponent<UIAnimation>();
}

void UIControlsPage::Start() {
    if (closeButton) closeButton->onClick.AddListener(Listener::Bind<&UIControlsPage::Hide>(this));
}

// Turns a cell's text into a table key: letters and digits are lowered, and each run of other
// characters becomes one underscore. "Left-click (hold)" gives "controls_left_click_hold".
std::string UIControlsPage::KeyOf(const std::string& text) {
    std::string key = "controls_";
    bool gap = false;
    // Unsigned, because std::isalnum is undefined for the negative values a plain char can hold.
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            // The underscore is written only when another letter or digit follows, so trailing
            // punctuation adds none; the prefix's own underscore absorbs a leading gap.
            if (gap && key.back() != '_') key += '_';
            key += static_cast<char>(std::tolower(c));
            gap = false;
        } else {
            gap = true;
        }
    }
    return key;
}

std::string UIControlsPage::Localize(const std::string& cell) {
    const auto& table = LocalizedManager::localizedData;
    if (cell.empty() || table.empty()) return cell;
    // The whole cell is tried first, so a translation of the full phrase wins over one pieced
    // together from its parts.
    if (auto it = table.find(KeyOf(cell)); it != table.end()) return it->second;
    static const std::string kOr = " or ";
    if (cell.find(kOr) == std::string::npos) return cell;
    const auto orWord = table.find("controls_or");
    std::string out;
    size_t from = 0;
    // Translates each alternative by itself and keeps those without an entry as they are. For "W
    // or Up" the first part ends at 1, the search goes on from 1 + 4 = 5, and "Up" is the last
    // part.
    for (;;) {
        const size_t at = cell.find(kOr, from);
        const std::string part = cell.substr(from, at == std::string::npos ? std::string::npos : at - from);
        auto it = table.find(KeyOf(part));
        out += it != table.end() ? it->second : part;
        if (at == std::string::npos) break;
        out += orWord != table.end() ? " " + orWord->second + " " : kOr;
        from = at + kOr.size();
    }
    return out;
}

void UIControlsPage::AddRow(ui::RectTransform* parent, const std::vector<std::string>& cells, float y, bool heading) {
    auto* row = GameObject::Create(heading ? "Header" : "Row", parent->transform());
    // The row hangs from the parent's top edge at full width, so y is 0 for the first row and goes
    // negative downwards.
    ui::RectTransform::Of(row)->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {0, rowHeight});
    // Rows are counted from 1 before they are added, so the first, third and fifth get a stripe.
    if (!heading && rowCount_ % 2 == 1) {
        auto* stripe = row->AddComponent<ui::Image>();
        stripe->SetColor(stripeColor);
        stripe->raycastTarget = false;
    }
    // Weights are relative: 1 and 3 give the columns 0 to 0.25 and 0.25 to 1 of the row. Cells
    // beyond the last weight are not drawn.
    float total = 0;
    for (float w : columnWeights) total += w;
    float x = 0;
    for (size_t i = 0; i < cells.size() && i < columnWeights.size(); ++i) {
        const float from = x / total, to = (x + columnWeights[i]) / total;
        x += columnWeights[i];
        auto* go = GameObject::Create("Cell", row->transform());
        ui::RectTransform::Of(go)->Set({from, 0}, {to, 1}, {0.5f, 0.5f}, {0, 0}, {-16, 0});
        auto* t = go->AddComponent<ui::Text>();
        t->raycastTarget = false;
        t->SetFontSize(fontSize);
        t->SetAlignment(ui::TextAnchor::MiddleLeft);
        t->SetColor(heading ? headerColor : textColor);
        t->SetResizeTextForBestFit(true);
        // Long text may shrink to two thirds of the size, for example from 24 to 16.
        t->SetBestFitRange(fontSize * 2 / 3, fontSize);
        t->SetText(cells[i].empty() ? "–" : cells[i]);
    }
}

void UIControlsPage::Clear(ui::RectTransform* parent) {
    // The separate header is optional, so Refresh may pass null here.
    if (!parent) return;
    for (engine::Transform* child : parent->transform()->children()) {
        child->gameObject()->SetActive(false);  // gone from this frame's drawing already
        engine::Object::Destroy(child->gameObject());
    }
}

void UIControlsPage::Refresh() {
    if (!table) return;
    Clear(table);
    Clear(header);
    // Restarted with each rebuild, so the stripes fall on the same rows every time.
    rowCount_ = 0;
    ui::RectTransform* heading = header ? header : table;
    AddRow(heading,
           {ScreenText("controls_Action", "Action"), ScreenText("controls_Keyboard", "Keyboard"),
            ScreenText("controls_Mouse", "Mouse"), ScreenText("controls_Gamepad", "Gamepad"),
            ScreenText("controls_Touch", "Touch")},
           0, true);
    // Without a separate header the heading takes the table's first row, and the data starts one
    // row lower.
    float y = header ? 0 : -rowHeight;
    if (source)
        for (const ControlsRowText& r : source->Rows()) {
            ++rowCount_;
            // Raised after translation, so the capital falls on the first letter of the text
            // actually shown.
            AddRow(table, {Capitalized(Localize(r.what)), Localize(r.keyboard), Localize(r.mouse), Localize(r.gamepad), Localize(r.touch)}, y,
                   false);
            y -= rowHeight;
        }
    // y has gone down by one height per row, so its negative is the content's height. Three rows
    // of 40 give 120 with a separate header and 160 without.
    table->SetSizeWithCurrentAnchors(1, -y);
}

void UIControlsPage::Show() {
    // Rebuilt at each show, which picks up a language changed while the page was hidden.
    Refresh();
    if (scroll) scroll->SetVerticalNormalizedPosition(1);
    if (anim) anim->Show();
}

void UIControlsPage::Hide() {
    if (anim) anim->Hide();
}

// ---------------------------------------------------------------------------------------------
// UISettings

void UISettings::Awake() {
    RegisterInstance();
    if (!anim) anim = GetComponent<UIAnimation>();
    // Hands the label to the localisation manager, while Start fills in the first name.
    if (languageName) LocalizedManager::currentName = languageName;
}

void UISettings::Start() {
    if (closeButton) closeButton->onClick.AddListener([] { Close(); });
    if (controlsButton)
        controlsButton->onClick.AddListener([] {
            // The page is looked up at the press, so it may be created after this panel.
            if (UIControlsPage* page = UIControlsPage::instance.Get()) page->Show();
        });
    if (languagePrevButton) languagePrevButton->onClick.AddListener([this] { NextLanguage(-1); });
    if (languageNextButton) languageNextButton->onClick.AddListener([this] { NextLanguage(1); });
    if (mouseSensitivitySlider) InputManager::BindMouseSensitivitySlider(*mouseSensitivitySlider);
    if (languageName)
        if (auto current = LocalizedManager::Current()) languageName->SetText(current->name);
}

void UISettings::NextLanguage(int step) {
    // The language changes first, since the refreshes below read the new texts.
    LocalizedManager::NextLanguage(step);
    // Texts made from a key and a number follow at once, not only at their next show.
    if (UIMainScreen* main = UIMainScreen::Instance()) main->RefreshTexts();
    if (UIControlsPage* page = UIControlsPage::instance.Get(); page && page->anim && page->anim->Status() == UIAnimStatus::IsShow)
        page->Refresh();
}

void UISettings::Open() {
    if (UISettings* s = instance.Get(); s && s->anim) s->anim->Show();
}

void UISettings::Close() {
    // The controls page is opened from this panel, so it is closed along with it and does not stay
    // up alone.
    if (UIControlsPage* page = UIControlsPage::instance.Get()) page->Hide();
    if (UISettings* s = instance.Get(); s && s->anim) s->anim->Hide();
}

bool UISettings::IsOpen() {
    UISettings* s = instance.Get();
    // True during both the show and the hide animation, until the panel is fully hidden.
    return s && s->anim && s->anim->Status() != UIAnimStatus::IsHide;
}

}  // namespace game
