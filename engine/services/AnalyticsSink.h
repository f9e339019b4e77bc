#pragma once
// The analytics backend, kept local: every event and user property becomes one JSON line in
// analytics.jsonl in the data directory (sequence number, UTC time, name, parameters in order
// with their types), flushed per line. Past kMaxFileBytes the file moves to analytics.jsonl.1
// and a new one starts. Nothing that identifies the machine or the person is written; the
// user id is a random id made once and kept in the data directory.
// Collection stops when the player declined (the consent preference), when the run was started
// with the opt-out (--no-analytics), or while collection is switched off.
// Thread-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnalyticsParameter {
    enum class Type { String, Integer, Double };

    std::string name;
    Type type = Type::String;
    std::string text;
    int64_t integer = 0;
    double number = 0;

    static AnalyticsParameter String(std::string name, std::string value);
    static AnalyticsParameter Integer(std::string name, int64_t value);
    static AnalyticsParameter Double(std::string name, double value);
};

// The player's answer to the consent question; the two choices are stored apart from "never
// asked" so the dialog can tell them apart.
enum class AnalyticsConsent { NotAsked = 0, Granted = 1, Declined = 2 };

class AnalyticsSink {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kUserIdFileName = "analytics_user_id";
    // Preference-store key of the consent answer: "granted" or "declined"; absent when not asked.
    static constexpr const char* kConsentKey = "analyticsConsent";

    // False when the line was not written (not collecting, or the file failed).
    static bool LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters);
    static bool SetUserProperty(std::string_view name, std::string_view value);

    // Collection switch of the analytics service (on by default).
    static void SetCollectionEnabled(bool enabled);
    // The run's opt-out (--no-analytics): nothing is written while set.
    static void SetOptedOut(bool optedOut);
    static bool IsOptedOut();
    // Main thread: reads and writes the preference store.
    static AnalyticsConsent Consent();
    static void SetConsent(AnalyticsConsent consent);
    // Collection on, not opted out, consent not declined.
    static bool IsCollecting();

    // 32 random hexadecimal digits, made on first use and kept in analytics_user_id.
    static std::string UserId();

    // Closes the file, forgets the cached user id and switches collection back on; also run by
    // the engine's reset. The opt-out is a switch of the whole run and stays.
    static void Reset();
};

}  // namespace engine
