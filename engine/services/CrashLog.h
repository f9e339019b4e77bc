#pragma once
// The crash reporter's breadcrumb log, kept locally: breadcrumbs.log in the data directory,
// one timestamped record per line, flushed per record so it survives a crash. The file is
// bounded: past kMaxFileBytes it moves to breadcrumbs.log.1 and a new file starts.
// If the file cannot be opened the log keeps working in memory (one error, then quiet).
// Thread-safe.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CrashLog {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
    static constexpr std::size_t kRecentRecords = 256;

    // Newlines are escaped ("\n" -> "\\n") so each breadcrumb stays one line.
    static void Breadcrumb(std::string_view text);
    // Kept in memory and recorded as "key: k = v".
    static void SetCustomKey(std::string_view key, std::string_view value);
    // Kept in memory and recorded as "user: id".
    static void SetUserId(std::string_view id);
    // Recorded as "exception: text".
    static void RecordException(std::string_view text);

    static std::map<std::string, std::string> CustomKeys();
    static std::string UserId();
    // The last kRecentRecords lines as written (timestamp included), also when there is no file.
    static std::vector<std::string> RecentRecords();

    // Pushes written records to the disk (fsync); each record is already flushed to the OS.
    static void Flush();
    // Closes the file and forgets keys, user id and records; the next breadcrumb opens the
    // file of the current data directory. Also run by the engine's reset.
    static void Reset();
};

}  // namespace engine
