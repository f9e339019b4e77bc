/*
 * Ties a folder on disk to the lifetime of an object: the constructor creates it and the
 * destructor deletes it. Tests build paths in it with `operator/` and exchange whole files through
 * `Write` and `Read`, both in binary mode so that bytes stay unchanged.
 */
#pragma once
// A fresh directory under the system temp folder for one test, removed with its contents.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

namespace engine::test {

class TempDir {
public:
    explicit TempDir(std::string_view tag = "grimfield-test") {
        static std::atomic<int> counter{0};
        std::random_device rd;
        // `create_directories` accepts a folder that already exists, so freshness rests on the
        // name: the process id separates parallel runs, the counter separates objects in one
        // process, and the random number avoids leftovers from an earlier run.
        std::string name = std::string(tag) + "-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + "-" + std::to_string(rd());
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // Error codes are used throughout because an exception leaving a destructor would end the
        // program.
        std::error_code ec;
        // Tests may leave read-only folders behind; give write access back before removing.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code ignored;
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view rel) const { return path_ / rel; }

    // Writes `content` to a file below the directory, creating folders on the way.
    void Write(std::string_view rel, std::string_view content) const {
        auto file = path_ / rel;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    // A missing file gives an empty string, just as an empty file does.
    std::string Read(std::string_view rel) const {
        std::ifstream in(path_ / rel, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path path_;
};

}  // namespace engine::test
