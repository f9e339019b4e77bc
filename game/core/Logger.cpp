/*
 * Messages go to the engine's debug log and, as breadcrumbs, to the crash log; the list and number
 * overloads first build one string with Join and then pass through the single-message methods. The
 * Crashlytics calls go to the crash log alone.
 */
#include "game/core/Logger.h"

#include "engine/core/Log.h"
#include "engine/services/CrashLog.h"

namespace game {

using engine::CrashLog;
using engine::Debug;

void Logger::d(std::string_view message) {
    Debug::Log(message);
    CrashLog::Breadcrumb(message);
}

void Logger::w(std::string_view message) {
    Debug::LogWarning(message);
    CrashLog::Breadcrumb(message);
}

void Logger::e(std::string_view message) {
    Debug::LogError(message);
    CrashLog::Breadcrumb(message);
}

std::string Logger::Join(const std::vector<std::string>& items) {
    std::string out;
    for (auto& item : items) {
        out += item;
        out += ' ';
    }
    return out;
}

std::string Logger::Join(std::string_view title, const std::vector<int>& numbers) {
    std::string out(title);
    // Title "hp" with 3 and 5 gives "hp: 3 - 5"; an empty list gives "hp: ".
    out += ": ";
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i) out += " - ";
        out += std::to_string(numbers[i]);
    }
    return out;
}

// The joined string is a temporary that lives until the call returns, which covers the view taken
// of it.
void Logger::d(const std::vector<std::string>& items) { d(Join(items)); }
void Logger::w(const std::vector<std::string>& items) { w(Join(items)); }
void Logger::e(const std::vector<std::string>& items) { e(Join(items)); }
void Logger::d(std::string_view title, const std::vector<int>& numbers) { d(Join(title, numbers)); }

void Logger::d(const engine::DateTime&) {}
void Logger::LogEditor(std::string_view, std::string_view) {}

void Logger::CrashlyticsSetKey(std::string_view key, std::string_view value) { CrashLog::SetCustomKey(key, value); }
void Logger::CrashlyticsSetUserId(std::string_view id) { CrashLog::SetUserId(id); }
// Only the text of what() is passed on, not the exception's type.
void Logger::CrashlyticsException(const std::exception& ex) { CrashLog::RecordException(ex.what()); }

}  // namespace game
