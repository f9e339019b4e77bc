/*
 * Checks how resource names are resolved to files below the assets directory, and which names are
 * turned away before anything is read. The fixture fills one temporary directory with assets and a
 * second with files that must stay out of reach, then joins them with symlinks. The tests load or
 * list by name and compare both the result and the log, since a missing name gives a warning and a
 * refused one an error. The assets directory is set through static calls on Paths, so it outlives
 * a test unless it is reset.
 */
#include "engine/assets/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.Write("config.json", R"({"a": 1})");
        assets.Write("notes.txt", "hello");
        // Two files share the stem "both", so the bare name has to be settled by extension order:
        // .json wins over .txt.
        assets.Write("both.json", "from json");
        assets.Write("both.txt", "from txt");
        assets.Write("readme.md", "# readme");
        // Cut off after the key, so the file is found and read but cannot be parsed.
        assets.Write("broken.json", "{\"a\": ");
        assets.Write("Sounds/b.wav", "B");
        assets.Write("Sounds/a.wav", "A");
        assets.Write("Sounds/c.ogg", "C");
        // Lies one level further down, so it must not turn up when "Sounds" is listed.
        assets.Write("Sounds/sub/deeper.wav", "D");
        outside.Write("secret.txt", "secret");
        outside.Write("secret.wav", "secret");
        // A link that stays inside is fine; links that leave the assets folder are not.
        fs::create_symlink(assets / "Sounds/a.wav", assets / "Sounds/alias.wav");
        // Neither this link nor the next has a suspicious name: no "..", no leading slash. Only
        // following the link shows that the target lies outside, so a check of the text alone
        // would let both through.
        fs::create_symlink(outside / "secret.wav", assets / "Sounds/escape.wav");
        fs::create_symlink(outside.path(), assets / "link");
        Paths::SetAssetsDirectory(assets.path());
    }
    // Runs before the TempDir members are destroyed, so Paths stops pointing at the directory
    // before it goes away.
    void TearDown() override { Paths::ResetAssetsDirectory(); }

    TempDir assets{"grimfield-assets"};
    TempDir outside{"grimfield-outside"};
};

TEST_F(ResourcesTest, FindsNamesWithAndWithoutExtension) {
    struct Case {
        std::string name;
        std::string text;
    };
    // A bare name is completed with an extension, a leading "./" changes nothing, and "alias.wav"
    // gives the text of a.wav because links that stay inside are followed.
    const Case cases[] = {
        {"config", R"({"a": 1})"},   {"config.json", R"({"a": 1})"}, {"./config", R"({"a": 1})"},
        {"notes", "hello"},          {"notes.txt", "hello"},         {"both", "from json"},
        {"both.txt", "from txt"},    {"readme.md", "# readme"},      {"Sounds/a.wav", "A"},
        {"Sounds/alias.wav", "A"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        auto text = Resources::LoadText(c.name);
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
        // A successful load must be silent, even when an extension had to be guessed.
        EXPECT_TRUE(log.Messages().empty()) << c.name;
    }
}

TEST_F(ResourcesTest, MissingNamesAreWarnedAbout) {
    // A name with an extension is taken as it is; a folder is not a resource.
    for (const char* name : {"missing", "config.txt", "notes.json", "Sounds", "Sounds/sub"}) {
        LogCapture log;
        EXPECT_FALSE(Resources::LoadText(name).has_value()) << name;
        EXPECT_EQ(log.Messages(), std::vector<std::string>{std::string("[Resources] Not found: ") + name});
    }
}

TEST_F(ResourcesTest, RefusesNamesThatCouldLeaveTheAssetsDirectory) {
    struct Case {
        std::string name;
        std::string logged;
    };
    // Points at a real asset, to show that an absolute path is refused for its form and not for
    // where it leads.
    const std::string inside = (assets / "config.json").string();
    // "Sounds/../config" would end up inside the folder but is refused all the same.
    // "link/not-there.txt" is reported as outside, not as missing, so location is judged before
    // existence. The NUL case passes its length, 6 + 1 + 4 = 11, because a plain literal would end
    // at the NUL and become "config"; the log shows that byte as the two characters \0.
    const Case cases[] = {
        {"/etc/passwd", "[Resources] Refused name \"/etc/passwd\": absolute path"},
        {inside, "[Resources] Refused name \"" + inside + "\": absolute path"},
        {"../grimfield-outside/secret.txt", "[Resources] Refused name \"../grimfield-outside/secret.txt\": contains \"..\""},
        {"Sounds/../../x", "[Resources] Refused name \"Sounds/../../x\": contains \"..\""},
        {"Sounds/../config", "[Resources] Refused name \"Sounds/../config\": contains \"..\""},
        {"..", "[Resources] Refused name \"..\": contains \"..\""},
        {"Sounds\\a.wav", "[Resources] Refused name \"Sounds\\a.wav\": contains a backslash"},
        {std::string("config\0.txt", 11), "[Resources] Refused name \"config\\0.txt\": contains a NUL byte"},
        {"", "[Resources] Refused name \"\": empty name"},
        {"link/secret.txt", "[Resources] Refused name \"link/secret.txt\": outside the assets directory"},
        {"link/secret", "[Resources] Refused name \"link/secret\": outside the assets directory"},
        {"link/not-there.txt", "[Resources] Refused name \"link/not-there.txt\": outside the assets directory"},
        {"Sounds/escape.wav", "[Resources] Refused name \"Sounds/escape.wav\": outside the assets directory"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(Resources::LoadText(c.name).has_value()) << c.logged;
        EXPECT_FALSE(Resources::LoadJson(c.name).has_value()) << c.logged;
        // One error comes from LoadText and one from LoadJson, so both apply the same check and
        // each reports a refusal once.
        EXPECT_EQ(log.Messages(LogType::Error), (std::vector<std::string>{c.logged, c.logged}));
        EXPECT_TRUE(log.Messages(LogType::Warning).empty()) << c.logged;
    }
}

TEST_F(ResourcesTest, LoadJson) {
    auto config = Resources::LoadJson("config");
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(*config, nlohmann::json({{"a", 1}}));

    LogCapture log;
    EXPECT_FALSE(Resources::LoadJson("broken").has_value());
    auto errors = log.Messages(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // parser's wording open.
    EXPECT_EQ(errors[0].rfind("[Resources] Invalid JSON in broken: ", 0), 0u) << errors[0];

    // Without this the parse error above would still be among the messages compared below.
    log.Clear();
    EXPECT_FALSE(Resources::LoadJson("missing").has_value());
    // A missing file yields just the warning, with no JSON error on top.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"[Resources] Not found: missing"});
}

TEST_F(ResourcesTest, ListsFilesDirectlyInsideAFolder) {
    // The order is alphabetical. "escape.wav" is left out because its target lies outside, and
    // "sub" because it is a folder.
    const std::vector<std::string> sounds{"Sounds/a.wav", "Sounds/alias.wav", "Sounds/b.wav", "Sounds/c.ogg"};
    EXPECT_EQ(Resources::List("Sounds"), sounds);
    EXPECT_EQ(Resources::List("Sounds/"), sounds);
    // An empty name means the assets folder itself here, whereas the load functions refuse it. The
    // directories "Sounds" and "link" are not listed.
    EXPECT_EQ(Resources::List(""), (std::vector<std::string>{"both.json", "both.txt", "broken.json",
                                                             "config.json", "notes.txt", "readme.md"}));
    // Listed names carry their folder, so they can go straight back into a load.
    for (const auto& name : sounds) EXPECT_TRUE(Resources::LoadText(name).has_value()) << name;

    struct Case {
        const char* folder;
        LogType type;
        std::string logged;
    };
    // Listing a plain file counts as not found. The refusals match those for loading, so a folder
    // name gives no way round them.
    const Case cases[] = {
        {"tracks", LogType::Warning, "[Resources] Not found: tracks"},
        {"config.json", LogType::Warning, "[Resources] Not found: config.json"},
        {"../", LogType::Error, "[Resources] Refused name \"../\": contains \"..\""},
        {"/tmp", LogType::Error, "[Resources] Refused name \"/tmp\": absolute path"},
        {"link", LogType::Error, "[Resources] Refused name \"link\": outside the assets directory"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_TRUE(Resources::List(c.folder).empty()) << c.folder;
        EXPECT_EQ(log.Messages(c.type), std::vector<std::string>{c.logged});
    }
}

}  // namespace
}  // namespace engine
