/*
 * Checks date, time-span and clock behaviour through tables of inputs with known answers, working
 * from plain values up to running clocks. Calendar, arithmetic, text and binary cases use fixed
 * ticks of 100 nanoseconds and touch no shared state. Because DateTime equality ignores the kind,
 * cases that care about it compare Ticks and Kind separately. The time-zone cases run under a
 * fixture that replaces the process's TZ variable and restores it afterwards. The clock fixture
 * builds on that one and also puts the process-wide Clock back on system time before and after a
 * test, since frozen, followed and system modes would otherwise leak between tests.
 */
#include "engine/core/DateTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// The last tick of year 9999. Years 1 to 9999 hold 3,652,059 days of 864,000,000,000 ticks, and
// counting starts at 0, so the top value is that product minus one.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

// --- calendar ---------------------------------------------------------------------------------

struct CalendarCase {
    // Also the expected results when the same date is read back from ticks, so one row serves both
    // directions.
    int year, month, day, hour, minute, second, millisecond;
    int64_t ticks;
    DayOfWeek dayOfWeek;
    int dayOfYear;
    // Expected default ToString() output and the trace label. It stops at whole seconds, so the
    // row with 999 milliseconds still ends in 23:59:59.
    const char* text;
};

// Ticks as the save data's runtime prints them for these dates.
const CalendarCase kCalendar[] = {
    {1, 1, 1, 0, 0, 0, 0, 0, DayOfWeek::Monday, 1, "01/01/0001 00:00:00"},
    {1, 12, 31, 0, 0, 0, 0, 314'496'000'000'000, DayOfWeek::Monday, 365, "12/31/0001 00:00:00"},
    {1900, 2, 28, 0, 0, 0, 0, 599'316'192'000'000'000, DayOfWeek::Wednesday, 59, "02/28/1900 00:00:00"},
    {1900, 3, 1, 0, 0, 0, 0, 599'317'056'000'000'000, DayOfWeek::Thursday, 60, "03/01/1900 00:00:00"},
    {1970, 1, 1, 0, 0, 0, 0, 621'355'968'000'000'000, DayOfWeek::Thursday, 1, "01/01/1970 00:00:00"},
    {2000, 2, 29, 12, 0, 0, 0, 630'874'224'000'000'000, DayOfWeek::Tuesday, 60, "02/29/2000 12:00:00"},
    {2000, 12, 31, 6, 30, 0, 0, 631'138'410'000'000'000, DayOfWeek::Sunday, 366, "12/31/2000 06:30:00"},
    {2024, 12, 31, 23, 59, 59, 999, 638'712'863'999'990'000, DayOfWeek::Tuesday, 366, "12/31/2024 23:59:59"},
    {2025, 6, 1, 8, 0, 0, 0, 638'843'616'000'000'000, DayOfWeek::Sunday, 152, "06/01/2025 08:00:00"},
    {2026, 7, 17, 22, 14, 21, 0, 639'199'232'610'000'000, DayOfWeek::Friday, 198, "07/17/2026 22:14:21"},
    {2026, 9, 26, 11, 48, 58, 0, 639'260'201'380'000'000, DayOfWeek::Saturday, 269, "09/26/2026 11:48:58"},
    {2026, 5, 15, 21, 26, 0, 0, 639'144'771'600'000'000, DayOfWeek::Friday, 135, "05/15/2026 21:26:00"},
    {2031, 12, 31, 23, 59, 58, 0, 640'921'247'980'000'000, DayOfWeek::Wednesday, 365, "12/31/2031 23:59:58"},
    {9999, 12, 31, 23, 59, 59, 999, 3'155'378'975'999'990'000, DayOfWeek::Friday, 365, "12/31/9999 23:59:59"},
};

// Building from components and reading from ticks are checked against the table independently, so
// two errors that cancel each other in a round trip would still show. The rows around February
// cover the century rule: 1900-03-01 is day 60 because 1900 has no leap day, while in 2000 day 60
// is still February 29.
TEST(DateTimeCalendar, ComponentsAndTicksAgreeBothWays) {
    for (const auto& c : kCalendar) {
        SCOPED_TRACE(c.text);
        DateTime built(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
        EXPECT_EQ(built.Ticks(), c.ticks);

        DateTime read(c.ticks);
        EXPECT_EQ(read.Year(), c.year);
        EXPECT_EQ(read.Month(), c.month);
        EXPECT_EQ(read.Day(), c.day);
        EXPECT_EQ(read.Hour(), c.hour);
        EXPECT_EQ(read.Minute(), c.minute);
        EXPECT_EQ(read.Second(), c.second);
        EXPECT_EQ(read.Millisecond(), c.millisecond);
        EXPECT_EQ(read.DayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(read.DayOfYear(), c.dayOfYear);
        EXPECT_EQ(read.ToString(), c.text);
        // Date() must drop the whole time of day, and TimeOfDay() must return exactly what was
        // dropped.
        EXPECT_EQ(read.Date(), DateTime(c.year, c.month, c.day));
        EXPECT_EQ(read.TimeOfDay(), TimeSpan(0, c.hour, c.minute, c.second, c.millisecond));
    }
}

TEST(DateTimeCalendar, ConstantsAndSubMillisecondTicks) {
    EXPECT_EQ(DateTime::MinValue.Ticks(), 0);
    EXPECT_EQ(DateTime::MaxValue.Ticks(), kMaxTicks);
    // The ISO form prints seven fraction digits, one per power of ten down to a single tick, so
    // the last tick of the range is visible in full.
    EXPECT_EQ(DateTime::MaxValue.ToIso8601(), "9999-12-31T23:59:59.9999999");
    EXPECT_EQ(DateTime::UnixEpoch, DateTime(1970, 1, 1));
    EXPECT_EQ(DateTime::UnixEpoch.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime().Ticks(), 0);

    // The fixture's limited-offer times carry ticks below a millisecond.
    DateTime limited(639'335'690'783'704'776);
    // The ticks modulo 10,000,000 are 3,704,776, which is the fraction .3704776. Millisecond()
    // cuts this to 370 and does not round.
    EXPECT_EQ(limited.ToIso8601(), "2026-12-22T20:44:38.3704776");
    EXPECT_EQ(limited.Millisecond(), 370);
    // Here the remainder is only 7,014 ticks, so the fraction needs its leading zeros: .0007014,
    // not .7014.
    EXPECT_EQ(DateTime(639'335'690'690'007'014).ToIso8601(), "2026-12-22T20:44:29.0007014");
}

// 1900 and 2100 divide by 100 but not by 400 and are common years; 2000 divides by 400 and is a
// leap year. Years outside 1 to 9999 and months outside 1 to 12 throw instead of giving an answer.
TEST(DateTimeCalendar, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_TRUE(DateTime::IsLeapYear(2024));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_FALSE(DateTime::IsLeapYear(2023));
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2100, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 12), 31);
    EXPECT_THROW(DateTime::IsLeapYear(0), std::out_of_range);
    EXPECT_THROW(DateTime::DaysInMonth(2023, 13), std::out_of_range);
    EXPECT_THROW(DateTime::DaysInMonth(10000, 1), std::out_of_range);
}

TEST(DateTimeCalendar, InvalidComponentsThrow) {
    struct Bad {
        int y, mo, d, h, mi, s, ms;
    };
    // Each row breaks one rule and keeps the other components valid, so a missing check can't hide
    // behind another one. Days are judged against their own month: 29 fails for February 2023 and
    // 31 fails for April.
    const Bad bad[] = {
        {2023, 2, 29, 0, 0, 0, 0}, {2024, 2, 30, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0, 0},  {2024, 13, 1, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0},  {0, 1, 1, 0, 0, 0, 0},
        {10000, 1, 1, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0},
        {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, 0, 0, -1, 0}, {2024, 1, 1, 0, 0, 0, -1},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(testing::Message() << b.y << "-" << b.mo << "-" << b.d << " " << b.h << ":" << b.mi << ":" << b.s << "." << b.ms);
        EXPECT_THROW(DateTime(b.y, b.mo, b.d, b.h, b.mi, b.s, b.ms), std::out_of_range);
    }
    // The tick constructor accepts 0 to kMaxTicks inclusive, so these two are the nearest values
    // on either side that must fail.
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    EXPECT_THROW(DateTime(kMaxTicks + 1), std::out_of_range);
    // 3 is no valid kind for this constructor, although FromBinaryRaw accepts the same number in
    // its top two bits and reads it as Local.
    EXPECT_THROW(DateTime(0, static_cast<DateTimeKind>(3)), std::out_of_range);
}

// --- arithmetic -------------------------------------------------------------------------------

TEST(DateTimeArithmetic, AddMonthsClampsToMonthEnd) {
    struct Case {
        DateTime from;
        int months;
        DateTime expected;
    };
    // The month moves first and the day is then cut to the new month's length. 2024-05-31 minus 13
    // months lands in April 2023, which has 30 days, so the result is the 30th. The last row spans
    // the range: 119,987 months after January of year 1 is December 9999.
    const Case cases[] = {
        {DateTime(2024, 1, 31), 1, DateTime(2024, 2, 29)},
        {DateTime(2023, 1, 31), 1, DateTime(2023, 2, 28)},
        {DateTime(2024, 3, 31), -1, DateTime(2024, 2, 29)},
        {DateTime(2024, 5, 31), -13, DateTime(2023, 4, 30)},
        {DateTime(2024, 1, 15), -1, DateTime(2023, 12, 15)},
        {DateTime(2024, 1, 15), -12, DateTime(2023, 1, 15)},
        {DateTime(2024, 12, 15), 1, DateTime(2025, 1, 15)},
        {DateTime(2024, 2, 29), 12, DateTime(2025, 2, 28)},
        {DateTime(2024, 2, 29), 48, DateTime(2028, 2, 29)},
        {DateTime(1, 1, 1), 9999 * 12 - 1, DateTime(9999, 12, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.months);
        EXPECT_EQ(c.from.AddMonths(c.months), c.expected);
    }
    // Time of day and kind survive.
    DateTime withTime = DateTime(2024, 1, 31, 13, 45, 10, 250, DateTimeKind::Utc).AddMonths(1);
    // This equality covers date and time only, so the kind needs the separate check that follows.
    EXPECT_EQ(withTime, DateTime(2024, 2, 29, 13, 45, 10, 250));
    EXPECT_EQ(withTime.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(-4), DateTime(2020, 2, 29));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));

    EXPECT_THROW(DateTime(1, 1, 1).AddMonths(-1), std::out_of_range);
    EXPECT_THROW(DateTime(9999, 12, 1).AddMonths(1), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 1, 1).AddYears(8000), std::out_of_range);
    // Counts at the limits of int must be refused as out of range. INT_MIN years times twelve does
    // not fit in an int, so the count has to be tested before it is turned into months in that
    // type.
    EXPECT_THROW(DateTime(2024, 1, 1).AddMonths(INT_MAX), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 1, 1).AddYears(INT_MIN), std::out_of_range);
}

// The adds that take a double round to whole milliseconds, halves away from zero: 0.5 ms becomes
// 10,000 ticks, -0.5 ms becomes -10,000, and 0.4 ms becomes nothing. AddTicks and TimeSpan
// operands are exact and skip this rounding.
TEST(DateTimeArithmetic, FractionalAddsRoundToMilliseconds) {
    DateTime start(2026, 7, 17, 22, 14, 21);
    struct Case {
        DateTime result;
        int64_t deltaTicks;
    };
    const Case cases[] = {
        {start.AddSeconds(1.5), 15'000'000},
        {start.AddMilliseconds(0.5), 10'000},
        {start.AddMilliseconds(-0.5), -10'000},
        {start.AddMilliseconds(0.4), 0},
        {start.AddSeconds(0.0004), 0},
        {start.AddMinutes(-2), -1'200'000'000},
        {start.AddHours(0.25), 9'000'000'000},
        {start.AddDays(-1.5), -1'296'000'000'000},
        {start.AddTicks(7), 7},
        {start.Add(TimeSpan(1, 0, 0, 0)), TimeSpan::TicksPerDay},
        {start + TimeSpan(0, 0, 1), TimeSpan::TicksPerSecond},
        {start - TimeSpan(0, 0, 1), -TimeSpan::TicksPerSecond},
    };
    // The rows hold finished results and no text, so the index is the label that identifies a
    // failing row.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].result.Ticks() - start.Ticks(), cases[i].deltaTicks);
    }
    EXPECT_EQ(DateTime(2026, 1, 1, DateTimeKind::Local).AddDays(1).Kind(), DateTimeKind::Local);
}

// Covers results one tick past either end, sums that don't fit in 64 bits, and doubles that are
// not finite. All of them must surface as out_of_range and not as a wrapped date.
TEST(DateTimeArithmetic, ResultsOutOfRangeThrow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(DateTime::MaxValue.AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue.AddTicks(-1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue - TimeSpan(1), std::out_of_range);
    EXPECT_THROW(DateTime::MaxValue + TimeSpan::MaxValue, std::out_of_range);
    // TimeSpan::MinValue has no positive counterpart, and negating it throws overflow_error.
    // Subtraction therefore can't be written as adding the negated span, or the wrong exception
    // type would come out here.
    EXPECT_THROW(DateTime::MaxValue - TimeSpan::MinValue, std::out_of_range);
    EXPECT_THROW(DateTime::MinValue + TimeSpan::MinValue, std::out_of_range);
    EXPECT_THROW(DateTime::MinValue.AddSeconds(nan), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue.AddDays(inf), std::out_of_range);
    // 3,652,059 days is the full length of the range, which lands one tick beyond MaxValue when
    // added to MinValue.
    EXPECT_THROW(DateTime::MinValue.AddDays(3'652'059.0), std::out_of_range);
    EXPECT_THROW(DateTime::MaxValue.AddMilliseconds(1), std::out_of_range);
    // Exactly reaching either end is fine.
    EXPECT_EQ(DateTime::MinValue + (DateTime::MaxValue - DateTime::MinValue), DateTime::MaxValue);
    EXPECT_EQ(DateTime::MaxValue - TimeSpan(kMaxTicks), DateTime::MinValue);
}

TEST(DateTimeArithmetic, DifferenceAndComparisonIgnoreKind) {
    DateTime utc(2026, 7, 17, 22, 0, 0, DateTimeKind::Utc);
    DateTime local(2026, 7, 17, 22, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(utc, local);
    EXPECT_EQ(DateTime(2026, 7, 18) - DateTime(2026, 7, 17, 12, 0, 0), TimeSpan(12, 0, 0));
    // Differences are signed, and the widest possible one still fits in a TimeSpan with room to
    // spare.
    EXPECT_EQ(DateTime::MinValue - DateTime::MaxValue, TimeSpan(-kMaxTicks));
    EXPECT_LT(DateTime(2026, 7, 17, DateTimeKind::Local), DateTime(2026, 7, 18, DateTimeKind::Unspecified));
    EXPECT_GT(DateTime(2026, 7, 18), DateTime(2026, 7, 17, 23, 59, 59, 999));

    // SpecifyKind only relabels the value. The ticks stay as they are, unlike the conversions
    // ToLocalTime and ToUniversalTime.
    DateTime specified = DateTime::SpecifyKind(utc, DateTimeKind::Local);
    EXPECT_EQ(specified.Kind(), DateTimeKind::Local);
    EXPECT_EQ(specified.Ticks(), utc.Ticks());
}

// --- TimeSpan ---------------------------------------------------------------------------------

struct SpanCase {
    TimeSpan span;
    // Components carry the sign of the span, so a negative span has no positive part among them.
    int days, hours, minutes, seconds, milliseconds;
    const char* text;
};

// Constructor arguments may exceed their unit or be negative and are carried over: 25 hours reads
// as 1 day 1 hour, and -90 minutes as -1 hour -30 minutes. The text shows one leading sign for the
// whole span. A single tick has zero in every component but still appears in the text as .0000001.
const SpanCase kSpans[] = {
    {TimeSpan::Zero, 0, 0, 0, 0, 0, "00:00:00"},
    {TimeSpan(1, 2, 3, 4, 5), 1, 2, 3, 4, 5, "1.02:03:04.0050000"},
    {TimeSpan(-1, -2, -3, -4, -5), -1, -2, -3, -4, -5, "-1.02:03:04.0050000"},
    {TimeSpan(25, 0, 0), 1, 1, 0, 0, 0, "1.01:00:00"},
    {TimeSpan(0, -90, 0), 0, -1, -30, 0, 0, "-01:30:00"},
    {TimeSpan(1), 0, 0, 0, 0, 0, "00:00:00.0000001"},
    {TimeSpan(-1), 0, 0, 0, 0, 0, "-00:00:00.0000001"},
    {TimeSpan(365, 23, 59, 59, 999), 365, 23, 59, 59, 999, "365.23:59:59.9990000"},
    {TimeSpan::MaxValue, 10675199, 2, 48, 5, 477, "10675199.02:48:05.4775807"},
    {TimeSpan::MinValue, -10675199, -2, -48, -5, -477, "-10675199.02:48:05.4775808"},
};

TEST(TimeSpanTest, ComponentsAndConstantText) {
    for (const auto& c : kSpans) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.span.Days(), c.days);
        EXPECT_EQ(c.span.Hours(), c.hours);
        EXPECT_EQ(c.span.Minutes(), c.minutes);
        EXPECT_EQ(c.span.Seconds(), c.seconds);
        EXPECT_EQ(c.span.Milliseconds(), c.milliseconds);
        EXPECT_EQ(c.span.ToString(), c.text);

        // Starts from a value that is in no row, so a parse that reports success without writing
        // its result is caught.
        TimeSpan parsed(12345);
        ASSERT_TRUE(TimeSpan::TryParse(c.text, parsed));
        EXPECT_EQ(parsed, c.span);
    }
    TimeSpan span(1, 12, 0, 0);
    // The Total functions express the whole span in one unit, while the component functions return
    // only that unit's share: this span totals 36 hours, although its hours component is 12.
    EXPECT_DOUBLE_EQ(span.TotalDays(), 1.5);
    EXPECT_DOUBLE_EQ(span.TotalHours(), 36.0);
    EXPECT_DOUBLE_EQ(span.TotalMinutes(), 2160.0);
    EXPECT_DOUBLE_EQ(span.TotalSeconds(), 129600.0);
    EXPECT_DOUBLE_EQ((-span).TotalMilliseconds(), -129600000.0);
}

// Spans made from doubles round to single ticks, finer than the millisecond rounding of the
// DateTime adds. 0.00005 ms is half a tick and becomes 1, or -1 when negative.
TEST(TimeSpanTest, FromDoubleRoundsToTicks) {
    EXPECT_EQ(TimeSpan::FromSeconds(0.1234567).Ticks(), 1'234'567);
    EXPECT_EQ(TimeSpan::FromMilliseconds(1.5).Ticks(), 15'000);
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.00005).Ticks(), 1);  // half a tick rounds away from zero
    EXPECT_EQ(TimeSpan::FromMilliseconds(-0.00005).Ticks(), -1);
    EXPECT_EQ(TimeSpan::FromDays(-0.5), TimeSpan(-12, 0, 0));
    EXPECT_EQ(TimeSpan::FromHours(1.5), TimeSpan(1, 30, 0));
    EXPECT_EQ(TimeSpan::FromMinutes(0.75), TimeSpan(0, 0, 45));
    EXPECT_EQ(TimeSpan::FromTicks(-42).Ticks(), -42);
    // A double can't hold 2^63 - 1; the nearest one is 2^63, a tick too many. Getting exactly
    // MaxValue back means the top end has to be clamped and not treated as an overflow.
    EXPECT_EQ(TimeSpan::FromDays(TimeSpan::MaxValue.TotalDays()), TimeSpan::MaxValue);

    // Failed conversions from double throw overflow_error here, whereas the DateTime adds throw
    // out_of_range for NaN and infinity.
    EXPECT_THROW(TimeSpan::FromMinutes(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);
    EXPECT_THROW(TimeSpan::FromSeconds(std::numeric_limits<double>::infinity()), std::overflow_error);
    EXPECT_THROW(TimeSpan::FromDays(1e10), std::overflow_error);
    EXPECT_THROW(TimeSpan::FromMilliseconds(-1e16), std::overflow_error);
}

TEST(TimeSpanTest, OverflowThrows) {
    EXPECT_THROW(TimeSpan::MaxValue + TimeSpan(1), std::overflow_error);
    EXPECT_THROW(TimeSpan::MinValue - TimeSpan(1), std::overflow_error);
    // The negative side reaches one tick further than the positive one, so MinValue can be neither
    // negated nor made absolute. MaxValue can be negated, as checked below.
    EXPECT_THROW(TimeSpan::MinValue.Negate(), std::overflow_error);
    EXPECT_THROW(-TimeSpan::MinValue, std::overflow_error);
    EXPECT_THROW(TimeSpan::MinValue.Duration(), std::overflow_error);
    // The component constructors report a span that is too large as out_of_range, while the
    // operators above use overflow_error. INT_MAX hours alone is about 7.7e19 ticks, past the
    // limit of roughly 9.2e18.
    EXPECT_THROW(TimeSpan(INT_MAX, INT_MAX, INT_MAX), std::out_of_range);
    EXPECT_THROW(TimeSpan(INT_MAX, 0, 0, 0, 0), std::out_of_range);

    EXPECT_EQ(TimeSpan(-5).Duration(), TimeSpan(5));
    EXPECT_EQ(TimeSpan::MaxValue.Negate().Ticks(), -INT64_MAX);
    EXPECT_EQ(TimeSpan::MaxValue + TimeSpan::MinValue, TimeSpan(-1));
    TimeSpan sum(0, 0, 30);
    sum += TimeSpan(0, 0, 45);
    sum -= TimeSpan(0, 0, 15);
    EXPECT_EQ(sum, TimeSpan(0, 1, 0));
    EXPECT_LT(TimeSpan(-1), TimeSpan::Zero);
}

TEST(TimeSpanTest, TryParseAcceptsOnlyTheConstantForm) {
    // A lone number means days, and two fields mean hours and minutes. The sign belongs to the
    // whole span, so "-0:00:01" is minus one second even though its hour field is zero.
    const std::pair<const char*, int64_t> accepted[] = {
        {"  01:02:03 ", TimeSpan(1, 2, 3).Ticks()},
        {"1:2:3", TimeSpan(1, 2, 3).Ticks()},
        {"01:02", TimeSpan(1, 2, 0).Ticks()},
        {"5", TimeSpan(5, 0, 0, 0).Ticks()},
        {"-5", TimeSpan(-5, 0, 0, 0).Ticks()},
        {"3.04:05:06.5", TimeSpan(3, 4, 5, 6, 500).Ticks()},
        {"00:00:00.0000001", 1},
        {"-0:00:01", -TimeSpan::TicksPerSecond},
    };
    for (const auto& [text, ticks] : accepted) {
        SCOPED_TRACE(text);
        TimeSpan out;
        ASSERT_TRUE(TimeSpan::TryParse(text, out));
        EXPECT_EQ(out.Ticks(), ticks);
    }
    // Hours stop at 23, so a full day must be written in the day field. A dot must be followed by
    // something, the fraction has at most seven digits, and a plus sign is refused. The two long
    // texts lie one tick beyond MaxValue and MinValue.
    const char* rejected[] = {
        "", "  ", "-", "24:00:00", "00:60:00", "00:00:60", "1.", "1.24:00:00", "00:00:00.", "00:00:00.12345678",
        "01:02:03:04", "1:02:03 x", "+01:00:00", "--1", "10675199.02:48:05.4775808", "-10675199.02:48:05.4775809",
        "123456789", "01::03", "1:02.5", "abc",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        // The preset 777 shows that a failed parse leaves the caller's value untouched.
        TimeSpan out(777);
        EXPECT_FALSE(TimeSpan::TryParse(text, out));
        EXPECT_EQ(out.Ticks(), 777);
    }
}

// --- text -------------------------------------------------------------------------------------

TEST(DateTimeText, CustomFormats) {
    DateTime afternoon(2026, 7, 5, 13, 5, 9, 45);
    DateTime midnight(2006, 1, 2, 0, 0, 0);
    struct Case {
        DateTime time;
        const char* format;
        const char* expected;
    };
    // Fraction letters cut and do not round: 45 ms gives 0, 04, 045 and then trailing zeros. In
    // 'it''s' the doubled quote closes one literal and opens the next, so no quote is printed,
    // while a backslash keeps a quote even inside a literal. The percent sign lets a single letter
    // stand as a custom format, and letters with no meaning here, such as zz and K, are copied as
    // they are.
    const Case cases[] = {
        {afternoon, "yyyy-MM-dd HH:mm:ss", "2026-07-05 13:05:09"},
        {afternoon, "M/d/yy h:m:s tt", "7/5/26 1:5:9 PM"},
        {afternoon, "hh t", "01 P"},
        {midnight, "h:mm tt", "12:00 AM"},
        {midnight, "y yyy yyyyy", "6 2006 02006"},
        {afternoon, "f ff fff ffff fffffff", "0 04 045 0450 0450000"},
        {afternoon, "ddd dddd MMM MMMM", "Sun Sunday Jul July"},
        {afternoon, "'Day' d \"of\" M", "Day 5 of 7"},
        {afternoon, "'it''s'", "its"},
        {afternoon, "\\d\\a\\y d", "day 5"},
        {afternoon, "'a\\'b'", "a'b"},
        {afternoon, "%d", "5"},
        {afternoon, "HH:mm:ss zz, K!", "13:05:09 zz, K!"},
        {afternoon, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.time.ToString(c.format), c.expected);
    }
    // An open quote, a backslash with nothing after it, more than seven fraction letters, and a
    // percent sign without a format letter behind it must all throw.
    for (const char* malformed : {"'open", "yyyy\\", "ffffffff", "%", "%%"}) {
        SCOPED_TRACE(malformed);
        EXPECT_THROW(afternoon.ToString(malformed), std::invalid_argument);
    }
}

// Local and unspecified values both print without a marker, so this text can't bring the Local
// kind back.
TEST(DateTimeText, Iso8601MarksUtcOnly) {
    EXPECT_EQ(DateTime(2026, 7, 17, 22, 14, 21, DateTimeKind::Utc).ToIso8601(), "2026-07-17T22:14:21.0000000Z");
    EXPECT_EQ(DateTime(2026, 7, 17, 22, 14, 21, DateTimeKind::Local).ToIso8601(), "2026-07-17T22:14:21.0000000");
    EXPECT_EQ(DateTime(1, 1, 1).AddTicks(1).ToIso8601(), "0001-01-01T00:00:00.0000001");
}

TEST(DateTimeText, TryParseAccepts) {
    struct Case {
        const char* text;
        DateTime expected;
        // Held apart from the expected time because comparing DateTime values would not notice a
        // wrong kind.
        DateTimeKind kind;
    };
    // With a marker, 12 is the start of its half day: 12:30 AM is 00:30 and 12:30 PM stays 12:30,
    // while 8 PM becomes 20. The kind is Utc only when the text ends in Z.
    const Case cases[] = {
        {"07/17/2026 22:14:21", DateTime(2026, 7, 17, 22, 14, 21), DateTimeKind::Unspecified},
        {"7/1/2026 8:00:00", DateTime(2026, 7, 1, 8, 0, 0), DateTimeKind::Unspecified},
        {"7/1/2026", DateTime(2026, 7, 1), DateTimeKind::Unspecified},
        {" \t07/17/2026   22:14:21 \n", DateTime(2026, 7, 17, 22, 14, 21), DateTimeKind::Unspecified},
        {"02/29/2024 00:00:00", DateTime(2024, 2, 29), DateTimeKind::Unspecified},
        {"7/1/2026 8:00:00 PM", DateTime(2026, 7, 1, 20, 0, 0), DateTimeKind::Unspecified},
        {"7/1/2026 8:00:00 am", DateTime(2026, 7, 1, 8, 0, 0), DateTimeKind::Unspecified},
        {"7/1/2026 12:30:00 AM", DateTime(2026, 7, 1, 0, 30, 0), DateTimeKind::Unspecified},
        {"7/1/2026 12:30:00 PM", DateTime(2026, 7, 1, 12, 30, 0), DateTimeKind::Unspecified},
        {"12/31/9999 23:59:59", DateTime(9999, 12, 31, 23, 59, 59), DateTimeKind::Unspecified},
        {"01/01/0001 00:00:00", DateTime::MinValue, DateTimeKind::Unspecified},
        {"2026-07-17T22:14:21", DateTime(2026, 7, 17, 22, 14, 21), DateTimeKind::Unspecified},
        {"2026-07-17T22:14:21Z", DateTime(2026, 7, 17, 22, 14, 21), DateTimeKind::Utc},
        {"2026-07-17T22:14:21.5Z", DateTime(2026, 7, 17, 22, 14, 21, 500), DateTimeKind::Utc},
        {"2026-12-22T20:44:38.3704776", DateTime(639'335'690'783'704'776), DateTimeKind::Unspecified},
        {"2026-07-17", DateTime(2026, 7, 17), DateTimeKind::Unspecified},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as Local with one tick, so success has to overwrite both the ticks and the kind.
        DateTime out(1, DateTimeKind::Local);
        ASSERT_TRUE(DateTime::TryParse(c.text, out));
        EXPECT_EQ(out.Ticks(), c.expected.Ticks());
        EXPECT_EQ(out.Kind(), c.kind);
    }
}

TEST(DateTimeText, TryParseRejectsAndLeavesOutAlone) {
    // The two accepted shapes don't mix. The slash form takes a space before the time, no
    // fraction, and two-digit minutes and seconds; the dash form needs padded fields, a T,
    // seconds, and no AM/PM. A marker also limits the hour to 1 to 12, which rules out 0 AM and 13
    // PM. Numeric offsets such as +02:00 are refused and not converted.
    const char* rejected[] = {
        "", "   ", "not a date", "02/30/2026", "02/29/2025 00:00:00", "13/01/2026", "00/10/2026", "7/0/2026",
        "7/1/26", "7/1/02026", "123/1/2026", "-7/1/2026", "7-1-2026", "7/1/2026 24:00:00", "7/1/2026 8:60:00",
        "7/1/2026 8:00:60", "7/1/2026 8:00", "7/1/2026 8:0:00", "7/1/2026 123:00:00", "7/1/2026 13:00:00 PM",
        "7/1/2026 0:00:00 AM", "7/1/2026 8:00:00 XM", "7/1/2026 8:00:00 PMX", "7/1/2026 PM", "07/17/2026 22:14:21x",
        "07/17/2026T22:14:21", "07/17/2026 22:14:21.5", "2026-7-17", "2026-07-17T22:14", "2026-07-17T22:14:21.",
        "2026-07-17T22:14:21.12345678", "2026-07-17T22:14:21+02:00", "2026-07-17T22:14:21ZZ", "2026-07-17 22:14:21",
        "2026-07-17T22:14:21 PM", "2026-02-30", "0000-01-01", "10000-01-01", "2026-07-17T24:00:00",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        DateTime out(42, DateTimeKind::Local);
        EXPECT_FALSE(DateTime::TryParse(text, out));
        EXPECT_EQ(out.Ticks(), 42);
        EXPECT_EQ(out.Kind(), DateTimeKind::Local);
    }
    // An embedded NUL is not the end of the text.
    DateTime out(42);
    // The explicit length of 20 carries the text past the NUL. The ten characters before it would
    // be a valid date on their own, so a parser that stopped there would wrongly succeed.
    EXPECT_FALSE(DateTime::TryParse(std::string_view("07/17/2026\0 22:14:21", 20), out));
    EXPECT_EQ(out.Ticks(), 42);
}

TEST(DateTimeText, TextRoundTrips) {
    const DateTime times[] = {DateTime::MinValue, DateTime::MaxValue, DateTime(639'335'690'783'704'776),
                              DateTime(2024, 2, 29, 23, 59, 59, 999), DateTime(2026, 7, 1, 8, 0, 0)};
    for (DateTime t : times) {
        SCOPED_TRACE(t.ToIso8601());
        DateTime general;
        ASSERT_TRUE(DateTime::TryParse(t.ToString(), general));
        // The general form keeps whole seconds.
        EXPECT_EQ(general.Ticks(), t.Ticks() - t.Ticks() % TimeSpan::TicksPerSecond);

        // Marking the value as UTC makes the ISO text end in Z, so both the kind and the full
        // seven-digit fraction can be checked on the way back.
        DateTime utc = DateTime::SpecifyKind(t, DateTimeKind::Utc);
        DateTime iso;
        ASSERT_TRUE(DateTime::TryParse(utc.ToIso8601(), iso));
        EXPECT_EQ(iso.Ticks(), t.Ticks());
        EXPECT_EQ(iso.Kind(), DateTimeKind::Utc);
    }
}

// --- binary form ------------------------------------------------------------------------------

TEST(DateTimeBinary, KindInTopBitsRoundTrips) {
    struct Case {
        DateTime time;
        uint64_t raw;
    };
    // The first is the quit-spinner time of the plain fixture save, as its serializer stored it.
    const Case cases[] = {
        {DateTime(639'260'201'380'000'000, DateTimeKind::Local), 0x88DF'1BC4'264C'B100ull},
        {DateTime(640'921'247'980'000'000, DateTimeKind::Utc), 0x48E5'027A'B2D9'1300ull},
        {DateTime(639'199'232'610'000'000), 639'199'232'610'000'000ull},
        {DateTime::MaxValue, static_cast<uint64_t>(kMaxTicks)},
        {DateTime(0, DateTimeKind::Local), 0x8000'0000'0000'0000ull},
    };
    // The top two bits hold the kind and the low 62 the ticks: 0x8... is Local, 0x4... is Utc, and
    // plain ticks are Unspecified. kMaxTicks is below 2^62, so the two parts never overlap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(c.time.ToBinaryRaw(), c.raw);
        DateTime back = DateTime::FromBinaryRaw(c.raw);
        EXPECT_EQ(back.Ticks(), c.time.Ticks());
        EXPECT_EQ(back.Kind(), c.time.Kind());
    }
    // Bits 3 read as Local and are written back as they came.
    uint64_t ambiguous = 0xC000'0000'0000'0000ull | 639'199'232'610'000'000ull;
    DateTime local = DateTime::FromBinaryRaw(ambiguous);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.Ticks(), 639'199'232'610'000'000);
    // Kind() alone can't tell this value from an ordinary Local one, whose top bits are 2. The
    // value therefore has to remember the extra bit for the written number to match.
    EXPECT_EQ(local.ToBinaryRaw(), ambiguous);
}

TEST(DateTimeBinary, TicksBeyondMaxAreRejected) {
    // The first value is one tick too many, the second fills all 62 tick bits, and the third does
    // the same with both kind bits set, so the range check must apply to the ticks after the kind
    // is split off.
    for (uint64_t raw : std::initializer_list<uint64_t>{static_cast<uint64_t>(kMaxTicks + 1), 0x3FFF'FFFF'FFFF'FFFFull, 0xFFFF'FFFF'FFFF'FFFFull}) {
        SCOPED_TRACE(raw);
        EXPECT_THROW(DateTime::FromBinaryRaw(raw), std::out_of_range);
        DateTime out(42, DateTimeKind::Utc);
        EXPECT_FALSE(DateTime::TryFromBinaryRaw(raw, out));
        EXPECT_EQ(out.Ticks(), 42);
        EXPECT_EQ(out.Kind(), DateTimeKind::Utc);
    }
}

// --- time zones -------------------------------------------------------------------------------

// US Eastern by rule, so the test does not depend on the machine's zoneinfo: clocks go to
// 03:00 at 02:00 EST on 2026-03-08 (07:00 UTC) and back to 01:00 at 02:00 EDT on 2026-11-01
// (06:00 UTC).
class EasternTime : public testing::Test {
protected:
    void SetUp() override {
        // The value is copied because the pointer from getenv may stop being valid once setenv
        // changes the variable. If TZ was not set, saved_ stays empty.
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        // The rule reads: standard time five hours behind UTC, daylight time from the second
        // Sunday of March to the first Sunday of November, with changes at the default 02:00.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        tzset();
    }
    void TearDown() override {
        // A variable that was absent is removed again and not set to an empty string, since the
        // two can mean different zones. tzset then makes the C library drop the test's rule.
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    static DateTime Utc(int y, int mo, int d, int h, int mi, int s = 0) {
        return DateTime(y, mo, d, h, mi, s, DateTimeKind::Utc);
    }
    static DateTime Local(int y, int mo, int d, int h, int mi, int s = 0) {
        return DateTime(y, mo, d, h, mi, s, DateTimeKind::Local);
    }

private:
    // Empty when TZ was not set before the test, which is distinct from TZ set to an empty string.
    std::optional<std::string> saved_;
};

// 05:30 and 06:30 UTC on November 1 both read 01:30 local, first in daylight and then in standard
// time. The ticks and kind are equal, yet each must convert back to its own UTC time, so the local
// value has to carry a mark for the pass it came from.
TEST_F(EasternTime, UtcToLocal) {
    struct Case {
        DateTime utc, local;
    };
    const Case cases[] = {
        {Utc(2026, 1, 15, 12, 0), Local(2026, 1, 15, 7, 0)},
        {Utc(2026, 7, 17, 2, 0), Local(2026, 7, 16, 22, 0)},
        {Utc(2026, 3, 8, 6, 59, 59), Local(2026, 3, 8, 1, 59, 59)},
        {Utc(2026, 3, 8, 7, 0), Local(2026, 3, 8, 3, 0)},
        {Utc(2026, 11, 1, 5, 30), Local(2026, 11, 1, 1, 30)},
        {Utc(2026, 11, 1, 6, 30), Local(2026, 11, 1, 1, 30)},
        {Utc(2026, 11, 1, 7, 0), Local(2026, 11, 1, 2, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utc);
        DateTime local = c.utc.ToLocalTime();
        EXPECT_EQ(local.Ticks(), c.local.Ticks());
        EXPECT_EQ(local.Kind(), DateTimeKind::Local);
        // Every local reading, including both passes through the repeated hour, leads back.
        DateTime back = local.ToUniversalTime();
        EXPECT_EQ(back.Ticks(), c.utc.Ticks());
        EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
        // The mark for the repeated hour must also survive the binary form, or a stored 01:30 from
        // the first pass would come back an hour late.
        EXPECT_EQ(DateTime::FromBinaryRaw(local.ToBinaryRaw()).ToUniversalTime().Ticks(), c.utc.Ticks());
    }
    // Sub-second ticks are carried, also before 1970.
    DateTime early = DateTime(1969, 12, 31, 23, 59, 59, 250, DateTimeKind::Utc);
    // This instant lies 0.75 s before the Unix epoch, which splits into second -1 plus 250 ms. The
    // whole seconds must round down for the positive fraction to be carried over correctly.
    EXPECT_EQ(early.ToLocalTime().Ticks(), DateTime(1969, 12, 31, 18, 59, 59, 250).Ticks());
    EXPECT_EQ(early.ToLocalTime().ToUniversalTime().Ticks(), early.Ticks());
}

// These locals are built from components and so carry no mark for a repeated hour. Standard time,
// UTC-5, settles the doubtful ones: the skipped 02:30 becomes 07:30 UTC, and the repeated 01:30
// becomes 06:30 UTC.
TEST_F(EasternTime, LocalToUtc) {
    struct Case {
        DateTime local, utc;
    };
    const Case cases[] = {
        {Local(2026, 1, 15, 7, 0), Utc(2026, 1, 15, 12, 0)},
        {Local(2026, 7, 16, 22, 0), Utc(2026, 7, 17, 2, 0)},
        // Skipped by the spring change: read as standard time.
        {Local(2026, 3, 8, 2, 30), Utc(2026, 3, 8, 7, 30)},
        // Repeated in the autumn: read as standard time.
        {Local(2026, 11, 1, 1, 30), Utc(2026, 11, 1, 6, 30)},
        {Local(2026, 11, 1, 0, 59, 59), Utc(2026, 11, 1, 4, 59, 59)},
        {Local(2026, 11, 1, 2, 0), Utc(2026, 11, 1, 7, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local);
        EXPECT_EQ(c.local.ToUniversalTime().Ticks(), c.utc.Ticks());
    }
}

TEST_F(EasternTime, KindsAndClamping) {
    DateTime unspecified(2026, 1, 15, 12, 0, 0);
    // Unspecified is UTC on the way to local and local on the way to UTC.
    EXPECT_EQ(unspecified.ToLocalTime().Ticks(), DateTime(2026, 1, 15, 7, 0, 0).Ticks());
    EXPECT_EQ(unspecified.ToUniversalTime().Ticks(), DateTime(2026, 1, 15, 17, 0, 0).Ticks());
    EXPECT_EQ(unspecified.ToUniversalTime().Kind(), DateTimeKind::Utc);
    // Already in the target kind: unchanged.
    EXPECT_EQ(Utc(2026, 1, 15, 12, 0).ToUniversalTime().Ticks(), Utc(2026, 1, 15, 12, 0).Ticks());
    EXPECT_EQ(Local(2026, 1, 15, 12, 0).ToLocalTime().Ticks(), Local(2026, 1, 15, 12, 0).Ticks());

    // Five hours before the first tick, or after the last, has no representation. Conversions stop
    // at the end of the range and still set the target kind, where arithmetic would throw.
    DateTime min = DateTime::SpecifyKind(DateTime::MinValue, DateTimeKind::Utc).ToLocalTime();
    EXPECT_EQ(min.Ticks(), 0);
    EXPECT_EQ(min.Kind(), DateTimeKind::Local);
    DateTime max = DateTime::MaxValue.ToUniversalTime();
    EXPECT_EQ(max.Ticks(), kMaxTicks);
    EXPECT_EQ(max.Kind(), DateTimeKind::Utc);
}

TEST_F(EasternTime, FollowsTzChangesWithoutTzset) {
    DateTime noon = Utc(2026, 1, 15, 12, 0);
    EXPECT_EQ(noon.ToLocalTime().Hour(), 7);
    // POSIX zone strings count hours west of Greenwich as positive, so JST-9 is nine hours ahead
    // and noon UTC becomes 21:00. No tzset call follows, so the conversion itself must notice the
    // change.
    setenv("TZ", "JST-9", 1);
    EXPECT_EQ(noon.ToLocalTime().Ticks(), DateTime(2026, 1, 15, 21, 0, 0).Ticks());
    EXPECT_EQ(Local(2026, 1, 15, 21, 0).ToUniversalTime().Ticks(), noon.Ticks());
}

// --- clock ------------------------------------------------------------------------------------

class ClockTest : public EasternTime {
protected:
    void SetUp() override {
        // The zone is set up before the clock and restored after it, because local readings of the
        // clock depend on TZ.
        EasternTime::SetUp();
        Clock::UseSystemTime();
    }
    void TearDown() override {
        Clock::UseSystemTime();
        EasternTime::TearDown();
    }
};

TEST_F(ClockTest, FrozenClockIsWhatEveryoneReads) {
    ScopedClock frozen(Utc(2026, 7, 17, 2, 14, 21));
    EXPECT_TRUE(Clock::IsFrozen());
    EXPECT_EQ(Clock::UtcNow().Ticks(), Utc(2026, 7, 17, 2, 14, 21).Ticks());
    EXPECT_EQ(Clock::UtcNow().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::UtcNow().Ticks(), Clock::UtcNow().Ticks());

    // 02:14:21 UTC is 22:14:21 the evening before in daylight time, so Today() must follow the
    // local date, July 16, and not the UTC one.
    DateTime now = DateTime::Now();
    EXPECT_EQ(now.Ticks(), DateTime(2026, 7, 16, 22, 14, 21).Ticks());
    EXPECT_EQ(now.Kind(), DateTimeKind::Local);
    DateTime today = DateTime::Today();
    EXPECT_EQ(today.Ticks(), DateTime(2026, 7, 16).Ticks());
    EXPECT_EQ(today.Kind(), DateTimeKind::Local);
    EXPECT_EQ(Clock::Today().Ticks(), today.Ticks());

    // Two hours on, the local time is 00:14:21 and the date rolls over to July 17. The three-hour
    // step back that follows shows that a frozen clock may also move backwards.
    Clock::Advance(TimeSpan(2, 0, 0));
    EXPECT_EQ(DateTime::Now().Ticks(), DateTime(2026, 7, 17, 0, 14, 21).Ticks());
    EXPECT_EQ(DateTime::Today().Ticks(), DateTime(2026, 7, 17).Ticks());
    Clock::Advance(TimeSpan(-3, 0, 0));
    EXPECT_EQ(Clock::UtcNow().Ticks(), Utc(2026, 7, 17, 1, 14, 21).Ticks());

    // Past the end the clock stays where it was.
    EXPECT_THROW(Clock::Advance(TimeSpan::MaxValue), std::out_of_range);
    EXPECT_EQ(Clock::UtcNow().Ticks(), Utc(2026, 7, 17, 1, 14, 21).Ticks());
}

TEST_F(ClockTest, SetUtcNowConvertsLocalValues) {
    Clock::SetUtcNow(Local(2026, 1, 15, 7, 0));
    EXPECT_EQ(Clock::UtcNow().Ticks(), Utc(2026, 1, 15, 12, 0).Ticks());
    // An unspecified value is taken as UTC here, so 07:00 stays 07:00. ToUniversalTime would read
    // the same value as local.
    Clock::SetUtcNow(DateTime(2026, 1, 15, 7, 0, 0));
    EXPECT_EQ(Clock::UtcNow().Ticks(), Utc(2026, 1, 15, 7, 0).Ticks());
}

TEST_F(ClockTest, ScopesRestoreWhatWasThere) {
    auto nearSystemTime = [] {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        int64_t system = std::chrono::duration_cast<std::chrono::seconds>(since).count();
        int64_t clock = (Clock::UtcNow() - DateTime::UnixEpoch).Ticks() / TimeSpan::TicksPerSecond;
        // Both sides are cut to whole seconds and read at slightly different moments, so a few
        // seconds of difference are allowed.
        return std::llabs(clock - system) <= 5;
    };
    EXPECT_TRUE(nearSystemTime());
    {
        ScopedClock outer(Utc(2030, 1, 1, 0, 0));
        {
            ScopedClock inner(Utc(2040, 1, 1, 0, 0));
            EXPECT_EQ(Clock::UtcNow().Year(), 2040);
        }
        EXPECT_EQ(Clock::UtcNow().Ticks(), Utc(2030, 1, 1, 0, 0).Ticks());
        // Changing the clock's mode inside a scope must not affect what the scope puts back. The
        // outer scope found system time and returns to it, even though the clock was frozen at
        // 2035 in the meantime.
        Clock::UseSystemTime();
        EXPECT_TRUE(nearSystemTime());
        Clock::SetUtcNow(Utc(2035, 1, 1, 0, 0));
    }
    EXPECT_FALSE(Clock::IsFrozen());
    EXPECT_TRUE(nearSystemTime());
    EXPECT_EQ(Clock::Now().Kind(), DateTimeKind::Local);
}

TEST_F(ClockTest, AFollowedClockStepsWithTheFramesRealSteps) {
    Engine engine;
    // A step taken before following starts must not count, so the clock begins at exactly the
    // given time.
    engine.Step(0.25f);
    Clock::FollowFrameTime(Utc(2026, 7, 17, 2, 0, 0));
    EXPECT_TRUE(Clock::IsFollowingFrameTime());
    EXPECT_EQ(Clock::UtcNow().Ticks(), Utc(2026, 7, 17, 2, 0, 0).Ticks()) << "from the call on";
    Time::SetTimeScale(0);  // a paused game: its clock still runs
    // Ninety steps of 1/60 s make 1.5 s, or 15,000,000 ticks, although scaled game time stands
    // still.
    for (int i = 0; i < 90; ++i) engine.Step(1.0f / 60);
    // Within a microsecond: the frames' float steps add up to 1.5 s give or take a tick.
    EXPECT_NEAR(Clock::UtcNow().Ticks() - Utc(2026, 7, 17, 2, 0, 0).Ticks(), 15'000'000, 10);
    // A window's hitch: the game's step is clamped, the clock keeps up with the real step, so
    // a window's dates stay with the wall clock and a replay of its steps reads the same ones.
    engine.Step(2.0f);
    EXPECT_LT(Time::unscaledDeltaTime(), 0.5f);
    // 1.5 s plus the full 2 s step is 3.5 s: 02:00:03 and 5,000,000 ticks.
    EXPECT_NEAR(Clock::UtcNow().Ticks() - Utc(2026, 7, 17, 2, 0, 3).Ticks(), 5'000'000, 10);
    Clock::Advance(TimeSpan(0, 1, 0));
    for (int i = 0; i < 30; ++i) engine.Step(1.0f / 60);
    // The minute's jump takes the clock to 02:01:03.5, and thirty more frames add half a second.
    // Frame time goes on from the jumped value.
    EXPECT_NEAR(Clock::UtcNow().Ticks() - Utc(2026, 7, 17, 2, 1, 4).Ticks(), 0, 10) << "a jump is kept";
    // Setting a time ends following, so the next step must leave the clock exactly where it was
    // put.
    Clock::SetUtcNow(Utc(2030, 1, 1, 0, 0));
    engine.Step(1.0f / 60);
    EXPECT_FALSE(Clock::IsFollowingFrameTime());
    EXPECT_EQ(Clock::UtcNow().Ticks(), Utc(2030, 1, 1, 0, 0).Ticks()) << "frozen again";
}

TEST_F(ClockTest, AdvanceOnSystemTimeOnlyWarns) {
    // The capture has to exist before the call to Advance, so that the warning falls within it.
    LogCapture log;
    Clock::Advance(TimeSpan(1, 0, 0, 0));
    EXPECT_FALSE(Clock::IsFrozen());
    EXPECT_EQ(log.Messages(LogType::Warning), std::vector<std::string>{"Clock.Advance ignored: the clock runs on system time."});
}

TEST_F(ClockTest, WorkerSeesEveryStepInOrder) {
    const DateTime start = Utc(2026, 1, 1, 0, 0);
    ScopedClock frozen(start);
    std::atomic<bool> done{false};
    // The reader thread records a failure in this flag, and the main thread checks it after the
    // join.
    std::atomic<bool> consistent{true};
    std::thread reader([&] {
        int64_t last = start.Ticks();
        while (!done.load()) {
            int64_t now = Clock::UtcNow().Ticks();
            // Advances are whole seconds, so a valid reading is never earlier than the last one
            // and lies a multiple of 10,000,000 ticks from the start. A half-written value would
            // very likely break one of the two conditions.
            if (now < last || (now - start.Ticks()) % TimeSpan::TicksPerSecond != 0) consistent = false;
            last = now;
        }
    });
    for (int i = 0; i < 20'000; ++i) Clock::Advance(TimeSpan(0, 0, 1));
    // The reader loops until this is set, so it must come before the join, and the join must come
    // before the locals the reader refers to go out of scope.
    done = true;
    reader.join();
    EXPECT_TRUE(consistent.load());
    EXPECT_EQ(Clock::UtcNow() - start, TimeSpan(0, 0, 20'000));
}

}  // namespace
}  // namespace engine
