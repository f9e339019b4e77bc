#pragma once
// One game per data directory: an exclusive lock (flock) on "grimfield.lock" in it, held for
// as long as the object lives. A second game would repeat the analytics sequence numbers and
// race the saves. The system drops the lock with the process, so a game that crashed never
// leaves it held. Main thread only.

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class DataDirectoryLock {
public:
    static constexpr const char* kFileName = "grimfield.lock";

    enum class Outcome { Locked, InUse, Failed };

    // Takes the lock without waiting. InUse when another process holds it (`error` names
    // the directory and, when known, that process); Failed when the lock file cannot be
    // opened or locked (the reason in `error`). Null unless Locked.
    static std::unique_ptr<DataDirectoryLock> Acquire(const std::filesystem::path& dir, Outcome& outcome,
                                                      std::string& error);

    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

private:
    explicit DataDirectoryLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace engine
