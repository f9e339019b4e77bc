// The data directory's lock file: flock, with the holder's process id written in it.

#include "engine/platform/DataDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace engine {

namespace {

std::string ErrnoText(int err) { return std::system_category().message(err); }

// The holder's process id as it wrote it, or empty.
std::string HolderOf(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return {};
    std::string_view text(buf, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    for (char c : text)
        if (c < '0' || c > '9') return {};
    return std::string(text);
}

}  // namespace

std::unique_ptr<DataDirectoryLock> DataDirectoryLock::Acquire(const std::filesystem::path& dir, Outcome& outcome,
                                                              std::string& error) {
    const std::filesystem::path file = dir / kFileName;
    outcome = Outcome::Failed;
    // Like every data file: never through a FIFO or a link to somewhere else, never waiting.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        error = "cannot open " + file.string() + ": " + ErrnoText(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "cannot open " + file.string() + ": not a regular file";
        return nullptr;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        if (err == EWOULDBLOCK) {
            const std::string holder = HolderOf(fd);
            outcome = Outcome::InUse;
            error = "the data directory " + dir.string() + " is in use by another game" +
                    (holder.empty() ? std::string() : " (process " + holder + ")");
        } else {
            error = "cannot lock " + file.string() + ": " + ErrnoText(err);
        }
        ::close(fd);
        return nullptr;
    }
    // Who holds it, for the message the next game gives.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    outcome = Outcome::Locked;
    return std::unique_ptr<DataDirectoryLock>(new DataDirectoryLock(fd));
}

DataDirectoryLock::~DataDirectoryLock() { ::close(fd_); }

}  // namespace engine
