// The test program's entry: log to the console only when asked, and keep every temporary
// folder of the run under one folder that goes when the run ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

// Tests make their folders in the system temp folder (TempDir and anything that asks for
// TMPDIR). A death test's child ends without unwinding, so the folders its fixture made
// would stay; with TMPDIR pointing at one folder of this run, which the child inherits and
// only the first process removes, nothing stays.
class RunTempFolder {
public:
    RunTempFolder() {
        if (std::getenv(kOwnerVar)) return;  // a death test's child: the parent's folder
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "grimfield-tests-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data())) return;  // tests then use the temp folder itself
        root_ = pattern;
        ::setenv("TMPDIR", root_.c_str(), 1);
        ::setenv(kOwnerVar, root_.c_str(), 1);
    }
    ~RunTempFolder() {
        if (root_.empty()) return;
        std::error_code ec;
        // Tests may leave read-only folders behind; give write access back before removing.
        for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code ignored;
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(root_, ec);
    }

private:
    static constexpr const char* kOwnerVar = "GRIMFIELD_TESTS_TMPDIR";
    fs::path root_;
};

}  // namespace

// The game log goes to standard output; in tests it only adds noise, so it is off unless
// GRIMFIELD_TEST_LOG is set. Tests read log lines through LogCapture instead.
int main(int argc, char** argv) {
    RunTempFolder temp;
    ::testing::InitGoogleTest(&argc, argv);
    engine::Debug::SetConsoleEnabled(std::getenv("GRIMFIELD_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
