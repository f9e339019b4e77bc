#pragma once
// Wall-clock UTC time with milliseconds, ISO 8601 ("2026-12-23T05:47:18.123Z"), for the lines the
// service logs write. The real clock, not the game's settable one: these lines record when.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace engine::detail {

inline std::string UtcTimestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto secs = floor<seconds>(now);
    auto ms = duration_cast<milliseconds>(now - secs).count();
    std::time_t t = system_clock::to_time_t(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

}  // namespace engine::detail
