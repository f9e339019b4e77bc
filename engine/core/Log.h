#pragma once
// The game's debug log: three levels over spdlog, plus listeners and a capture sink
// so tests (and the on-screen debug panel) can read the exact lines the game prints.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error };

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    // Exceptions caught by the frame loop and by coroutines end up here, as errors.
    static void LogException(std::string_view where, const std::exception& e);

    // Console output (standard output) can be switched off, e.g. by the test runner.
    static void SetConsoleEnabled(bool enabled);
    static bool ConsoleEnabled();

    using Listener = std::function<void(LogType, std::string_view)>;
    // Returns an id for RemoveListener. Listeners may be called from any thread.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

private:
    static void Write(LogType type, std::string_view message);
};

// Collects every log line while alive. Thread-safe.
class LogCapture {
public:
    struct Entry {
        LogType type;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    std::vector<std::string> Messages() const;
    std::vector<std::string> Messages(LogType type) const;
    bool Contains(std::string_view message) const;
    // Number of lines exactly equal to message.
    int Count(std::string_view message) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    int listenerId_ = 0;
};

}  // namespace engine
