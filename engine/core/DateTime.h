#pragma once
// Calendar date-times and durations in 100 ns ticks since 0001-01-01, with the same meaning
// and text forms as the runtime the save data was first written by, so old saves read back
// exactly. The wall clock is only read through Clock, so tests can set the time.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace engine {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr int64_t TicksPerDay = TicksPerHour * 24;

    static const TimeSpan Zero;
    static const TimeSpan MaxValue;
    static const TimeSpan MinValue;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
    // Components may be negative or exceed their unit; a total out of range throws std::out_of_range.
    TimeSpan(int hours, int minutes, int seconds);
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }
    // Rounded to the nearest tick; NaN or a value out of range throws std::overflow_error.
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);

    constexpr int64_t Ticks() const { return ticks_; }
    // Truncated toward zero; every component carries the sign of the span.
    int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
    double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    // MinValue has no positive counterpart: these throw std::overflow_error for it.
    TimeSpan Duration() const;
    TimeSpan Negate() const;
    TimeSpan operator-() const { return Negate(); }
    // Overflow throws std::overflow_error.
    friend TimeSpan operator+(TimeSpan a, TimeSpan b);
    friend TimeSpan operator-(TimeSpan a, TimeSpan b);
    TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
    TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;
    friend constexpr bool operator==(TimeSpan, TimeSpan) = default;

    // "[-][d.]hh:mm:ss[.fffffff]": days only when non-zero, fraction only when non-zero.
    std::string ToString() const;
    // Reads that form, also with one-digit hours, minutes or seconds, without seconds
    // ("[-][d.]h:mm"), or days alone ("[-]d"); blanks around it are allowed.
    // Returns false and leaves `out` unchanged on anything else.
    static bool TryParse(std::string_view text, TimeSpan& out);

private:
    int64_t ticks_ = 0;
};

inline constexpr TimeSpan TimeSpan::Zero{0};
inline constexpr TimeSpan TimeSpan::MaxValue{INT64_MAX};
inline constexpr TimeSpan TimeSpan::MinValue{INT64_MIN};

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
public:
    static const DateTime MinValue;
    static const DateTime MaxValue;
    // 1970-01-01 00:00:00, kind Utc.
    static const DateTime UnixEpoch;

    constexpr DateTime() = default;
    // Ticks outside [MinValue, MaxValue], a component out of range or an unknown kind throw
    // std::out_of_range: these are programmer errors. Outside text goes through TryParse.
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime Now();
    static DateTime UtcNow();
    static DateTime Today();

    static bool IsLeapYear(int year);          // year in [1, 9999], else std::out_of_range
    static int DaysInMonth(int year, int month);  // likewise, month in [1, 12]
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind);

    constexpr int64_t Ticks() const { return ticks_; }
    DateTimeKind Kind() const {
        return kindBits_ == 0 ? DateTimeKind::Unspecified
                              : (kindBits_ == 1 ? DateTimeKind::Utc : DateTimeKind::Local);
    }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
    engine::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;
    // Midnight of the same day, same kind.
    DateTime Date() const;
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

    // Results outside [MinValue, MaxValue] throw std::out_of_range. Kind is kept.
    DateTime Add(TimeSpan value) const;
    DateTime AddTicks(int64_t value) const;
    // Rounded to the nearest millisecond (halves away from zero), as the save data's
    // runtime did; NaN or infinity throws std::out_of_range.
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is clamped to the end of the target month (Jan 31 + 1 month = Feb 28/29).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks_ - b.ticks_); }
    friend DateTime operator+(DateTime a, TimeSpan b) { return a.Add(b); }
    friend DateTime operator-(DateTime a, TimeSpan b);
    DateTime& operator+=(TimeSpan value) { return *this = Add(value); }
    DateTime& operator-=(TimeSpan value) { return *this = *this - value; }
    // Only the instant on the tick scale counts; kind is ignored.
    friend constexpr std::strong_ordering operator<=>(DateTime a, DateTime b) { return a.ticks_ <=> b.ticks_; }
    friend constexpr bool operator==(DateTime a, DateTime b) { return a.ticks_ == b.ticks_; }

    // ticks | kind << 62, the form the platform serializer stores. A local time that fell in
    // the repeated hour at the end of daylight saving and is its first (daylight) occurrence
    // carries kind bits 3, so it converts back to the right instant.
    uint64_t ToBinaryRaw() const { return static_cast<uint64_t>(ticks_) | (static_cast<uint64_t>(kindBits_) << 62); }
    // Ticks beyond MaxValue throw std::out_of_range; TryFromBinaryRaw is for data read from files.
    static DateTime FromBinaryRaw(uint64_t raw);
    static bool TryFromBinaryRaw(uint64_t raw, DateTime& out);

    // Through the machine's time zone (TZ is honoured). Unspecified counts as UTC for
    // ToLocalTime and as local for ToUniversalTime. Results past either end clamp to
    // MinValue/MaxValue. A local time skipped by a clock change is read with the offset in
    // force before it; a repeated local time is read as standard time unless it came from
    // ToLocalTime as the daylight occurrence.
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    // "MM/dd/yyyy HH:mm:ss".
    std::string ToString() const;
    // Custom pattern: yyyy yy y MM M MMM MMMM dd d ddd dddd HH H hh h mm m ss s f..fffffff tt t,
    // 'quoted' or "quoted" literals, \x escapes, %x for a lone specifier; anything else is copied.
    // Longer runs of y pad the year. A format string that is itself malformed (unclosed quote,
    // trailing backslash, more than seven f) throws std::invalid_argument.
    std::string ToString(std::string_view format) const;
    // "yyyy-MM-ddTHH:mm:ss.fffffff", plus "Z" for Utc.
    std::string ToIso8601() const;

    // Accepts, with blanks around:
    //   M/d/yyyy [H:mm:ss [AM|PM]]       month, day and hour of one or two digits; date only
    //                                    is midnight; with AM/PM the hour is 1-12
    //   yyyy-MM-dd[THH:mm:ss[.f{1,7}][Z]]
    // Kind is Unspecified, or Utc with "Z". Anything else, including fields out of range,
    // returns false and leaves `out` unchanged. Never throws.
    static bool TryParse(std::string_view text, DateTime& out);

private:
    struct RawTag {};
    constexpr DateTime(int64_t ticks, uint8_t kindBits, RawTag) : ticks_(ticks), kindBits_(kindBits) {}

    int64_t ticks_ = 0;
    uint8_t kindBits_ = 0;  // 0 Unspecified, 1 Utc, 2 Local, 3 Local in the repeated hour, daylight
};

inline constexpr DateTime DateTime::MinValue{0, 0, RawTag{}};
inline constexpr DateTime DateTime::MaxValue{3'155'378'975'999'999'999, 0, RawTag{}};
inline constexpr DateTime DateTime::UnixEpoch{621'355'968'000'000'000, 1, RawTag{}};

// The game's only view of the wall clock. Real time unless frozen; tests freeze it.
// Safe to read from any thread while another sets it.
class Clock {
public:
    static DateTime UtcNow();  // kind Utc
    static DateTime Now();     // kind Local
    static DateTime Today();   // local midnight, kind Local

    // Freezes the clock at `now`. A Local value is converted to UTC; Unspecified is taken as UTC.
    static void SetUtcNow(DateTime now);
    // Moves a frozen clock (std::out_of_range past either end). On real time it only warns.
    static void Advance(TimeSpan delta);
    static void UseSystemTime();
    static bool IsFrozen();
    // From now on the clock reads `startUtc` plus the engine's real time since this call (the
    // frames' real steps, as Time::realtimeSinceStartup adds them: not scaled, not clamped),
    // stepped once per frame. A run then repeats frame for frame, dates included, whenever its
    // steps do: a fixed step, or a window's steps played back from a recording. SetUtcNow or
    // UseSystemTime end it.
    static void FollowFrameTime(DateTime startUtc);
    static bool IsFollowingFrameTime();
    // Called by the engine's time phase with the real time since start-up.
    static void OnFrameTime(double seconds);

private:
    friend class ScopedClock;
    // Frozen ticks, or -1 on system time.
    static int64_t State();
    static void Restore(int64_t state);
};

// Freezes the clock for a scope, then puts back whatever it was doing before.
class ScopedClock {
public:
    explicit ScopedClock(DateTime utcNow);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    int64_t previous_;  // Clock::State() before this scope
};

std::ostream& operator<<(std::ostream& os, TimeSpan value);
std::ostream& operator<<(std::ostream& os, DateTime value);

}  // namespace engine
