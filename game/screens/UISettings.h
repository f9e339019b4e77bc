#pragma once
// The settings panel (music, sound and vibration switches, graphics quality, mouse
// sensitivity, language, the controls page) and the controls page itself, which lists every
// key, mouse button, pad control and touch control as the game binds them when it opens. The
// table comes from a ControlsSource handed over when the scene is built; its cells show in the
// player's language where the language has them. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/Singletons.h"
#include "game/ui/UIAnimation.h"

namespace game {

class UISlider;

struct ControlsRowText {
    std::string what, keyboard, mouse, gamepad, touch;  // empty: not with that device
};

// The bindings as a table, from whoever reads them.
class ControlsSource {
public:
    virtual ~ControlsSource() = default;
    virtual std::vector<ControlsRowText> Rows() const = 0;
};

class UIControlsPage : public Singleton<UIControlsPage> {
public:
    UIAnimation* anim = nullptr;
    std::shared_ptr<const ControlsSource> source;
    // Where the rows go, one under another from its top; it takes their height (the content of
    // a scroll view). The column headings go in `header` (in the table without one).
    engine::ui::RectTransform* table = nullptr;
    engine::ui::RectTransform* header = nullptr;
    // Back at the top at each show.
    engine::ui::ScrollRect* scroll = nullptr;
    engine::ui::Button* closeButton = nullptr;
    int fontSize = 26;
    float rowHeight = 50;
    // Widths of the five columns; each row fills the table's width in these proportions.
    std::vector<float> columnWeights{1.6f, 1.3f, 1.4f, 1.7f, 1.6f};
    engine::Color headerColor{1, 0.8f, 0.35f, 1};
    engine::Color textColor{0.92f, 0.93f, 0.96f, 1};
    engine::Color stripeColor{1, 1, 1, 0.05f};

    void Show();
    void Hide();
    // Builds the table anew from the source (also on each show and language change).
    void Refresh();
    int RowCount() const { return rowCount_; }
    // A cell in the player's language: the whole cell's key ("controls_" and its words), else
    // each part between " or " by its key, else the cell as it is (key names read in any language).
    static std::string Localize(const std::string& cell);
    static std::string KeyOf(const std::string& text);

    void Awake() override;
    void Start() override;

private:
    void AddRow(engine::ui::RectTransform* parent, const std::vector<std::string>& cells, float y, bool heading);
    static void Clear(engine::ui::RectTransform* parent);
    int rowCount_ = 0;
};

class UISettings : public Singleton<UISettings> {
public:
    UIAnimation* anim = nullptr;
    engine::ui::Button* closeButton = nullptr;
    engine::ui::Button* controlsButton = nullptr;
    engine::ui::Button* languagePrevButton = nullptr;
    engine::ui::Button* languageNextButton = nullptr;
    engine::ui::Text* languageName = nullptr;
    UISlider* mouseSensitivitySlider = nullptr;

    static void Open();
    static void Close();
    static bool IsOpen();
    void NextLanguage(int step);

    void Awake() override;
    void Start() override;
};

}  // namespace game
