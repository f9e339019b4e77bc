// The item menu's layout: backdrop, panel, tabs, scrolling pages and the row template.
#include "game/world/ItemMenuBuilder.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/Localization.h"
#include "game/ui/UIAnimation.h"
#include "game/world/ItemMenu.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

namespace {

// Row cells and their parts, canvas units.
constexpr Vector2 kCell{250, 316};
constexpr Vector2 kCellSpacing{20, 20};
constexpr float kButtonHeight = 72;

const Color kPanel(0.09f, 0.1f, 0.12f, 0.94f);
const Color kRowBack(0.17f, 0.18f, 0.21f, 1);
const Color kSelectColor(0.22f, 0.55f, 0.3f, 1);
const Color kClaimColor(0.85f, 0.5f, 0.12f, 1);
const Color kSelectedColor(0.95f, 0.75f, 0.25f, 1);

GameObject* Rect(const char* name, engine::Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                 Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    ui::RectTransform::Of(go)->Set(anchorMin, anchorMax, pivot, pos, size);
    return go;
}

GameObject* Cover(const char* name, engine::Transform* parent) {
    return Rect(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

ui::Text* Label(GameObject* go, int size, Color color, const char* text, ui::TextAnchor alignment) {
    auto* t = go->AddComponent<ui::Text>();
    t->raycastTarget = false;
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(alignment);
    t->SetText(text);
    return t;
}

// The label follows the player's language; it reads as written until a language loads.
ui::Text* Localized(ui::Text* label, const char* key) {
    auto* l = label->gameObject()->AddComponent<UILocalizedText>();
    l->uiText = label;
    l->SetKeyWithoutRefresh(key);
    return label;
}

// A coloured button along the bottom of a row, with its caption.
GameObject* RowButton(const char* name, engine::Transform* row, Color color, const char* caption, const char* key,
                      bool clickable, Color captionColor = Color::White()) {
    GameObject* go = Rect(name, row, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 16}, {kCell.x - 32, kButtonHeight});
    auto* img = go->AddComponent<ui::Image>();
    img->SetColor(color);
    img->raycastTarget = clickable;
    Localized(Label(Cover("Caption", go->transform()), 30, captionColor, caption, ui::TextAnchor::MiddleCenter), key);
    return go;
}

// Room on the left of a caption for a mark drawn beside it.
void MakeRoomForMark(GameObject* button, float width) {
    auto* caption = ui::RectTransform::Of(button->transform()->GetChild(0)->gameObject());
    caption->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {width / 2, 0}, {-width, 0});
}

struct CategoryTab {
    ItemCategory category;
    const char* caption;
    const char* key;
};
constexpr CategoryTab kTabs[] = {
    {ItemCategory::Enemy, "Zombies", "items_Enemy"},     {ItemCategory::Nextbot, "Nextbots", "items_Nextbot"},
    {ItemCategory::Ally, "Allies", "items_Ally"},        {ItemCategory::Vehicle, "Vehicles", "items_Vehicle"},
    {ItemCategory::Tools, "Tools", "items_Tools"},
};
static_assert(std::size(kTabs) == PopupItemsSelection::kTabCount);

}  // namespace

engine::TemplatePtr ItemRowTemplate() {
    return std::make_shared<engine::Template>("ItemRow", [](GameObject& g) {
        ui::RectTransform::Of(&g)->Set({0, 1}, {0, 1}, {0.5f, 0.5f}, {0, 0}, kCell);
        auto* back = g.AddComponent<ui::Image>();
        back->SetColor(kRowBack);
        back->raycastTarget = false;  // drags on it reach the page's scroll view
        auto* row = g.AddComponent<UIItemIngame>();
        engine::Transform* t = g.transform();

        auto* icon = Rect("Icon", t, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -14}, {kCell.x - 28, 164})->AddComponent<ui::Image>();
        icon->raycastTarget = false;
        icon->preserveAspect = true;
        row->imgIcon = icon;
        row->txtName = Label(Rect("Name", t, {0, 1}, {1, 1}, {0.5f, 1}, {0, -184}, {-16, 40}), 30, Color::White(), "",
                             ui::TextAnchor::MiddleCenter);
        row->txtName->SetResizeTextForBestFit(true);
        row->txtName->SetBestFitRange(20, 30);

        GameObject* select = RowButton("Select", t, kSelectColor, "Select", "items_Select", true);
        select->AddComponent<ui::Button>()->onClick.AddListener(
            ui::UIEvent<>::Listener::Bind<&UIItemIngame::Ins_BtnSelect_OnClick>(row));
        row->goSelect = select;
        row->goSelected =
            RowButton("Selected", t, kSelectedColor, "Selected", "items_Selected", false, Color(0.12f, 0.1f, 0.05f, 1));
        GameObject* claim = RowButton("Claim", t, kClaimColor, "Watch ad", "items_Unlock", true);
        claim->AddComponent<ui::Button>()->onClick.AddListener(
            ui::UIEvent<>::Listener::Bind<&UIItemIngame::Ins_BtnClaim_OnClick>(row));
        // A play mark before the caption: the button plays an ad.
        MakeRoomForMark(claim, 34);
        Label(Rect("Mark", claim->transform(), {0, 0}, {0, 1}, {0, 0.5f}, {8, 0}, {36, 0}), 26, Color::White(),
              "\u25B6", ui::TextAnchor::MiddleCenter);
        row->goClaim = claim;
    });
}

PopupItemsSelection* BuildItemMenu(engine::Transform* canvas) {
    GameObject* root = Cover("PopupItemsSelection", canvas);
    root->SetActive(false);
    engine::Transform* t = root->transform();

    GameObject* backdrop = Cover("Backdrop", t);
    backdrop->AddComponent<ui::Image>()->SetColor(Color(0, 0, 0, 0.55f));
    auto* backdropButton = backdrop->AddComponent<ui::Button>();

    // The panel keeps a margin on every side, so it follows the screen's shape.
    GameObject* panel = Rect("Panel", t, {0.035f, 0.05f}, {0.965f, 0.95f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    panel->AddComponent<ui::Image>()->SetColor(kPanel);  // takes the taps that are not the backdrop's
    engine::Transform* p = panel->transform();

    // From 30 units in on the left to clear of the close button on the right.
    Localized(Label(Rect("Title", p, {0, 1}, {1, 1}, {0, 1}, {30, -18}, {-160, 90}), 46, Color::White(), "Items",
                    ui::TextAnchor::MiddleLeft),
              "items_Title");
    GameObject* close = Rect("Close", p, {1, 1}, {1, 1}, {1, 1}, {-14, -14}, {96, 96});
    close->AddComponent<ui::Image>()->SetColor(Color(0.3f, 0.31f, 0.35f, 1));
    Label(Cover("Caption", close->transform()), 48, Color::White(), "\u2715", ui::TextAnchor::MiddleCenter);  // ✕
    auto* closeButton = close->AddComponent<ui::Button>();

    GameObject* tabRow = Rect("Tabs", p, {0, 1}, {1, 1}, {0.5f, 1}, {0, -124}, {-48, 100});
    auto* tabLayout = tabRow->AddComponent<ui::HorizontalLayoutGroup>();
    tabLayout->spacing = 14;
    tabLayout->childControlWidth = true;
    tabLayout->childControlHeight = true;
    tabLayout->childForceExpandWidth = true;
    tabLayout->childForceExpandHeight = true;

    // Below the tabs (244 units from the top) to 16 above the bottom, 24 in from each side.
    GameObject* pages = Rect("Pages", p, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -114}, {-48, -260});

    auto* popup = root->AddComponent<PopupItemsSelection>();
    popup->uiItemTemplate = ItemRowTemplate();
    for (const CategoryTab& tab : kTabs) {
        GameObject* button = GameObject::Create(tab.caption, tabRow->transform());
        auto* img = button->AddComponent<ui::Image>();
        img->SetColor(UIItemIngame::CategoryColor(tab.category));
        Localized(Label(Cover("Caption", button->transform()), 36, Color::White(), tab.caption, ui::TextAnchor::MiddleCenter),
                  tab.key);
        auto* b = button->AddComponent<ui::Button>();
        b->targetGraphic = img;
        popup->tabs.emplace_back(b);

        // A page scrolls its rows up and down inside the area; what lies outside is cut off.
        GameObject* page = Cover(tab.caption, pages->transform());
        page->AddComponent<ui::Image>()->SetAlpha(0);  // empty space takes drags too
        page->AddComponent<ui::RectMask2D>();
        auto* scroll = page->AddComponent<ui::ScrollRect>();
        scroll->horizontal = false;
        scroll->movementType = ui::ScrollRect::MovementType::Elastic;
        GameObject* rows = Rect("Rows", page->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
        auto* grid = rows->AddComponent<ui::GridLayoutGroup>();
        grid->cellSize = kCell;
        grid->spacing = kCellSpacing;
        grid->padding = {10, 10, 10, 10};
        grid->childAlignment = ui::TextAnchor::UpperCenter;
        rows->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
        scroll->content = ui::RectTransform::Of(rows);
        popup->contents.emplace_back(page);
        popup->containerOfItems.emplace_back(ui::RectTransform::Of(rows));
    }

    auto* anim = root->AddComponent<UIAnimation>();
    anim->navigation = NavigationType::Popup;
    anim->animationIn = UIAnimation::Type::FadeIn;
    anim->animationOut = UIAnimation::Type::FadeOut;
    anim->timeAnimationIn = 0.18f;
    anim->timeAnimationOut = 0.14f;
    popup->anim = anim;
    engine::Ref<PopupItemsSelection> self(popup);
    const auto hide = [self] {
        if (self) self->Hide();
    };
    backdropButton->onClick.AddListener(hide);
    closeButton->onClick.AddListener(hide);

    // Made active so the row pool is made now; the animation hides it before the first frame.
    root->SetActive(true);
    return popup;
}

}  // namespace game
