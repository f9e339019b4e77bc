#pragma once
// Safe file access for the per-user data directory (save file, preferences, logs, analytics,
// remote configuration) and the tools. Reads open only regular files, never block (a FIFO or a
// device under a data file's name is refused at once) and read at most a given number of
// bytes. A write goes to a temporary file beside the target, created exclusively under a
// unique name (so a planted link or FIFO is never followed), flushed to disk, and then renamed
// over the target: a crash or a full disk at any point leaves either the old file or the new
// one, never a mix. Failures come back as a reason text, never as exceptions.
// Safe from any thread for different paths; two writers of one path must not overlap.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Files {
public:
    // What a read may take unless its caller says otherwise.
    static constexpr std::size_t kMaxReadBytes = 64u << 20;

    enum class ReadResult { Ok, Missing, NotAFile, TooLarge, Failed };

    // The whole regular file at `path` into `out`, at most `maxBytes` of it. Anything else is
    // refused with the reason in `error`: no file (Missing), a directory, FIFO, socket or
    // device (NotAFile), more than `maxBytes` (TooLarge, nothing read), or a system error.
    static ReadResult Read(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                           std::string& error);
    static bool ReadAll(const std::filesystem::path& path, std::string& out, std::string& error,
                        std::size_t maxBytes = kMaxReadBytes) {
        return Read(path, maxBytes, out, error) == ReadResult::Ok;
    }
    // The last `maxBytes` bytes (or fewer) of the regular file at `path`.
    static ReadResult ReadTail(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                               std::string& error);

    // A descriptor open for appending to the regular file at `path` (created 0644 when
    // missing), or -1 with the reason. Never blocks; refuses anything that is not a regular
    // file. The caller closes it (fdopen may take it over).
    static int OpenForAppend(const std::filesystem::path& path, std::string& error, int* errorNumber = nullptr);
    // The same as a stdio stream (the caller fcloses it), or null with the reason, capitalised
    // to open a log line ("Cannot open ...").
    static std::FILE* OpenStreamForAppend(const std::filesystem::path& path, std::string& error);

    // Replaces `path` with `data` atomically: WriteTemporary, then CommitTemporary. On failure
    // the old file is untouched, the temporary file is removed and the reason is in `error`
    // (and the system's error number in `errorNumber`, where given).
    static bool WriteAtomically(const std::filesystem::path& path, std::string_view data, std::string& error,
                                int* errorNumber = nullptr);

    // The first half of a write: a new file beside `path` named `path` + ".tmp-" and six
    // random characters, created exclusively, written and flushed; `path` is not touched.
    static bool WriteTemporary(const std::filesystem::path& path, std::string_view data,
                               std::filesystem::path& temporary, std::string& error, int* errorNumber = nullptr);
    // The second half: renames `temporary` over `path`, flushes the directory entry, and
    // removes what earlier writes of `path` left behind when they were cut short.
    static bool CommitTemporary(const std::filesystem::path& temporary, const std::filesystem::path& path,
                                std::string& error, int* errorNumber = nullptr);
    // Whether `name` is one of `target`'s temporary files (a leftover after a crash).
    static bool IsTemporaryOf(std::string_view name, std::string_view target);

    // An empty file created exclusively in `dir` under `prefix` + six random characters, for a
    // probe of the directory; its path, or empty with the reason in `error`.
    static std::filesystem::path CreateUnique(const std::filesystem::path& dir, std::string_view prefix,
                                              std::string& error);

    // Moves `path` aside to `path` + "." + `tag` + "-" + the UTC time ("GameData.gd.unreadable-
    // 20261223T053311Z", with "-2", "-3", ... when that name is taken) and keeps only the
    // `keep` newest of them. The new path, or empty with the reason in `error`.
    static std::filesystem::path MoveAside(const std::filesystem::path& path, std::string_view tag, int keep,
                                           std::string& error);
};

}  // namespace engine
