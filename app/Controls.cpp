// The controls table, from the shipped bindings and the controls the code handles itself.
#include "app/Controls.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/input/InputActions.h"
#include "engine/platform/ShippedData.h"
#include "game/world/VehicleManagerInHome.h"

namespace app {

namespace {

using engine::InputAction;
using engine::InputBinding;

// "LeftShift" -> "Left Shift", "UpArrow" -> "Up Arrow", "Alpha1" -> "1", "DPadUp" -> "D-pad Up".
std::string Words(std::string_view name) {
    // The length test comes first so that name[5] exists; a bare "Alpha" falls through and is
    // treated like other names.
    if (name.size() > 5 && name.substr(0, 5) == "Alpha" && std::isdigit(static_cast<unsigned char>(name[5])))
        return std::string(name.substr(5));
    std::string out;
    // The prefix is replaced by hand because the loop below would split its capitals into "D Pad".
    // With out already filled, the "U" of "Up" then gets its space.
    if (name.substr(0, 4) == "DPad") {
        out = "D-pad";
        name.remove_prefix(4);
    }
    for (char c : name) {
        // The space goes in only once something has been written, so "LeftShift" gains no leading
        // blank. Digits are not capitals, so "F11" stays whole.
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += ' ';
        out += c;
    }
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Pads count from 0 in the bindings and from 1 in the table: pad 0 reads " (pad 1)". A negative
// pad adds nothing.
std::string PadSuffix(const InputBinding& b) { return b.pad >= 0 ? " (pad " + std::to_string(b.pad + 1) + ")" : ""; }

std::string MouseButton(int button) {
    static const char* const kNames[] = {"left button", "right button", "middle button", "back button",
                                         "forward button"};
    // Buttons past the five named ones are numbered from 1, so index 5 reads "button 6".
    return button >= 0 && button < 5 ? kNames[button] : "button " + std::to_string(button + 1);
}

// "D-pad Up", "D-pad Right" -> "D-pad Up / Right"; names without a shared first word are joined
// as they stand.
std::string Factored(const std::vector<std::string>& names) {
    // The shared head is taken from the first name alone and keeps its trailing space. An empty
    // list, or a first name of one word such as "W", leaves it empty and the names are joined
    // whole.
    const auto space = names.empty() ? std::string::npos : names.front().find(' ');
    const std::string head = space == std::string::npos ? "" : names.front().substr(0, space + 1);
    const bool shared = !head.empty() && std::all_of(names.begin(), names.end(), [&](const std::string& n) {
        // A name must be longer than the head, so something is left after the cut. A "-"
        // placeholder among D-pad names fails this and turns the factoring off for the whole list.
        return n.size() > head.size() && n.compare(0, head.size(), head) == 0;
    });
    std::string out = shared ? head : "";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? " / " : "") + (shared ? names[i].substr(head.size()) : names[i]);
    return out;
}

// Adds one alternative to a cell, as in "Space or Enter". Empty text and text the cell already
// holds change nothing, so callers can pass blank extras without testing them.
void Add(std::string& cell, const std::string& text) {
    if (text.empty() || cell.find(text) != std::string::npos) return;
    cell += (cell.empty() ? "" : " or ") + text;
}

// The cells of one action's bindings.
ControlRow Cells(const InputAction& action) {
    // Only the keyboard, mouse and gamepad cells are filled here; ControlRows supplies the label
    // and the touch text.
    ControlRow row;
    for (const InputBinding& b : action.bindings()) {
        switch (b.kind) {
            case InputBinding::Kind::Key: Add(row.keyboard, Words(engine::KeyCodeName(b.key))); break;
            case InputBinding::Kind::Composite: {
                using K = engine::KeyCode;
                // The short name is used only when all four directions sit on their own arrows.
                // Other sets are listed in the order up, left, down, right, which gives the
                // familiar "W / A / S / D".
                if (b.up == K::UpArrow && b.left == K::LeftArrow && b.down == K::DownArrow && b.right == K::RightArrow)
                    Add(row.keyboard, "arrow keys");
                else
                    Add(row.keyboard, Factored({Words(engine::KeyCodeName(b.up)), Words(engine::KeyCodeName(b.left)),
                                                Words(engine::KeyCodeName(b.down)), Words(engine::KeyCodeName(b.right))}));
                break;
            }
            case InputBinding::Kind::MouseButton: Add(row.mouse, MouseButton(b.mouseButton)); break;
            case InputBinding::Kind::GamepadButton: {
                std::string name = Words(engine::GamepadButtonName(b.padButton));
                // Pressing a stick is a button, so it is worded "left stick press" to set it apart
                // from moving it, which the GamepadStick case calls "left stick".
                if (b.padButton == engine::GamepadButton::LeftStick || b.padButton == engine::GamepadButton::RightStick)
                    name = Lower(name) + " press";
                Add(row.gamepad, name + PadSuffix(b));
                break;
            }
            case InputBinding::Kind::GamepadStick:
                Add(row.gamepad, std::string(b.stick == engine::GamepadStick::Left ? "left" : "right") + " stick" + PadSuffix(b));
                break;
            case InputBinding::Kind::GamepadTrigger:
                Add(row.gamepad,
                    std::string(b.trigger == engine::GamepadTrigger::Left ? "left" : "right") + " trigger" + PadSuffix(b));
                break;
        }
    }
    return row;
}

// What the actions are called in the table, and what stands for them on a touch screen. An
// action not named here keeps its own name and has no touch control.
struct Known {
    const char* what;
    const char* touch;
    const char* extraMouse;     // handled by the code beside the bindings
    // Defaults to empty so that most entries can leave it out. These texts all become std::string,
    // so "no extra" has to be "" and not a null pointer.
    const char* extraKeyboard = "";
};
// Keyed by the exact action name in the bindings. Renaming an action there without changing its
// key here drops its label, touch text and extras. The map is built on the first call and kept for
// the run.
const std::map<std::string, Known>& KnownActions() {
    static const std::map<std::string, Known> known = {
        {"Movement", {"move", "stick, left half", ""}},
        {"Look", {"look", "drag on the open screen", "move (once taken)"}},
        {"Aiming", {"aim", "aim toggle", ""}},
        {"Firing", {"fire", "fire button", ""}},
        {"Jumping", {"jump", "jump button", ""}},
        {"Sprinting", {"sprint", "sprint toggle", ""}},
        {"Reloading", {"reload", "reload button", ""}},
        {"Interact", {"get in / out of a vehicle (home area)", "its prompt", ""}},
        {"ItemMenu", {"item menu (open / close)", "menu button", "menu button", "Escape (close)"}},
        {"KillAll", {"kill every figure", "kill-all button", "kill-all button"}},
    };
    return known;
}

// "Weapon3" -> 3; 0 for other names.
int WeaponNumber(const std::string& name) {
    // Seven characters mean at least one digit after "Weapon". Without that, "Weapon" alone would
    // pass the digit test, which is true for an empty string, and std::stoi would throw.
    if (name.size() < 7 || name.compare(0, 6, "Weapon") != 0) return 0;
    const std::string digits = name.substr(6);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return 0;
    return std::stoi(digits);
}

// The separator is left out while the result is still empty, so an empty first part would lose its
// place; ControlRows passes "-" for blanks.
std::string Join(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : sep) + p;
    return out;
}

}  // namespace

std::vector<ControlRow> ControlRows(const engine::InputActionAsset& bindings) {
    std::vector<ControlRow> rows;
    // The numbered weapon actions share one row, their bindings in number order.
    std::vector<std::pair<int, ControlRow>> weapons;
    for (const auto& map : bindings.maps()) {
        for (const InputAction& action : map.actions()) {
            // Weapon actions are held back and become a single row after the other actions.
            // "Weapon0" yields 0 and is listed as an ordinary action.
            if (int n = WeaponNumber(action.name()); n > 0) {
                weapons.emplace_back(n, Cells(action));
                continue;
            }
            ControlRow row = Cells(action);
            auto known = KnownActions().find(action.name());
            if (known != KnownActions().end()) {
                row.what = known->second.what;
                row.touch = known->second.touch;
                // Extras come after the bindings, so a cell reads with the bound control first.
                Add(row.mouse, known->second.extraMouse);
                Add(row.keyboard, known->second.extraKeyboard);
            } else {
                // An action without an entry is named from its own words, "OpenMap" becoming "open
                // map", and its touch cell stays empty.
                row.what = Lower(Words(action.name()));
            }
            rows.push_back(std::move(row));
        }
    }
    if (!weapons.empty()) {
        // Sorting by the number rather than the name puts weapon 10 after weapon 9, whatever order
        // the bindings list them in.
        std::sort(weapons.begin(), weapons.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> keys, pads;
        for (const auto& [n, cells] : weapons) {
            // The dash holds the place of a weapon with no key, so the position in the list still
            // tells which weapon a key selects: "1 / - / 3".
            keys.push_back(cells.keyboard.empty() ? "-" : cells.keyboard);
            pads.push_back(cells.gamepad.empty() ? "-" : cells.gamepad);
        }
        // The fields follow the column order: action, keyboard, mouse, gamepad, touch. The label
        // spans the lowest and highest number, such as "weapon 1-4".
        rows.push_back({"weapon " + std::to_string(weapons.front().first) + "-" + std::to_string(weapons.back().first),
                        Join(keys, " / "), "", Factored(pads), "tap its slot"});
    }
    // Driving, from the home vehicle manager's default keys and its pad.
    using game::VehicleManagerInHome;
    // Driving keys are read from the manager's constants, so a changed default shows up here by
    // itself. The pad and touch texts beside them are literals and must be edited by hand.
    auto key = [](engine::KeyCode k) { return Words(engine::KeyCodeName(k)); };
    rows.push_back({"drive: accelerate / brake, reverse",
                    key(VehicleManagerInHome::kAccelerate) + " / " + key(VehicleManagerInHome::kBrake), "",
                    "right trigger / left trigger", "accelerator / brake buttons"});
    rows.push_back({"drive: steer", key(VehicleManagerInHome::kSteerLeft) + " / " + key(VehicleManagerInHome::kSteerRight),
                    "", "left stick", "left / right buttons"});
    rows.push_back({"drive: boost while held", key(VehicleManagerInHome::kBoost), "", "A", ""});
    rows.push_back({"drive: boost for a second", key(VehicleManagerInHome::kOneShotBoost), "", "B", ""});
    // From here on the rows are plain text tied to neither bindings nor constants, so a change to
    // how these controls are handled has to be repeated here.
    rows.push_back({"previous / next weapon", "", "wheel away / toward", "", ""});
    rows.push_back({"pause / resume", "Escape", "", "", "pause button"});
    rows.push_back({"take / give back the mouse", "Escape (pauses)", "click in the game", "", ""});
    rows.push_back({"debug overlay", "F3", "", "", ""});
    rows.push_back({"full screen", "F11", "", "", ""});
    return rows;
}

std::string ControlsMarkdown(const std::vector<ControlRow>& rows) {
    // The separator line needs one group of dashes per column, so a new column means changing both
    // header lines and the row below. Empty cells stay blank in this form.
    std::string out = "| action | keyboard | mouse | gamepad | touch |\n|---|---|---|---|---|\n";
    for (const auto& r : rows)
        out += "| " + r.what + " | " + r.keyboard + " | " + r.mouse + " | " + r.gamepad + " | " + r.touch + " |\n";
    return out;
}

std::string ControlsText(const std::vector<ControlRow>& rows) {
    // The titles go in as the first row, so they are measured and padded like the rest and a
    // column is never narrower than its heading.
    std::vector<ControlRow> table{{"action", "keyboard", "mouse", "gamepad", "touch"}};
    for (const auto& r : rows) {
        // The dashes are written into a copy, leaving the caller's rows as they were.
        ControlRow shown = r;
        for (std::string* cell : {&shown.keyboard, &shown.mouse, &shown.gamepad, &shown.touch})
            if (cell->empty()) *cell = "-";
        table.push_back(std::move(shown));
    }
    // Touch is the last column and is not padded, so it needs no width.
    size_t width[4] = {0, 0, 0, 0};
    for (const auto& r : table) {
        width[0] = std::max(width[0], r.what.size());
        width[1] = std::max(width[1], r.keyboard.size());
        width[2] = std::max(width[2], r.mouse.size());
        width[3] = std::max(width[3], r.gamepad.size());
    }
    // Pads to the column width plus a gap of two: "W" in a column 8 wide gets 9 spaces. The
    // subtraction is unsigned, so w must be at least the text's size; the maxima taken over this
    // same table ensure that.
    auto pad = [](const std::string& s, size_t w) { return s + std::string(w - s.size() + 2, ' '); };
    std::string out;
    for (const auto& r : table)
        out += "  " + pad(r.what, width[0]) + pad(r.keyboard, width[1]) + pad(r.mouse, width[2]) +
               pad(r.gamepad, width[3]) + r.touch + "\n";
    return out;
}

std::string ControlsHelp() {
    // The data is checked before the bindings are loaded, so when it is missing the caller still
    // gets a printable line in place of the table.
    if (!engine::CheckShippedData().ok())
        return "controls: not shown, the game data (with its bindings) was not found; run grimfield for details\n";
    return "controls (from input/PlayerActions.json):\n" +
           ControlsText(ControlRows(engine::InputActionAsset::Load("input/PlayerActions")));
}

}  // namespace app
