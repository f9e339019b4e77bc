// The controls table: made from the bindings, and the README's copy of it kept the same.
#include "app/Controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/input/InputActions.h"
#include "engine/platform/Paths.h"

namespace app {
namespace {

// Finds a row by its action name, or gives null. The pointer goes into the caller's vector, so it
// holds only as long as that vector lives unchanged.
const ControlRow* Row(const std::vector<ControlRow>& rows, const std::string& what) {
    for (const auto& r : rows)
        if (r.what == what) return &r;
    return nullptr;
}

TEST(ControlsTable, CellsComeFromTheBindings) {
    const auto asset = engine::InputActionAsset::Parse(R"({"name": "T", "maps": [{"name": "M", "actions": [
        {"name": "Firing", "type": "Button", "bindings": [{"mouseButton": 0}, {"key": "Return"}, {"key": "F"},
                                                          {"gamepadTrigger": "Right", "pad": 1}]},
        {"name": "Weapon2", "type": "Button", "bindings": [{"key": "Alpha2"}, {"gamepadButton": "DPadRight"}]},
        {"name": "Weapon1", "type": "Button", "bindings": [{"key": "1"}, {"gamepadButton": "DPadUp"}]},
        {"name": "Crouching", "type": "Button", "bindings": [{"key": "LeftControl"}, {"gamepadButton": "RightStick"}]},
        {"name": "Look", "type": "Value", "bindings": [
          {"composite": "Arrows", "up": "UpArrow", "down": "DownArrow", "left": "LeftArrow", "right": "RightArrow"},
          {"composite": "IJKL", "up": "I", "down": "K", "left": "J", "right": "L"}]}]}]})",
                                                       "test");
    const auto rows = ControlRows(asset);

    const ControlRow* fire = Row(rows, "fire");
    ASSERT_NE(fire, nullptr);
    // Bindings for one device are joined with "or" in the order of the file. The mouse button,
    // though listed first, goes into its own column.
    EXPECT_EQ(fire->keyboard, "Return or F");
    EXPECT_EQ(fire->mouse, "left button");
    // The file counts pads from 0 and the table counts them from 1, so pad 1 is shown as pad 2.
    EXPECT_EQ(fire->gamepad, "right trigger (pad 2)");
    EXPECT_EQ(fire->touch, "fire button");

    // The numbered weapons share a row, in number order whatever the file's order.
    const ControlRow* weapons = Row(rows, "weapon 1-2");
    ASSERT_NE(weapons, nullptr);
    // The file names one key "Alpha2" and the other "1"; both come out as the bare digit.
    EXPECT_EQ(weapons->keyboard, "1 / 2");
    // DPadUp and DPadRight share their first part, which is written once before the two
    // directions.
    EXPECT_EQ(weapons->gamepad, "D-pad Up / Right");

    // An action the table does not know yet still shows, under its own name.
    const ControlRow* crouch = Row(rows, "crouching");
    ASSERT_NE(crouch, nullptr);
    EXPECT_EQ(crouch->keyboard, "Left Control");
    EXPECT_EQ(crouch->gamepad, "right stick press");
    // No touch control is known for this action, so the cell stays empty and the row is still
    // made.
    EXPECT_EQ(crouch->touch, "");

    const ControlRow* look = Row(rows, "look");
    ASSERT_NE(look, nullptr);
    // A set made of the four arrow keys collapses into two words, while other sets are spelled out
    // in the order up, left, down, right: I, J, K, L here, although the file lists down before
    // left.
    EXPECT_EQ(look->keyboard, "arrow keys or I / J / K / L");

    // What the code handles beside the bindings is always there.
    for (const char* what : {"previous / next weapon", "debug overlay", "full screen", "take / give back the mouse"})
        EXPECT_NE(Row(rows, what), nullptr) << what;
    EXPECT_EQ(Row(rows, "debug overlay")->keyboard, "F3");
    EXPECT_EQ(Row(rows, "full screen")->keyboard, "F11");
}

TEST(ControlsTable, TextAndMarkdownShowEveryCell) {
    const std::vector<ControlRow> rows = {{"jump", "Space", "", "A", "jump button"}};
    // An empty cell stays empty in Markdown, where the bars already mark the columns.
    EXPECT_EQ(ControlsMarkdown(rows),
              "| action | keyboard | mouse | gamepad | touch |\n|---|---|---|---|---|\n| jump | Space |  | A | jump button |\n");
    // Plain text puts "-" into an empty cell and pads each column to its widest entry plus two
    // spaces, except the last, so lines carry no trailing spaces.
    EXPECT_EQ(ControlsText(rows),
              "  action  keyboard  mouse  gamepad  touch\n"
              "  jump    Space     -      A        jump button\n");
}

// The README's table is the one the shipped bindings give. With GRIMFIELD_UPDATE_README set the
// test writes it into the README instead.
TEST(ControlsTable, ReadmeMatchesTheBindings) {
    const std::string readmePath = std::string(GRIMFIELD_SOURCE_DIR) + "/README.md";
    // Binary mode keeps the line ends as they are in the file, so the comparison and a possible
    // rewrite work on the exact bytes.
    std::ifstream in(readmePath, std::ios::binary);
    ASSERT_TRUE(in) << readmePath;
    std::stringstream text;
    text << in.rdbuf();
    std::string readme = text.str();
    const std::string begin = "<!-- controls: begin -->\n", end = "<!-- controls: end -->";
    const auto from = readme.find(begin), to = readme.find(end);
    ASSERT_NE(from, std::string::npos) << "no \"" << begin << "\" in the README";
    ASSERT_NE(to, std::string::npos);
    // The positions are unsigned: with the markers the wrong way round, the length computed below
    // would wrap to a huge number.
    ASSERT_LT(from, to);

    engine::Paths::SetAssetsDirectory(std::string(GRIMFIELD_SOURCE_DIR) + "/assets");
    const std::string table = ControlsMarkdown(ControlRows(engine::InputActionAsset::Load("input/PlayerActions")));
    // The assets directory is a setting for the whole process. It is reset right after the load
    // and before the next assertion, so a failure below cannot leave it pointing at the source
    // tree.
    engine::Paths::ResetAssetsDirectory();
    // Without a move row the bindings were not read. Stopping here also keeps an empty table from
    // being written into the README in update mode.
    ASSERT_NE(table.find("| move |"), std::string::npos) << "the shipped bindings did not load";

    // The table starts behind the begin marker, which is 25 characters long with its newline: with
    // from at 100 and to at 400, it is the 275 characters from position 125.
    const std::string current = readme.substr(from + begin.size(), to - from - begin.size());
    if (current == table) return;
    if (std::getenv("GRIMFIELD_UPDATE_README")) {
        // Only the text between the markers is replaced; the markers stay, so the next run finds
        // its place again.
        readme.replace(from + begin.size(), to - from - begin.size(), table);
        std::ofstream(readmePath, std::ios::binary | std::ios::trunc) << readme;
        return;
    }
    ADD_FAILURE() << "the README's controls table differs from the bindings; it should read:\n" << table;
}

}  // namespace
}  // namespace app
