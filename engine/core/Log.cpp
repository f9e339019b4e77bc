/*
 * Sends a message to the console through spdlog and then to the registered listeners, on the
 * thread that logged it. The public log functions all end in Write, which works on one shared
 * state. LogCapture is itself a listener: it stores lines under its own mutex, separate from the
 * one guarding the listener table, and its queries return copies.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <map>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Debug::Listener> listeners;
    int nextId = 1;
    // Atomic because Write reads it without taking the mutex.
    std::atomic<bool> console{true};
    std::shared_ptr<spdlog::logger> logger;

    LogState() {
        auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
        // Built directly and not registered with spdlog, so spdlog's global level and pattern
        // calls leave it alone.
        logger = std::make_shared<spdlog::logger>("grimfield", sink);
        logger->set_pattern("[%l] %v");
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::trace);
    }
};

// A function-local static is built on first use, so static initialisers in other files can already
// log.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }

void Debug::LogException(std::string_view where, const std::exception& e) {
    std::string text(where);
    text += ": ";
    text += e.what();
    Write(LogType::Error, text);
}

void Debug::SetConsoleEnabled(bool enabled) { State().console = enabled; }
bool Debug::ConsoleEnabled() { return State().console; }

int Debug::AddListener(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids start at 1 and are not reused; the map sorts by id, so listeners run in the order they
    // were added.
    int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void Debug::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
}

void Debug::Write(LogType type, std::string_view message) {
    auto& s = State();
    // The switch covers the console only; listeners get the line either way.
    if (s.console) {
        switch (type) {
            // The text goes in as an argument, so braces inside it are not parsed as a format
            // string.
            case LogType::Log: s.logger->info("{}", message); break;
            case LogType::Warning: s.logger->warn("{}", message); break;
            case LogType::Error: s.logger->error("{}", message); break;
        }
    }
    // Copy under the lock so a listener may add or remove listeners.
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        listeners.reserve(s.listeners.size());
        for (auto& [id, l] : s.listeners) listeners.push_back(l);
    }
    for (auto& l : listeners) l(type, message);
}

LogCapture::LogCapture() {
    listenerId_ = Debug::AddListener([this](LogType type, std::string_view message) {
        std::lock_guard lock(mutex_);
        // The view may point at a temporary, such as the text built in LogException, so the line
        // is copied.
        entries_.push_back({type, std::string(message)});
    });
}

LogCapture::~LogCapture() { Debug::RemoveListener(listenerId_); }

std::vector<LogCapture::Entry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> LogCapture::Messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.message);
    return out;
}

std::vector<std::string> LogCapture::Messages(LogType type) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.type == type) out.push_back(e.message);
    return out;
}

// Takes no lock itself: Count locks the same non-recursive mutex. Only whole lines match, so
// "load" does not find "load done".
bool LogCapture::Contains(std::string_view message) const { return Count(message) > 0; }

int LogCapture::Count(std::string_view message) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& e : entries_)
        if (e.message == message) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace engine
