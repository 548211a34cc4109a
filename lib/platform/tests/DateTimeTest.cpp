/*
 * Tests the conversions between day numbers, calendar fields, locale text and clock seconds. A day
 * number counts days from 1899-12-30, and its fraction is the time of day, also for negative
 * values. The calendar table is run in both directions, so a row checks encoding and decoding
 * together. The text tests rely on the C locale, and the clock tests set their own time zone for
 * as long as they need it.
 */
#include "DateTime.h"
#include "Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

constexpr double kMSecsPerDay = 86400000.0;

struct DayCase {
    double value;
    int year, month, day, hour, minute, second, millisecond;
};

// Leaves out value, so rows are compared by their calendar fields alone.
std::string Fields(const DayCase& c)
{
    return std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day) + " " +
           std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" + std::to_string(c.second) + "." +
           std::to_string(c.millisecond);
}

// Compares all fields as one text, so a failure shows the whole date and time. The value inside c
// is not used, which is why callers may leave it 0.
void ExpectDecodes(double value, const DayCase& c)
{
    uint16_t year, month, day, hour, minute, second, millisecond;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, millisecond);
    const DayCase decoded{value, year, month, day, hour, minute, second, millisecond};
    EXPECT_EQ(Fields(decoded), Fields(c)) << "value " << value;
}

TEST(DateTime, DayNumbersBothWays)
{
    // 07:05:09.004 is 25509004 ms, about 0.2952 of a day.
    const double morning = (7 * 3600000.0 + 5 * 60000.0 + 9 * 1000.0 + 4) / kMSecsPerDay;
    const DayCase cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 0},
        {1.5, 1899, 12, 31, 12, 0, 0, 0},
        {2.0, 1900, 1, 1, 0, 0, 0, 0},
        {61.0, 1900, 3, 1, 0, 0, 0, 0},  // 1900 was no leap year
        {36585.0, 2000, 2, 29, 0, 0, 0, 0},
        {45322.0 + morning, 2024, 1, 31, 7, 5, 9, 4},
        {-1.0, 1899, 12, 29, 0, 0, 0, 0},
        // Before 1899-12-30 the fraction is still the time of day.
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-36522.75, 1800, 1, 1, 18, 0, 0, 0},
        {-693593.0, 1, 1, 1, 0, 0, 0, 0},
        {2958465.0 + 86399999 / kMSecsPerDay, 9999, 12, 31, 23, 59, 59, 999},
    };
    for (const DayCase& c : cases) {
        // The parts cannot simply be added before day 0: day -1 at 06:00 is -1.25, while -1 + 0.25
        // gives -0.75, which is 18:00 on day 0.
        const TDateTime encoded =
            ComposeDateTime(EncodeDate(c.year, c.month, c.day), EncodeTime(c.hour, c.minute, c.second, c.millisecond));
        EXPECT_DOUBLE_EQ(encoded, c.value) << Fields(c);
        ExpectDecodes(c.value, c);
    }
}

TEST(DateTime, DecodesEdgeValues)
{
    // -0.25 lies on day 0 like 0.25: the sign only tells the side of 1899-12-30.
    ExpectDecodes(-0.25, {0, 1899, 12, 30, 6, 0, 0, 0});
    // Rounding to the millisecond may carry into the next day.
    ExpectDecodes(1.0 - 0.1 / kMSecsPerDay, {0, 1899, 12, 31, 0, 0, 0, 0});
    // One day after 9999-12-31, the last day that can be written. Such a value and a NaN decode to
    // zeros in all fields instead of throwing.
    ExpectDecodes(2958466.0, {0, 0, 0, 0, 0, 0, 0, 0});
    ExpectDecodes(std::nan(""), {0, 0, 0, 0, 0, 0, 0, 0});
}

TEST(DateTime, RefusesImpossibleFields)
{
    // 1900 is refused as a leap year because it divides by 100 but not by 400. The other rows step
    // just outside a limit of the year, month or day.
    const int badDates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2024, 13, 1}, {2024, 4, 31}, {2024, 1, 0}};
    for (const auto& d : badDates) {
        TDateTime ignored = 0;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], ignored)) << d[0] << "-" << d[1] << "-" << d[2];
    }
    const int badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : badTimes) {
        TDateTime ignored = 0;
        EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], ignored)) << t[0] << ":" << t[1] << ":" << t[2];
    }
    try {
        EncodeDate(2023, 2, 29);
        // Reached only when nothing was thrown; without it a missing exception would pass
        // unnoticed.
        FAIL() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message, "Invalid argument to date encode");
    }
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

// The test main runs under the C locale: %x is mm/dd/yy, %X is HH:MM:SS.
TEST(DateTime, WritesTheLocaleShortDateAndLongTime)
{
    const TDateTime day = EncodeDate(2024, 1, 31);
    const TDateTime stamp = day + EncodeTime(7, 5, 9, 4);
    struct Case {
        std::string text;
        const char* expected;
    };
    // The 4 ms of stamp do not show. Years have two digits, so 1899 appears as 99 and 1900 as 00.
    // DateOrTimeToStr writes values below one day as a time alone, even 0.0, where DateTimeToStr
    // leaves midnight out.
    const Case cases[] = {
        {DateToStr(stamp), "01/31/24"},
        {TimeToStr(stamp), "07:05:09"},
        {DateTimeToStr(stamp), "01/31/24 07:05:09"},
        {DateTimeToStr(day), "01/31/24"},  // midnight shows no time
        {DateTimeToStr(-1.25), "12/29/99 06:00:00"},
        {DateOrTimeToStr(EncodeTime(0, 2, 30, 0)), "00:02:30"},  // a span below one day
        {DateOrTimeToStr(0.0), "00:00:00"},
        {DateOrTimeToStr(2.0), "01/01/00"},
        {DateOrTimeToStr(2.5), "01/01/00 12:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(DateTime, ReadsWhatItWrites)
{
    // Whole seconds: the long time form carries no milliseconds.
    for (TDateTime value : {EncodeDate(2024, 1, 31) + EncodeTime(7, 5, 9, 0), EncodeDate(1999, 12, 31),
                            EncodeDate(2068, 12, 31) + EncodeTime(23, 59, 59, 0), EncodeTime(18, 30, 0, 0)}) {
        // A value below 1 has no date of its own, so it is written and read as a time alone. The
        // years 1999 and 2068 lie near the two ends of what two digits can express: 69 to 99 mean
        // 19xx, 00 to 68 mean 20xx.
        const std::string text = value < 1 ? TimeToStr(value) : DateTimeToStr(value);
        // No expected value is negative, so a result that was never set cannot pass for a match.
        TDateTime back = -1;
        ASSERT_TRUE(TryStrToDateTime(text, back)) << text;
        EXPECT_DOUBLE_EQ(back, value) << text;
    }
    TDateTime padded = 0;
    EXPECT_TRUE(TryStrToDateTime("  01/31/24 07:05:09 ", padded));

    // Covers impossible dates and times, text left over after a valid time, and a date form of
    // another locale.
    for (const char* bad : {"", "hello", "02/30/24", "01/31/24 25:00:00", "01/31/24 07:05:09 x", "31.01.2024"}) {
        TDateTime ignored = 0;
        EXPECT_FALSE(TryStrToDateTime(bad, ignored)) << bad;
    }
    try {
        StrToDateTime("soon");
        FAIL() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message, "'soon' is not a valid date and time");
    }
}

// Switches the time zone of the whole process for one scope and puts the old one back at its end.
// Two of them must not overlap in different threads, since the environment is shared.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv("TZ"))
            Old = old;
        setenv("TZ", zone, 1);
        // Makes the C library take over the changed TZ; not every conversion function rereads it
        // by itself.
        tzset();
    }
    ~TimeZone()
    {
        if (Old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", Old.c_str(), 1);
        tzset();
    }

private:
    std::string Old;
};

TEST(DateTime, ConvertsClockSecondsToLocalTime)
{
    {
        TimeZone utc("UTC0");
        // 25569 is the day number of 1970-01-01, where clock seconds start.
        EXPECT_DOUBLE_EQ(TimeTToDateTime(0), 25569.0);
        // One day and six hours earlier: 25569 - 1.25. The result is still after day 0, so the
        // fraction counts forward as usual and gives 18:00.
        EXPECT_DOUBLE_EQ(TimeTToDateTime(-86400 - 6 * 3600), 25567.75);
        EXPECT_EQ(DateTimeToTimeT(25569.5), 43200);
        // -1.25 is 1899-12-29 06:00, which is 18 hours before day 0. Day 0 itself lies 25569 days
        // of 86400 seconds before 1970, which makes 2209161600.
        EXPECT_EQ(DateTimeToTimeT(-1.25), -2209161600 - 18 * 3600);
        EXPECT_EQ(DateTimeToTimeT(std::nan("")), static_cast<std::time_t>(-1));
    }
    {
        // One hour east of UTC in winter, two in summer.
        TimeZone central("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_DOUBLE_EQ(TimeTToDateTime(0), 25569.0 + 1.0 / 24);
        const TDateTime summer = EncodeDate(2024, 7, 1) + EncodeTime(12, 0, 0, 0);
        // Noon in summer time is 10:00 UTC, so the two hours must come off, not the one hour of
        // winter.
        EXPECT_EQ(DateTimeToTimeT(summer), 1719828000);
        EXPECT_DOUBLE_EQ(TimeTToDateTime(DateTimeToTimeT(summer)), summer);
    }
}

TEST(DateTime, NowFollowsTheClock)
{
    const std::time_t before = std::time(nullptr);
    const TDateTime now = Now();
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(now, TimeTToDateTime(before));
    // Clock seconds are cut to whole ones, while Now may lie up to a second further on, so the
    // upper bound gets one second more.
    EXPECT_LT(now, TimeTToDateTime(after) + 1.0 / 86400);
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
    EXPECT_EQ(Date(), std::trunc(Date()));
}

} // namespace
