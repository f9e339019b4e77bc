// The start-up check of the shipped data against its manifest.
#include "engine/platform/ShippedData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(ShippedData, ManifestCases) {
    struct Case {
        const char* what;
        const char* manifest;  // null: no manifest file
        // Names are compared in order as well as by content, so a case lists them in the order the
        // check must report them.
        std::vector<std::string> missing, empty;
        // Compared whole, not as a fragment. Entry numbers in it count from 1, so a bad second
        // name reads "entry 2", and such a case expects both lists above to stay empty.
        std::string manifestError;
    };
    // The folder holds a.json and levels/b.json (with text) and empty.txt (empty); outside.json
    // lies beside it.
    const Case cases[] = {
        {"complete", R"({"files": ["a.json", "levels/b.json"]})", {}, {}, ""},
        {"missing and empty files", R"({"files": ["a.json", "gone.json", "levels/c.json", "empty.txt"]})",
         {"gone.json", "levels/c.json"}, {"empty.txt"}, ""},
        {"a folder is not a file", R"({"files": ["levels"]})", {"levels"}, {}, ""},
        {"no manifest", nullptr, {}, {}, "cannot be read"},
        {"not JSON", R"({"files": [)", {}, {}, "is not JSON"},
        {"no files array", R"({"files": "a.json"})", {}, {}, "has no \"files\" array"},
        {"a name leaving the folder", R"({"files": ["a.json", "../outside.json"]})", {}, {},
         "entry 2 is not a file name inside the folder"},
        {"an absolute name", R"({"files": ["/etc/passwd"]})", {}, {}, "entry 1 is not a file name inside the folder"},
        {"not a string", R"({"files": [3]})", {}, {}, "entry 1 is not a file name inside the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so the case without a manifest cannot pick up the one
        // written by the case before it.
        test::TempDir root("grimfield-shipped");
        root.Write("data/a.json", "{}");
        root.Write("data/levels/b.json", "{}");
        root.Write("data/empty.txt", "");
        // This file really exists, so the "../outside.json" case shows that the name is refused
        // for where it points and not because nothing is there.
        root.Write("outside.json", "{}");
        if (c.manifest) root.Write("data/manifest.json", c.manifest);
        const ShippedDataCheck check = CheckShippedDataIn(root / "data");
        EXPECT_EQ(check.missing, c.missing);
        EXPECT_EQ(check.empty, c.empty);
        EXPECT_EQ(check.manifestError, c.manifestError);
        // A check is ok only when all three expectations are empty, and Describe must be silent in
        // exactly those cases.
        const bool ok = c.missing.empty() && c.empty.empty() && c.manifestError.empty();
        EXPECT_EQ(check.ok(), ok);
        EXPECT_EQ(check.Describe().empty(), ok);
    }
}

TEST(ShippedData, DescribeSaysWhatIsMissingAndWhere) {
    test::TempDir dir("grimfield-shipped");
    // Only c.json is written, and with no text: two missing plus one empty gives the "3 of 3" in
    // the message.
    dir.Write("manifest.json", R"({"files": ["a.json", "b.json", "c.json"]})");
    dir.Write("c.json", "");
    EXPECT_EQ(CheckShippedDataIn(dir.path()).Describe(),
              "the game data in " + dir.path().string() + " is incomplete (3 of 3 files):\n"
              "  missing: a.json, b.json\n  empty: c.json\n"
              "Install the game again, or point GRIMFIELD_ASSETS at a complete copy.");

    // Filled in by hand, so the text depends on neither the environment nor the disk. A place with
    // an empty path is printed as "not set".
    ShippedDataCheck none;
    none.lookedIn = {{"$GRIMFIELD_ASSETS", ""}, {"beside the program", "/opt/g/share/grimfield"}};
    EXPECT_EQ(none.Describe(),
              "no game data found (a folder holding manifest.json); looked in:\n"
              "  $GRIMFIELD_ASSETS: not set\n  beside the program: /opt/g/share/grimfield\n"
              "Set GRIMFIELD_ASSETS to the game's data folder, or install the game again.");
}

// The committed manifest names exactly the files under assets/ (scripts/manifest.sh writes it).
TEST(ShippedData, ManifestListsEveryShippedFile) {
    const fs::path assets = fs::path(GRIMFIELD_SOURCE_DIR) / "assets";
    std::ifstream in(assets / "manifest.json");
    // Stops here if the manifest cannot be opened, since parsing the empty text would throw.
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> listed = nlohmann::json::parse(text.str())["files"].get<std::vector<std::string>>();
    std::vector<std::string> present;
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        // Relative and with forward slashes on every platform, the form the manifest uses.
        const std::string name = entry.path().lexically_relative(assets).generic_string();
        // The whole relative path is compared, so only the top-level README.md and manifest.json
        // are left out; a README.md in a subfolder must be listed.
        if (entry.is_regular_file() && name != "README.md" && name != "manifest.json") present.push_back(name);
    }
    // Directory iteration has no set order, so both sides are sorted. Duplicates stay, so a name
    // listed twice fails the comparison.
    std::sort(listed.begin(), listed.end());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(listed, present) << "run scripts/manifest.sh";
    // The comparison above looks at names alone; this also catches a shipped file that is empty.
    EXPECT_TRUE(CheckShippedDataIn(assets).ok()) << CheckShippedDataIn(assets).Describe();
}

}  // namespace
}  // namespace engine
