#pragma once
// Whole-file reads and crash-safe whole-file writes for per-user data (the save file, tool
// output). A write goes to a temporary file beside the target, is flushed to disk, and is
// then renamed over the target, so a crash or a full disk at any point leaves either the old
// file or the new one, never a mix. Failures come back as a reason text, never as exceptions.
// Safe from any thread for different paths; two writers of one path must not overlap.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Files {
public:
    // The whole file into `out`. False with the reason in `error` (a missing file included).
    static bool ReadAll(const std::filesystem::path& path, std::string& out, std::string& error);
    // The same for a file named from outside (a command line): only a regular file, opened
    // without blocking (a FIFO or a device never stalls the caller), and at most `maxBytes`.
    // False with `error` naming the file and the reason ("not a regular file", "larger than").
    static bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                                std::string& error);

    // Replaces `path` with `data` atomically: WriteTemporary, then CommitTemporary. On failure
    // the old file is untouched, the temporary file is removed and the reason is in `error`
    // (and the system's error number in `errorNumber`, where given).
    static bool WriteAtomically(const std::filesystem::path& path, std::string_view data, std::string& error,
                                int* errorNumber = nullptr);

    // Where WriteAtomically stages its data: `path` with ".tmp" appended, in the same directory
    // so that the rename never crosses file systems. A temporary left by a crash is overwritten
    // by the next write.
    static std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);
    // The first half of a write: the temporary file written and flushed; `path` is not touched.
    static bool WriteTemporary(const std::filesystem::path& path, std::string_view data, std::string& error,
                               int* errorNumber = nullptr);
    // The second half: renames the temporary over `path` and flushes the directory entry.
    static bool CommitTemporary(const std::filesystem::path& path, std::string& error, int* errorNumber = nullptr);
};

}  // namespace engine
