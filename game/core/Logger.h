#pragma once
// Static logging for the game: the debug log plus the crash reporter's breadcrumb log, so a
// crash report shows what the game was doing.

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class DateTime;
}

namespace game {

class Logger {
public:
    static void d(std::string_view message);
    static void w(std::string_view message);
    static void e(std::string_view message);

    // Each item's text followed by a blank: {"a", "b"} -> "a b ".
    static void d(const std::vector<std::string>& items);
    static void w(const std::vector<std::string>& items);
    static void e(const std::vector<std::string>& items);

    // title + ": " + the numbers joined by " - ".
    static void d(std::string_view title, const std::vector<int>& numbers);

    // Kept for callers that log dates and editor-only notes; they print nothing.
    static void d(const engine::DateTime& date);
    static void LogEditor(std::string_view head, std::string_view body);

    static void CrashlyticsSetKey(std::string_view key, std::string_view value);
    static void CrashlyticsSetUserId(std::string_view id);
    static void CrashlyticsException(const std::exception& e);

    static std::string Join(const std::vector<std::string>& items);
    static std::string Join(std::string_view title, const std::vector<int>& numbers);
};

}  // namespace game
