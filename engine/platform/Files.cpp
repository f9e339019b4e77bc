// Bounded reads of regular files, appends that never block, and the exclusive-temporary-file-
// then-rename write behind Files::WriteAtomically.

#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

// WriteTemporary builds names from these two values and IsTemporaryOf recognises leftovers by
// them, so a change here leaves temporary files of the old shape unmatched, and RemoveLeftovers
// passes them by.
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr size_t kRandomLength = 6;

// The error number is a parameter because callers save errno first: a close or unlink before the
// message is built could overwrite it.
std::string Reason(const fs::path& path, std::string_view doing, int err) {
    return "cannot " + std::string(doing) + " " + path.string() + ": " + std::system_category().message(err);
}

// Why `path`, which is not a regular file, is refused.
std::string NotRegular(const fs::path& path, std::string_view doing, mode_t mode) {
    if (S_ISDIR(mode)) return Reason(path, doing, EISDIR);
    return "cannot " + std::string(doing) + " " + path.string() + ": not a regular file";
}

std::string RandomName(std::string_view prefix) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::string name(prefix);
    // The size of kChars counts its terminating NUL; subtracting 1 leaves 62 characters, so the
    // index runs from 0 to 61.
    for (size_t i = 0; i < kRandomLength; ++i) name += kChars[rd() % (sizeof kChars - 1)];
    return name;
}

// Creates `dir`/`prefix`XXXXXX exclusively: a name that exists already, as a file, a link or
// anything else, is never opened.
int CreateExclusive(const fs::path& dir, std::string_view prefix, fs::path& created, int& err) {
    // Only a taken name (EEXIST) or an interrupted call leads to another try, each with a fresh
    // random name. Other errors, such as a missing directory or no permission, would repeat, so
    // they end the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = dir / RandomName(prefix);
        int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        if (errno != EEXIST) break;
    }
    err = errno;
    return -1;
}

bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        // One write may accept only part of the data. With 10000 bytes left and 4096 accepted, p
        // moves on by 4096 and the loop goes round again for the other 5904.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Closes the descriptor on every way out of Read and ReadTail; -1 means nothing was opened. Pass
// it by reference, since a copy would close the same descriptor twice.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens `path` for reading without blocking, as long as it is a regular file. Checked before
// opening too, so that no device or FIFO is ever opened; and after, on what was opened.
Files::ReadResult OpenRegular(const fs::path& path, Descriptor& d, struct stat& st, std::string& error) {
    // stat follows links, so a link to a regular file can be read, and one whose target is gone
    // counts as Missing.
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        error = Reason(path, "open", err);
        return err == ENOENT ? Files::ReadResult::Missing : Files::ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = NotRegular(path, "read", st.st_mode);
        return Files::ReadResult::NotAFile;
    }
    d.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (d.fd < 0) {
        const int err = errno;
        error = Reason(path, "open", err);
        return err == ENOENT ? Files::ReadResult::Missing : Files::ReadResult::Failed;
    }
    // Overwrites the figures of the first look, so the st_size that Read and ReadTail go by
    // belongs to the file actually opened.
    if (::fstat(d.fd, &st) != 0) {
        error = Reason(path, "read", errno);
        return Files::ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {  // swapped between the two looks
        error = NotRegular(path, "read", st.st_mode);
        return Files::ReadResult::NotAFile;
    }
    return Files::ReadResult::Ok;
}

std::string TooLarge(const fs::path& path, size_t maxBytes) {
    return "cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes";
}

// Reads from the current offset up to `limit` bytes into `out`; `out` holds what was read.
bool ReadUpTo(int fd, size_t limit, size_t sizeHint, std::string& out) {
    out.clear();
    out.resize(std::min(sizeHint, limit));
    size_t got = 0;
    for (;;) {
        // A full buffer doesn't prove the end of the file, so it grows and reads once more. With
        // sizeHint 100 and limit 1001, a 100-byte file fills the buffer, which then grows to 1001;
        // the next read returns 0 and the result is cut back to 100. A limit of 0 ends here
        // without reading.
        if (got == out.size()) {
            if (out.size() >= limit) break;
            out.resize(std::min(limit, out.size() + 4096));  // the file may have grown meanwhile
        }
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // Drops the unused part of the buffer. The failure return above skips this, which is why
    // callers clear `out` themselves.
    out.resize(got);
    return true;
}

void SyncDirectoryOf(const fs::path& path) {
    fs::path dir = path.parent_path();
    // A bare file name has an empty parent path, which open would reject; "." is the same
    // directory.
    if (dir.empty()) dir = ".";
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// Temporary files of `path` left by writes that never reached their rename. Only this
// process writes the data directory (the game holds its lock), so none of them is live.
void RemoveLeftovers(const fs::path& path) {
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    const std::string target = path.filename().string();
    std::error_code ec;
    // A directory that can't be listed sets `ec` and ends the loop quietly: the new file is
    // already in place, so cleaning up must not turn the write into a failure.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!Files::IsTemporaryOf(name, target)) continue;
        std::error_code ignored;
        // symlink_status looks at the entry itself and unlink removes a link, not its target. A
        // directory that happens to match the pattern stays.
        if (it->symlink_status(ignored).type() != fs::file_type::directory) ::unlink(it->path().c_str());
    }
}

// Each field has a fixed width, from year down to second, so comparing two stamps as text compares
// their times; MoveAside sorts by this. 3 February 2031, 04:05:06 UTC gives 20310203T040506Z.
std::string UtcStamp() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

bool Exists(const fs::path& path) {
    struct stat st {};
    // lstat makes a dangling link count as taken. An error other than ENOENT counts too, so a name
    // that can't be checked is not assumed free.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

Files::ReadResult Files::Read(const fs::path& path, size_t maxBytes, std::string& out, std::string& error) {
    Descriptor d;
    struct stat st {};
    if (ReadResult r = OpenRegular(path, d, st, error); r != ReadResult::Ok) return r;
    // Refuses by the reported size before any memory is taken for the contents. Up to here `out`
    // keeps what it held; once reading has begun, a failure leaves it empty.
    if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        error = TooLarge(path, maxBytes);
        return ReadResult::TooLarge;
    }
    // One byte past the limit tells a file that grew beyond it.
    const size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    if (!ReadUpTo(d.fd, limit, static_cast<size_t>(st.st_size), out)) {
        error = Reason(path, "read", errno);
        out.clear();
        return ReadResult::Failed;
    }
    // With maxBytes 1000 the limit is 1001. A file that was 990 bytes at fstat and has since grown
    // to 1200 yields 1001 bytes, which is over 1000, so it is refused rather than silently cut.
    if (out.size() > maxBytes) {
        out.clear();
        error = TooLarge(path, maxBytes);
        return ReadResult::TooLarge;
    }
    return ReadResult::Ok;
}

Files::ReadResult Files::ReadTail(const fs::path& path, size_t maxBytes, std::string& out, std::string& error) {
    Descriptor d;
    struct stat st {};
    if (ReadResult r = OpenRegular(path, d, st, error); r != ReadResult::Ok) return r;
    const auto size = static_cast<uintmax_t>(st.st_size);
    // A 5000-byte file with maxBytes 1000 is read from offset 4000, a 300-byte one from 0. Bytes
    // appended after the fstat don't move the start.
    const off_t from = size > maxBytes ? static_cast<off_t>(size - maxBytes) : 0;
    if (::lseek(d.fd, from, SEEK_SET) < 0 || !ReadUpTo(d.fd, maxBytes, maxBytes, out)) {
        error = Reason(path, "read", errno);
        out.clear();
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

int Files::OpenForAppend(const fs::path& path, std::string& error, int* errorNumber) {
    auto fail = [&](std::string why, int err) {
        error = std::move(why);
        if (errorNumber) *errorNumber = err;
        return -1;
    };
    struct stat st {};
    // A failed stat is no error here: the file may simply not exist yet, and open below creates it
    // or reports the real reason.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(NotRegular(path, "open", st.st_mode), S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        const int err = errno;
        return fail(Reason(path, "open", err), err);
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(NotRegular(path, "open", st.st_mode), EINVAL);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);  // blocking writes from here, as to any file
    return fd;
}

std::FILE* Files::OpenStreamForAppend(const fs::path& path, std::string& error) {
    const int fd = OpenForAppend(path, error);
    if (fd < 0) {
        // Relies on the messages of Reason and NotRegular starting with a lower-case "cannot".
        if (!error.empty()) error[0] = 'C';  // "Cannot open ..." in the log
        return nullptr;
    }
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) {
        error = "Cannot open " + path.string() + ": " + std::system_category().message(errno);
        ::close(fd);
    }
    return file;
}

bool Files::IsTemporaryOf(std::string_view name, std::string_view target) {
    if (!name.starts_with(target)) return false;
    name.remove_prefix(target.size());
    if (name == ".tmp") return true;  // the single name earlier builds used
    // For target "save.gd", the name "save.gd.tmp-aB3xY9" leaves ".tmp-aB3xY9", 5 + 6 = 11
    // characters, and matches. The exact length keeps longer names that merely begin alike from
    // being deleted as leftovers.
    return name.size() == kTemporaryInfix.size() + kRandomLength && name.starts_with(kTemporaryInfix);
}

bool Files::WriteTemporary(const fs::path& path, std::string_view data, fs::path& temporary, std::string& error,
                           int* errorNumber) {
    auto fail = [&](std::string_view doing, int err) {
        error = Reason(temporary, doing, err);
        if (errorNumber) *errorNumber = err;
        return false;
    };
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    int err = 0;
    // The temporary file shares the target's directory because rename can't cross file systems.
    const int fd = CreateExclusive(dir, path.filename().string() + std::string(kTemporaryInfix), temporary, err);
    if (fd < 0) return fail("create", err);
    // The flush must come before the rename; otherwise a crash could leave the target's name on
    // data that never reached the disk.
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        err = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail("write", err);
    }
    // close can report a deferred write error (NFS, quota).
    if (::close(fd) != 0) {
        err = errno;
        ::unlink(temporary.c_str());
        return fail("write", err);
    }
    return true;
}

bool Files::CommitTemporary(const fs::path& temporary, const fs::path& path, std::string& error, int* errorNumber) {
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temporary.c_str());
        error = Reason(path, "replace", err);
        if (errorNumber) *errorNumber = err;
        return false;
    }
    // Makes the rename itself durable; the data is already safe if this fails.
    SyncDirectoryOf(path);
    // Runs after the rename, when this write's own file no longer has a temporary name. Another
    // write of the same path still between its two halves would lose its file here, so such writes
    // must not overlap.
    RemoveLeftovers(path);
    return true;
}

bool Files::WriteAtomically(const fs::path& path, std::string_view data, std::string& error, int* errorNumber) {
    fs::path temporary;
    // A failed first half has removed its own file and stops here, so `path` is touched only by
    // the rename.
    return WriteTemporary(path, data, temporary, error, errorNumber) &&
           CommitTemporary(temporary, path, error, errorNumber);
}

fs::path Files::CreateUnique(const fs::path& dir, std::string_view prefix, std::string& error) {
    fs::path created;
    int err = 0;
    const int fd = CreateExclusive(dir, prefix, created, err);
    if (fd < 0) {
        error = Reason(dir / (std::string(prefix) + "*"), "create", err);
        return {};
    }
    ::close(fd);
    // The empty file stays on disk under this path; removing it is up to the caller.
    return created;
}

fs::path Files::MoveAside(const fs::path& path, std::string_view tag, int keep, std::string& error) {
    const std::string prefix = path.filename().string() + "." + std::string(tag) + "-";
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";

    // Earlier ones, by time and then by the number that tells apart two moves within a second.
    using Key = std::pair<std::string, int>;
    std::vector<std::pair<Key, fs::path>> aside;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        std::string stamp = name.substr(prefix.size());
        int number = 1;
        // The stamp holds no dash, so the first one starts the number: "20310203T040506Z-3" splits
        // into the stamp and 3, and a stamp alone counts as 1.
        if (auto dash = stamp.find('-'); dash != std::string::npos) {
            number = std::atoi(stamp.c_str() + dash + 1);
            stamp.resize(dash);
        }
        aside.push_back({{stamp, number}, it->path()});
    }

    Key key{UtcStamp(), 1};
    for (const auto& [k, p] : aside)
        if (k.first == key.first) key.second = std::max(key.second, k.second + 1);
    fs::path moved;
    for (;; ++key.second) {
        std::string name = prefix + key.first;
        if (key.second > 1) name.append("-").append(std::to_string(key.second));
        moved = dir / name;
        if (!Exists(moved) || key.second > 1000) break;
    }
    if (::rename(path.c_str(), moved.c_str()) != 0) {
        error = Reason(path, "move aside", errno);
        return {};
    }
    SyncDirectoryOf(path);

    aside.push_back({key, moved});
    // Newest first, by stamp and then by number as an integer, so "-10" ranks as newer than "-2",
    // which text order would reverse.
    std::sort(aside.begin(), aside.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // With keep 3 and five entries, indexes 3 and 4 are removed. A keep of 0 or less still leaves
    // the newest one.
    for (size_t i = static_cast<size_t>(std::max(keep, 1)); i < aside.size(); ++i) {
        std::error_code ignored;
        fs::remove(aside[i].second, ignored);
    }
    return moved;
}

}  // namespace engine
