/*
 * Computes dates and durations as 64-bit counts of 100-nanosecond ticks, dates being counted from
 * 0001-01-01, and turns them to and from text. Calendar parts are not stored: they are split out
 * of the tick count on request, and validated parts are folded back into ticks. A date also
 * carries kind bits that say whether it is UTC or local, and conversion between the two asks the
 * system's time zone for the offset. The clock at the end reads system time unless an atomic tick
 * value overrides it; that value can be set by hand or moved along by the frame time. Constructors
 * and arithmetic throw when a result leaves the range, while the TryParse functions return false
 * and leave their output untouched.
 */
#include "engine/core/DateTime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <ostream>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

constexpr int64_t kTicksPerDay = TimeSpan::TicksPerDay;
constexpr int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
// The 719,162 days from 0001-01-01 to 1970-01-01, in ticks. It is added to or taken from a tick
// count wherever Unix seconds are needed.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// 400 years hold 97 leap days (400 * 365 + 97), 100 years hold 24 and 4 years hold 1. SplitDate
// depends on these exact lengths.
constexpr int64_t kDaysPer400Years = 146'097;
constexpr int64_t kDaysPer100Years = 36'524;
constexpr int64_t kDaysPer4Years = 1'461;
constexpr int64_t kDaysTo10000 = 3'652'059;
// The whole calendar's length in milliseconds: no valid addition can be larger, so AddScaled uses
// it as its bound.
constexpr int64_t kMaxMillis = kDaysTo10000 * 86'400'000;

// Entry m is the number of days before month m + 1, so days[month] - days[month - 1] is a month's
// length and the thirteenth entry closes the year.
constexpr int kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Centuries are leap years only when 400 divides them: 2000 is one, 1900 is not.
bool LeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month must be 1..12, since it indexes the table directly. February 2024 gives 60 - 31 = 29.
int MonthLength(int year, int month) {
    const int* days = LeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

// The order matters: the month is checked before MonthLength uses it as an index.
bool ValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(year, month);
}

// Neither 24:00:00 nor a leap second (second 60) is accepted.
bool ValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

// Caller has validated the date.
int64_t DateToTicks(int year, int month, int day) {
    const int* days = LeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    int64_t y = year - 1;
    // Counts the days before the date: whole years with their leap days, then whole months, then
    // days. For 2024-03-01, y is 2023, so 738,395 + 505 - 20 + 5 + 60 + 1 - 1 = 738,945.
    int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
    return n * kTicksPerDay;
}

int64_t TimeToTicks(int hour, int minute, int second) {
    return (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
}

struct DateParts {
    int year, month, day, dayOfYear;
};

// Splits the day number into 400-, 100-, 4- and 1-year cycles; the last year of each cycle
// is the one that may be long.
DateParts SplitDate(int64_t ticks) {
    int64_t n = ticks / kTicksPerDay;
    int64_t y400 = n / kDaysPer400Years;
    n -= y400 * kDaysPer400Years;
    int64_t y100 = n / kDaysPer100Years;
    // The last day of a 400-year cycle, such as 2000-12-31, has n = 146,096, which divides to 4
    // because the final century is a day longer. It belongs to the fourth century, index 3.
    if (y100 == 4) y100 = 3;
    n -= y100 * kDaysPer100Years;
    int64_t y4 = n / kDaysPer4Years;
    n -= y4 * kDaysPer4Years;
    int64_t y1 = n / 365;
    // The same correction for the last day of a leap year: 2024-12-31 has n = 1,460 in its 4-year
    // cycle, and 1,460 / 365 is 4.
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    int year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int* days = LeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // Dividing by 32 gives a first guess that is at or before the right month, because no month is
    // longer than 31 days; the loop then moves forward. In a common year 1 March has n = 59, so
    // the guess is 2, and 59 >= days[2] moves it to 3.
    int month = static_cast<int>(n >> 5) + 1;
    while (n >= days[month]) ++month;
    return {year, month, static_cast<int>(n - days[month - 1] + 1), static_cast<int>(n + 1)};
}

// C++ division rounds toward zero, which would put a moment just before 1970 into second 0. This
// rounds down, so FloorDiv(-1, 10) is -1.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void AppendNumber(std::string& out, int64_t value, int minDigits) {
    char buffer[24];
    int len = 0;
    // Negating as unsigned also works for the lowest int64_t, whose magnitude does not fit the
    // signed type.
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // The digits are produced lowest first and copied out backwards below. The do loop makes sure
    // that 0 still writes one digit.
    do {
        buffer[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (len < minDigits) buffer[len++] = '0';
    if (value < 0) out.push_back('-');
    while (len > 0) out.push_back(buffer[--len]);
}

// A cast can put any number into the enum, so the value is checked before it is kept as kind bits.
void CheckKind(DateTimeKind kind) {
    if (kind != DateTimeKind::Unspecified && kind != DateTimeKind::Utc && kind != DateTimeKind::Local)
        throw std::out_of_range("DateTime: invalid DateTimeKind");
}

// Rounds to the nearest tick, halves away from zero: 1.5 seconds become 15,000,000 ticks.
TimeSpan FromDouble(double value, double ticksPerUnit) {
    double ticks = std::round(value * ticksPerUnit);
    constexpr double kTwo63 = 9223372036854775808.0;
    // 2^63 is what MaxValue's own total reads back as, so let it through.
    if (ticks == kTwo63) return TimeSpan::MaxValue;
    // Written as a negated test so that NaN, for which every comparison is false, throws too. The
    // lower bound is included because -2^63 is a valid int64_t.
    if (!(ticks >= -kTwo63 && ticks < kTwo63)) throw std::overflow_error("TimeSpan overflowed because the duration is too long");
    return TimeSpan(static_cast<int64_t>(ticks));
}

// --- time zone -------------------------------------------------------------------------------

struct ZoneAt {
    int64_t offset = 0;  // seconds east of UTC
    bool daylight = false;
};

ZoneAt ZoneAtUtc(int64_t unixSeconds) {
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm parts {};
    // When the system cannot convert the time, the default result treats the zone as UTC without
    // daylight time.
    if (!localtime_r(&t, &parts)) return {};
    return {static_cast<int64_t>(parts.tm_gmtoff), parts.tm_isdst > 0};
}

struct LocalResolution {
    int64_t offset = 0;       // the reading used by default
    int64_t otherOffset = 0;  // the daylight reading of a repeated local time
    bool repeated = false;
};

// Finds the offset(s) that map some UTC instant onto the local wall time `local` (seconds
// since 1970 on the local clock). Offsets stay within a day, so the instants a day either
// side are on either side of any clock change that matters.
LocalResolution ResolveLocal(int64_t local) {
    // `local` is used here as though it were UTC. The error is smaller than the day added or
    // subtracted, so the two samples bracket the true instant.
    ZoneAt early = ZoneAtUtc(local - 86'400);
    ZoneAt late = ZoneAtUtc(local + 86'400);
    if (early.offset == late.offset) return {early.offset, early.offset, false};
    // An offset fits if the instant it leads to really has that offset. When clocks go back from
    // UTC+2 to UTC+1 at 01:00 UTC, local 02:30 means 00:30 UTC or 01:30 UTC, and both fit. When
    // they go forward from UTC+1 to UTC+2 at 01:00 UTC, neither reading of 02:30 fits.
    bool earlyFits = ZoneAtUtc(local - early.offset).offset == early.offset;
    bool lateFits = ZoneAtUtc(local - late.offset).offset == late.offset;
    if (earlyFits && lateFits) {
        // A repeated hour reads as standard time.
        bool preferEarly = !early.daylight && late.daylight;
        // The offset not chosen is returned as well, so that ToUniversalTime can use it for a time
        // marked as the other pass.
        return preferEarly ? LocalResolution{early.offset, late.offset, true}
                           : LocalResolution{late.offset, early.offset, true};
    }
    if (earlyFits) return {early.offset, early.offset, false};
    if (lateFits) return {late.offset, late.offset, false};
    // Skipped by a clock change: read it with the offset in force before the change
    // (standard time when clocks go forward).
    return {early.offset, early.offset, false};
}

// --- text ------------------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // The result views the caller's characters; nothing is copied.
    return text;
}

// A forward-only reader for the two TryParse functions. Take and TakeWord leave the position alone
// when they fail, but a failed Number may already have moved it, so callers give up after that
// instead of trying another form.
struct Cursor {
    std::string_view text;
    size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    bool Take(char c) {
        // Peek gives '\0' at the end, so the end is tested as well: otherwise a '\0' could be
        // taken there and pos would run past the text.
        if (Peek() != c || AtEnd()) return false;
        ++pos;
        return true;
    }
    // A whole run of digits whose length is within [minDigits, maxDigits] (at most 9).
    bool Number(int minDigits, int maxDigits, int& value, int* digits = nullptr) {
        size_t start = pos;
        int64_t v = 0;
        // The loop reads one digit beyond the maximum on purpose. "12345" with a limit of 4 then
        // fails on its count, where stopping at 4 would accept 1234 and leave the 5 behind. The
        // 64-bit sum has room for that extra digit.
        while (!AtEnd() && IsDigit(text[pos]) && static_cast<int>(pos - start) <= maxDigits) {
            v = v * 10 + (text[pos] - '0');
            ++pos;
        }
        int count = static_cast<int>(pos - start);
        if (count < minDigits || count > maxDigits) return false;
        value = static_cast<int>(v);
        if (digits) *digits = count;
        return true;
    }
    // True only if at least one blank was passed, which lets callers use it as a required
    // separator.
    bool Blanks() {
        size_t start = pos;
        while (!AtEnd() && IsBlank(text[pos])) ++pos;
        return pos > start;
    }
    // `word` must be given in upper case: only the text's letters are folded, so "pm" and "Pm"
    // both match "PM".
    bool TakeWord(std::string_view word) {
        if (text.size() - pos < word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i) {
            char c = text[pos + i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != word[i]) return false;
        }
        pos += word.size();
        return true;
    }
};

// Scales a fraction by its number of written digits, which keeps leading zeros meaningful: ".5" is
// (5, 1) and gives 5,000,000 ticks, ".05" is (5, 2) and gives 500,000.
int64_t FractionTicks(int value, int digits) {
    int64_t ticks = value;
    for (int i = digits; i < 7; ++i) ticks *= 10;
    return ticks;
}

// -1 means the clock runs on system time; 0 or more is the tick count that UtcNow returns. Valid
// dates have no negative ticks, so the two cannot be confused.
std::atomic<int64_t> gFrozenTicks{-1};
// While the clock follows the frames: its ticks at the engine's real time 0, else -1.
std::atomic<int64_t> gFollowBase{-1};

int64_t SecondsToTicks(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1e7)); }

}  // namespace

// --- TimeSpan --------------------------------------------------------------------------------

TimeSpan::TimeSpan(int hours, int minutes, int seconds) {
    // The parts need not be in their usual ranges: 90 minutes are an hour and a half, and 1 hour
    // with -30 minutes is half an hour. Widening to 64 bits first keeps the sum from overflowing,
    // and the limit is tested before the multiplication.
    int64_t total = static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds;
    if (total > INT64_MAX / TicksPerSecond || total < INT64_MIN / TicksPerSecond)
        throw std::out_of_range("TimeSpan overflowed because the duration is too long");
    ticks_ = total * TicksPerSecond;
}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    // Even the largest int of days is only about 1.9e17 milliseconds, so this sum fits in 64 bits
    // and just the conversion to ticks needs a check.
    int64_t totalMs = (static_cast<int64_t>(days) * 86'400 + static_cast<int64_t>(hours) * 3600 +
                       static_cast<int64_t>(minutes) * 60 + seconds) * 1000 + milliseconds;
    if (totalMs > INT64_MAX / TicksPerMillisecond || totalMs < INT64_MIN / TicksPerMillisecond)
        throw std::out_of_range("TimeSpan overflowed because the duration is too long");
    ticks_ = totalMs * TicksPerMillisecond;
}

TimeSpan TimeSpan::FromDays(double value) { return FromDouble(value, static_cast<double>(TicksPerDay)); }
TimeSpan TimeSpan::FromHours(double value) { return FromDouble(value, static_cast<double>(TicksPerHour)); }
TimeSpan TimeSpan::FromMinutes(double value) { return FromDouble(value, static_cast<double>(TicksPerMinute)); }
TimeSpan TimeSpan::FromSeconds(double value) { return FromDouble(value, static_cast<double>(TicksPerSecond)); }
TimeSpan TimeSpan::FromMilliseconds(double value) { return FromDouble(value, static_cast<double>(TicksPerMillisecond)); }

TimeSpan TimeSpan::Duration() const {
    // The lowest value has no positive counterpart in 64 bits, and negating it would be undefined
    // behaviour. Negate refuses it for the same reason.
    if (ticks_ == INT64_MIN) throw std::overflow_error("The duration cannot be returned for TimeSpan.MinValue");
    return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
}

TimeSpan TimeSpan::Negate() const {
    if (ticks_ == INT64_MIN) throw std::overflow_error("The negated value of TimeSpan.MinValue is out of range");
    return TimeSpan(-ticks_);
}

TimeSpan operator+(TimeSpan a, TimeSpan b) {
    int64_t result;
    // The builtin reports overflow through its return value; testing a plain signed sum afterwards
    // would come too late, as the overflow itself is undefined.
    if (__builtin_add_overflow(a.ticks_, b.ticks_, &result)) throw std::overflow_error("TimeSpan overflowed because the duration is too long");
    return TimeSpan(result);
}

TimeSpan operator-(TimeSpan a, TimeSpan b) {
    int64_t result;
    if (__builtin_sub_overflow(a.ticks_, b.ticks_, &result)) throw std::overflow_error("TimeSpan overflowed because the duration is too long");
    return TimeSpan(result);
}

// Writes [-][days.]hh:mm:ss[.fffffff]. Days and fraction appear only when they are not zero, so
// minus 26 hours reads "-1.02:00:00" and 1.5 seconds "00:00:01.5000000".
std::string TimeSpan::ToString() const {
    std::string out;
    uint64_t magnitude = static_cast<uint64_t>(ticks_);
    if (ticks_ < 0) {
        out.push_back('-');
        // Subtracting from 0 in unsigned arithmetic gives the right magnitude for the lowest value
        // too.
        magnitude = 0 - magnitude;
    }
    uint64_t days = magnitude / TicksPerDay;
    uint64_t time = magnitude % TicksPerDay;
    if (days != 0) {
        AppendNumber(out, static_cast<int64_t>(days), 1);
        out.push_back('.');
    }
    AppendNumber(out, static_cast<int64_t>(time / TicksPerHour), 2);
    out.push_back(':');
    AppendNumber(out, static_cast<int64_t>(time / TicksPerMinute % 60), 2);
    out.push_back(':');
    AppendNumber(out, static_cast<int64_t>(time / TicksPerSecond % 60), 2);
    if (uint64_t fraction = time % TicksPerSecond; fraction != 0) {
        out.push_back('.');
        AppendNumber(out, static_cast<int64_t>(fraction), 7);
    }
    return out;
}

// Accepts days alone, or [days.]hours:minutes[:seconds[.fraction]], with blanks around it and a
// leading minus. What the first number means is known only from the character after it: "5" is
// five days, "5:00" five hours and "5.03:00" five days and three hours.
bool TimeSpan::TryParse(std::string_view text, TimeSpan& out) {
    Cursor c{Trim(text)};
    bool negative = c.Take('-');
    int first = 0, days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0, fractionDigits = 0;
    // Days fit in eight digits (MaxValue has 10675199).
    if (!c.Number(1, 8, first)) return false;
    if (c.AtEnd()) {
        days = first;
    } else {
        if (c.Take('.')) {
            days = first;
            if (!c.Number(1, 2, hours)) return false;
        } else {
            hours = first;
        }
        if (!c.Take(':') || !c.Number(1, 2, minutes)) return false;
        if (c.Take(':')) {
            if (!c.Number(1, 2, seconds)) return false;
            // A dot must be followed by one to seven digits, so "1:00:00." is refused.
            if (c.Take('.') && !c.Number(1, 7, fraction, &fractionDigits)) return false;
        }
        // An hour of 24 or more is not carried into days: "24:00" fails, and a full day has to be
        // written "1" or "1.00:00".
        if (!c.AtEnd() || hours > 23 || minutes > 59 || seconds > 59) return false;
    }
    uint64_t magnitude = 0;
    // With days limited to 10,675,199 the unsigned sum below cannot wrap, so the exact limit can
    // be tested on the total.
    if (days > INT64_MAX / TicksPerDay) return false;
    magnitude = static_cast<uint64_t>(days) * TicksPerDay + static_cast<uint64_t>(hours) * TicksPerHour +
                static_cast<uint64_t>(minutes) * TicksPerMinute + static_cast<uint64_t>(seconds) * TicksPerSecond +
                static_cast<uint64_t>(FractionTicks(fraction, fractionDigits));
    // The negative side reaches one tick further than the positive side, which lets the text of
    // MinValue parse.
    uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX);
    if (magnitude > limit) return false;
    out = TimeSpan(negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude));
    return true;
}

// --- DateTime --------------------------------------------------------------------------------

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks_(ticks), kindBits_(static_cast<uint8_t>(kind)) {
    if (ticks < 0 || ticks > kMaxTicks) throw std::out_of_range("DateTime: ticks out of range");
    CheckKind(kind);
}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind) : DateTime(year, month, day, 0, 0, 0, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind) {
    // The checks come first because DateToTicks indexes a table by month and relies on a valid
    // date. The constructors taking fewer parts all end up here.
    if (!ValidDate(year, month, day)) throw std::out_of_range("DateTime: year, month or day out of range");
    if (!ValidTime(hour, minute, second) || millisecond < 0 || millisecond > 999)
        throw std::out_of_range("DateTime: hour, minute, second or millisecond out of range");
    CheckKind(kind);
    ticks_ = DateToTicks(year, month, day) + TimeToTicks(hour, minute, second) +
             static_cast<int64_t>(millisecond) * TimeSpan::TicksPerMillisecond;
    kindBits_ = static_cast<uint8_t>(kind);
}

DateTime DateTime::Now() { return Clock::Now(); }
DateTime DateTime::UtcNow() { return Clock::UtcNow(); }
DateTime DateTime::Today() { return Clock::Today(); }

bool DateTime::IsLeapYear(int year) {
    if (year < 1 || year > 9999) throw std::out_of_range("DateTime: year out of range");
    return LeapYear(year);
}

int DateTime::DaysInMonth(int year, int month) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) throw std::out_of_range("DateTime: year or month out of range");
    return MonthLength(year, month);
}

// Changes only the label: the ticks stay as they are and no zone conversion takes place. A mark
// for the second reading of a repeated hour is dropped.
DateTime DateTime::SpecifyKind(DateTime value, DateTimeKind kind) {
    CheckKind(kind);
    return DateTime(value.ticks_, static_cast<uint8_t>(kind), RawTag{});
}

// Each of these getters splits the tick count again. Code that needs several parts calls SplitDate
// once, as ToString and AddMonths do.
int DateTime::Year() const { return SplitDate(ticks_).year; }
int DateTime::Month() const { return SplitDate(ticks_).month; }
int DateTime::Day() const { return SplitDate(ticks_).day; }
int DateTime::DayOfYear() const { return SplitDate(ticks_).dayOfYear; }

// 0001-01-01 was a Monday.
engine::DayOfWeek DateTime::DayOfWeek() const {
    // Day 0 therefore maps to 1, with Sunday as 0, the order of kDayNames. For 2024-03-01, day
    // 738,945, (738,945 + 1) % 7 is 5, a Friday.
    return static_cast<engine::DayOfWeek>((ticks_ / kTicksPerDay + 1) % 7);
}

// Cuts off the time of day and keeps the kind bits.
DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % kTicksPerDay, kindBits_, RawTag{}); }

DateTime DateTime::Add(TimeSpan value) const { return AddTicks(value.Ticks()); }

DateTime DateTime::AddTicks(int64_t value) const {
    // The limits are moved to the other side of the comparison, because ticks_ + value could
    // overflow before it was tested. With ticks_ in 0..kMaxTicks neither subtraction can.
    if (value > kMaxTicks - ticks_ || value < -ticks_) throw std::out_of_range("DateTime: the result is out of range");
    return DateTime(ticks_ + value, kindBits_, RawTag{});
}

DateTime operator-(DateTime a, TimeSpan b) {
    int64_t value = b.Ticks();
    // The subtraction has its own bounds instead of calling AddTicks(-value), since the lowest
    // TimeSpan cannot be negated.
    if (value < a.ticks_ - kMaxTicks || value > a.ticks_) throw std::out_of_range("DateTime: the result is out of range");
    return DateTime(a.ticks_ - value, a.kindBits_, DateTime::RawTag{});
}

namespace {
DateTime AddScaled(const DateTime& time, double value, int64_t millisPerUnit) {
    // Adding half a millisecond away from zero makes the cast below round to the nearest: 0.0016
    // seconds give 1.6 + 0.5 = 2.1, so 2 ms, and -0.0016 gives -2 ms. Finer parts of the argument
    // are lost; AddTicks keeps them.
    double millis = value * static_cast<double>(millisPerUnit) + (value >= 0 ? 0.5 : -0.5);
    // The negated test also catches NaN, and it keeps the later cast and multiplication within 64
    // bits.
    if (!(millis > -static_cast<double>(kMaxMillis) && millis < static_cast<double>(kMaxMillis)))
        throw std::out_of_range("DateTime: the added value is out of range");
    return time.AddTicks(static_cast<int64_t>(millis) * TimeSpan::TicksPerMillisecond);
}
}  // namespace

DateTime DateTime::AddMilliseconds(double value) const { return AddScaled(*this, value, 1); }
DateTime DateTime::AddSeconds(double value) const { return AddScaled(*this, value, 1000); }
DateTime DateTime::AddMinutes(double value) const { return AddScaled(*this, value, 60'000); }
DateTime DateTime::AddHours(double value) const { return AddScaled(*this, value, 3'600'000); }
DateTime DateTime::AddDays(double value) const { return AddScaled(*this, value, 86'400'000); }

DateTime DateTime::AddMonths(int months) const {
    // 120,000 months are 10,000 years, more than the calendar spans. The bound also keeps the
    // index below from overflowing.
    if (months < -120'000 || months > 120'000) throw std::out_of_range("DateTime: months out of range");
    DateParts d = SplitDate(ticks_);
    // Months counted from 0, starting at January of the present year; negative values lie in
    // earlier years.
    int index = d.month - 1 + months;
    int year = d.year, month;
    if (index >= 0) {
        month = index % 12 + 1;
        year += index / 12;
    } else {
        // Division and remainder round toward zero, so negative indexes need shifting. One month
        // before January has index -1, giving month 12 + 0 = 12 and year -12 / 12 = -1; index -12
        // gives month 12 - 11 = 1 and year -23 / 12 = -1.
        month = 12 + (index + 1) % 12;
        year += (index - 11) / 12;
    }
    if (year < 1 || year > 9999) throw std::out_of_range("DateTime: the result is out of range");
    // A day the target month lacks becomes its last day: 31 January 2024 plus one month is 29
    // February. Going back a month then gives 29 January, not the 31st.
    int day = std::min(d.day, MonthLength(year, month));
    return DateTime(DateToTicks(year, month, day) + ticks_ % kTicksPerDay, kindBits_, RawTag{});
}

DateTime DateTime::AddYears(int years) const {
    // This bound matches the one in AddMonths and keeps years * 12 from overflowing. A 29 February
    // lands on the 28th when the new year is not a leap year.
    if (years < -10'000 || years > 10'000) throw std::out_of_range("DateTime: years out of range");
    return AddMonths(years * 12);
}

DateTime DateTime::FromBinaryRaw(uint64_t raw) {
    DateTime result;
    if (!TryFromBinaryRaw(raw, result)) throw std::out_of_range("DateTime: invalid binary date-time");
    return result;
}

bool DateTime::TryFromBinaryRaw(uint64_t raw, DateTime& out) {
    // The low 62 bits hold the ticks and the top two the kind bits. 62 bits can hold more than
    // kMaxTicks, hence the check.
    int64_t ticks = static_cast<int64_t>(raw & 0x3FFF'FFFF'FFFF'FFFFull);
    if (ticks > kMaxTicks) return false;
    out = DateTime(ticks, static_cast<uint8_t>(raw >> 62), RawTag{});
    return true;
}

DateTime DateTime::ToLocalTime() const {
    // Only a local time is returned as it is, so an unspecified one is treated as UTC here.
    if (Kind() == DateTimeKind::Local) return *this;
    tzset();  // pick up a changed TZ
    // Rounding down matters before 1970, where a part of a second would otherwise be counted in
    // the following second.
    int64_t utcSeconds = FloorDiv(ticks_ - kUnixEpochTicks, kTicksPerSecond);
    int64_t offset = ZoneAtUtc(utcSeconds).offset;
    int64_t local = ticks_ + offset * kTicksPerSecond;
    // Near the ends of the calendar the zone's offset can push the result outside it; the result
    // then stops at the limit instead of throwing.
    if (local > kMaxTicks) return DateTime(kMaxTicks, 2, RawTag{});
    if (local < 0) return DateTime(0, 2, RawTag{});
    // The offset is already known from the UTC side. The local time is resolved again only to
    // learn whether its default reading would lead back to the same offset.
    LocalResolution r = ResolveLocal(FloorDiv(local - kUnixEpochTicks, kTicksPerSecond));
    // Remember when this is the daylight pass through a repeated hour, so it converts back.
    uint8_t bits = r.repeated && r.offset != offset ? 3 : 2;
    return DateTime(local, bits, RawTag{});
}

DateTime DateTime::ToUniversalTime() const {
    // Only UTC is returned unchanged; an unspecified time is read as local, the opposite of
    // ToLocalTime.
    if (Kind() == DateTimeKind::Utc) return *this;
    tzset();
    LocalResolution r = ResolveLocal(FloorDiv(ticks_ - kUnixEpochTicks, kTicksPerSecond));
    // Kind bits 3 ask for the reading that is not the default, and they count only if the present
    // zone still repeats this local time.
    int64_t offset = kindBits_ == 3 && r.repeated ? r.otherOffset : r.offset;
    int64_t utc = ticks_ - offset * kTicksPerSecond;
    if (utc > kMaxTicks) return DateTime(kMaxTicks, 1, RawTag{});
    if (utc < 0) return DateTime(0, 1, RawTag{});
    return DateTime(utc, 1, RawTag{});
}

std::string DateTime::ToString() const { return ToString("MM/dd/yyyy HH:mm:ss"); }

std::string DateTime::ToIso8601() const {
    // Only UTC gets a suffix, so local and unspecified times look alike in this text.
    return ToString(Kind() == DateTimeKind::Utc ? "yyyy-MM-dd'T'HH:mm:ss.fffffff'Z'" : "yyyy-MM-dd'T'HH:mm:ss.fffffff");
}

// Each run of one repeated letter is a field whose length picks its form: "d" is 5, "dd" 05, "ddd"
// Fri and "dddd" Friday. Names are always English, whatever the system's locale.
std::string DateTime::ToString(std::string_view format) const {
    DateParts d = SplitDate(ticks_);
    int hour = Hour();
    std::string out;
    out.reserve(format.size() + 8);
    // There is no step in the loop header: `run` is how many format characters were used, and
    // quotes, backslashes and '%' replace it.
    for (size_t i = 0; i < format.size();) {
        char ch = format[i];
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == ch) ++run;
        int n = static_cast<int>(run);
        switch (ch) {
            case 'y':
                // One or two letters show the year within its century: 2005 is "5" with "y" and
                // "05" with "yy".
                if (n <= 2) AppendNumber(out, d.year % 100, n);
                else AppendNumber(out, d.year, n);
                break;
            case 'M':
                if (n <= 2) AppendNumber(out, d.month, n);
                else out += n == 3 ? std::string_view(kMonthNames[d.month - 1]).substr(0, 3) : kMonthNames[d.month - 1];
                break;
            case 'd':
                if (n <= 2) {
                    AppendNumber(out, d.day, n);
                } else {
                    const char* name = kDayNames[static_cast<int>(DayOfWeek())];
                    out += n == 3 ? std::string_view(name).substr(0, 3) : name;
                }
                break;
            // Twelve-hour clock: hours 0 and 12 both show as 12, and 13 as 1.
            case 'h': AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, std::min(n, 2)); break;
            case 'H': AppendNumber(out, hour, std::min(n, 2)); break;
            case 'm': AppendNumber(out, Minute(), std::min(n, 2)); break;
            case 's': AppendNumber(out, Second(), std::min(n, 2)); break;
            case 'f': {
                if (n > 7) throw std::invalid_argument("DateTime format: more than seven 'f'");
                int64_t fraction = ticks_ % kTicksPerSecond;
                // Digits beyond those asked for are cut off, not rounded, so a fraction of
                // .1239999 shows as 123 with "fff".
                for (int k = n; k < 7; ++k) fraction /= 10;
                AppendNumber(out, fraction, n);
                break;
            }
            case 't': {
                std::string_view designator = hour < 12 ? "AM" : "PM";
                out += n == 1 ? designator.substr(0, 1) : designator;
                break;
            }
            case '\'':
            case '"': {
                size_t j = i + 1;
                // Copies up to the same quote mark that opened the text, so the other kind can
                // stand inside it. A backslash takes the next character literally, even a closing
                // quote.
                for (;; ++j) {
                    if (j >= format.size()) throw std::invalid_argument("DateTime format: unclosed quote");
                    if (format[j] == ch) break;
                    if (format[j] == '\\') {
                        if (++j >= format.size()) throw std::invalid_argument("DateTime format: unclosed quote");
                    }
                    out.push_back(format[j]);
                }
                // Counts both quote marks and everything between them, including backslashes that
                // were not copied.
                run = j + 1 - i;
                break;
            }
            case '\\':
                if (i + 1 >= format.size()) throw std::invalid_argument("DateTime format: trailing backslash");
                out.push_back(format[i + 1]);
                run = 2;
                break;
            case '%':
                // "%d" is the day alone: a single letter on its own would read as a whole format.
                if (i + 1 >= format.size() || format[i + 1] == '%') throw std::invalid_argument("DateTime format: bad '%'");
                // The single letter is formatted by a nested call and its output appended; the
                // letter after '%' is thus a field by itself even when the same letter follows.
                out += ToString(format.substr(i + 1, 1));
                run = 2;
                break;
            default:
                // Any other character, such as a separator, is copied as often as it appears.
                out.append(run, ch);
                break;
        }
        i += run;
    }
    return out;
}

// Reads two layouts: yyyy-MM-dd with an optional T time, fraction and Z, and MM/dd/yyyy with an
// optional time and AM or PM.
bool DateTime::TryParse(std::string_view text, DateTime& out) {
    Cursor c{Trim(text)};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0, fractionDigits = 0;
    int leadDigits = 0;
    uint8_t kind = 0;
    // The first number goes into `month` for now; four digits followed by '-' show that it was the
    // year.
    if (!c.Number(1, 4, month, &leadDigits)) return false;
    if (leadDigits == 4 && c.Peek() == '-') {
        year = month;
        c.Take('-');
        if (!c.Number(2, 2, month) || !c.Take('-') || !c.Number(2, 2, day)) return false;
        if (c.Take('T')) {
            if (!c.Number(2, 2, hour) || !c.Take(':') || !c.Number(2, 2, minute) || !c.Take(':') || !c.Number(2, 2, second))
                return false;
            if (c.Take('.') && !c.Number(1, 7, fraction, &fractionDigits)) return false;
            // Kind bits 1 are the same mark ToUniversalTime sets. Without the Z the bits stay 0,
            // and no zone is assumed.
            if (c.Take('Z')) kind = 1;
        }
    } else {
        if (leadDigits > 2 || !c.Take('/') || !c.Number(1, 2, day) || !c.Take('/') || !c.Number(4, 4, year)) return false;
        if (c.Blanks()) {
            if (!c.Number(1, 2, hour) || !c.Take(':') || !c.Number(2, 2, minute) || !c.Take(':') || !c.Number(2, 2, second))
                return false;
            // Blanks at the end were trimmed before, so a blank here means that AM or PM has to
            // follow.
            if (c.Blanks()) {
                bool pm = false;
                if (c.TakeWord("PM")) pm = true;
                else if (!c.TakeWord("AM")) return false;
                if (hour < 1 || hour > 12) return false;
                // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM becomes
                // 0, 12 PM 12 and 3 PM 15.
                hour = hour % 12 + (pm ? 12 : 0);
            }
        }
    }
    // Text left over fails the parse, and the date is validated before DateToTicks uses its month
    // as an index.
    if (!c.AtEnd() || !ValidDate(year, month, day) || !ValidTime(hour, minute, second)) return false;
    int64_t ticks = DateToTicks(year, month, day) + TimeToTicks(hour, minute, second) + FractionTicks(fraction, fractionDigits);
    out = DateTime(ticks, kind, RawTag{});
    return true;
}

// --- Clock -----------------------------------------------------------------------------------

DateTime Clock::UtcNow() {
    int64_t frozen = gFrozenTicks.load(std::memory_order_acquire);
    if (frozen >= 0) return DateTime(frozen, DateTimeKind::Utc);
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    // system_clock counts from 1970, so the epoch's ticks are added to reach the count from year
    // 1.
    auto sinceEpoch = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return DateTime(sinceEpoch.count() + kUnixEpochTicks, DateTimeKind::Utc);
}

DateTime Clock::Now() { return UtcNow().ToLocalTime(); }
DateTime Clock::Today() { return Now().Date(); }

void Clock::SetUtcNow(DateTime now) {
    // Only a local time is converted; an unspecified one is taken as UTC.
    DateTime utc = now.Kind() == DateTimeKind::Local ? now.ToUniversalTime() : now;
    // Ends following, so that the next OnFrameTime finds no base and leaves the fixed time alone.
    gFollowBase.store(-1, std::memory_order_release);
    gFrozenTicks.store(utc.Ticks(), std::memory_order_release);
}

void Clock::FollowFrameTime(DateTime startUtc) {
    DateTime utc = startUtc.Kind() == DateTimeKind::Local ? startUtc.ToUniversalTime() : startUtc;
    // The base is where the clock would have stood at real time 0. Started 10 seconds into the
    // run, it lies 10 seconds before startUtc, so at 12 seconds the clock reads startUtc plus 2.
    gFollowBase.store(utc.Ticks() - SecondsToTicks(Time::realtimeSinceStartupAsDouble()), std::memory_order_release);
    gFrozenTicks.store(utc.Ticks(), std::memory_order_release);
}

bool Clock::IsFollowingFrameTime() { return gFollowBase.load(std::memory_order_acquire) >= 0; }

void Clock::OnFrameTime(double seconds) {
    const int64_t base = gFollowBase.load(std::memory_order_acquire);
    // Each frame computes the time afresh from the base, so rounding to ticks does not add up over
    // many frames. A clock that is not following is left alone.
    if (base >= 0) gFrozenTicks.store(base + SecondsToTicks(seconds), std::memory_order_release);
}

void Clock::Advance(TimeSpan delta) {
    int64_t current = gFrozenTicks.load(std::memory_order_acquire);
    for (;;) {
        if (current < 0) {
            Debug::LogWarning("Clock.Advance ignored: the clock runs on system time.");
            return;
        }
        // A result outside the calendar throws here, before anything has been stored.
        int64_t next = DateTime(current, DateTimeKind::Utc).Add(delta).Ticks();
        // A failed exchange reloads `current`, and the loop works from that value, so a change
        // made by another thread meanwhile is not overwritten. It also checks again for -1, as the
        // clock may have gone back to system time.
        if (gFrozenTicks.compare_exchange_weak(current, next, std::memory_order_acq_rel)) {
            // A followed clock keeps the jump.
            if (int64_t base = gFollowBase.load(std::memory_order_acquire); base >= 0)
                gFollowBase.store(base + delta.Ticks(), std::memory_order_release);
            return;
        }
    }
}

void Clock::UseSystemTime() {
    gFollowBase.store(-1, std::memory_order_release);
    gFrozenTicks.store(-1, std::memory_order_release);
}
bool Clock::IsFrozen() { return gFrozenTicks.load(std::memory_order_acquire) >= 0; }
int64_t Clock::State() { return gFrozenTicks.load(std::memory_order_acquire); }
// Takes a value from State(), where -1 puts system time back.
void Clock::Restore(int64_t state) { gFrozenTicks.store(state, std::memory_order_release); }

// The earlier state is saved by the initializer before the body freezes the clock. Nested scopes
// must end in reverse order, or an outer time would be restored too soon.
ScopedClock::ScopedClock(DateTime utcNow) : previous_(Clock::State()) { Clock::SetUtcNow(utcNow); }
ScopedClock::~ScopedClock() { Clock::Restore(previous_); }

std::ostream& operator<<(std::ostream& os, TimeSpan value) { return os << value.ToString(); }

// Utc already shows as the trailing Z.
std::ostream& operator<<(std::ostream& os, DateTime value) {
    // ISO text does not tell local from unspecified, so local times are marked here.
    return os << value.ToIso8601() << (value.Kind() == DateTimeKind::Local ? " (local)" : "");
}

}  // namespace engine

namespace engine {
namespace {
// A clock frozen by one run (or test) must not leak into the next engine.
ResetHook g_resetClock{[] { Clock::UseSystemTime(); }};
}  // namespace
}  // namespace engine
