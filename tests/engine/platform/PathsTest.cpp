/*
 * Checks which directory wins when several sources name one, for the game's data and for its
 * assets. The fixture saves the environment and the working directory, the tests change them step
 * by step, and TearDown restores them, since both belong to the whole process and would leak into
 * later tests. The two kinds differ in one rule: a data directory is created when it is asked for,
 * while a built-in or environment assets folder is only looked for and must hold a manifest.
 */
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Saves the variables Paths reads and puts them back afterwards, along with the working
// directory and the overrides.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"GRIMFIELD_DATA_DIR", "XDG_DATA_HOME", "HOME", "GRIMFIELD_ASSETS"}) {
            const char* v = std::getenv(name);
            // The value is copied because later setenv calls may invalidate the pointer from
            // getenv. An unset variable is kept as nullopt, so that TearDown can tell it from one
            // set to an empty string.
            saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        savedCwd_ = fs::current_path();
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) SetEnv(name.c_str(), value);
        // The working directory leaves the temporary folder here, before dir is destroyed.
        fs::current_path(savedCwd_);
        Paths::ResetDataDirectory();
        Paths::ResetAssetsDirectory();
    }
    static void SetEnv(const char* name, const std::optional<std::string>& value) {
        // A missing value removes the variable, while an empty string sets it to empty. The tests
        // need both.
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    TempDir dir{"grimfield-paths"};

private:
    std::map<std::string, std::optional<std::string>> saved_;
    fs::path savedCwd_;
};

// Each step removes the source that won the previous one; every answer is created on use.
TEST_F(PathsTest, DataDirectoryResolutionOrder) {
    // All the sources are set at the start, so the first answer shows that the flag beats the
    // rest.
    Paths::SetDataDirectory(dir / "flag");
    SetEnv("GRIMFIELD_DATA_DIR", (dir / "env").string());
    SetEnv("XDG_DATA_HOME", (dir / "xdg").string());
    SetEnv("HOME", (dir / "home").string());
    fs::current_path(dir.path());

    struct Step {
        const char* what;
        std::function<void()> change;
        fs::path expected;
    };
    // The steps build on each other and cannot be reordered or run alone. For example, "home" wins
    // only because the flag and GRIMFIELD_DATA_DIR were removed earlier, and the empty flag falls
    // to grimfield-data because by then no variable is left to win.
    const Step steps[] = {
        {"flag", [] {}, dir / "flag"},
        {"env", [] { Paths::ResetDataDirectory(); }, dir / "env"},
        {"empty env counts as unset", [] { SetEnv("GRIMFIELD_DATA_DIR", ""); }, dir / "xdg" / "grimfield"},
        {"relative XDG is ignored", [] { SetEnv("XDG_DATA_HOME", "relative/xdg"); },
         dir / "home" / ".local" / "share" / "grimfield"},
        {"home", [] { SetEnv("XDG_DATA_HOME", std::nullopt); }, dir / "home" / ".local" / "share" / "grimfield"},
        {"working directory", [] { SetEnv("HOME", std::nullopt); }, "grimfield-data"},
        {"empty flag is no flag", [] { Paths::SetDataDirectory(""); }, "grimfield-data"},
        {"flag again", [this] { Paths::SetDataDirectory(dir / "flag2"); }, dir / "flag2"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(Paths::DataDirectory(), step.expected);
        // Joining an absolute path to dir.path() gives just that absolute path, so one expression
        // serves both kinds of answer.
        EXPECT_TRUE(fs::is_directory(dir.path() / step.expected));  // relative ones are under cwd
    }
    // The relative XDG value was passed over without its folder being made.
    EXPECT_FALSE(fs::exists(dir / "relative"));
}

TEST_F(PathsTest, UncreatableDataDirectoryIsReportedOnce) {
    dir.Write("taken", "a file, not a folder");
    // A folder cannot be made below a regular file, which gives "Not a directory", for root too.
    Paths::SetDataDirectory(dir / "taken" / "data");
    LogCapture log;
    EXPECT_EQ(Paths::DataDirectory(), dir / "taken" / "data");
    // The path is still returned after the failure, and asking again adds no second message.
    EXPECT_EQ(Paths::DataDirectory(), dir / "taken" / "data");
    EXPECT_EQ(log.Messages(LogType::Error),
              std::vector<std::string>{"[Paths] Cannot create the data directory " +
                                       (dir / "taken" / "data").string() + ": Not a directory"});

    // A data directory that is itself a file is an error too, not a silent success.
    Paths::SetDataDirectory(dir / "taken");
    // Choosing another directory starts the reporting anew, so exactly one message is expected
    // again.
    log.Clear();
    Paths::DataDirectory();
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
}

TEST_F(PathsTest, AssetsDirectoryResolutionOrder) {
    SetEnv("GRIMFIELD_ASSETS", std::nullopt);
    // The test program runs from its build tree: no data beside it, so the source tree's.
    const auto places = Paths::AssetsPlaces();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].what, "$GRIMFIELD_ASSETS");
    // An unset variable keeps its place in the list, with an empty folder, so the positions of the
    // other places do not shift.
    EXPECT_TRUE(places[0].dir.empty());
    EXPECT_EQ(places[1].what, "beside the program");
    // For a program at /opt/bin/tests this is /opt/bin/../share/grimfield, which normalizes to
    // /opt/share/grimfield.
    EXPECT_EQ(places[1].dir, (fs::read_symlink("/proc/self/exe").parent_path() / ".." / "share" / "grimfield").lexically_normal());
    EXPECT_EQ(places[2].what, "the source tree");
    EXPECT_EQ(places[2].dir, fs::path(GRIMFIELD_SOURCE_DIR) / "assets");
    const fs::path builtIn = Paths::AssetsDirectory();
    EXPECT_EQ(builtIn, places[2].dir);

    // A folder counts only when it holds the manifest; one that does not is said once and passed over.
    SetEnv("GRIMFIELD_ASSETS", (dir / "env-assets").string());
    LogCapture log;
    EXPECT_EQ(Paths::AssetsDirectory(), builtIn);
    EXPECT_EQ(Paths::AssetsDirectory(), builtIn);
    EXPECT_EQ(log.Messages(LogType::Warning),
              std::vector<std::string>{"[Paths] $GRIMFIELD_ASSETS (" + (dir / "env-assets").string() +
                                       ") holds no manifest.json; looking further"});
    EXPECT_FALSE(fs::exists(dir / "env-assets"));  // shipped data is never created

    dir.Write("env-assets/manifest.json", R"({"files": []})");
    // No reset comes between this and the earlier answer, so the new manifest is noticed on the
    // next call.
    EXPECT_EQ(Paths::AssetsDirectory(), dir / "env-assets");
    EXPECT_EQ(Paths::FindAssets(), dir / "env-assets");
    // A folder set in code wins even though nothing was created there: the manifest rule does not
    // apply to it.
    Paths::SetAssetsDirectory(dir / "set-assets");
    EXPECT_EQ(Paths::AssetsDirectory(), dir / "set-assets");
    Paths::ResetAssetsDirectory();
    EXPECT_EQ(Paths::AssetsDirectory(), dir / "env-assets");
    SetEnv("GRIMFIELD_ASSETS", "");
    EXPECT_EQ(Paths::AssetsDirectory(), builtIn);
}

TEST_F(PathsTest, Join) {
    // A slash at the end of the folder is not doubled, and the second part may itself hold a
    // subfolder.
    EXPECT_EQ(Paths::Join("/data/grimfield", "GameData.gd"), fs::path("/data/grimfield/GameData.gd"));
    EXPECT_EQ(Paths::Join("/data/grimfield/", "preferences.json"),
              fs::path("/data/grimfield/preferences.json"));
    EXPECT_EQ(Paths::Join("relative", "logs/a.log"), fs::path("relative/logs/a.log"));
}

}  // namespace
}  // namespace engine
