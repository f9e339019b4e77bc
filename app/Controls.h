#pragma once
// The table of controls shown by --help and in the README, made from the shipped bindings
// (assets/input/PlayerActions.json) so that neither can drift from what the game reads. Keys,
// buttons and sticks come from the bindings; what the code handles itself (mouse look, the
// wheel, Escape, F3, F11) and the on-screen controls are rows and cells of its own.

#include <string>
#include <vector>

namespace engine {
class InputActionAsset;
}

namespace app {

struct ControlRow {
    std::string what;
    std::string keyboard, mouse, gamepad, touch;  // empty: not with that device
};

std::vector<ControlRow> ControlRows(const engine::InputActionAsset& bindings);

// A Markdown table, one row a line, ending in a line break.
std::string ControlsMarkdown(const std::vector<ControlRow>& rows);
// Aligned columns for a terminal, indented two spaces, ending in a line break.
std::string ControlsText(const std::vector<ControlRow>& rows);

// The --help section: "controls:" and ControlsText of the shipped bindings, or a line saying
// why there are none (the shipped data was not found).
std::string ControlsHelp();

}  // namespace app
