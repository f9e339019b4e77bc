/*
 * Turns breadcrumbs, keys, user ids and exception texts into timestamped lines, kept both in a
 * file and in a short in-memory list. The public recording calls funnel into Record, which opens
 * the file on first use and hands the line to WriteLocked, which rotates the file first when the
 * line would not fit. One CrashState behind one mutex holds everything. Errors are gathered while
 * the mutex is held and logged after it is released, because the logger may call back in here.
 */
#include "engine/services/CrashLog.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/services/internal/Timestamp.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "breadcrumbs.log";

// A null file with failed unset means "not opened yet"; a null file with failed set means memory
// only until Reset. After a rename that did not work, failed is set while the file is open again,
// and then it only silences later errors.
struct CrashState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    fs::path path;
    std::uintmax_t size = 0;
    // After the first file failure we stay quiet: the game's logger may forward errors here,
    // and an error per breadcrumb would feed itself.
    bool failed = false;
    std::map<std::string, std::string> keys;
    std::string userId;
    std::deque<std::string> recent;
};

CrashState& State() {
    static CrashState state;
    return state;
}


std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string ErrnoText(int err) { return std::system_category().message(err); }

// Every *Locked function runs under the mutex and returns errors for the caller to log
// after unlocking.
void FailLocked(CrashState& s, const std::string& what, std::vector<std::string>& errors) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (!s.failed) errors.push_back("[CrashLog] " + what + "; keeping breadcrumbs in memory");
    s.failed = true;
}

void OpenLocked(CrashState& s, const fs::path& dir, std::vector<std::string>& errors) {
    s.path = dir / kFileName;
    std::string error;
    s.file = Files::OpenStreamForAppend(s.path, error);
    if (!s.file) {
        FailLocked(s, error, errors);
        return;
    }
    std::error_code ec;
    // The file is opened for append and may hold lines of an earlier run, so they count towards
    // the bound: with 300 bytes already there, a 50-character line brings size to 351.
    auto size = fs::file_size(s.path, ec);
    s.size = ec ? 0 : size;
}

void RotateLocked(CrashState& s, std::vector<std::string>& errors) {
    std::fclose(s.file);
    s.file = nullptr;
    fs::path old = fs::path(s.path) += ".1";
    std::error_code ec;
    // On POSIX a rename replaces an existing target, so the previous ".1" is dropped and at most
    // two files remain.
    fs::rename(s.path, old, ec);
    if (ec) {
        // Keep the bound anyway: the newest records matter most after a crash.
        if (!s.failed) {
            errors.push_back("[CrashLog] Cannot move " + s.path.string() + " to " + old.string() +
                             ": " + ec.message() + "; starting it again");
            s.failed = true;
        }
        fs::resize_file(s.path, 0, ec);
    }
    std::string error;
    s.file = Files::OpenStreamForAppend(s.path, error);
    s.size = 0;
    if (!s.file) FailLocked(s, error, errors);
}

void WriteLocked(CrashState& s, const std::string& line, std::vector<std::string>& errors) {
    const std::uintmax_t bytes = line.size() + 1;
    // The extra byte is the newline. At size 1048500 a 75-character line ends exactly on the
    // 1048576 limit and is written; an 80-character line would reach 1048581 and rotates first. An
    // empty file takes a line of any length, since rotating it would gain nothing.
    if (s.size > 0 && s.size + bytes > CrashLog::kMaxFileBytes) {
        RotateLocked(s, errors);
        if (!s.file) return;
    }
    if (std::fwrite(line.data(), 1, line.size(), s.file) != line.size() ||
        std::fputc('\n', s.file) == EOF || std::fflush(s.file) != 0) {
        FailLocked(s, "Cannot write " + s.path.string() + ": " + ErrnoText(errno), errors);
        return;
    }
    s.size += bytes;
}

void Record(std::string_view text) {
    auto& s = State();
    bool wantFile;
    {
        std::lock_guard lock(s.mutex);
        wantFile = !s.file && !s.failed;
    }
    // Resolved unlocked: Paths may log, and the log may come back here.
    fs::path dir;
    if (wantFile) dir = Paths::DataDirectory();

    std::vector<std::string> errors;
    {
        std::lock_guard lock(s.mutex);
        // Stamped under the same lock that writes and stores the line, so file and memory share
        // one order.
        std::string line = detail::UtcTimestamp() + ' ' + Escape(text);
        // Checked again because another thread may have opened the file, or failed to, while the
        // mutex was free.
        if (wantFile && !s.file && !s.failed) OpenLocked(s, dir, errors);
        if (s.file) WriteLocked(s, line, errors);
        s.recent.push_back(std::move(line));
        if (s.recent.size() > CrashLog::kRecentRecords) s.recent.pop_front();
    }
    for (auto& e : errors) Debug::LogError(e);
}

const ResetHook resetCrashLog{[] { CrashLog::Reset(); }};

}  // namespace

void CrashLog::Breadcrumb(std::string_view text) { Record(text); }

void CrashLog::SetCustomKey(std::string_view key, std::string_view value) {
    {
        auto& s = State();
        // Released before Record is called: Record locks the same mutex, which is not recursive,
        // so holding it here would deadlock.
        std::lock_guard lock(s.mutex);
        s.keys.insert_or_assign(std::string(key), std::string(value));
    }
    Record("key: " + std::string(key) + " = " + std::string(value));
}

void CrashLog::SetUserId(std::string_view id) {
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.userId = std::string(id);
    }
    Record("user: " + std::string(id));
}

void CrashLog::RecordException(std::string_view text) { Record("exception: " + std::string(text)); }

std::map<std::string, std::string> CrashLog::CustomKeys() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.keys;
}

std::string CrashLog::UserId() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.userId;
}

std::vector<std::string> CrashLog::RecentRecords() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return {s.recent.begin(), s.recent.end()};
}

void CrashLog::Flush() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Without an open file there is nothing to push. The lock stays held through the sync so that
    // no rotation or Reset closes the file under it.
    if (!s.file) return;
    std::fflush(s.file);
    ::fsync(::fileno(s.file));
}

void CrashLog::Reset() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
    s.size = 0;
    // Lets the next record try the file again after an earlier failure.
    s.failed = false;
    s.keys.clear();
    s.userId.clear();
    s.recent.clear();
}

}  // namespace engine
