// Whole-file reads and the temporary-file-then-rename write behind Files::WriteAtomically.

#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Reason(const fs::path& path, std::string_view doing, int err) {
    return "cannot " + std::string(doing) + " " + path.string() + ": " + std::system_category().message(err);
}

bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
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

}  // namespace

bool Files::ReadAll(const fs::path& path, std::string& out, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason(path, "open", errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        error = Reason(path, "read", err);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "cannot read " + path.string() + ": not a file";
        return false;
    }
    out.clear();
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        if (got == out.size()) out.resize(out.size() + 4096);  // the file may have grown meanwhile
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            error = Reason(path, "read", err);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return true;
}

bool Files::ReadRegularFile(const fs::path& path, std::size_t maxBytes, std::string& out, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = Reason(path, "read", errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = Reason(path, "read", errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read " + path.string() + ": not a regular file";
        return false;
    }
    const std::string tooLarge =
        "cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = tooLarge;
        return false;
    }
    // Room for one byte past the size, which tells a file that grew after the check.
    out.assign(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Reason(path, "read", errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got > maxBytes) {
            error = tooLarge;
            return false;
        }
        if (got == out.size()) out.resize(std::min(out.size() * 2, maxBytes + 1));
    }
    out.resize(got);
    return true;
}

fs::path Files::TemporaryPathFor(const fs::path& path) { return fs::path(path) += ".tmp"; }

bool Files::WriteTemporary(const fs::path& path, std::string_view data, std::string& error, int* errorNumber) {
    const fs::path tmp = TemporaryPathFor(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        error = Reason(tmp, "create", err);
        if (errorNumber) *errorNumber = err;
        return false;
    }
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        error = Reason(tmp, "write", err);
        if (errorNumber) *errorNumber = err;
        return false;
    }
    // close can report a deferred write error (NFS, quota).
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        error = Reason(tmp, "write", err);
        if (errorNumber) *errorNumber = err;
        return false;
    }
    return true;
}

bool Files::CommitTemporary(const fs::path& path, std::string& error, int* errorNumber) {
    const fs::path tmp = TemporaryPathFor(path);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        error = Reason(path, "replace", err);
        if (errorNumber) *errorNumber = err;
        return false;
    }
    // Makes the rename itself durable; the data is already safe if this fails.
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool Files::WriteAtomically(const fs::path& path, std::string_view data, std::string& error, int* errorNumber) {
    return WriteTemporary(path, data, error, errorNumber) && CommitTemporary(path, error, errorNumber);
}

}  // namespace engine
